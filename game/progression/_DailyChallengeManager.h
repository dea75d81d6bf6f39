#pragma once
#include "engine/core/Object.h"

// The daily word challenge's run-side hooks. Collecting letters records
// nothing yet; the challenge itself arrives with its own work.
class _DailyChallengeManager : public eng::Component {
    ENG_COMPONENT(_DailyChallengeManager, eng::Component)
  public:
    static _DailyChallengeManager* instance() { return instance_.get(); }
    eng::ObjectRef dailyChallengePanel;

    void UpdateIndexValue(int index);
    void Initialize_Challenge_Data();
    // The next letter to drop, or nothing (no word yet).
    eng::GameObject* GetAlphabet() { return nullptr; }
    bool isChallengeComplete() const { return false; }
    void Awake() override { instance_ = this; }

  private:
    static inline eng::Ref<_DailyChallengeManager> instance_;
};
