#pragma once
// Booleans and boolean arrays kept as integer entries of the preference
// store under derived keys.
#include <string>
#include <string_view>
#include <vector>

struct BoolPrefs {
    static constexpr const char* kBoolPrefix = "Kestrelbox:bool:";
    static constexpr const char* kArrayPrefix = "Kestrelrow:Bool:";
    static constexpr const char* kArrayLengthPrefix = "Kestrelrow:Bool:L:";
    // Longer than any list the game keeps (a day's word has a letter each).
    static constexpr int kMaxArrayLength = 1024;

    static void SetBool(std::string_view key, bool value);
    static bool GetBool(std::string_view key, bool defaultValue);
    static bool GetBool(std::string_view key) { return GetBool(key, false); }
    static void SetBoolArray(std::string_view key, const std::vector<bool>& values);
    static std::vector<bool> GetBoolArray(std::string_view key);
};
