#include "game/data/BoolPrefs.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

using eng::PlayerPrefs;

namespace {
std::string Join(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return s;
}
// For key "days" and index 3 this gives "Kestrelrow:Bool:days3", which SetBool stores as
// "Kestrelbox:bool:Kestrelrow:Bool:days3".
std::string ElementKey(std::string_view key, size_t i) {
    return Join(BoolPrefs::kArrayPrefix, key) + std::to_string(i);
}
}  // namespace

void BoolPrefs::SetBool(std::string_view key, bool value) {
    PlayerPrefs::SetInt(Join(kBoolPrefix, key), value ? 1 : 0);
}

bool BoolPrefs::GetBool(std::string_view key, bool defaultValue) {
    // 2 marks a missing entry; any stored number but 1 reads as false.
    int v = PlayerPrefs::GetInt(Join(kBoolPrefix, key), 2);
    if (v == 2) return defaultValue;
    return v == 1;
}

void BoolPrefs::SetBoolArray(std::string_view key, const std::vector<bool>& values) {
    // Storing a shorter list does not erase the old higher elements; this length is what keeps
    // GetBoolArray from reading them.
    PlayerPrefs::SetInt(Join(kArrayLengthPrefix, key), static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) SetBool(ElementKey(key, i), values[i]);
}

std::vector<bool> BoolPrefs::GetBoolArray(std::string_view key) {
    const std::string lengthKey = Join(kArrayLengthPrefix, key);
    int length = PlayerPrefs::GetInt(lengthKey, 0);
    if (length < 0) {
        // A damaged length would otherwise size the array from garbage.
        eng::Log::Error("stored flag list " + std::string(key) + " has length " +
                        std::to_string(length) + "; read as empty");
        return {};
    }
    if (length > kMaxArrayLength) {
        // As long as no list the game writes: it would size the array and a loop of reads
        // at every launch. Cleared, it reads as a list never written.
        eng::Log::Error("stored flag list " + std::string(key) + " has length " +
                        std::to_string(length) + ", beyond " + std::to_string(kMaxArrayLength) +
                        "; read as empty and cleared");
        PlayerPrefs::DeleteKey(lengthKey);
        return {};
    }
    std::vector<bool> out(static_cast<size_t>(length));
    for (size_t i = 0; i < out.size(); ++i) out[i] = GetBool(ElementKey(key, i), false);
    return out;
}
