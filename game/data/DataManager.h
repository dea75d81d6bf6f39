/*
 * Declares overloaded accessor pairs: the form without an argument reads a stored value, the form
 * with one writes it. Both forms of a pair use the same key string.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"

// Keys and typed accessors of the daily word challenge's lasting state.
class DataManager : public eng::Component {
    ENG_COMPONENT(DataManager, eng::Component)
  public:
    // Null until an instance has run Awake.
    static DataManager* data() { return data_.get(); }

    // These strings are the stored names themselves, spelling included; changing one leaves values
    // saved under the old name unread.
    std::string lastDay = "LastDay";
    std::string isChallengeCompletePrefs = "isChallengeCompletePrefs";
    std::string _currentAlphabetIndex = "_currentAlphabetIndex";
    std::string _IsAlphabetPick = "IsAlphabetPick";
    std::string GetCurrentChallenge = "GetCurrentDayChellengedPrefs";

    int LastDayPlay() const;
    void LastDayPlay(int v);
    bool isChallengeComplete() const;
    void isChallengeComplete(bool v);
    int currentAlphabetIndex() const;
    void currentAlphabetIndex(int v);
    std::vector<bool> IsAlphabetPick() const;
    void IsAlphabetPick(const std::vector<bool>& v);
    int GetTodaysChallengedIndex() const;
    void GetTodaysChallengedIndex(int v);

    void Awake() override;

  private:
    static inline eng::Ref<DataManager> data_;
};
