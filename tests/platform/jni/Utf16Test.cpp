/*
 * Checks the UTF-8 and UTF-16 converters against fixed tables. Well-formed text must convert
 * exactly in both directions, while malformed input is checked one way only, since replacement
 * loses the original. A bad unit must not stop the conversion: the good text around it has to
 * survive.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/jni/Utf16.h"

namespace {

struct TextCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Characters of every length: ASCII, Latin, Chinese, and outside the basic
// plane (surrogate pairs in UTF-16, four bytes in UTF-8), and a NUL inside.
TEST(Utf16, WellFormedTextCrossesBothWays) {
    const TextCase cases[] = {
        {"empty", "", u""},
        {"ascii", "Reward", u"Reward"},
        {"latin", "caf\xC3\xA9", u"caf\u00E9"},
        {"chinese", "是否观看广告\n获取15000金币", u"是否观看广告\n获取15000金币"},
        {"outsideTheBasicPlane", "奖励\xF0\x9F\x8E\x81!", u"奖励\U0001F381!"},
        {"lastPlane", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"nulInside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jni::Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(jni::Utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(Utf16, MalformedUtf8BecomesReplacementCharacters) {
    // One U+FFFD is expected per rejected byte, not per broken sequence: E4 B8 lacks its third
    // byte and gives two, and the six bytes of the encoded surrogates give six.
    const TextCase cases[] = {
        {"loneContinuation", "a\x80z", u"a\uFFFDz"},
        {"truncatedAtEnd", "a\xE4\xB8", u"a\uFFFD\uFFFD"},
        {"truncatedBeforeAscii", "\xE4\xB8z", u"\uFFFD\uFFFDz"},
        {"overlongSlash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        // What a JVM's modified UTF-8 makes of U+1F381: two encoded surrogates.
        {"encodedSurrogates", "\xED\xA0\xBC\xED\xBE\x81", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"pastTheLastPlane", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalidLeadByte", "\xFF", u"\uFFFD"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jni::Utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(Utf16, LoneSurrogatesBecomeReplacementCharacters) {
    const std::u16string highAlone = u"a" + std::u16string(1, char16_t(0xD83C)) + u"b";
    const std::u16string lowAlone = std::u16string(1, char16_t(0xDF81)) + u"c";
    const std::u16string highAtEnd = u"d" + std::u16string(1, char16_t(0xD83C));
    // EF BF BD is U+FFFD in UTF-8. The literal is split because b is a hex digit and would be read
    // as part of the \xBD escape.
    EXPECT_EQ(jni::Utf16ToUtf8(highAlone),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(jni::Utf16ToUtf8(lowAlone),
              "\xEF\xBF\xBD"
              "c");
    EXPECT_EQ(jni::Utf16ToUtf8(highAtEnd), "d\xEF\xBF\xBD");
}

}  // namespace
