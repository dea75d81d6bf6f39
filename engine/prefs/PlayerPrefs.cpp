/*
 * Forwards the game's static preference calls to the store of the current world. Each call goes
 * through Store() and gives a fixed result, or does nothing, when that is null.
 */
#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"

namespace eng {

// Looked up anew on each call and not cached, so a change of the current world takes effect at
// once. Null when there is no world or its prefs service is unset.
PrefStore* PlayerPrefs::Store() {
    World* w = World::Current();
    return w ? w->services().prefs : nullptr;
}

PrefStatus PlayerPrefs::Status() {
    // With no store this is the default status, saving true and an empty notice, so a bare world
    // reports no trouble.
    return Store() ? Store()->Status() : PrefStatus{};
}
std::uint32_t PlayerPrefs::StatusSerial() {
    return Store() ? Store()->StatusSerial() : 0;
}

// Without a store (a bare test world) reads give defaults and writes vanish.
int PlayerPrefs::GetInt(std::string_view key, int def) {
    return Store() ? Store()->GetInt(key, def) : def;
}
float PlayerPrefs::GetFloat(std::string_view key, float def) {
    return Store() ? Store()->GetFloat(key, def) : def;
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) {
    return Store() ? Store()->GetString(key, def) : std::string(def);
}
void PlayerPrefs::SetInt(std::string_view key, int v) {
    if (Store()) Store()->SetInt(key, v);
}
void PlayerPrefs::SetFloat(std::string_view key, float v) {
    if (Store()) Store()->SetFloat(key, v);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view v) {
    if (Store()) Store()->SetString(key, v);
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Store() && Store()->HasKey(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    if (Store()) Store()->DeleteKey(key);
}

}  // namespace eng
