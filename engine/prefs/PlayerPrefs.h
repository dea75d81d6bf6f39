#pragma once
// The game's view of the preference store of the current world.
#include <string>
#include <string_view>

#include "engine/prefs/PrefStore.h"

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

    // The writes inside `f` land together, durable when this returns true (a purchase:
    // price, balance and what was bought). Without a store `f` runs and nothing is kept.
    template <class F>
    static bool Batch(F&& f) {
        PrefStore* s = Store();
        if (s == nullptr) {
            f();
            return true;
        }
        return s->Batch(static_cast<F&&>(f));
    }

    // Whether progress is being saved, and the notice to show when it is not.
    static PrefStatus Status();
    static std::uint32_t StatusSerial();

    static PrefStore* Store();
};

}  // namespace eng
