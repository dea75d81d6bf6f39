#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "game/core/BaseMenu.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

// The in-run HUD screen: prepares a run when it is set up, owns the power-up
// bars, and restarts or leaves the run.
class HudController : public BaseMenu {
    ENG_COMPONENT(HudController, BaseMenu)
  public:
    static HudController* Instance();

    std::vector<eng::Ref<eng::Image>> fillBar;  // 0 magnet, 2 double coins, 3 jetpack
    eng::Ref<eng::Image> doubleTapPowerBar;
    eng::ObjectRef doubleTapPower;
    eng::ObjectRef doubleTapSpriteAnim;
    eng::ObjectRef text2x;
    eng::ObjectRef magnetText;
    eng::ObjectRef pausePanel;
    eng::ObjectRef doubleTapGamePlayIcon;
    eng::ObjectRef numberofUnicornIcon;
    eng::ObjectRef dailyChallengePopUp;
    std::vector<eng::ObjectRef> powerUp;  // one bar group per fillBar index
    eng::ObjectRef pauseTimer;
    eng::ObjectRef wordPannel;
    eng::Ref<eng::Text> unicronPurchaseNo;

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
    void ResumeCallBack();
    void HomeCallBack();
    void ReStart();

    // Sets the fill of bar `index` (when the scene has it).
    void SetFill(size_t index, float fill);

    void Start() override;

  private:
    void BarStep(eng::Image* bar, eng::GameObject* group, float value);
    static inline eng::Ref<HudController> instance;
};
