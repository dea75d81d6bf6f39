/*
 * Turns a stack of screen states into visible screens. Start builds the table from state to
 * screen, then restores a saved stack or pushes the initial state; until then the table is empty
 * and PushMenu ignores every request. Pushing and popping change the stack, have the game manager
 * raise its event, and show the new top. ShowMenu and HideMenu are where the two modes differ: one
 * toggles scene objects, the other creates and destroys instances of templates, tracked in
 * createdMenus.
 */
#include "game/core/MenuManager.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"

ENG_DEFINE_COMPONENT(MenuManager) {
    // Its first tick builds the stack that the run lifecycle's first tick pushes onto.
    t.Order(-100);
    ENG_METHOD(PushMenu);
    ENG_METHOD(PopMenu);
    ENG_METHOD(PopMenuToState);
    ENG_METHOD(PurgeNavigationStack);
}

MenuManager* MenuManager::Instance() {
    return eng::LookUpInstance(instance);
}

void MenuManager::Awake() {
    // A surplus copy leaves before it subscribes, so its OnDestroy has nothing to undo.
    if (eng::CountWithTag("MenuManager") > 1) {
        eng::Destroy(gameObject());
        return;
    }
    if (GameManager* gm = GameManager::Instance()) {
        gm->GameStateChanged.Subscribe(this, [this](GameState g) { HandleGameStateChanged(g); });
        subscribed_ = true;
    }
}

void MenuManager::OnDestroy() {
    if (!subscribed_) return;
    if (GameManager* gm = GameManager::Instance()) gm->GameStateChanged.Unsubscribe(this);
}

void MenuManager::Start() {
    eng::Screen::SetOrientation(eng::ScreenOrientation::Portrait);
    // The table comes first, because hiding and showing both look screens up in it.
    PopulateMenuHashTable();
    InitializeNavigationStack();
    HideAllMenus();
    if (!navigationStack.empty()) {
        // The restored top is shown directly; PushMenu would put its state on the stack a second
        // time.
        ShowMenu(GetMenuForState(navigationStack.back()));
    } else if (GameManager* gm = GameManager::Instance()) {
        PushMenu(gm->initialState);
    }
}

void MenuManager::Update() {
    // Latched once and never acted on: back navigation is by on-screen buttons only.
    if (eng::Input::GetKeyDown(eng::KeyCode::Escape) && !isBackBtnPressed) {
        GameManager* gm = GameManager::Instance();
        if (gm && !gm->isPaused) isBackBtnPressed = true;
    }
}

void MenuManager::PopulateMenuHashTable() {
    menuTable.clear();
    createdMenus.clear();
    for (auto& ref : menus) {
        BaseMenu* menu = ref.get();
        if (!menu) {
            eng::Log::Error("menu manager: a screen in its list is missing");
            continue;
        }
        eng::Log::Info(std::string("Creating Menu ") + GameStateName(menu->state));
        // Keyed by the state set on the screen itself; if two screens in the list share a state,
        // the later one replaces the earlier.
        menuTable[menu->state] = ref;
        // Every screen object is created once and starts hidden; templates
        // stay inactive so that their instances are created inactive.
        menu->gameObject().SetActive(true);
        menu->gameObject().SetActive(false);
    }
}

void MenuManager::InitializeNavigationStack() {
    navigationStack.clear();
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    auto& saved = gm->navigationManager.navigationStacks;
    auto it = saved.find(eng::SceneManager::activeSceneName());
    if (it != saved.end()) {
        navigationStack = it->second;
        // A saved stack is used once: the next start of this scene falls back to the initial state
        // unless a new one has been saved.
        saved.erase(it);
    }
}

// In Prefabs mode this does nothing at start, since createdMenus has just been cleared and
// HideMenu finds no instance.
void MenuManager::HideAllMenus() {
    for (auto& [state, ref] : menuTable) HideMenu(ref.get());
}

BaseMenu* MenuManager::GetMenuForState(GameState g) const {
    auto it = menuTable.find(g);
    return it == menuTable.end() ? nullptr : it->second.get();
}

void MenuManager::InformGameManager(GameState g) {
    if (GameManager* gm = GameManager::Instance()) gm->ChangeGameStateTo(g);
}

// A state without a screen changes nothing: no stack entry, no event, no new currentState. A
// pop-up leaves the screen beneath it shown.
void MenuManager::PushMenu(GameState g) {
    BaseMenu* menu = GetMenuForState(g);
    if (!menu) return;
    if (!menu->isPopup && !navigationStack.empty()) HideMenuAtState(navigationStack.back());
    navigationStack.push_back(g);
    InformGameManager(g);
    ShowMenuAtState(g);
    if (GameManager* gm = GameManager::Instance()) {
        gm->previousState = gm->currentState;
        // Written last, so code run by the event or by showing the screen still reads the old
        // state. Going from MainMenu to HUDController, it sees MainMenu until this line.
        gm->currentState = g;
    }
}

// Popping the last entry only hides its screen; no event is raised and currentState keeps its
// value.
void MenuManager::PopMenu() {
    if (navigationStack.empty()) return;
    HideMenuAtState(navigationStack.back());
    navigationStack.pop_back();
    if (navigationStack.empty()) return;
    GameState t = navigationStack.back();
    InformGameManager(t);
    // Under a pop-up this screen was never hidden; showing it again then reuses the active object
    // or the existing instance.
    ShowMenuAtState(t);
    if (GameManager* gm = GameManager::Instance()) {
        gm->previousState = gm->currentState;
        gm->currentState = t;
    }
}

void MenuManager::PopMenuToState(GameState g) {
    // Popping towards a state that is not on the stack would empty it and
    // then read past its bottom; refuse instead and keep the stack.
    if (std::find(navigationStack.begin(), navigationStack.end(), g) == navigationStack.end()) {
        eng::Log::Error(std::string("menu manager: ") + GameStateName(g) +
                        " is not on the navigation stack");
        return;
    }
    // Hides every screen from the top down to and including `g`, which is shown again below. With
    // MainMenu, HUDController, PAUSEMENU and `g` MainMenu, it hides PAUSEMENU here, then
    // HUDController and MainMenu in the loop. If `g` occurs twice, the upper one is kept. The
    // search above guarantees that the loop stops before the stack is empty.
    HideMenuAtState(navigationStack.back());
    while (navigationStack.back() != g) {
        navigationStack.pop_back();
        HideMenuAtState(navigationStack.back());
    }
    InformGameManager(g);
    ShowMenuAtState(g);
}

MenuManager::GameState MenuManager::NavigationStackPeek() const {
    if (navigationStack.empty()) {
        eng::Log::Error("menu manager: peek at an empty navigation stack");
        GameManager* gm = GameManager::Instance();
        return gm ? gm->initialState : GameState::MainMenu;
    }
    return navigationStack.back();
}

// Forgets the states only; screens now showing stay as they are.
void MenuManager::PurgeNavigationStack() {
    navigationStack.clear();
    if (GameManager* gm = GameManager::Instance())
        gm->navigationManager.navigationStacks.erase(eng::SceneManager::activeSceneName());
}

void MenuManager::ShowMenuAtState(GameState g) {
    eng::Log::Info(GameStateName(g));
    ShowMenu(GetMenuForState(g));
}

void MenuManager::HideMenuAtState(GameState g) {
    HideMenu(GetMenuForState(g));
}

void MenuManager::ShowMenu(BaseMenu* menu) {
    if (!menu) return;
    if (mode == Mode::Objects) {
        menu->MenuWillAppear();
        menu->gameObject().SetActive(true);
        menu->MenuDidAppear();
        return;
    }
    if (mode != Mode::Prefabs) return;
    // In Prefabs mode `menu` is the template, and its state finds the live instance. Without this
    // lookup, returning from a pop-up would create a second copy of the screen beneath.
    if (auto it = createdMenus.find(menu->state); it != createdMenus.end()) {
        if (BaseMenu* created = it->second.get()) {
            created->MenuWillAppear();
            created->gameObject().SetActive(true);
            created->MenuDidAppear();
            return;
        }
        createdMenus.erase(it);  // its object went some other way
    }
    eng::World& w = world();
    // The template is inactive, so the copy starts inactive too and is parented, scaled and placed
    // before it is activated.
    eng::GameObject& copy = w.Instantiate(menu->gameObject());
    eng::GameObject* canvas = w.FindWithTag("Canvas");
    cam = canvas;
    if (canvas) {
        copy.transform().SetParent(&canvas->transform(), false);
    } else {
        eng::Log::Error("menu manager: no object tagged Canvas; screen shown at the root");
    }
    copy.transform().SetLocalScale(eng::Vec3::one());
    copy.transform().SetLocalPosition(eng::Vec3::zero());
    BaseMenu* created = copy.GetComponent<BaseMenu>();
    if (!created) {
        eng::Log::Error("menu manager: screen template has no screen component");
        // Not recorded in createdMenus, so the next request for this state tries the template
        // again.
        w.Destroy(copy);
        return;
    }
    created->MenuWillAppear();
    copy.SetActive(true);
    created->MenuDidAppear();
    // Stored under the template's state, because HideMenu is also given the template and must find
    // this instance by it.
    createdMenus[menu->state] = created;
}

void MenuManager::HideMenu(BaseMenu* menu) {
    if (!menu) return;
    if (mode == Mode::Objects) {
        menu->MenuWillDisappear();
        menu->gameObject().SetActive(false);
        menu->MenuDidDisappear();
        return;
    }
    if (mode != Mode::Prefabs) return;
    auto it = createdMenus.find(menu->state);
    // No instance means the screen is not shown, so hiding it again does nothing.
    if (it == createdMenus.end()) return;
    if (BaseMenu* created = it->second.get()) {
        created->MenuWillDisappear();
        created->gameObject().SetActive(false);
        created->MenuDidDisappear();
        // Only the map entry goes here; `created` still points to the screen, which is destroyed
        // next, so the map keeps no reference to it.
        createdMenus.erase(it);
        world().Destroy(created->gameObject());
    } else {
        createdMenus.erase(it);
    }
}

void MenuManager::HandleGameStateChanged(GameState) {}
