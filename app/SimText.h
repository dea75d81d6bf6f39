#pragma once
// How the scenario driver reads the words of a script line and prints its JSON lines:
// numbers in decimal only and within their type, text that is UTF-8, and bad bytes from
// anywhere printed as U+FFFD.
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace simtext {

// A whole word as a decimal number of type T ("12", "-0.5", "1e3"); false for anything
// else ("0x10", "inf"), and for a value that T cannot hold: beyond its range (1e39 is no
// float) or so small that it would read as zero (1e-50 is no float either).
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    if constexpr (std::is_floating_point_v<T>) {
        // A plus sign as a reader would write it; the digits are the number's own.
        if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
        double v = 0;
        const auto r = std::from_chars(s.data(), end, v, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v) ||
            std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            return false;
        if (v != 0 && static_cast<T>(v) == 0) return false;
        out = static_cast<T>(v);
        return true;
    } else {
        const auto r = std::from_chars(s.data(), end, out);
        return r.ec == std::errc() && r.ptr == end;
    }
}

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view s);

// One JSON line. Text from a script, a save or the command line may hold bytes that
// are not UTF-8; they print as U+FFFD rather than stop the run.
std::string JsonLine(const nlohmann::ordered_json& j);

}  // namespace simtext
