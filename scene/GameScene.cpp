/*
 * Assembles the game's one scene in code: each call creates objects in the world, adds components
 * and wires them by pointer or reference. Registration only hands the world a builder function,
 * which it runs at each load. The order follows the wiring, since an object has to exist before a
 * later step can be given it.
 */
#include "scene/GameScene.h"

#include "game/ads/AdEmpty.h"
#include "game/ads/AdsManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameMarkers.h"
#include "game/core/MenuManager.h"
#include "game/core/ScriptDontDestory.h"
#include "game/data/DataManager.h"
#include "game/data/GameStats.h"
#include "game/progression/CharacterSelection.h"
#include "game/progression/DailyMissionPanelScript.h"
#include "game/progression/MissionsPanel.h"
#include "game/progression/_StoreManagers.h"
#include "game/ui/DesktopBack.h"
#include "game/ui/ExitMenuScript.h"
#include "game/ui/GameOverPannel.h"
#include "game/ui/HighScorePanelScript.h"
#include "game/ui/HudController.h"
#include "game/ui/MainMenuScreen.h"
#include "game/ui/PauseScreenScript.h"
#include "scene/Runner.h"
#include "scene/Track.h"
#include "scene/Tuning.h"
#include "scene/art/Art.h"
#include "scene/ui/DailyWord.h"
#include "scene/ui/PauseBoard.h"
#include "scene/ui/RidePopup.h"
#include "scene/ui/Screens.h"

namespace scene {

void BuildGameScene(eng::World& w) {
    // The models below take their pictures from the art.
    art::RegisterArt();
    // The game manager carries the statistics and outlives scene loads, so
    // its mission counters count across runs.
    eng::GameObject& gmObj = w.CreateObject("GameManager");
    gmObj.tag = "GameManager";
    auto* stats = gmObj.AddComponent<GameStats>();
    auto* gm = gmObj.AddComponent<GameManager>();
    // Both components sit on the same object, so this pointer stays good for as long as the
    // manager does.
    gm->gameStats = stats;
    gm->initialState = ScreenState::MainMenu;
    Tune(*gm);
    gmObj.AddComponent<DoNotDistroy>();

    eng::GameObject& flags = w.CreateObject("ScriptDontDestory");
    flags.tag = "ObjectDontDestory";
    flags.AddComponent<ScriptDontDestory>();

    eng::GameObject& ads = w.CreateObject("AdEmpty");
    ads.AddComponent<AdEmpty>();
    ui::BuildBridgeCanvas(w, ads);
    w.CreateObject("AdsManager").AddComponent<AdsManager>();

    eng::GameObject& data = w.CreateObject("DataManager");
    data.AddComponent<DataManager>();

    // Kept for BuildRunner below, which stores it as the GamePlayManager's main canvas.
    eng::GameObject& canvas = ui::BuildCanvas(w);

    eng::GameObject& mmObj = w.CreateObject("MenuManager");
    mmObj.tag = "MenuManager";
    auto* mm = mmObj.AddComponent<MenuManager>();
    mmObj.AddComponent<DesktopBack>();
    mmObj.AddComponent<PauseBoardBackKey>();
    mm->mode = MenuManager::Mode::Prefabs;
    ui::BuildScreens(w, *mm);
    ui::BuildRidePopup(w);

    // The player is created inactive, so loading the scene does not start a run.
    BuildRunner(w, canvas);
    // Collision layer rules are set here only if the world already has its PhysicsWorld, so that
    // system must be added before the scene loads.
    BuildTrack(w);
    ui::BuildPauseBoard(w);
    ui::BuildDailyWords(w);
}

void RegisterScenes(eng::World& world) {
    world.RegisterScene(kGameSceneIndex, kGameSceneName, BuildGameScene);
}

}  // namespace scene
