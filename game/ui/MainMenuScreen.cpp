/*
 * Fills the menu from the saved stats and mission keys when it starts, then answers its buttons.
 * Several buttons just push a state on MenuManager, while a play press runs through
 * PlayButtonClicked into GameStartAfterAnim, which starts the track, shows the player and pushes
 * the HUD. Start and Sound share `_soundOn`: Start brings it in line with the stored switch, so
 * that the first press flips it the right way. Singletons are looked up on use, and a step whose
 * singleton is absent is skipped. The privacy popup's handlers stand at the end.
 */
#include "game/ui/MainMenuScreen.h"

#include <string>

#include "engine/core/Singleton.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/ads/AdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/audio/_SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/GamePlayManager.h"
#include "game/core/MenuManager.h"
#include "game/core/ScriptDontDestory.h"
#include "game/data/GameStats.h"
#include "game/powerups/DoubleTapPowerController.h"
#include "game/track/PlatformManager.h"
#include "game/ui/SettingsPanel.h"

ENG_DEFINE_COMPONENT(MainMenuScreen) {
    ENG_METHOD(PlayButtonClicked);
    ENG_METHOD(GameStartAfterAnim);
    ENG_METHOD(MenuBtnCallBack);
    ENG_METHOD(Sound);
    ENG_METHOD(CharacterSelectCallBack);
    ENG_METHOD(StoreCallBack);
    ENG_METHOD(MissionsBtnCallBack);
    ENG_METHOD(DailyChallengeBtnCallBack);
    ENG_METHOD(DoubleTapStoreBtnCallBack);
    ENG_METHOD(RewardedBtnClick);
    ENG_METHOD(RewardAfterVideo);
    ENG_METHOD(disableAdsPopUp);
    ENG_METHOD(OnWithdrawButtonClicked);
    ENG_METHOD(OnSettingsYesClicked);
    ENG_METHOD(OnSettingsNoClicked);
    ENG_METHOD(LikeBtnCallBack);
    ENG_METHOD(MoreGamesBtnCallBack);
    ENG_METHOD(LeaderBordCall);
    ENG_METHOD(DoubleTapPowerCallBack);
    ENG_METHOD(SettingsCallBack);
}

MainMenuScreen* MainMenuScreen::Instance() {
    return eng::LookUpInstance(instance);
}

namespace {
void SetText(const eng::Ref<eng::Text>& t, int v) {
    if (eng::Text* text = t.get()) text->text = std::to_string(v);
}
// Null when the object is gone or has no TweenScale, so each caller tests the result before using
// it.
eng::TweenScale* Pulse(const eng::ObjectRef& r) {
    eng::GameObject* o = r.get();
    return o ? o->GetComponent<eng::TweenScale>() : nullptr;
}
}  // namespace

void MainMenuScreen::Start() {
    eng::SetActive(GDPRPopup, false);
    GameStats* stats = GameManager::Stats();
    // Without stats the selection falls back to 0, the first look of the first model.
    int select = stats ? stats->PlayerSelect() : 0;
    // Selections 0 to 2 are one model in different textures, and 3 upwards is the other model.
    // With three Colors, selection 2 shows Colors[2]; with only two, the bounds check leaves the
    // texture as it was. A negative selection changes neither model. The material is held by
    // shared pointer, so the new texture shows on whatever else uses it.
    if (select >= 0 && select <= 2) {
        eng::SetActive(mainMenuGirl1, true);
        eng::SetActive(mainMenuGirl2, false);
        if (CurrentPlayerActive && static_cast<size_t>(select) < Colors.size())
            CurrentPlayerActive->mainTexture = Colors[static_cast<size_t>(select)];
    } else if (select >= 3) {
        eng::SetActive(mainMenuGirl1, false);
        eng::SetActive(mainMenuGirl2, true);
    }
    SoundManager* sm = SoundManager::Instance();
    if (sm) sm->StopOtherLoop();
    int high = stats ? stats->HighScore() : 0;
    SetText(highScoretext, high);
    // The music is started even if the switch is off, because Sound() only lifts the mute and
    // starts nothing itself.
    if (sm) {
        sm->Play_BGM(sm->bgm);
        sm->SetBGMVolume(0.4f);
    }
    // Only the exact text "False" counts as off; any other stored value leaves the icon and
    // `_soundOn` at their defaults. Sound() writes the same spelling, so the two must change
    // together.
    if (stats && stats->IsSoundOn() == "False") {
        if (eng::Image* img = _SoundImage.get()) img->sprite = _SoundOffSprite;
        if (sm) sm->SetMuted(true);
        _soundOn = false;
    }
    if (eng::Camera* cam = eng::Camera::main()) cam->farClipPlane = 10000;
    // Fog is a global setting, not this screen's own: it stays off after the menu closes until
    // something turns it on.
    eng::RenderSettings::fog = false;
    if (!lifeTimecoins.empty()) SetText(lifeTimecoins[0], stats ? stats->CoinsCount() : 0);
    if (lifeTimecoins.size() > 1) SetText(lifeTimecoins[1], high);

    ScriptDontDestory* flags = ScriptDontDestory::Instance();
    if (flags && flags->isDailyTaskComplete)
        if (eng::TweenScale* t = Pulse(dailyChallengeBtn)) {
            t->SetEnabled(true);
            t->Play(true, -1);
        }
    // Tested after the completed flag so that it has the last word: when both hold, the pulse
    // started above is disabled again.
    if (stats && stats->RewardDailyChallenge() == 2)
        if (eng::TweenScale* t = Pulse(dailyChallengeBtn)) t->SetEnabled(false);

    // A missing key reads as "" and changes nothing; the loop also looks at
    // a tenth key that the game never writes.
    for (int n = 0; n <= 10; ++n) {
        std::string state = eng::PlayerPrefs::GetString("Mission" + std::to_string(n));
        // Each recognised state overwrites what earlier keys set, so the highest-numbered one
        // decides. With Mission2 "Unlocked" and Mission5 "Completed", the splash is shown at 2 and
        // hidden again at 5.
        if (state == "Unlocked") {
            if (eng::TweenScale* t = Pulse(missionBtn)) t->SetEnabled(true);
            eng::SetActive(missionCompleteSplash, true);
            if (eng::TweenScale* t = Pulse(missionBtn)) t->Play(true, -1);
        } else if (state == "Completed") {
            if (eng::TweenScale* t = Pulse(missionBtn)) t->SetEnabled(false);
            eng::SetActive(missionCompleteSplash, false);
        }
    }
}

void MainMenuScreen::PlayButtonClicked() {
    GameManager* gm = GameManager::Instance();
    // A press in any other state is dropped before anything is hidden or any advert is asked for.
    if (!gm || gm->currentState != GameManager::GameState::MainMenu) return;
    eng::SetActive(mainitmes, false);
    if (AdEmpty* ads = AdEmpty::Instance()) ads->StartLoadPanel();
    if (ScriptDontDestory* flags = ScriptDontDestory::Instance()) {
        // The flag is tested before it is set, so a press that finds it false shows no advert and
        // only arms it for the next one.
        if (flags->isFirstPlay) AdsManager::ShowGameStateAd(AdsManager::eGameStates::MAINMENU);
        flags->isFirstPlay = true;
    }
    if (SoundManager* sm = SoundManager::Instance()) sm->Play_OneShot(sm->_buttonClickSound);
    GameStartAfterAnim();
}

// Called directly by PlayButtonClicked, and also registered so that it can be invoked by name. It
// has no state check of its own, so another caller must make sure that a run may start.
void MainMenuScreen::GameStartAfterAnim() {
    if (PlatformManager* pm = PlatformManager::instance()) pm->gameStartFunction();
    if (GamePlayManager* gpm = GamePlayManager::Instance()) eng::SetActive(gpm->player, true);
    if (MenuManager* mm = MenuManager::Instance())
        mm->PushMenu(GameManager::GameState::HUDController);
}

void MainMenuScreen::MenuBtnCallBack() {
    // All the tweens get the same direction, taken from `isOn` before it flips: the first press
    // plays them forward, the second backward.
    for (auto& b : btns)
        if (eng::TweenPosition* t = b.get()) t->Play(!isOn, -1);
    isOn = !isOn;
}

// Flips the switch in four places that have to agree: `_soundOn`, the icon, the mute of both sound
// managers, and the stored text that Start reads next time. Without stats the change still works
// but is not stored.
void MainMenuScreen::Sound() {
    SoundManager* sm = SoundManager::Instance();
    GameStats* stats = GameManager::Stats();
    if (_soundOn) {
        _soundOn = false;
        if (eng::Image* img = _SoundImage.get()) img->sprite = _SoundOffSprite;
        if (sm) sm->SetMuted(true);
        if (_SoundManager* fx = _SoundManager::Instance()) fx->SetMuted(true);
        if (stats) stats->IsSoundOn("False");
    } else {
        if (sm) sm->SetMuted(false);
        if (_SoundManager* fx = _SoundManager::Instance()) fx->SetMuted(false);
        if (eng::Image* img = _SoundImage.get()) img->sprite = _SoundOnSprite;
        _soundOn = true;
        if (stats) stats->IsSoundOn("True");
    }
}

namespace {
void Push(GameManager::GameState s) {
    if (MenuManager* mm = MenuManager::Instance()) mm->PushMenu(s);
}
}  // namespace

void MainMenuScreen::CharacterSelectCallBack() {
    Push(GameManager::GameState::CharacterSelection);
}
void MainMenuScreen::StoreCallBack() {
    Push(GameManager::GameState::STORE);
}
void MainMenuScreen::MissionsBtnCallBack() {
    Push(GameManager::GameState::MissionsPanel);
}
void MainMenuScreen::DailyChallengeBtnCallBack() {
    Push(GameManager::GameState::DailyChallengePannel);
}
void MainMenuScreen::DoubleTapPowerCallBack() {
    if (DoubleTapPowerController* popup = DoubleTapPowerController::Instance()) popup->Open();
}

void MainMenuScreen::SettingsCallBack() {
    SettingsPanel::Open();
}

void MainMenuScreen::DoubleTapStoreBtnCallBack() {
    eng::SetActive(doulbeTapClick, false);
}

void MainMenuScreen::RewardedBtnClick() {
    // The mode is set before the advert is requested, so code that runs during the request already
    // finds FREECOINS.
    GameManager::CURRMODE = GameManager::FREECOINS;
    AdsManager::ShowGameStateAd(AdsManager::eGameStates::INCENTIVE);
}

void MainMenuScreen::RewardAfterVideo() {
    GameStats* stats = GameManager::Stats();
    // Without stats there is nowhere to credit the coins, so the label is left alone too.
    if (!stats) return;
    stats->EarnCoins(200);
    // The balance is read back from the stats after the credit, so the label shows what they hold
    // rather than a sum made here. The high score in slot 1 is not affected.
    if (!lifeTimecoins.empty()) SetText(lifeTimecoins[0], stats->CoinsCount());
}

void MainMenuScreen::disableAdsPopUp() {
    eng::SetActive(videoAdsPopUp, false);
}
void MainMenuScreen::OnWithdrawButtonClicked() {
    eng::SetActive(SettingsPopup, true);
}
void MainMenuScreen::OnSettingsYesClicked() {
    // The list holds pointers to the members, so the references are not copied. Saying yes closes
    // the settings popup and the privacy popup together with its parts, where no closes the
    // settings popup alone.
    for (auto* r : {&SettingsPopup, &GDPRPopup, &AccetptButton, &AfterAccetpt, &OkButton, &AfterOk})
        eng::SetActive(*r, false);
}
void MainMenuScreen::OnSettingsNoClicked() {
    eng::SetActive(SettingsPopup, false);
}

ENG_DEFINE_COMPONENT(GDRPPopupCallbacks) {
    ENG_METHOD(AcceptedButtonClicked);
    ENG_METHOD(OnOkButtonClicked);
    ENG_METHOD(OnPrivacyButtonClicked);
}

void GDRPPopupCallbacks::Start() {
    // Written as soon as the popup starts, so the key is already 1 before a button is pressed.
    eng::PlayerPrefs::SetInt("GDRPEnable", 1);
}

void GDRPPopupCallbacks::AcceptedButtonClicked() {
    // Hides the parts but leaves the popup object itself active; OnOkButtonClicked is what closes
    // that.
    for (auto* r : {&AccetptButton, &AfterAccetpt, &OkButton, &AfterOk}) eng::SetActive(*r, false);
}

void GDRPPopupCallbacks::OnOkButtonClicked() {
    gameObject().SetActive(false);
    eng::PlayerPrefs::SetInt("GDRPEnable", 1);
}
