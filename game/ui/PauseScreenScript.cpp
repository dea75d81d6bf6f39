#include "game/ui/PauseScreenScript.h"

#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"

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
    gameObject().transform().SetPosition(kStart);
}

void PauseScreenScript::Move(eng::Vec3 to, eng::Ease ease) {
    eng::MoveTo::Start(gameObject(), to, kMoveTime, ease).ignoreTimeScale = true;
}

void PauseScreenScript::Pressable(bool on) {
    for (auto& b : buttons)
        if (eng::Collider* c = b.get()) c->SetEnabled(on);
}

void PauseScreenScript::BringItForward() {
    gameObject().transform().SetLocalPosition(kBroughtFrom);
    Pressable(true);
    Move(kForward, eng::Ease::EaseOutBack);
}

void PauseScreenScript::SendItBack() {
    Pressable(false);
    Move(kBack, eng::Ease::EaseInBack);
}

void PauseScreenScript::ResumeButtonClicked() {
    SendItBack();
    Game::gameState = Game::GameState::Playing;
    DestroyPauseScreen();
}

void PauseScreenScript::RestartButtonClicked() {
    Pressable(false);
    Move(kAway, eng::Ease::EaseInBack);
    DestroyPauseScreen();
}

void PauseScreenScript::MainMenuButtonClicked() {
    Pressable(false);
    Move(kAway, eng::Ease::EaseInBack);
    DestroyPauseScreen();
}

void PauseScreenScript::DestroyPauseScreen() {
    StartCoroutine(DestroyLater());
}

eng::Routine PauseScreenScript::DestroyLater() {
    co_await eng::WaitForSecondsRealtime(1);
    eng::Destroy(gameObject());
}
