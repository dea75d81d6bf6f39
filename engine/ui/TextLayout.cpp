#include "engine/ui/TextLayout.h"

#include <string>

namespace eng {

uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra ? 0 : 1)) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = b(i + static_cast<size_t>(k));
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

namespace {

bool Wide(uint32_t cp) {
    return cp >= 0x2E80;  // Chinese characters and their punctuation
}

// Punctuation that must not start a line.
bool Closing(uint32_t cp) {
    switch (cp) {
        case 0x2026:  // …
        case 0x3001:  // 、
        case 0x3002:  // 。
        case 0x3009:  // 〉
        case 0x300B:  // 》
        case 0x300D:  // 」
        case 0x300F:  // 』
        case 0xFF01:  // ！
        case 0xFF09:  // ）
        case 0xFF0C:  // ，
        case 0xFF1A:  // ：
        case 0xFF1B:  // ；
        case 0xFF1F:  // ？
            return true;
        default:
            return false;
    }
}

// Punctuation that must not end a line.
bool Opening(uint32_t cp) {
    return cp == 0x3008 || cp == 0x300A || cp == 0x300C || cp == 0x300E || cp == 0xFF08;
}

}  // namespace

int BreakLines(std::string_view s, float maxWidth, TextMetrics& metrics, TextLine* lines,
               int capacity) {
    constexpr size_t kNone = std::string::npos;
    int count = 0;
    size_t i = 0, lineStart = 0;
    float width = 0;
    uint32_t previous = 0;
    // The last place the line may end: it would end at `breakEnd` with
    // `breakWidth`, and the next line start at `breakNext`, where the line so
    // far measured `nextWidth`.
    size_t breakEnd = kNone, breakNext = 0;
    float breakWidth = 0, nextWidth = 0;
    // Ends the line at `at`, dropping the character there (a newline, or the
    // space a line breaks on); the next line starts after it.
    auto endLineBefore = [&](size_t at) {
        lines[count++] = {lineStart, at, width};
        lineStart = i;
        width = 0;
        breakEnd = kNone;
        previous = 0;
    };
    while (i < s.size() && count < capacity) {
        const size_t at = i;
        const uint32_t cp = NextCodepoint(s, i);
        if (cp == '\n') {
            endLineBefore(at);
            continue;
        }
        // Beside a Chinese character (after a space, the space's own break stands).
        if (at > lineStart && previous != ' ' && (Wide(previous) || Wide(cp)) && !Closing(cp) &&
            !Opening(previous)) {
            breakEnd = breakNext = at;
            breakWidth = nextWidth = width;
        }
        const float adv = metrics.Advance(cp);
        if (width + adv > maxWidth + 0.5f && width > 0) {
            if (cp == ' ') {
                endLineBefore(at);
                continue;
            }
            if (breakEnd != kNone) {
                lines[count++] = {lineStart, breakEnd, breakWidth};
                lineStart = breakNext;
                width -= nextWidth;
            } else {
                lines[count++] = {lineStart, at, width};
                lineStart = at;
                width = 0;
            }
            breakEnd = kNone;
            if (count >= capacity) break;
        }
        if (cp == ' ') {
            breakEnd = at;
            breakNext = i;
            breakWidth = width;
            nextWidth = width + adv;
        }
        width += adv;
        previous = cp;
    }
    if (count < capacity && lineStart <= s.size()) lines[count++] = {lineStart, s.size(), width};
    return count;
}

}  // namespace eng
