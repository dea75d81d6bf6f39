#pragma once
#include <memory>
#include <vector>

#include "engine/render/RenderData.h"
#include "game/core/BaseMenu.h"

namespace eng {
// Declaring these names is enough here because the header only holds references to them; code that
// reaches into one needs the full widget and tween headers.
class Text;
class Image;
class TweenPosition;
class TweenScale;
}  // namespace eng

// The main menu: balance, high score, the chosen character, the sound switch
// and the way into a run and the other screens.
class MainMenuScreen : public BaseMenu {
    ENG_COMPONENT(MainMenuScreen, BaseMenu)
  public:
    static MainMenuScreen* Instance();

    eng::ObjectRef SettingsPopup, GDPRPopup, AccetptButton, AfterAccetpt, OkButton, AfterOk;
    std::vector<eng::Ref<eng::Text>> lifeTimecoins;  // 0 balance, 1 high score
    std::vector<eng::Ref<eng::TweenPosition>> btns;
    eng::Ref<eng::Image> _SoundImage;
    std::shared_ptr<eng::Texture> _SoundOffSprite, _SoundOnSprite;
    // True while the sliding buttons are out; MenuBtnCallBack plays them in the direction of its
    // opposite.
    bool isOn = false;
    eng::ObjectRef mainitmes;
    eng::Ref<eng::Text> highScoretext;
    eng::ObjectRef videoAdsPopUp;
    // One of the two is shown at a time: the first for characters 0 to 2, the second from 3 on.
    eng::ObjectRef mainMenuGirl1, mainMenuGirl2;
    eng::ObjectRef doulbeTapClick;
    eng::ObjectRef missionBtn, dailyChallengeBtn;
    eng::ObjectRef missionCompleteSplash;
    eng::ObjectRef doneParticle;
    std::shared_ptr<eng::Material> CurrentPlayerActive;
    // Indexed by the selected character, 0 to 2; a missing entry leaves the material as it is.
    std::vector<std::shared_ptr<eng::Texture>> Colors;
    // Starts true, and Start only ever lowers it, when the saved setting is "False".
    bool _soundOn = true;

    void PlayButtonClicked();
    void GameStartAfterAnim();
    void MenuBtnCallBack();
    void Sound();
    void CharacterSelectCallBack();
    void StoreCallBack();
    void MissionsBtnCallBack();
    void DailyChallengeBtnCallBack();
    void DoubleTapStoreBtnCallBack();
    void RewardedBtnClick();
    void RewardAfterVideo();
    void disableAdsPopUp();
    void OnWithdrawButtonClicked();
    void OnSettingsYesClicked();
    void OnSettingsNoClicked();
    void LikeBtnCallBack() {}
    void MoreGamesBtnCallBack() {}
    void LeaderBordCall() {}
    // Opens the ride buyer popup.
    void DoubleTapPowerCallBack();
    // Opens the sound levels.
    void SettingsCallBack();

    void Start() override;

  private:
    static inline eng::Ref<MainMenuScreen> instance;
};

// The privacy notice shown from the main menu.
class GDRPPopupCallbacks : public eng::Component {
    ENG_COMPONENT(GDRPPopupCallbacks, eng::Component)
  public:
    // Separate from the members of the same names in MainMenuScreen, so each component needs its
    // own set filled in.
    eng::ObjectRef AccetptButton, AfterAccetpt, OkButton, AfterOk;
    void AcceptedButtonClicked();
    void OnOkButtonClicked();
    void OnPrivacyButtonClicked() {}
    void Start() override;
};
