#pragma once
// Art and sound made in code when first needed: `make` fills what it is
// given once and is dropped, so asking again costs nothing.
#include <functional>
#include <utility>

namespace eng {

template <class T>
void MakeOnce(std::function<void(T&)>& make, T& what) {
    if (!make) return;
    auto m = std::move(make);
    make = nullptr;
    m(what);
}

}  // namespace eng
