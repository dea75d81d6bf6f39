#include "scene/GameScene.h"

#include "game/ads/AdEmpty.h"
#include "game/core/GameManager.h"
#include "game/core/MenuManager.h"
#include "game/data/DataManager.h"
#include "game/data/GameStats.h"
#include "game/progression/CharacterSelection.h"
#include "game/progression/DailyMissionPanelScript.h"
#include "game/progression/MissionsPanel.h"
#include "game/progression/_StoreManagers.h"
#include "game/ui/ExitMenuScript.h"
#include "game/ui/GameOverPannel.h"
#include "game/ui/HighScorePanelScript.h"
#include "game/ui/HudController.h"
#include "game/ui/MainMenuScreen.h"

namespace scene {
namespace {

using State = GameManager::GameState;

// Screen templates live outside the scene and are made once per process.
template <class Screen>
BaseMenu* ScreenTemplate(eng::World& w, const char* name, State state, bool popup,
                         void (*extra)(eng::GameObject&) = nullptr) {
    eng::GameObject* t = w.FindTemplate(name);
    if (!t) {
        t = &w.CreateTemplate(name);
        auto* s = t->AddComponent<Screen>();
        s->state = state;
        s->isPopup = popup;
        if (extra) extra(*t);
    }
    return t->GetComponent<BaseMenu>();
}

void BuildScreens(eng::World& w, MenuManager& mm) {
    // A pop-up keeps the screen beneath it: the game-over panel and the
    // high-score panel must leave the HUD (and its run) alive.
    mm.menus = {
        ScreenTemplate<MainMenuScreen>(w, "MainMenu", State::MainMenu, false),
        ScreenTemplate<_StoreManagers>(w, "Store", State::STORE, false),
        ScreenTemplate<HudController>(w, "HUD", State::HUDController, false),
        ScreenTemplate<CharacterSelection>(w, "CharacterSelection", State::CharacterSelection,
                                           false),
        ScreenTemplate<GameOverPannel>(w, "GameOverPanel", State::GameOver, true,
                                       [](eng::GameObject& o) { o.AddComponent<GameOver>(); }),
        ScreenTemplate<HighScorePanelScript>(w, "HighScorePanel", State::HighScorePanel, true),
        ScreenTemplate<MissionsPanel>(w, "MissionsPanel", State::MissionsPanel, false),
        ScreenTemplate<DailyMissionPanelScript>(w, "DailyChallengePanel",
                                                State::DailyChallengePannel, true),
        ScreenTemplate<ExitMenuScript>(w, "ExitPopUp", State::ExitPopUp, true),
    };
}

}  // namespace

void BuildGameScene(eng::World& w) {
    // The game manager carries the statistics and outlives scene loads, so
    // its mission counters count across runs.
    eng::GameObject& gmObj = w.CreateObject("GameManager");
    gmObj.tag = "GameManager";
    auto* stats = gmObj.AddComponent<GameStats>();
    auto* gm = gmObj.AddComponent<GameManager>();
    gm->gameStats = stats;
    gm->initialState = State::MainMenu;
    gm->lanePositions = {-2.5f, 0.0f, 2.5f};
    gm->platformCurveAmount = {0.0f, -0.0015f, 0.0f, 0.0f};
    gm->unicronPowerDuration = 10;
    gmObj.AddComponent<DoNotDistroy>();

    eng::GameObject& flags = w.CreateObject("ScriptDontDestory");
    flags.tag = "ObjectDontDestory";
    flags.AddComponent<ScriptDontDestory>();

    eng::GameObject& ads = w.CreateObject("AdEmpty");
    ads.AddComponent<AdEmpty>();

    eng::GameObject& data = w.CreateObject("DataManager");
    data.AddComponent<DataManager>();

    eng::GameObject& canvas = w.CreateObject("Canvas");
    canvas.tag = "Canvas";

    eng::GameObject& mmObj = w.CreateObject("MenuManager");
    mmObj.tag = "MenuManager";
    auto* mm = mmObj.AddComponent<MenuManager>();
    mm->mode = MenuManager::Mode::Prefabs;
    BuildScreens(w, *mm);
}

void RegisterScenes(eng::World& world) {
    world.RegisterScene(kGameSceneIndex, kGameSceneName, BuildGameScene);
}

}  // namespace scene
