#include "engine/core/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

double ShortestDecimal(float f) {
    if (!std::isfinite(f)) return static_cast<double>(f);
    char buf[48];
#if (defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)) || defined(LANES_FLOAT_BY_SEARCH)
    // The fewest significant digits that read back as f; %g rounds to the
    // nearest, which is the one to_chars picks among equally short texts.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
#else
    auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
    *r.ptr = '\0';
#endif
    return std::strtod(buf, nullptr);
}

}  // namespace eng
