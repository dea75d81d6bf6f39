#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class Text;
}

// The ride buyer popup: the balance, one ride for 300 coins, the notice when
// the coins do not suffice, a way to the store, and close.
class DoubleTapPowerController : public eng::Component {
    ENG_COMPONENT(DoubleTapPowerController, eng::Component)
  public:
    static constexpr int kRidePrice = 300;
    // The popup of this scene, shown or not.
    static DoubleTapPowerController* Instance();

    int doubletapPowerCost = 0;
    eng::Ref<eng::Text> coinsText;
    eng::Ref<eng::Text> doublePowerText;
    eng::ObjectRef notEnoghCoins;
    eng::ObjectRef mainPopUp;
    eng::ObjectRef coinBtn;
    // The way to the store, offered outside a run only: the store takes the
    // place of the screen beneath it, and a run's screen cannot be left.
    eng::ObjectRef storeBtn;

    void DoubleTapBuyerCallBack();
    void CloseNotEnoughCoinDisable();
    void StoreBtnCallback();
    void closeDoubleTapPopUp();

    // Shows the popup; during a run the run waits under it.
    void Open();
    // Open over a run it stopped.
    bool HoldsRun() const;

    void Awake() override;
    void OnEnable() override;
    void Start() override;

  private:
    bool holdsRun_ = false;
    void ShowBalance();
    static inline eng::Ref<DoubleTapPowerController> instance_;
};

// Two taps in quick succession on the play area (a finger, or the mouse on
// the desktop) ask for a ride, once per double tap. A tap on a button or a
// panel is no part of one.
class DoubleTapGesture : public eng::Component {
    ENG_COMPONENT(DoubleTapGesture, eng::Component)
  public:
    float maxGap = 0.35f;      // seconds from the first tap's release to the second press
    float maxTapTime = 0.3f;   // seconds a press may last and still be a tap
    float maxDistance = 0.1f;  // of the screen's width, between the taps and within one

    void OnDisable() override;
    void Update() override;

  private:
    // A press begun here at unscaled time `at`; true when it was a tap.
    void Press(eng::Vec2 where);
    void Release(eng::Vec2 where);
    bool pressed_ = false;
    eng::Vec2 pressAt_;
    float pressTime_ = 0;
    bool haveTap_ = false;  // a first tap waits for its second
    eng::Vec2 tapAt_;
    float tapTime_ = 0;
};
