/*
 * Picks the daily word, deals its letters out to the run, records the ones picked up and makes the
 * reward due when the word is whole. Init_Challenge moves to the next word on a new date, and
 * Initialize_Challenge_Data then loads that word with its picked flags and paints the slots. In
 * play GetAlphabet supplies letters and UpdateIndexValue takes them in by position. Progress is
 * stored in PlayerPrefs, while the reward state and ladder step are in GameStats, where the daily
 * screen reads them.
 */
#include "game/progression/_DailyChallengeManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/ScreenState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/data/BoolPrefs.h"
#include "game/data/GameStats.h"
#include "game/progression/DailyMissionPanelScript.h"
#include "game/progression/LocalDay.h"
#include "game/progression/MissionChecks.h"

ENG_DEFINE_COMPONENT(_DailyChallengeManager) {
    ENG_METHOD(UpdateIndexValue);
    ENG_METHOD(Initialize_Challenge_Data);
    ENG_METHOD(Init_Challenge);
}

namespace {
constexpr const char* kLastDay = "LastDay";
constexpr const char* kComplete = "isChallengeCompletePrefs";
constexpr const char* kSupplyStart = "_currentAlphabetIndex";
constexpr const char* kPicked = "IsAlphabetPick";
constexpr const char* kChallenge = "GetCurrentDayChellengedPrefs";

using State = ScreenState;
bool InState(State s) {
    return ScreenIs(s);
}
constexpr eng::Color kGreyLetter{0.55f, 0.58f, 0.64f, 1};
constexpr eng::Color kGreenLetter{0.30f, 0.78f, 0.35f, 1};
}  // namespace

int _DailyChallengeManager::LadderCoins(int step) {
    static constexpr int kLadder[] = {1000, 1000, 2500, 3000, 4000, 6000, 8000, 10000};
    // A step outside 0 to 7 gets the pay of step 0, so a bad stored step cannot read past the
    // table.
    return step >= 0 && step <= 7 ? kLadder[step] : kLadder[0];
}

void _DailyChallengeManager::Start() {
    // The stored values are loaded before Init_Challenge, which compares lastDay with today and
    // steps on from currentChallenge. Initialize_Challenge_Data has to follow it, as it loads
    // whichever word was settled on.
    isChallengeComplete_ = BoolPrefs::GetBool(kComplete, false);
    currentChallenge = eng::PlayerPrefs::GetInt(kChallenge, -1);
    lastDay = eng::PlayerPrefs::GetInt(kLastDay, 0);
    currentDay = LocalNow().DayOfYear();
    Init_Challenge();
    Initialize_Challenge_Data();
    // In a run the panel is switched on here directly, because SetActiveDefaultPanels returns at
    // once outside the daily screen.
    if (InState(State::HUDController))
        eng::SetActive(dailyChallengePanel, true);
    else
        SetActiveDefaultPanels();
    if (InState(State::DailyChallengePannel)) ShowCoins();
}

// The day is the whole date: the same day of the year in another year is a new day.
void _DailyChallengeManager::Init_Challenge() {
    const eng::LocalDateTime today = LocalNow();
    currentDay = today.DayOfYear();
    const int lastYear = eng::PlayerPrefs::GetInt(kLastYearKey, 0);
    // Saves from before the year was kept hold only the day; take them as this year's.
    const bool sameYear = lastYear == 0 || lastYear == today.year;
    if (lastDay == currentDay && sameYear) {
        // The year is filled in only when a day was really saved, since a fresh install has no
        // saved day to date.
        if (lastYear == 0 && eng::PlayerPrefs::HasKey(kLastDay))
            eng::PlayerPrefs::SetInt(kLastYearKey, today.year);
        return;
    }
    // Returns before the date is recorded, so a later call with words present still sees a new
    // day.
    if (_AllWords.empty()) return;
    const int n = static_cast<int>(_AllWords.size());
    if (GameStats* stats = GameStats::Live()) stats->RewardDailyChallenge(0);
    isChallengeComplete_ = false;
    lastDay = currentDay;
    // The next word, taken modulo first: a stored index can be any int.
    currentChallenge = ((currentChallenge % n + 1) % n + n) % n;
    // currentChallenge now lies in 0 to n - 1: with 5 words a stored -1 gave word 0, and so did a
    // stored 4. The new word, its picked flags and the date are saved together, so a restart does
    // not find a new date with the old word.
    eng::PlayerPrefs::Batch([&] {
        BoolPrefs::SetBoolArray(kPicked,
                                _AllWords[static_cast<size_t>(currentChallenge)].IsAlphabetPicked);
        eng::PlayerPrefs::SetInt(kChallenge, currentChallenge);
        BoolPrefs::SetBool(kComplete, false);
        eng::PlayerPrefs::SetInt(kLastDay, lastDay);
        eng::PlayerPrefs::SetInt(kLastYearKey, today.year);
    });
}

void _DailyChallengeManager::Paint(const eng::Ref<eng::Image>& slot, size_t i,
                                   bool collected) const {
    eng::Image* img = slot.get();
    if (!img || !word) return;
    const auto& sprites = collected ? word->GreenAlphabet : word->GreyAlphabet;
    // Without a sprite for this position the slot keeps the one it has, and the colour alone tells
    // collected from missing.
    if (i < sprites.size() && sprites[i]) img->sprite = sprites[i];
    img->color = collected ? kGreenLetter : kGreyLetter;
    if (i < word->Alphabets.size())
        if (auto* label = img->gameObject().GetComponentInChildren<eng::Text>(true))
            label->text = std::string(1, word->Alphabets[i]);
}

// The first n slots of a row, centred on the row (words differ in length).
void _DailyChallengeManager::ShowSlots(const std::vector<eng::Ref<eng::Image>>& slots, size_t n) {
    float pitch = 0;
    if (slots.size() >= 2 && slots[0] && slots[1])
        if (auto* a = slots[0]->gameObject().GetComponent<eng::RectTransform>())
            if (auto* b = slots[1]->gameObject().GetComponent<eng::RectTransform>())
                pitch = b->anchoredPosition.x - a->anchoredPosition.x;
    // The pitch is measured before any slot moves. With a pitch of 100 and 4 letters, slot 0 goes
    // to (0 - 1.5) * 100 = -150 and slot 3 to 150. The gap stays 100, so a second call gives the
    // same row. A pitch of 0, as with a single slot, leaves the positions untouched.
    for (size_t i = 0; i < slots.size(); ++i) {
        eng::Image* slot = slots[i].get();
        if (!slot) continue;
        slot->gameObject().SetActive(i < n);
        if (auto* rt = slot->gameObject().GetComponent<eng::RectTransform>(); rt && pitch != 0)
            rt->anchoredPosition.x =
                (static_cast<float>(i) - (static_cast<float>(n) - 1) / 2) * pitch;
    }
}

void _DailyChallengeManager::Initialize_Challenge_Data() {
    currentIndex = eng::PlayerPrefs::GetInt(kSupplyStart, 0);
    if (currentChallenge < 0 || currentChallenge >= static_cast<int>(_AllWords.size())) {
        // With word null, Paint and GetAlphabet return early, so no letters are drawn or supplied.
        word = nullptr;
        return;
    }
    // This points into _AllWords, so that list must not be resized while word is in use.
    word = &_AllWords[static_cast<size_t>(currentChallenge)];
    // A copy of each letter up front: a drop in play makes no object.
    for (const eng::ObjectRef& r : word->CollectableAlphabets)
        if (const eng::GameObject* tmpl = r.get()) letters_.Keep(world(), *tmpl);
    const size_t n = word->Alphabets.size();
    std::vector<bool> stored = BoolPrefs::GetBoolArray(kPicked);
    IsAlphabetPicked = stored.empty() ? word->IsAlphabetPicked : stored;
    // Brought to the word's length, with missing flags counted as not picked, so that the loop
    // below can index it by letter.
    IsAlphabetPicked.resize(n, false);
    if (currentIndex < 0 || currentIndex >= static_cast<int>(n)) currentIndex = 0;
    ShowSlots(DailyChallengeText_Image, n);
    ShowSlots(pauseImagesChanges, n);
    for (size_t i = 0; i < n; ++i) {
        if (i < DailyChallengeText_Image.size())
            Paint(DailyChallengeText_Image[i], i, IsAlphabetPicked[i]);
        if (i < pauseImagesChanges.size()) Paint(pauseImagesChanges[i], i, IsAlphabetPicked[i]);
    }
}

eng::GameObject* _DailyChallengeManager::GetAlphabet() {
    if (isChallengeComplete_ || !word || word->Alphabets.empty()) return nullptr;
    const int n = static_cast<int>(word->Alphabets.size());
    if (currentIndex < 0 || currentIndex >= n) currentIndex = 0;
    const auto at = static_cast<size_t>(currentIndex);
    // Moved on before the picked check, so a collected letter costs one empty call and cannot
    // block the rest. In a 4-letter word with position 1 picked, calls from 0 give 0, nothing, 2,
    // 3 and then 0 again.
    currentIndex = (currentIndex + 1) % n;
    if (at < IsAlphabetPicked.size() && IsAlphabetPicked[at]) return nullptr;
    eng::GameObject* tmpl =
        at < word->CollectableAlphabets.size() ? word->CollectableAlphabets[at].get() : nullptr;
    if (!tmpl) {
        eng::Log::Error("daily word: no letter object for position " + std::to_string(at));
        return nullptr;
    }
    eng::GameObject& letter = letters_.Take(world(), *tmpl);
    // The name is the position in the word, not the character, which keeps two equal letters of
    // one word apart.
    letter.name = std::to_string(at);
    return &letter;
}

void _DailyChallengeManager::UpdateIndexValue(int value) {
    if (value < 0 || static_cast<size_t>(value) >= IsAlphabetPicked.size()) {
        eng::Log::Error("daily word: letter index " + std::to_string(value) +
                        " is outside today's word of " + std::to_string(IsAlphabetPicked.size()) +
                        " letters");
        return;
    }
    if (IsAlphabetPicked[static_cast<size_t>(value)]) return;  // already taken: nothing to raise
    IsAlphabetPicked[static_cast<size_t>(value)] = true;
    // The picked flag and, on the last letter, the completion that follows from it are saved in
    // one batch.
    eng::PlayerPrefs::Batch([&] {
        BoolPrefs::SetBoolArray(kPicked, IsAlphabetPicked);
        isDailyChallengeComplete();
    });
    SetActiveDefaultPanels();
}

void _DailyChallengeManager::isDailyChallengeComplete() {
    ScriptDontDestory* flags = ScriptDontDestory::Instance();
    // One missing letter is enough to mark the word unfinished, in memory, in the shared flag and
    // in the saved value.
    for (bool picked : IsAlphabetPicked)
        if (!picked) {
            isChallengeComplete_ = false;
            if (flags) flags->isDailyTaskComplete = false;
            BoolPrefs::SetBool(kComplete, false);
            return;
        }
    // Keeps a repeated call on a finished word from raising the ladder step a second time.
    if (isChallengeComplete_) return;  // paid its step already
    isChallengeComplete_ = true;
    BoolPrefs::SetBool(kComplete, true);
    if (flags) flags->isDailyTaskComplete = true;
    MissionChecks::UnlockCheck(8, true);  // a daily word completed
    if (GameStats* stats = GameStats::Live()) {
        // State 1 makes the reward due, and the claim on the daily screen moves it to 2. The step
        // rises here on completion and not on the claim, so the claim pays the step already
        // reached.
        stats->RewardDailyChallenge(1);
        const int step = eng::SaturatingAdd(stats->GetRewardDailyChallenge(), 1);
        // After step 7 the ladder starts over: 7 + 1 = 8 is stored as 0.
        stats->GetRewardDailyChallenge(step > 7 ? 0 : step);
    }
}

void _DailyChallengeManager::SetActiveDefaultPanels() {
    // The panels are switched only on the daily screen, so a letter picked up during a run leaves
    // them as they are.
    if (!InState(State::DailyChallengePannel)) return;
    if (isChallengeComplete_) {
        eng::SetActive(timerPanel, true);
        if (DailyMissionPanelScript* screen = DailyMissionPanelScript::Instance())
            eng::SetActive(screen->lockbtn, false);
        eng::SetActive(dailyChallengePanel, false);
    } else {
        eng::SetActive(timerPanel, false);
        eng::SetActive(dailyChallengePanel, true);
    }
}

void _DailyChallengeManager::ShowCoins() {
    DailyMissionPanelScript* screen = DailyMissionPanelScript::Instance();
    GameStats* stats = GameStats::Live();
    if (!screen || !stats) return;
    // The step chooses both the sum shown and the number of ticks: step 3 shows 3000 and ticks
    // entries 0, 1 and 2. A step outside 0 to 7 is shown as 0, with no ticks.
    int s = stats->GetRewardDailyChallenge();
    if (s < 0 || s > 7) s = 0;
    if (eng::Text* t = screen->rewardText.get()) t->text = std::to_string(LadderCoins(s));
    eng::SetActive(screen->coinImage, true);
    for (size_t i = 0; i < screen->doneTick.size(); ++i)
        eng::SetActive(screen->doneTick[i], static_cast<int>(i) < s);
}
