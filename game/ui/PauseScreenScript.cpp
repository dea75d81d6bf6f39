#include "game/ui/PauseScreenScript.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "game/core/MenuManager.h"
#include "game/core/RunState.h"
#include "game/core/ScreenState.h"
#include "game/ui/HudController.h"

ENG_DEFINE_COMPONENT(PauseScreenScript) {
    ENG_METHOD(BringItForward);
    ENG_METHOD(SendItBack);
    ENG_METHOD(ResumeButtonClicked);
    ENG_METHOD(RestartButtonClicked);
    ENG_METHOD(MainMenuButtonClicked);
    ENG_METHOD(DestroyPauseScreen);
}

PauseScreenScript* PauseScreenScript::Instance() {
    return eng::LookUpInstance(instance);
}

void PauseScreenScript::Start() {
    instance = this;
    // A board made for a pause is brought in before its first tick.
    if (!in_) gameObject().transform().SetLocalPosition(kStart);
}

void PauseScreenScript::Move(eng::Vec3 to, eng::Ease ease) {
    eng::MoveTo::StartLocal(gameObject(), to, kMoveTime, ease).ignoreTimeScale = true;
}

void PauseScreenScript::Pressable(bool on) {
    for (auto& b : buttons)
        if (eng::Collider* c = b.get()) c->SetEnabled(on);
}

void PauseScreenScript::FaceCamera(eng::Camera& cam, int width, int height) {
    eng::Transform& camera = cam.gameObject().transform();
    eng::Transform* stage = camera.Find("PauseBoardStage");
    if (!stage) {
        eng::GameObject& o = world().CreateObject("PauseBoardStage", &cam.gameObject());
        stage = &o.transform();
    }
    if (gameObject().transform().parent() != stage)
        gameObject().transform().SetParent(stage, false);

    const float aspect = width > 0 && height > 0 ? static_cast<float>(width) / height : 0.5625f;
    const float halfH = kDepth * std::tan(cam.VerticalFov(aspect) * eng::kDeg2Rad * 0.5f);
    const float halfW = halfH * aspect;
    // The board's own size: most of a portrait view's width, at most about
    // two thirds of a wide one's height.
    const float k = std::min(0.76f * 2 * halfW / kWidth, 0.62f * 2 * halfH / kHeight);
    // A stage unit along x is such that sending the board back or away (6
    // units) takes it wholly out of sight; along y the place it is brought
    // from lies below the view.
    const float sx = (halfW + k * kWidth / 2) * 1.1f / 6;
    const float sy = std::max(sx, (halfH + k * kHeight / 2) * 1.1f / 20);
    const eng::Vec3 s{sx, sy, sx};
    stage->SetLocalRotation(eng::Quat::identity());
    stage->SetLocalScale(s);
    stage->SetLocalPosition({-kForward.x * s.x, -kForward.y * s.y, kDepth - kForward.z * s.z});
    // The board itself keeps its shape: the stage's scale undone, k kept.
    gameObject().transform().SetLocalRotation(eng::Quat::identity());
    gameObject().transform().SetLocalScale({k / s.x, k / s.y, k / s.z});
}

void PauseScreenScript::BringItForward() {
    instance = this;
    gameObject().transform().SetLocalPosition(kBroughtFrom);
    eng::SetActive(look, true);
    in_ = true;
    Pressable(true);
    // The HUD's pause button and ride counter would do nothing over it.
    if (HudController* hud = HudController::Instance()) hud->ShowSideControls(false);
    Move(kForward, eng::Ease::EaseOutBack);
}

void PauseScreenScript::SendItBack() {
    in_ = false;
    Pressable(false);
    if (HudController* hud = HudController::Instance()) hud->ShowSideControls(true);
    Move(kBack, eng::Ease::EaseInBack);
}

void PauseScreenScript::ResumeButtonClicked() {
    if (leaving_) return;  // already on its way out
    SendItBack();
    Game::gameState = Game::GameState::Playing;
    if (HudController* hud = HudController::Instance()) hud->ResumeCallBack();
    DestroyPauseScreen();
}

// Restart and the main menu do what the HUD's restart and home do, once the
// board has swung away.
void PauseScreenScript::RestartButtonClicked() {
    Leave(After::Restart);
}

void PauseScreenScript::MainMenuButtonClicked() {
    Leave(After::Home);
}

void PauseScreenScript::Leave(After then) {
    if (leaving_) return;
    in_ = false;
    after_ = then;
    Pressable(false);
    Move(kAway, eng::Ease::EaseInBack);
    DestroyPauseScreen();
}

void PauseScreenScript::DestroyPauseScreen() {
    if (leaving_) return;
    leaving_ = true;
    StartCoroutine(DestroyLater());
}

eng::Routine PauseScreenScript::DestroyLater() {
    co_await eng::WaitForSecondsRealtime(1);
    const After then = after_;
    eng::Destroy(gameObject());
    HudController* hud = HudController::Instance();
    if (!hud) co_return;
    if (then == After::Restart) hud->ReStart();
    if (then == After::Home) hud->HomeCallBack();
}

// ------------------------------------------------------------ the back key

ENG_DEFINE_COMPONENT(PauseBoardBackKey) {}

void PauseBoardBackKey::PauseOnBoard() {
    eng::World* w = eng::World::Current();
    eng::Camera* cam = eng::Camera::main();
    HudController* hud = HudController::Instance();
    if (!w || !cam || !hud) return;
    PauseScreenScript* board = PauseScreenScript::Instance();
    // The last board is still swinging away: a new one comes in.
    if ((!board || board->isLeaving()) && PauseScreenScript::make)
        board = PauseScreenScript::make(*w);
    if (board && board->isLeaving()) board = nullptr;
    if (!board) return;
    hud->PauseRun();
    board->FaceCamera(*cam, eng::Screen::width(), eng::Screen::height());
    board->BringItForward();
}

void PauseBoardBackKey::Update() {
    if (!eng::Input::GetKeyDown(eng::KeyCode::Escape)) return;
    MenuManager* mm = MenuManager::Instance();
    if (!mm || mm->navigationStack.empty() ||
        mm->navigationStack.back() != ScreenState::HUDController)
        return;
    if (Game::gameState != Game::GameState::Playing) return;
    HudController* hud = HudController::Instance();
    if (!hud || hud->PausePanelUp()) return;  // the HUD's own pause is up
    if (PauseScreenScript* board = PauseScreenScript::Instance(); board && board->isIn()) {
        board->ResumeButtonClicked();
        return;
    }
    // Something else holds the game still (an advert being shown).
    if (eng::Time::timeScale() == 0) return;
    PauseOnBoard();
}
