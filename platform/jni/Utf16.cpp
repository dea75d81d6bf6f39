/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Each direction decodes a
 * character, substitutes kReplacement if it is malformed, and encodes it in the other form, so bad
 * input never stops a conversion.
 */
#include "platform/jni/Utf16.h"

#include <cstdint>

namespace jni {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at `i` and moves past it; a malformed sequence is one
// replacement character for its first byte.
char32_t NextUtf8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<uint8_t>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra;
    // min is the smallest value that needs this many bytes. C0 80, for instance, decodes to 0,
    // which is below 0x80, and is rejected as overlong.
    char32_t c, min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07u, min = 0x10000;
    } else {
        return kReplacement;
    }
    // A separate index leaves i just past the first byte on failure, so the rest is decoded
    // afresh: E2 82 41 gives two replacements, then "A".
    size_t j = i;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= s.size() || (static_cast<uint8_t>(s[j]) & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (static_cast<uint8_t>(s[j]) & 0x3Fu);
    }
    // Overlong forms, surrogates and values past the last plane are not text.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    i = j;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // Enough for any input: a character never takes more UTF-16 units than it has UTF-8 bytes.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t c = NextUtf8(s, i);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 leaves 0xF600 here; its top bits, 0x3D, give D83D and its low ten bits,
            // 0x200, give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    // Three bytes per unit is the upper bound; a surrogate pair turns two units into four bytes.
    out.reserve(s.size() * 3);
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace jni
