#pragma once
// A JVM holds strings as UTF-16 (its "UTF" calls use a modified UTF-8 that
// splits characters outside the basic plane and encodes NUL as two bytes);
// the game's strings are plain UTF-8. Strings cross through UTF-16 here.
#include <string>
#include <string_view>

namespace jni {

// Malformed input (a broken UTF-8 sequence, a lone surrogate) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace jni
