#pragma once
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/track/ObjectPooling.h"

// One word of the daily list.
struct Words {
    std::vector<char> Alphabets;
    std::vector<eng::ObjectRef> CollectableAlphabets;  // a letter template per position
    std::vector<bool> IsAlphabetPicked;                // flags a new challenge starts with
    std::vector<std::shared_ptr<eng::Texture>> GreyAlphabet;
    std::vector<std::shared_ptr<eng::Texture>> GreenAlphabet;
};

// The daily word: chosen once a day from the list, its letters dropped on the
// track in place of power-ups, completed over any number of runs.
class _DailyChallengeManager : public eng::Component {
    ENG_COMPONENT(_DailyChallengeManager, eng::Component)
  public:
    static _DailyChallengeManager* instance() { return instance_.get(); }
    static constexpr const char* kLastYearKey = "LastDayYear";

    int currentDay = 0;
    int lastDay = 0;
    bool isChallengeComplete_ = false;
    std::vector<Words> _AllWords;
    std::vector<bool> IsAlphabetPicked;
    int currentIndex = 0;
    int currentChallenge = -1;
    const Words* word = nullptr;
    std::vector<eng::Ref<eng::Image>> DailyChallengeText_Image;
    std::vector<eng::Ref<eng::Image>> pauseImagesChanges;
    eng::ObjectRef timerPanel;
    eng::ObjectRef dailyChallengePanel;

    void Awake() override { instance_ = this; }
    void Start() override;

    void Init_Challenge();
    void Initialize_Challenge_Data();
    // The next letter to drop, or nothing.
    eng::GameObject* GetAlphabet();
    // The letter at `value` is collected; an index outside the word is an
    // error line, one already collected changes nothing.
    void UpdateIndexValue(int value);
    void isDailyChallengeComplete();
    void SetActiveDefaultPanels();
    void ShowCoins();
    bool isChallengeComplete() const { return isChallengeComplete_; }

    // Coins of the ladder step s (0..7) and its text.
    static int LadderCoins(int step);

  private:
    void Paint(const eng::Ref<eng::Image>& slot, size_t i, bool collected) const;
    static void ShowSlots(const std::vector<eng::Ref<eng::Image>>& slots, size_t n);
    static inline eng::Ref<_DailyChallengeManager> instance_;
    CopyPool letters_;  // the dropped letters, taken again once given back
};
