#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

// Swipe hints for a newcomer: an up arrow (jump), a down arrow (roll) and a
// left-right sign (change lane), each shown for 2 s when asked for while the
// tutorial is on. Switched off for good in the preference store.
class TutorialManager : public eng::Component {
    ENG_COMPONENT(TutorialManager, eng::Component)
  public:
    static constexpr float kHintTime = 2.0f;

    eng::Ref<eng::Image> upArrow;
    eng::Ref<eng::Image> DownArrow;
    eng::ObjectRef LeftRight;
    static inline eng::Ref<TutorialManager> Instance;
    bool isTutorialPlay = true;
    std::string value = "Tutorial";

    void Awake() override;
    void JumpText();
    void SlideText();
    void TiltLeftRight();
    void DisAbleText();
    void GameOver();
    void TutorailOff();
    void StartTutorail() {}
};

// A hint's arrow nudging the way to swipe, again and again; on scaled time,
// so a paused run holds it still.
class HintNudge : public eng::Component {
    ENG_COMPONENT(HintNudge, eng::Component)
  public:
    eng::Vec2 way;  // along which it nudges: up, down, or sideways (both ways)
    float reach = 14;
    float period = 0.9f;

    void OnEnable() override;
    void Update() override;

  private:
    float t_ = 0;
    eng::Vec2 home_;
    bool homed_ = false;
};

// Where the track asks for each move the first time in a newcomer's run: the
// first small barricade ahead in her lane asks for a jump, the first large one
// for a roll, the first train for a lane change. The run's end switches the
// tutorial off for good.
class TutorialCues : public eng::Component {
    ENG_COMPONENT(TutorialCues, eng::Component)
  public:
    // How far ahead an obstacle is pointed out (about a second at the start speed).
    float cueDistance = 60;
    // Half a lane: an obstacle closer than this across is in her lane.
    float laneHalfWidth = 4;

    void Update() override;

  private:
    bool jumpAsked_ = false, slideAsked_ = false, laneAsked_ = false, ended_ = false;
    bool Ahead(std::string_view tag) const;
};
