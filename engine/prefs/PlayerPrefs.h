#pragma once
// The game's view of the preference store of the current world.
#include <string>
#include <string_view>

namespace eng {

struct PlayerPrefs {
    static int GetInt(std::string_view key, int def = 0);
    static float GetFloat(std::string_view key, float def = 0.0f);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static void SetInt(std::string_view key, int v);
    static void SetFloat(std::string_view key, float v);
    static void SetString(std::string_view key, std::string_view v);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
};

}  // namespace eng
