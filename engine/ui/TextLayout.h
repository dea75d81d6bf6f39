#pragma once
// Lines of a text in a box: where they break, and how wide each is. No
// font in here: the caller measures characters (a backend from its glyphs,
// a test with fixed widths).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eng {

// Decodes one UTF-8 code point at `i`, moving `i` past it; U+FFFD for a bad
// byte sequence.
uint32_t NextCodepoint(std::string_view s, size_t& i);

class TextMetrics {
  public:
    virtual ~TextMetrics() = default;
    // How far the pen moves past this character.
    virtual float Advance(uint32_t codepoint) = 0;
};

// One line: the bytes [begin, end) of the text and their width.
struct TextLine {
    size_t begin = 0, end = 0;
    float width = 0;
};

inline constexpr int kMaxTextLines = 48;

// Breaks `text` into at most `capacity` lines: at "\n", and where a line
// would grow past `maxWidth`. A line ends at its last space (the space is
// dropped) or beside a Chinese character (Chinese wraps between any two
// characters, and a Latin word or number beside it stays whole), but never
// just before closing punctuation or just after opening punctuation. A word
// wider than the box breaks where it meets the edge. Returns the count.
int BreakLines(std::string_view text, float maxWidth, TextMetrics& metrics, TextLine* lines,
               int capacity);

}  // namespace eng
