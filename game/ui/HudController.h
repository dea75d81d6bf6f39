#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/core/BaseMenu.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

// The HUD's timed power-up bars, by their place in fillBar and powerUp (the
// scene's layout has no bar at place 1).
enum class PowerBar : size_t { Magnet = 0, DoubleCoins = 2, Jetpack = 3 };
inline constexpr size_t kPowerBarSlots = 4;

// The in-run HUD screen: prepares a run when it is set up, owns the power-up
// bars, and restarts or leaves the run.
class HudController : public BaseMenu {
    ENG_COMPONENT(HudController, BaseMenu)
  public:
    static HudController* Instance();

    std::vector<eng::Ref<eng::Image>> fillBar;  // by PowerBar
    eng::Ref<eng::Image> doubleTapPowerBar;
    eng::ObjectRef doubleTapPower;
    eng::ObjectRef doubleTapSpriteAnim;
    eng::ObjectRef text2x;
    eng::ObjectRef magnetText;
    eng::ObjectRef pausePanel;
    eng::ObjectRef doubleTapGamePlayIcon;
    eng::ObjectRef numberofUnicornIcon;
    eng::ObjectRef dailyChallengePopUp;
    std::vector<eng::ObjectRef> powerUp;  // one bar group per PowerBar
    eng::ObjectRef pauseTimer;
    eng::ObjectRef wordPannel;
    eng::Ref<eng::Text> unicronPurchaseNo;
    // The pause button and the ride counter: out of use while the pause
    // board is in.
    eng::ObjectRef sideControls;
    // The count shown before a paused run goes on.
    eng::Ref<eng::Text> resumeCount;
    static constexpr float kResumeStep = 0.8f;  // seconds per number, on the wall clock

    void ShowMagnetPowerUpBar(float value);
    void ShowDoubleCoinsPowerUpBar(float value);
    void ShowFlyingPowerUpBar(float value);
    void ShowDoubleTapPowerUpBar(float value);
    void DoubleTapBuyerPopUpActive();
    void BlinkNumberOfUnicorns();
    void HideNumberofUnicorn();
    void HideDoubleTapIcon();
    void DisableDoubleTapIcon();
    void PlayerCollider();
    void PowerUpCreate();
    void PauseCallBack();
    // What every pause does, with or without the panel: the game stands
    // still and the jetpack's loop stops.
    void PauseRun();
    bool PausePanelUp() const;
    // Hides the side controls while the pause board is in, and brings them
    // back as they were.
    void ShowSideControls(bool shown);
    void ResumeCallBack();
    // A paused run goes on after "3", "2", "1" (the pause board gone by
    // then); a pause meanwhile stops the count.
    void CountDownToResume();
    bool CountingDown() const { return counting_; }
    // Time would go on in a run being played, under the HUD.
    bool RunWaits() const;
    void HomeCallBack();
    void ReStart();
    // The owned-rides counter opens the ride buyer popup.
    void OpenDoubleTapPopUp();
    // The pause panel opens the sound levels over the paused run.
    void SettingsCallBack();

    // Sets the fill of a bar (when the scene has it).
    void SetFill(PowerBar bar, float fill);
    eng::Image* FillBar(PowerBar bar) const;
    eng::GameObject* BarGroup(PowerBar bar) const;

    void Start() override;
    // Losing focus during a run pauses it, as the pause button would.
    void OnApplicationFocus(bool hasFocus) override;

  private:
    void BarStep(eng::Image* bar, eng::GameObject* group, float value);
    eng::Routine ResumeCount();
    void StopCountDown();
    bool counting_ = false;
    bool loopAfterCount_ = false;
    eng::RoutineId count_{};
    static inline eng::Ref<HudController> instance;
};
