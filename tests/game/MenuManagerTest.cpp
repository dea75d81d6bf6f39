/*
 * Drives MenuManager together with a real GameManager and checks four things after each navigation
 * call: the stack, the screens on view, the events raised and the log. Every test runs in two
 * modes, one where the screens are scene objects and one where they are templates that get
 * instances when shown. The fixture builds the world, runs the launch frame, sets its output aside
 * and only then starts recording events. A test usually pushes its starting stack with Push, which
 * forgets the traces, and then makes the single call it examines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "game/core/BaseMenu.h"
#include "game/core/GameManager.h"
#include "game/core/MenuManager.h"
#include "tests/game/GameTesting.h"
#include "tests/support/TestWorld.h"

using State = GameManager::GameState;
using Mode = MenuManager::Mode;
using States = std::vector<State>;
using Lines = std::vector<std::string>;
using testing_support::LogCapture;
using testing_support::TestWorld;

namespace {

// Global because the screens know nothing of the fixture. It outlives each test, so SetUp has to
// clear it.
std::vector<std::string> g_screenEvents;

// A screen that notes when it wakes and starts, as "<State>:<handler>".
class ProbeScreen : public BaseMenu {
    ENG_COMPONENT(ProbeScreen, BaseMenu)
  public:
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }

  private:
    // Reads `state` at the time of the call, so the state must be set before the screen wakes;
    // MainMenu then notes "MainMenu:Awake".
    void Note(const char* what) {
        g_screenEvents.push_back(std::string(GameStateName(state)) + ":" + what);
    }
};
ENG_DEFINE_COMPONENT(ProbeScreen) {}

struct ScreenDef {
    State state;
    // A pop-up leaves the screen beneath it on view; a full screen hides it.
    bool popup;
};

// Out of state order on purpose: creation follows the list.
const std::vector<ScreenDef> kScreens = {
    {State::STORE, false},   {State::MainMenu, false}, {State::HUDController, false},
    {State::GameOver, true}, {State::ExitPopUp, true},
};

std::string ModeName(const ::testing::TestParamInfo<Mode>& p) {
    return p.param == Mode::Objects ? "Objects" : "Prefabs";
}

// Takes a copy and puts it in enumerator order, so comparisons do not depend on the order in which
// the world finds its objects.
States Sorted(States s) {
    std::sort(s.begin(), s.end());
    return s;
}

class MenuManagerTest : public ::testing::TestWithParam<Mode> {
  protected:
    // Pairs each event with the currentState seen inside the handler. {STORE, MainMenu} means that
    // STORE was announced while MainMenu was still current, which fixes the order of event and
    // write.
    struct Raised {
        State raised, currentThen;
        bool operator==(const Raised&) const = default;
        friend void PrintTo(const Raised& r, std::ostream* os) {
            *os << GameStateName(r.raised) << " while " << GameStateName(r.currentThen);
        }
    };

    // Called from SetUp and not from a constructor, so the override in a derived fixture takes
    // effect.
    virtual State InitialState() const { return State::MainMenu; }
    bool prefabs() const { return GetParam() == Mode::Prefabs; }

    void SetUp() override {
        g_screenEvents.clear();
        eng::World& w = *tw.world;
        {
            // Holds back waking until this block closes. The managers and screens therefore wake
            // with the initial state, the mode and the full menu list already set.
            eng::World::BuildScope scope(w);
            eng::GameObject& gmObject = w.CreateObject("GameManager");
            gmObject.tag = "GameManager";
            gm = gmObject.AddComponent<GameManager>();
            gm->initialState = InitialState();
            canvas = &w.CreateObject("Canvas");
            canvas->tag = "Canvas";
            eng::GameObject& mmObject = w.CreateObject("MenuManager");
            mmObject.tag = "MenuManager";
            mm = mmObject.AddComponent<MenuManager>();
            mm->mode = GetParam();
            for (const ScreenDef& def : kScreens) {
                const char* name = GameStateName(def.state);
                // In Prefabs mode the menu list points to templates, which do not wake themselves;
                // in Objects mode it points to the very objects that get shown and hidden.
                eng::GameObject& o = prefabs() ? w.CreateTemplate(name) : w.CreateObject(name);
                auto* screen = o.AddComponent<ProbeScreen>();
                screen->state = def.state;
                screen->isPopup = def.popup;
                mm->menus.push_back(screen);
            }
        }
        // The first frame is where the menu manager creates its screens and pushes the initial
        // state.
        tw.Frames(1);
        // Moves the launch output into its own fields and leaves the live lists empty, so a test
        // sees only what it causes itself.
        launchLog = std::exchange(log.lines, {});
        launchEvents = std::exchange(g_screenEvents, {});
        // Subscribed after the launch frame, so the event for the first screen is not in `raised`.
        gm->GameStateChanged.Subscribe(this, [this](State g) {
            raised.push_back({g, gm->currentState});
        });
    }

    // The screens on view, in state order.
    States Shown() const {
        States out;
        for (BaseMenu* m : Screens(false)) out.push_back(m->state);
        return Sorted(out);
    }
    // Returns null when the screen is hidden or has no instance, so tests that go on to
    // dereference the result assert it first.
    BaseMenu* ShownScreen(State s) const {
        for (BaseMenu* m : Screens(false))
            if (m->state == s) return m;
        return nullptr;
    }
    // With includeHidden, inactive instances count as well, but templates do not: in Prefabs mode
    // the launch leaves a count of 1, not 6.
    std::vector<BaseMenu*> Screens(bool includeHidden) const {
        std::vector<BaseMenu*> out;
        tw.world->FindObjectsOfType(out, includeHidden);
        return out;
    }
    // Builds up the starting stack, then drops the traces of doing so. States are pushed in the
    // order given, so the last one ends on top.
    void Push(std::initializer_list<State> states) {
        for (State s : states) mm->PushMenu(s);
        Forget();
    }
    void Forget() {
        raised.clear();
        log.lines.clear();
        g_screenEvents.clear();
    }

    // Declared before the world, so it is still capturing while the world is torn down.
    LogCapture log;
    TestWorld tw;
    // This pointer and the two below are borrowed: the world owns the objects.
    GameManager* gm = nullptr;
    MenuManager* mm = nullptr;
    eng::GameObject* canvas = nullptr;
    Lines launchLog, launchEvents;
    std::vector<Raised> raised;
};

TEST_P(MenuManagerTest, FirstTickCreatesEveryScreenInListOrderThenShowsTheInitialState) {
    // One line per screen in the order of kScreens, then the name of the state that was shown.
    EXPECT_EQ(launchLog,
              (Lines{"Creating Menu STORE", "Creating Menu MainMenu", "Creating Menu HUDController",
                     "Creating Menu GameOver", "Creating Menu ExitPopUp", "MainMenu"}));
    EXPECT_EQ(mm->navigationStack, States{State::MainMenu});
    EXPECT_EQ(Shown(), States{State::MainMenu});
    EXPECT_EQ(gm->currentState, State::MainMenu);
    if (prefabs()) {
        BaseMenu* main = ShownScreen(State::MainMenu);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->transform().parent(), &canvas->transform());
        EXPECT_EQ(Screens(true).size(), 1u) << "only the shown screen has an instance";
        EXPECT_EQ(launchEvents, (Lines{"MainMenu:Awake", "MainMenu:Start"}))
            << "templates never wake";
    }
}

TEST_P(MenuManagerTest, PushingAFullScreenHidesTheOneBeneath) {
    // A reference and not a raw pointer, because in Prefabs mode the instance is gone after the
    // next frame and the test asks about it then.
    eng::Ref<BaseMenu> main = ShownScreen(State::MainMenu);
    mm->PushMenu(State::STORE);

    EXPECT_EQ(mm->navigationStack, (States{State::MainMenu, State::STORE}));
    EXPECT_EQ(Shown(), States{State::STORE});
    EXPECT_EQ(raised, (std::vector<Raised>{{State::STORE, State::MainMenu}}));
    EXPECT_EQ(gm->previousState, State::MainMenu);
    EXPECT_EQ(gm->currentState, State::STORE);
    EXPECT_EQ(log.lines, Lines{"STORE"});

    // A hidden instance is only removed once a frame has run, so the instance counts are taken
    // after this.
    tw.Frames(1);
    if (prefabs()) {
        EXPECT_FALSE(main) << "a hidden screen's instance is destroyed";
        EXPECT_EQ(Screens(true).size(), 1u);
        BaseMenu* store = ShownScreen(State::STORE);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->transform().parent(), &canvas->transform());
    }
}

// HUDController is a full screen, so it has already hidden MainMenu. GameOver on top leaves two
// screens on view out of a stack of three.
TEST_P(MenuManagerTest, PushingAPopUpKeepsTheScreenBeneathOnView) {
    Push({State::HUDController});
    BaseMenu* hud = ShownScreen(State::HUDController);
    mm->PushMenu(State::GameOver);

    EXPECT_EQ(mm->navigationStack,
              (States{State::MainMenu, State::HUDController, State::GameOver}));
    EXPECT_EQ(Shown(), (States{State::HUDController, State::GameOver}));
    // The same address shows that the screen beneath was left alone, not hidden and built again.
    EXPECT_EQ(ShownScreen(State::HUDController), hud);
    EXPECT_EQ(raised, (std::vector<Raised>{{State::GameOver, State::HUDController}}));
    EXPECT_EQ(gm->previousState, State::HUDController);
    EXPECT_EQ(gm->currentState, State::GameOver);
    EXPECT_EQ(log.lines, Lines{"GameOver"});
}

TEST_P(MenuManagerTest, PushingAStateWithoutAScreenDoesNothing) {
    // A marker value: MainMenu is the current state, so a stray write of it to previousState would
    // replace STORE and be noticed.
    gm->previousState = State::STORE;
    // PAUSEMENU is a valid state but has no entry in kScreens.
    mm->PushMenu(State::PAUSEMENU);

    EXPECT_EQ(mm->navigationStack, States{State::MainMenu});
    EXPECT_EQ(Shown(), States{State::MainMenu});
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(gm->currentState, State::MainMenu);
    EXPECT_EQ(gm->previousState, State::STORE);
}

// With nothing beneath to return to, no event is raised and no line logged, and currentState keeps
// naming MainMenu although that screen is hidden.
TEST_P(MenuManagerTest, PoppingTheLastStateLeavesAnEmptyStackAndNothingElse) {
    gm->previousState = State::STORE;
    mm->PopMenu();

    EXPECT_TRUE(mm->navigationStack.empty());
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(gm->currentState, State::MainMenu);
    EXPECT_EQ(gm->previousState, State::STORE);

    mm->PopMenu();  // on an empty stack
    // Gives the removed instance a frame to go, so the count for Prefabs mode can reach zero.
    tw.Frames(1);
    EXPECT_TRUE(mm->navigationStack.empty());
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(log.lines.empty());
    if (prefabs()) {
        EXPECT_TRUE(Screens(true).empty());
    }
}

TEST_P(MenuManagerTest, PoppingAPopUpShowsTheScreenBeneathAgain) {
    Push({State::HUDController, State::GameOver});
    BaseMenu* hud = ShownScreen(State::HUDController);
    mm->PopMenu();

    EXPECT_EQ(mm->navigationStack, (States{State::MainMenu, State::HUDController}));
    EXPECT_EQ(Shown(), States{State::HUDController});
    // The pop-up never hid this screen, so popping it must not replace the instance in either
    // mode.
    EXPECT_EQ(ShownScreen(State::HUDController), hud);
    EXPECT_EQ(raised, (std::vector<Raised>{{State::HUDController, State::GameOver}}));
    EXPECT_EQ(gm->previousState, State::GameOver);
    EXPECT_EQ(gm->currentState, State::HUDController);
    EXPECT_EQ(log.lines, Lines{"HUDController"});
}

TEST_P(MenuManagerTest, PoppingAFullScreenBringsBackTheScreenBeneath) {
    Push({State::STORE});
    mm->PopMenu();

    EXPECT_EQ(mm->navigationStack, States{State::MainMenu});
    EXPECT_EQ(Shown(), States{State::MainMenu});
    EXPECT_EQ(raised, (std::vector<Raised>{{State::MainMenu, State::STORE}}));
    EXPECT_EQ(gm->previousState, State::STORE);
    EXPECT_EQ(gm->currentState, State::MainMenu);
    EXPECT_EQ(log.lines, Lines{"MainMenu"});

    tw.Frames(1);
    if (prefabs()) {
        // A fresh instance: the screen wakes and starts again.
        EXPECT_EQ(g_screenEvents, (Lines{"MainMenu:Awake", "MainMenu:Start"}));
        EXPECT_EQ(Screens(true).size(), 1u);
    }
}

// Three states leave the stack but only one event is raised, for the target. Unlike PopMenu,
// currentState stays at ExitPopUp, the state that was on top, and previousState is set to that
// same value.
TEST_P(MenuManagerTest, PopToStateHidesDownToItWithoutWritingCurrentState) {
    Push({State::HUDController, State::GameOver, State::ExitPopUp});
    mm->PopMenuToState(State::MainMenu);

    EXPECT_EQ(mm->navigationStack, States{State::MainMenu});
    EXPECT_EQ(Shown(), States{State::MainMenu});
    EXPECT_EQ(raised, (std::vector<Raised>{{State::MainMenu, State::ExitPopUp}}));
    EXPECT_EQ(gm->previousState, State::ExitPopUp);
    EXPECT_EQ(gm->currentState, State::ExitPopUp);
    EXPECT_EQ(log.lines, Lines{"MainMenu"});

    tw.Frames(1);
    if (prefabs()) {
        EXPECT_EQ(Screens(true).size(), 1u);
    }
}

// Only ExitPopUp sits above the target, so the stack shrinks from four to three. HUDController
// stays on view because GameOver is a pop-up.
TEST_P(MenuManagerTest, PopToAPopUpKeepsTheScreensBeneathIt) {
    Push({State::HUDController, State::GameOver, State::ExitPopUp});
    mm->PopMenuToState(State::GameOver);

    EXPECT_EQ(mm->navigationStack,
              (States{State::MainMenu, State::HUDController, State::GameOver}));
    EXPECT_EQ(Shown(), (States{State::HUDController, State::GameOver}));
    EXPECT_EQ(raised, (std::vector<Raised>{{State::GameOver, State::ExitPopUp}}));
    EXPECT_EQ(log.lines, Lines{"GameOver"});
}

TEST_P(MenuManagerTest, PopToAStateNotOnTheStackIsRefused) {
    Push({State::HUDController});
    mm->PopMenuToState(State::STORE);

    EXPECT_EQ(mm->navigationStack, (States{State::MainMenu, State::HUDController}));
    EXPECT_EQ(Shown(), States{State::HUDController});
    EXPECT_TRUE(raised.empty());
    // MainMenu and HUDController here are what Push left behind, so the refused call wrote neither
    // field.
    EXPECT_EQ(gm->previousState, State::MainMenu);
    EXPECT_EQ(gm->currentState, State::HUDController);
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this checks the prefix; the
    // next line checks that the message names the refused state.
    EXPECT_EQ(log.lines[0].rfind("error: ", 0), 0u) << log.lines[0];
    EXPECT_NE(log.lines[0].find("STORE"), std::string::npos) << log.lines[0];
}

// Purging forgets the navigation but touches no screen, so what is on view no longer matches the
// stack. The two instances in Prefabs mode are HUDController and GameOver; MainMenu lost its own
// when HUDController covered it.
TEST_P(MenuManagerTest, PurgeEmptiesTheStackAndLeavesTheScreens) {
    Push({State::HUDController, State::GameOver});
    mm->PurgeNavigationStack();
    tw.Frames(1);

    EXPECT_TRUE(mm->navigationStack.empty());
    EXPECT_EQ(Shown(), (States{State::HUDController, State::GameOver}));
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(log.lines.empty());
    if (prefabs()) {
        EXPECT_EQ(Screens(true).size(), 2u);
    }
}

TEST_P(MenuManagerTest, SecondMenuManagerDestroysItsOwnObject) {
    const size_t subscribers = gm->GameStateChanged.size();
    auto* second = game_testing::Spawn<MenuManager>(*tw.world, "second", "MenuManager",
                                                    [this](MenuManager& m) {
                                                        m.mode = GetParam();
                                                        // The copy gets the same mode and a full menu list,
                                                        // so an empty log means it stopped early and not
                                                        // that it had nothing to build.
                                                        m.menus = mm->menus;
                                                    });
    eng::ObjectRef secondObject = second->gameObject();
    tw.Frames(1);

    EXPECT_FALSE(secondObject);
    EXPECT_EQ(MenuManager::Instance(), mm);
    EXPECT_EQ(gm->GameStateChanged.size(), subscribers);
    EXPECT_TRUE(log.lines.empty()) << "the copy never builds its screens";
    EXPECT_EQ(mm->navigationStack, States{State::MainMenu});
    EXPECT_EQ(Shown(), States{State::MainMenu});
}

// The menus latch the key and navigate nowhere themselves; in the main menu
// the game manager asks the exit question, once: over it the key does nothing.
TEST_P(MenuManagerTest, BackKeyLatchesOnceAndOnlyTheMainMenuAsksTheExitQuestion) {
    // The first press opens ExitPopUp, which becomes the current state. The second press finds the
    // game no longer in MainMenu, so one event and one pair of log lines remain after both.
    for (int press = 0; press < 2; ++press) {
        tw.world->input().PressKey(eng::KeyCode::Escape);
        tw.Frames(1);
        EXPECT_TRUE(mm->isBackBtnPressed);
    }
    EXPECT_EQ(mm->navigationStack, (States{State::MainMenu, State::ExitPopUp}));
    EXPECT_EQ(Shown(), (States{State::MainMenu, State::ExitPopUp}));
    EXPECT_EQ(raised, (std::vector<Raised>{{State::ExitPopUp, State::MainMenu}}));
    // The game manager's own line comes first, then the one from showing the pop-up.
    EXPECT_EQ(log.lines, (Lines{"退出", "ExitPopUp"}));
}

TEST_P(MenuManagerTest, BackKeyWhilePausedLatchesNothing) {
    gm->isPaused = true;
    tw.world->input().PressKey(eng::KeyCode::Escape);
    tw.Frames(1);
    EXPECT_FALSE(mm->isBackBtnPressed);

    gm->isPaused = false;
    // Pressed again after unpausing, since the press made during the pause has left nothing
    // latched.
    tw.world->input().PressKey(eng::KeyCode::Escape);
    tw.Frames(1);
    EXPECT_TRUE(mm->isBackBtnPressed);
}

INSTANTIATE_TEST_SUITE_P(Modes, MenuManagerTest, ::testing::Values(Mode::Objects, Mode::Prefabs),
                         ModeName);

// The first screen is the game manager's initial state, not always the main menu.
class MenuManagerFromHud : public MenuManagerTest {
  protected:
    // Takes effect through the shared SetUp; the rest of the world is built as in the base
    // fixture.
    State InitialState() const override { return State::HUDController; }
};

TEST_P(MenuManagerFromHud, FirstTickPushesTheInitialState) {
    // MainMenu is not slipped in beneath: the stack holds the initial state alone.
    EXPECT_EQ(mm->navigationStack, States{State::HUDController});
    EXPECT_EQ(Shown(), States{State::HUDController});
    EXPECT_EQ(gm->currentState, State::HUDController);
    // The last launch line names the shown screen, after the lines for creating the screens.
    EXPECT_EQ(launchLog.back(), "HUDController");
}

// A derived fixture forms a suite of its own, so it needs its own list of modes. The base tests
// are not run again for it.
INSTANTIATE_TEST_SUITE_P(Modes, MenuManagerFromHud, ::testing::Values(Mode::Objects, Mode::Prefabs),
                         ModeName);

}  // namespace
