#pragma once
#include <array>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "game/core/TutorialLessons.h"

// Swipe hints for a newcomer: an up arrow (jump), a down arrow (roll) and a
// left-right sign (change lane), each shown for 2 s when asked for while the
// tutorial is on. Switched off for good in the preference store.
class TutorialManager : public eng::Component {
    ENG_COMPONENT(TutorialManager, eng::Component)
  public:
    static constexpr float kHintTime = 2.0f;
    // How long the first run shows how to steer.
    static constexpr float kSteerTime = 2.5f;

    eng::Ref<eng::Image> upArrow;
    eng::Ref<eng::Image> DownArrow;
    eng::ObjectRef LeftRight;
    // How to steer with the device in hand (see SteerText).
    eng::ObjectRef Steer;
    // A line of a hint as it reads on a touch screen and with a mouse and keys.
    struct Words {
        eng::Ref<eng::Text> line;
        std::string touch, pointer;
    };
    Words jumpWords, slideWords, laneWords, steerWords, steerMore;
    static inline eng::Ref<TutorialManager> Instance;
    bool isTutorialPlay = true;
    std::string value = "Tutorial";

    void Awake() override;
    void JumpText();
    void SlideText();
    void TiltLeftRight();
    // How to steer, in the words of her device, for kSteerTime.
    void SteerText();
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

// A newcomer's lessons, on the stretch the track opens with for them. For
// each move still to learn it places an obstacle beyond her sight: small
// barricades across the lanes to jump, large ones to roll under, a train in
// her lane to step out of its way. It asks for the move `hintLead` seconds
// before she would meet it, and from then on a jump or a roll asked for
// early waits until it clears the obstacle. A move made after its hint, with
// her past the obstacle, is learnt for good (a lesson passed without it is
// given once more if the stretch has room, and a run that ends first
// leaves the missing ones for the next); once all three are learnt, the
// tutorial is off. Each frame reads a few references: no search.
class TutorialCues : public eng::Component {
    ENG_COMPONENT(TutorialCues, eng::Component)
  public:
    float hintLead = 2.2f;
    // Where an obstacle is placed: past the farthest she can see.
    float placeAhead = 185;
    // When a held move is made: the jump's peak over the barricade, the roll
    // well under way when she reaches it.
    float rollLead = 0.45f;

    void Update() override;

  private:
    struct Lesson {
        TutorialLessons::Lesson move = TutorialLessons::Jump;
        float z = 0;  // where its obstacle stands (world z of its cells' start)
        std::array<eng::ObjectRef, 3> pieces{};
        int lane = 1;  // the train's lane
        bool placed = false, hinted = false, moved = false;
    };
    void Plan();
    void Place(Lesson& l);
    void Hint(Lesson& l);
    void Passed(Lesson& l);
    // The obstacle's near face, `ahead` of her: seconds until she meets it.
    float FaceAhead(const Lesson& l) const;

    bool planned_ = false;
    std::array<Lesson, 4> lessons_{};
    size_t count_ = 0, current_ = 0;
    bool spareUsed_ = false;
    float spareZ_ = 0;
};
