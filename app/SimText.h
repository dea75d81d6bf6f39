#pragma once
// How the scenario driver reads the words of a script line and prints its JSON lines:
// numbers in decimal only and within their type, text that is UTF-8, and bad bytes from
// anywhere printed as U+FFFD.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace simtext {

// A decimal number as written: a sign, digits with a point, an exponent ("-1.5e3").
bool IsDecimal(std::string_view s);

// A whole word as a decimal number of type T ("12", "-0.5", "1e3"); false for anything
// else ("0x10", "inf"), and for a value that T cannot hold: beyond its range (1e39 is no
// float) or so small that it would read as zero (1e-50 is no float either).
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    if constexpr (std::is_floating_point_v<T>) {
        if (!IsDecimal(s)) return false;
        const std::string copy(s);
        errno = 0;
        const double v = std::strtod(copy.c_str(), nullptr);
        const bool underflow = (errno == ERANGE && v == 0) || (v != 0 && static_cast<T>(v) == 0);
        if (underflow || !std::isfinite(v) ||
            std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            return false;
        out = static_cast<T>(v);
        return true;
    } else {
        const auto r = std::from_chars(s.data(), end, out);
        return r.ec == std::errc() && r.ptr == end;
    }
}

// `s` without the spaces at its ends.
std::string_view Trim(std::string_view s);

// Splits off the first word; `rest` is what follows, trimmed.
std::string_view Word(std::string_view s, std::string_view& rest);

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view s);

// One JSON line. Text from a script, a save or the command line may hold bytes that
// are not UTF-8; they print as U+FFFD rather than stop the run.
std::string JsonLine(const nlohmann::ordered_json& j);

}  // namespace simtext
