#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/core/BaseMenu.h"

namespace eng {
class Text;
class Button;
}  // namespace eng

// The game-over screen: five seconds to continue (coins at a doubling price,
// or a rewarded advert), then the high score and the final view.
class GameOverPannel : public BaseMenu {
    ENG_COMPONENT(GameOverPannel, BaseMenu)
  public:
    static GameOverPannel* Instance();

    eng::ObjectRef videoAdsPopUp, saveMePanel, Coin2XBtn, gameOverPanel, notEnoughCoin, rateUsPop;
    eng::Ref<eng::Text> scoreText, coinText, saveCoinText, savemetotalCoinText, timerText;
    // True once a continue is granted; each new offer clears it.
    bool saveMeCheck = false;
    std::vector<eng::Ref<eng::Text>> coinsNumber;
    eng::ObjectRef saveMeBtn;
    eng::ObjectRef RewardPanel;
    eng::Ref<eng::Button> YesButton, NoButton;

    void GameOverCallBack();
    void SaveCallBack();
    void HidePopUp();
    void DisPanel();
    void RewardedBtnClick();
    void NoButtonAction();
    void ContinioueInGameCallBack();
    void PlayerSaveFunc();
    void gameOverPannelFunc();
    void RewardedBtnClick2xCoin();
    void RewardAfterVideoForSave();
    void disableAdsPopUp();
    void rateUsYesCallBack();
    void rateUsNoCallBack();
    void ReStart();
    void HomeCallBack();
    // NO THANKS on the offer: the offer ends at once, as its countdown's end
    // would (the record's panel when the run set one, else the final view).
    void NoThanksCallBack();
    // A tap on the record's panel, once it has shown a moment: the final
    // view at once (the record was stored when the offer opened).
    void SkipRecord();
    static constexpr float kRecordAtLeast = 0.5f;
    // A tap meant for the run that lands on the offer as it opens (the
    // second of a double tap) on the continue button at the screen's centre
    // buys nothing: the button takes taps this long after the offer opens.
    static constexpr float kOfferArms = 0.18f;
    void ArmOffer();

    // Its set-up runs when the navigation creates it, so that its first
    // frame already shows the offer's price and the balance.
    void OnEnable() override;
    void Start() override;
    // The advert question is open, or the final view after a record stands still.
    bool HoldsTime() const;

  private:
    void SetUp();
    bool setUp_ = false;
    bool finalFreeze_ = false;
    eng::Routine WaitTimer();
    // The offer is over without a continue: the record's panel or the final view.
    void EndOffer();
    bool offerEnded_ = false;

    double recordSince_ = 0;
    eng::Routine ReturnToRun();
    bool returning_ = false;
    void ContinueSteps();
    void SetSaveButton(bool interactable);
    static inline eng::Ref<GameOverPannel> instance;
};
