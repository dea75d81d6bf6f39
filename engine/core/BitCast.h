#pragma once
// std::bit_cast, also where the library lacks it (the web toolchain's libc++
// 13): the same bits read as another type of the same size.
#include <bit>
#include <cstring>
#include <type_traits>

namespace eng {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) To bit_cast(const From& from)
noexcept {
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}
#endif

}  // namespace eng
