#pragma once
#include "engine/core/Object.h"

namespace eng {
class Text;
}

// The run's two counters, the speed and view steps, and the game-over push.
class GamePlayGUI : public eng::Component {
    ENG_COMPONENT(GamePlayGUI, eng::Component)
  public:
    static GamePlayGUI* instance() { return instance_.get(); }

    int score = 0;
    int coinsCollected = 0;
    eng::ObjectRef highScoreText;
    eng::Ref<eng::Text> scoreText;
    eng::Ref<eng::Text> coinText;
    eng::ObjectRef videoAdsPopUp;
    bool oneTimeShowHighScoreText = false;
    // Not set in number order: speedCheck4 belongs to score 9001 and speedCheck3 to 14001.
    bool speedCheck1 = false, speedCheck2 = false, speedCheck3 = false, speedCheck4 = false;

    void OnCoinCollected();
    void ShowGameOverPopup();
    void highScoreShow();
    void disableAdsPopUp();
    // Applies the speed and view steps that `reached` has reached and this
    // run has not applied yet, in order.
    void ApplySpeedSteps(int reached);

    void Awake() override { instance_ = this; }
    void Update() override;

  private:
    static inline eng::Ref<GamePlayGUI> instance_;
};
