/*
 * Checks how text is broken into lines for a given width and how UTF-8 bytes are decoded. Made-up
 * character widths let the expected line widths be added up by hand, with no font involved. A
 * helper turns the byte ranges written by the line breaker back into strings, which the tests
 * compare with the expected lines. The last two tests cover a full line buffer and malformed
 * bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/TextLayout.h"

namespace {

// Latin characters 10 wide, Chinese ones 20.
struct FixedWidths final : eng::TextMetrics {
    // Widths follow from this split: five digits and one Chinese character measure 5 * 10 + 20 =
    // 70, which just fills a box of 70.
    float Advance(uint32_t cp) override { return cp >= 0x2E80 ? 20.0f : 10.0f; }
};

struct Laid {
    std::vector<std::string> lines;
    std::vector<float> widths;
};

// The same capacity sizes the buffer and is passed as the limit, so the breaker must not write
// past it. Only the n lines it reports are read back.
Laid Lay(const std::string& text, float width, int capacity = eng::kMaxTextLines) {
    FixedWidths metrics;
    std::vector<eng::TextLine> lines(static_cast<size_t>(capacity));
    const int n = eng::BreakLines(text, width, metrics, lines.data(), capacity);
    Laid out;
    for (int i = 0; i < n; ++i) {
        const eng::TextLine& l = lines[static_cast<size_t>(i)];
        // begin and end are byte offsets into the text, end exclusive, so multi-byte characters
        // come out whole.
        out.lines.push_back(text.substr(l.begin, l.end - l.begin));
        out.widths.push_back(l.width);
    }
    return out;
}

TEST(TextLayout, BreaksLatinChineseAndMixedTextWhereAReaderExpects) {
    struct Case {
        const char* what;
        std::string text;
        float width;
        std::vector<std::string> lines;
        std::vector<float> widths;
    };
    // A space dropped at a break adds no width: HELLO counts 50. In the closing punctuation case
    // four characters fill the 80, but the comma would then start a line, so the fourth moves down
    // with it, giving 60 and 80. In the opening case the bracket would fit at 60 but may not end
    // the line, so the line stops at 40.
    const std::vector<Case> cases = {
        {"one line that fits", "PLAY", 100, {"PLAY"}, {40}},
        {"at the last space, which is dropped", "HELLO WORLD", 60, {"HELLO", "WORLD"}, {50, 50}},
        {"a space right at the edge", "AB CD", 20, {"AB", "CD"}, {20, 20}},
        {"words kept whole", "GO ON AND ON", 70, {"GO ON", "AND ON"}, {50, 60}},
        {"a word wider than the box breaks at its edge",
         "ABCDEFGHIJ",
         35,
         {"ABC", "DEF", "GHI", "J"},
         {30, 30, 30, 10}},
        {"a box narrower than one character: one a line", "AB", 5, {"A", "B"}, {10, 10}},
        {"explicit breaks, an empty line kept", "A\n\nB", 100, {"A", "", "B"}, {10, 0, 10}},
        {"Chinese wraps between any two characters",
         "你好世界朋友",
         50,
         {"你好", "世界", "朋友"},
         {40, 40, 40}},
        {"Chinese and a dialog's explicit break",
         "是否观看广告\n获取奖励",
         200,
         {"是否观看广告", "获取奖励"},
         {120, 80}},
        {"a number beside Chinese stays whole",
         "获取15000金币",
         70,
         {"获取", "15000金", "币"},
         {40, 70, 20}},
        {"a Latin word after Chinese moves whole",
         "点击PLAY开始",
         70,
         {"点击", "PLAY开", "始"},
         {40, 60, 20}},
        {"closing punctuation never starts a line",
         "你好世界，再见",
         80,
         {"你好世", "界，再见"},
         {60, 80}},
        {"opening punctuation never ends a line",
         "你好《世界》",
         60,
         {"你好", "《世", "界》"},
         {40, 40, 40}},
        {"a space before Chinese is a place to break", "GO 你好", 40, {"GO", "你好"}, {20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Laid got = Lay(c.text, c.width);
        EXPECT_EQ(got.lines, c.lines);
        // Exact comparison of floats works here because the widths are sums of small whole
        // numbers.
        EXPECT_EQ(got.widths, c.widths);
    }
}

TEST(TextLayout, NeverWritesMoreLinesThanItHasRoomFor) {
    // A hundred breaks would make 101 lines; the buffer takes five.
    const Laid got = Lay(std::string(100, '\n'), 100, 5);
    EXPECT_EQ(got.lines.size(), 5u);
    const Laid wrapped = Lay(std::string(200, 'A'), 10, eng::kMaxTextLines);
    EXPECT_EQ(wrapped.lines.size(), static_cast<size_t>(eng::kMaxTextLines));
}

TEST(TextLayout, DecodesUtf8AndMarksBadBytes) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint32_t> codepoints;
    };
    // Each byte of a broken sequence gives its own 0xFFFD, so the two bytes of the cut-off one
    // give two. The stray byte is a separate literal because a hex escape would swallow the A
    // after it.
    const std::vector<Case> cases = {
        {"ASCII", "Ab", {'A', 'b'}},
        {"two, three and four bytes",
         "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80",
         {0xE9, 0x4F60, 0x1F600}},
        {"a cut-off sequence", "\xE4\xBD", {0xFFFD, 0xFFFD}},
        {"a stray continuation byte",
         "\x80"
         "A",
         {0xFFFD, 'A'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> got;
        // The loop has no step of its own: NextCodepoint moves i on, and must do so for a bad byte
        // too or the loop would not end.
        for (size_t i = 0; i < c.text.size();) got.push_back(eng::NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints);
    }
}

}  // namespace
