/*
 * Passes each read and write straight to the preference store and keeps no copy, so a getter sees
 * what was last stored under its key. Numbers go to PlayerPrefs directly, flags and flag lists
 * through BoolPrefs. Awake settles which instance data() returns.
 */
#include "game/data/DataManager.h"

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/data/BoolPrefs.h"

using eng::PlayerPrefs;

ENG_DEFINE_COMPONENT(DataManager) {}

void DataManager::Awake() {
    // The first instance to wake stays. A later one destroys its whole game object and returns
    // before it can replace the reference.
    if (DataManager* live = data_.get(); live && live != this) {
        eng::Destroy(gameObject());
        return;
    }
    data_ = this;
}

int DataManager::LastDayPlay() const {
    return PlayerPrefs::GetInt(lastDay, 0);
}
void DataManager::LastDayPlay(int v) {
    PlayerPrefs::SetInt(lastDay, v);
}
bool DataManager::isChallengeComplete() const {
    return BoolPrefs::GetBool(isChallengeCompletePrefs, false);
}
void DataManager::isChallengeComplete(bool v) {
    BoolPrefs::SetBool(isChallengeCompletePrefs, v);
}
int DataManager::currentAlphabetIndex() const {
    return PlayerPrefs::GetInt(_currentAlphabetIndex, 0);
}
void DataManager::currentAlphabetIndex(int v) {
    PlayerPrefs::SetInt(_currentAlphabetIndex, v);
}
std::vector<bool> DataManager::IsAlphabetPick() const {
    return BoolPrefs::GetBoolArray(_IsAlphabetPick);
}
void DataManager::IsAlphabetPick(const std::vector<bool>& v) {
    BoolPrefs::SetBoolArray(_IsAlphabetPick, v);
}
int DataManager::GetTodaysChallengedIndex() const {
    // The default -1 tells a missing entry from a stored index 0.
    return PlayerPrefs::GetInt(GetCurrentChallenge, -1);
}
void DataManager::GetTodaysChallengedIndex(int v) {
    PlayerPrefs::SetInt(GetCurrentChallenge, v);
}
