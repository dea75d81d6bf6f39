#include "game/ui/GameOverPannel.h"

#include <algorithm>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/GamePlayManager.h"
#include "game/core/MenuManager.h"
#include "game/core/RunState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/data/GameStats.h"
#include "game/progression/MissionChecks.h"
#include "game/runner/PlayerScript.h"
#include "game/runner/SwipeController.h"
#include "game/ui/GameOverLook.h"
#include "game/ui/GamePlayGUI.h"
#include "game/ui/HudController.h"
#include "game/ui/TimeHolds.h"

ENG_DEFINE_COMPONENT(GameOverPannel) {
    ENG_METHOD(GameOverCallBack);
    ENG_METHOD(SaveCallBack);
    ENG_METHOD(HidePopUp);
    ENG_METHOD(DisPanel);
    ENG_METHOD(RewardedBtnClick);
    ENG_METHOD(NoButtonAction);
    ENG_METHOD(ContinioueInGameCallBack);
    ENG_METHOD(PlayerSaveFunc);
    ENG_METHOD(gameOverPannelFunc);
    ENG_METHOD(RewardedBtnClick2xCoin);
    ENG_METHOD(RewardAfterVideoForSave);
    ENG_METHOD(disableAdsPopUp);
    ENG_METHOD(rateUsYesCallBack);
    ENG_METHOD(rateUsNoCallBack);
    ENG_METHOD(ReStart);
    ENG_METHOD(HomeCallBack);
    ENG_METHOD(NoThanksCallBack);
    ENG_METHOD(SkipRecord);
    ENG_METHOD(ArmOffer);
}

GameOverPannel* GameOverPannel::Instance() {
    return eng::LookUpInstance(instance);
}

namespace {
void SetText(const eng::Ref<eng::Text>& t, const std::string& v) {
    if (eng::Text* text = t.get()) text->text = v;
}
void SetSwipe(bool on) {
    if (GamePlayManager* gpm = GamePlayManager::Instance())
        if (eng::GameObject* cam = gpm->mainCamera.get())
            if (auto* swipe = cam->GetComponent<SwipeController>()) swipe->SetEnabled(on);
}
void OverlayCanvas() {
    if (GamePlayManager* gpm = GamePlayManager::Instance())
        if (eng::GameObject* canvas = gpm->mainCanvas.get())
            if (auto* c = canvas->GetComponent<eng::Canvas>())
                c->renderMode = eng::RenderMode::ScreenSpaceOverlay;
}
int RunScore() {
    GamePlayGUI* gui = GamePlayGUI::instance();
    return gui ? gui->score : 0;
}
}  // namespace

void GameOverPannel::SetSaveButton(bool interactable) {
    if (eng::GameObject* o = saveMeBtn.get())
        if (auto* b = o->GetComponent<eng::Button>()) b->interactable = interactable;
}

void GameOverPannel::OnEnable() {
    SetUp();
}

void GameOverPannel::Start() {
    SetUp();
}

bool GameOverPannel::HoldsTime() const {
    if (!gameObject().activeInHierarchy()) return false;
    const eng::GameObject* ask = RewardPanel.get();
    return finalFreeze_ || (ask && ask->activeInHierarchy());
}

void GameOverPannel::SetUp() {
    // A template is shown and hidden once at scene start: its set-up waits
    // for the copy the navigation makes.
    if (setUp_ || !gameObject().activeInHierarchy() || gameObject().isTemplate()) return;
    setUp_ = true;
    eng::Ref<GameOverPannel> self(this);
    if (eng::Button* yes = YesButton.get())
        yes->AddListener([self] {
            if (auto* p = self.get()) p->RewardedBtnClick();
        });
    if (eng::Button* no = NoButton.get())
        no->AddListener([self] {
            if (auto* p = self.get()) p->NoButtonAction();
        });
    OverlayCanvas();
    GamePlayGUI* gui = GamePlayGUI::instance();
    SetText(scoreText, std::to_string(RunScore()));
    SetText(coinText, std::to_string(gui ? gui->coinsCollected : 0));
    GameOverCallBack();
    SetSwipe(false);
    GameStats* stats = GameManager::Stats();
    SetText(savemetotalCoinText, std::to_string(stats ? stats->CoinsCount() : 0));
    if (GameManager* gm = GameManager::Instance())
        MissionChecks::AtGameOver(RunScore(), gui ? gui->coinsCollected : 0,
                                  gm->missionEightCounter);
    if (eng::GameObject* o = saveMeBtn.get())
        if (auto* look = o->GetComponent<ContinuePriceLook>()) look->Refresh();
}

void GameOverPannel::ArmOffer() {
    if (!offerEnded_ && !saveMeCheck) SetSaveButton(true);
}

void GameOverPannel::GameOverCallBack() {
    SetSaveButton(false);
    Invoke<&GameOverPannel::ArmOffer>(kOfferArms);
    eng::SetActive(Coin2XBtn, false);
    StartCoroutine(WaitTimer());
    ScriptDontDestory* flags = ScriptDontDestory::Instance();
    if (flags) {
        // Doubles with every offer, up to the largest count it can hold.
        flags->saveMeCoins = eng::SaturatingMul(flags->saveMeCoins, 2);
        SetText(saveCoinText, std::to_string(flags->saveMeCoins));
    }
    saveMeCheck = false;
    eng::SetActive(saveMePanel, true);
    if (flags) flags->rateUsCounter = eng::SaturatingAdd(flags->rateUsCounter, 1);
    if (GamePlayGUI* gui = GamePlayGUI::instance()) gui->oneTimeShowHighScoreText = false;
    GameStats* stats = GameManager::Stats();
    if (stats && RunScore() > stats->HighScore()) stats->HighScore(RunScore());
}

eng::Routine GameOverPannel::WaitTimer() {
    for (const char* digit : {"5", "4", "3", "2"}) {
        SetText(timerText, digit);
        co_await eng::WaitForSeconds(1);
    }
    SetSaveButton(false);
    SetText(timerText, "1");
    co_await eng::WaitForSeconds(1);
    // The advert question asked in the frame the last second ran out is
    // answered first: the result must not open under it.
    while (eng::GameObject* ask = RewardPanel.get()) {
        if (!ask->activeInHierarchy()) break;
        co_await eng::NextFrame();
    }
    if (saveMeCheck) co_return;
    EndOffer();
}

void GameOverPannel::NoThanksCallBack() {
    // Not while a continue is under way, nor twice, nor while the game is held
    // (the advert question, an advert the player accepted).
    if (saveMeCheck || returning_ || offerEnded_ || TimeHolds::Held()) return;
    StopAllCoroutines();
    EndOffer();
}

void GameOverPannel::EndOffer() {
    if (offerEnded_) return;
    offerEnded_ = true;
    SetSaveButton(false);
    if (eng::Text* t = timerText.get()) t->gameObject().SetActive(false);
    GameStats* stats = GameManager::Stats();
    int high = stats ? stats->HighScore() : 0;
    if (RunScore() < high) {
        eng::SetActive(gameOverPanel, true);
        eng::SetActive(saveMePanel, false);
        return;
    }
    recordSince_ = eng::Time::timeAsDouble();
    if (MenuManager* mm = MenuManager::Instance())
        mm->PushMenu(GameManager::GameState::HighScorePanel);
    if (SoundManager* sm = SoundManager::Instance()) {
        sm->SetBGMVolume(0.2f);
        sm->Play_OneShot(sm->_highScoreSound);
    }
    eng::SetActive(saveMePanel, false);
    eng::SetActive(gameOverPanel, false);
    Invoke<&GameOverPannel::gameOverPannelFunc>(4.5f);
}

void GameOverPannel::SkipRecord() {
    if (!IsInvoking<&GameOverPannel::gameOverPannelFunc>() ||
        eng::Time::timeAsDouble() - recordSince_ < kRecordAtLeast)
        return;
    CancelInvoke<&GameOverPannel::gameOverPannelFunc>();
    gameOverPannelFunc();
}

void GameOverPannel::gameOverPannelFunc() {
    eng::Time::SetTimeScale(0);
    finalFreeze_ = true;
    eng::SetActive(rateUsPop, false);
    eng::SetActive(saveMePanel, false);
    eng::SetActive(gameOverPanel, true);
    if (MenuManager* mm = MenuManager::Instance()) mm->PopMenu();
    if (eng::Camera* cam = eng::Camera::main()) cam->cullingMask = -1;
    OverlayCanvas();
    if (SoundManager* sm = SoundManager::Instance()) sm->SetBGMVolume(1.0f);
}

void GameOverPannel::SaveCallBack() {
    if (saveMeCheck) return;
    GameStats* stats = GameManager::Stats();
    ScriptDontDestory* flags = ScriptDontDestory::Instance();
    if (!stats || !flags) return;
    const int price = std::max(flags->saveMeCoins, 0);  // a continue never pays out
    if (stats->CoinsCount() < price) {
        eng::SetActive(notEnoughCoin, true);
        Invoke<&GameOverPannel::HidePopUp>(1.0f);
        return;
    }
    stats->SpendCoins(price);
    ContinueSteps();
}

void GameOverPannel::HidePopUp() {
    eng::SetActive(notEnoughCoin, false);
}

void GameOverPannel::DisPanel() {
    // A continue already under way (its 0.3 s back to the run) takes no
    // advert question: it would hold the run it is returning to.
    if (saveMeCheck) return;
    eng::Time::SetTimeScale(0);
    eng::SetActive(RewardPanel, true);
}

void GameOverPannel::RewardedBtnClick() {
    eng::Log::Info("复活");
    // The question is answered: it must not stay up (and in reach) while the
    // advert plays or after it failed.
    eng::SetActive(RewardPanel, false);
    TimeHolds::Resume();
    eng::Ref<GameOverPannel> self(this);
    if (AdEmpty* ads = AdEmpty::Instance())
        ads->ShowRewardPanel("", [self] {
            // The panel may be gone by the time the host answers.
            if (GameOverPannel* p = self.get()) p->ContinueSteps();
        });
}

void GameOverPannel::NoButtonAction() {
    eng::SetActive(RewardPanel, false);
    TimeHolds::Resume();
    if (AdEmpty* ads = AdEmpty::Instance()) ads->ADShowChaPing();
}

void GameOverPannel::ContinueSteps() {
    // One continue at a time (an advert reward may land during a paid one).
    if (returning_) return;
    // A reward may arrive after the offer ran out: the high-score panel's
    // switch to the final view must not follow, and the final view's freeze
    // must not hold the continue back.
    if (IsInvoking<&GameOverPannel::gameOverPannelFunc>()) {
        CancelInvoke<&GameOverPannel::gameOverPannelFunc>();
        if (SoundManager* sm = SoundManager::Instance()) sm->SetBGMVolume(1.0f);  // as it would
    }
    finalFreeze_ = false;
    // The question asked again meanwhile is answered by the continue itself.
    eng::SetActive(RewardPanel, false);
    eng::Time::SetTimeScale(1);
    PlayerScript* runner = PlayerScript::instance();
    if (runner)
        if (eng::Animation* a = runner->ModelAnimation()) a->Play("Run_d2");
    SetSwipe(true);
    if (runner)
        if (eng::CharacterController* cc = runner->controller.get()) cc->detectCollisions = false;
    Game::gameState = Game::GameState::Start;
    Game::gameState = Game::GameState::Playing;
    saveMeCheck = true;
    returning_ = true;
    StartCoroutine(ReturnToRun());
}

// On the wall clock: a pause that comes in these 0.3 s (the application
// losing focus) must find the run's screen, with its pause panel, on top.
eng::Routine GameOverPannel::ReturnToRun() {
    co_await eng::WaitForSecondsRealtime(0.3);
    PlayerSaveFunc();
}

void GameOverPannel::ContinioueInGameCallBack() {
    ContinueSteps();
}

void GameOverPannel::PlayerSaveFunc() {
    StopAllCoroutines();
    returning_ = false;
    GamePlayManager* gpm = GamePlayManager::Instance();
    if (gpm) eng::SetActive(gpm->playerSaveParticle, true);
    if (MenuManager* mm = MenuManager::Instance()) {
        // Close what the offer's end put over this panel, then the panel.
        const auto& stack = mm->navigationStack;
        if (std::find(stack.begin(), stack.end(), GameManager::GameState::GameOver) != stack.end())
            while (stack.back() != GameManager::GameState::GameOver) mm->PopMenu();
        mm->PopMenu();
        mm->PurgeNavigationStack();
        mm->PushMenu(GameManager::GameState::HUDController);
    }
    if (SoundManager* sm = SoundManager::Instance()) sm->Play_BGM(sm->bgm);
    if (HudController* hud = HudController::Instance()) hud->ShowSideControls(true);
    if (gpm) gpm->PlayerColider();
}

void GameOverPannel::RewardedBtnClick2xCoin() {
    saveMeCheck = false;
    eng::SetActive(videoAdsPopUp, true);
    Invoke<&GameOverPannel::disableAdsPopUp>(0.3f);
}

void GameOverPannel::RewardAfterVideoForSave() {
    eng::SetActive(Coin2XBtn, false);
    GamePlayGUI* gui = GamePlayGUI::instance();
    if (!gui) return;
    gui->coinsCollected = eng::SaturatingMul(gui->coinsCollected, 2);
    if (GameStats* stats = GameManager::Stats()) stats->EarnCoins(gui->coinsCollected);
    for (size_t i = 0; i < coinsNumber.size() && i < 2; ++i)
        SetText(coinsNumber[i], std::to_string(gui->coinsCollected));
}

void GameOverPannel::disableAdsPopUp() {
    eng::SetActive(videoAdsPopUp, false);
}

void GameOverPannel::rateUsYesCallBack() {
    eng::Time::SetTimeScale(1);
    eng::SetActive(rateUsPop, false);
    GameManager* gm = GameManager::Instance();
    // Coming from the high score panel, the offer has already lapsed, so the final view follows;
    // otherwise the offer comes back.
    if (gm && gm->previousState == GameManager::GameState::HighScorePanel) {
        eng::SetActive(saveMePanel, false);
        eng::SetActive(gameOverPanel, true);
    } else {
        eng::SetActive(saveMePanel, true);
    }
}

void GameOverPannel::rateUsNoCallBack() {
    // Both answers only close the question and return to the panel that is due.
    rateUsYesCallBack();
}

void GameOverPannel::ReStart() {
    // The final view leaves time at 0, and the scale is global, so it is reset before the scene
    // loads again.
    eng::Time::SetTimeScale(1);
    // This flag is the one difference from HomeCallBack, which reloads the same scene without
    // setting it.
    if (ScriptDontDestory* flags = ScriptDontDestory::Instance()) flags->checkFromGameOver = true;
    eng::SceneManager::LoadScene(eng::SceneManager::activeSceneIndex());
}

void GameOverPannel::HomeCallBack() {
    eng::Time::SetTimeScale(1);
    eng::SceneManager::LoadScene(eng::SceneManager::activeSceneIndex());
}
