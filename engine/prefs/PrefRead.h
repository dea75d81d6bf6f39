#pragma once
// Shared read rule of every store: missing -> default, other type -> zero.
#include <variant>

#include "engine/prefs/PrefStore.h"

namespace eng::prefs_detail {

template <class T>
T ValueOr(const PrefValue* v, T def) {
    if (v == nullptr) return def;
    if (const T* p = std::get_if<T>(v)) return *p;
    return T{};
}

}  // namespace eng::prefs_detail
