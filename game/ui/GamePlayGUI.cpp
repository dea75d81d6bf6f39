#include "game/ui/GamePlayGUI.h"

#include <algorithm>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/core/GamePlayManager.h"
#include "game/core/MenuManager.h"
#include "game/core/ScreenState.h"
#include "game/data/GameStats.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/runner/PlayerScript.h"

ENG_DEFINE_COMPONENT(GamePlayGUI) {
    ENG_METHOD(OnCoinCollected);
    ENG_METHOD(ShowGameOverPopup);
    ENG_METHOD(highScoreShow);
    ENG_METHOD(disableAdsPopUp);
}

namespace {

// The speed and view steps of a run, by score, each applied once: the
// runner's speed, the camera's far clip and (when set) the fog.
struct SpeedStep {
    int score;
    float speed;
    float far;
    bool fog;
    float fogStart, fogEnd;
    bool GamePlayGUI::*applied;
};
constexpr SpeedStep kSpeedSteps[] = {
    {3001, 40, 200, false, 0, 0, &GamePlayGUI::speedCheck1},
    {6001, 45, 190, true, 120.6f, 165.6f, &GamePlayGUI::speedCheck2},
    {9001, 50, 180, true, 120.6f, 165.6f, &GamePlayGUI::speedCheck4},
    {14001, 52, 160, true, 100.6f, 145.6f, &GamePlayGUI::speedCheck3},
};

void ViewStep(float far, bool fog, float fogStart, float fogEnd) {
    if (GamePlayManager* gpm = GamePlayManager::Instance())
        if (eng::GameObject* cam = gpm->mainCamera.get())
            if (auto* c = cam->GetComponent<eng::Camera>()) c->farClipPlane = far;
    if (fog) {
        eng::RenderSettings::fogStartDistance = fogStart;
        eng::RenderSettings::fogEndDistance = fogEnd;
    }
}
}  // namespace

void GamePlayGUI::OnCoinCollected() {
    PlayerPowerManager* ppm = PlayerPowerManager::instance();
    int add = ppm && ppm->isDoubleCoinsEnabled ? 2 : 1;
    coinsCollected = eng::SaturatingAdd(coinsCollected, add);
    if (GameStats* stats = GameStats::Live()) stats->EarnCoins(add);
    if (eng::Text* t = coinText.get()) t->text = std::to_string(coinsCollected);
}

void GamePlayGUI::ShowGameOverPopup() {
    if (MenuManager* mm = MenuManager::Instance()) mm->PushMenu(ScreenState::GameOver);
}

void GamePlayGUI::highScoreShow() {
    if (eng::GameObject* t = highScoreText.get()) t->SetActive(false);
    oneTimeShowHighScoreText = true;
}

void GamePlayGUI::disableAdsPopUp() {
    if (eng::GameObject* p = videoAdsPopUp.get()) p->SetActive(false);
}

void GamePlayGUI::Update() {
    PlayerScript* runner = PlayerScript::instance();
    if (!runner) return;
    // The true distance: the world's origin moves with the runner.
    const double z = world().origin().z + runner->transform().position().z;
    const int now = std::max(0, eng::SaturatingInt(z - 2.0));
    // Rewrite the label only when the number changes: no text work per frame.
    if (eng::Text* t = scoreText.get(); t && (now != score || t->text.empty()))
        t->text = std::to_string(now);
    score = now;
    GameStats* stats = GameStats::Live();
    // Once the best is shown this run, the store is not asked again.
    if (!oneTimeShowHighScoreText && stats && score > stats->HighScore()) {
        if (eng::GameObject* t = highScoreText.get()) t->SetActive(false);
        if (!IsInvoking<&GamePlayGUI::highScoreShow>()) Invoke<&GamePlayGUI::highScoreShow>(1.5f);
    }
    ApplySpeedSteps(score);
}

void GamePlayGUI::ApplySpeedSteps(int reached) {
    PlayerScript* runner = PlayerScript::instance();
    if (!runner) return;
    // Steps in order of score: each one reached is applied once per run.
    for (const SpeedStep& step : kSpeedSteps) {
        if (reached < step.score) break;
        if (this->*step.applied) continue;
        this->*step.applied = true;
        runner->speed = step.speed;
        ViewStep(step.far, step.fog, step.fogStart, step.fogEnd);
    }
}
