/*
 * Runs GameManager, and at the end ScriptDontDestory, inside a small world that each test builds
 * for itself. Most tests spawn a manager with a chosen initial state, tick a frame or more so that
 * start-up is over, then change a field or call a method and read back the fields, the preference
 * store or the captured log. The manager is also reached through the static Instance(), so several
 * tests check which object that answers after a copy is spawned or the live one is destroyed. The
 * last group counts tagged objects to decide whether a flags object outlives its wake-up.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/RunState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/data/GameStats.h"
#include "scene/GameScene.h"
#include "tests/game/GameTesting.h"
#include "tests/support/TestWorld.h"

using State = GameManager::GameState;
using game_testing::Spawn;
using testing_support::LogCapture;
using testing_support::TestWorld;

namespace {

// The state goes in through the setup callback, which runs before the component wakes. Set on the
// returned pointer instead, it would come too late for anything that reads initialState on waking.
GameManager* AddGameManager(TestWorld& tw, State initial = State::MainMenu,
                            const char* name = "GameManager") {
    return Spawn<GameManager>(*tw.world, name, "GameManager",
                              [initial](GameManager& gm) { gm.initialState = initial; });
}

class GameManagerInitialState : public ::testing::TestWithParam<State> {};

TEST_P(GameManagerInitialState, CurrentStateStartsAsTheInitialState) {
    TestWorld tw;
    GameManager* gm = AddGameManager(tw, GetParam());
    // No frame has run yet, so the copy from initialState to currentState must already have
    // happened on waking.
    EXPECT_EQ(gm->currentState, GetParam());
}

INSTANTIATE_TEST_SUITE_P(States, GameManagerInitialState,
                         ::testing::Values(State::STORE, State::HUDController, State::GameOver,
                                           State::ExitPopUp));

TEST(GameManager, SecondCopyDestroysItsOwnObjectAndLeavesTheFirstAlone) {
    TestWorld tw;
    GameManager* first = AddGameManager(tw, State::MainMenu, "first");
    tw.Frames(1);
    // These three values differ from what a fresh manager is given here, so a second copy that
    // reset or overwrote the first would show in the checks below.
    first->currentState = State::STORE;
    first->previousState = State::HUDController;
    first->missionThreeCounter = 4;
    const size_t subscribers = first->GameStateChanged.size();

    // Its own object goes, with everything on it.
    GameManager* second =
        Spawn<GameManager>(*tw.world, "second", "GameManager", [](GameManager& gm) {
            gm.initialState = State::GameOver;
            gm.gameObject().AddComponent<GameStats>();
        });
    // Taken while the object still exists: destruction is only pending until the frame ends. The
    // reference then turns false, whereas the raw pointer `second` would dangle.
    eng::ObjectRef secondObject = second->gameObject();
    EXPECT_TRUE(secondObject->destroyPending());
    tw.Frames(1);

    EXPECT_FALSE(secondObject);
    EXPECT_EQ(tw.world->CountWithTag("GameManager"), 1);
    EXPECT_EQ(GameManager::Instance(), first);
    EXPECT_EQ(first->currentState, State::STORE);
    EXPECT_EQ(first->previousState, State::HUDController);
    EXPECT_EQ(first->missionThreeCounter, 4);
    // A duplicate that subscribed to the first manager's event before going away would raise this
    // count.
    EXPECT_EQ(first->GameStateChanged.size(), subscribers);
}

TEST(GameManager, FirstTickSeedsOnlyTheMissingMissionKeys) {
    TestWorld tw;
    // Two keys exist before the manager starts, with different values, so seeding must test each
    // key by itself and not stop at the first one it finds.
    tw.prefs->SetString("Mission3", "Unlocked");
    tw.prefs->SetString("Mission7", "Completed");
    AddGameManager(tw);
    tw.Frames(2);

    for (int n = 0; n <= 9; ++n) {
        const std::string key = "Mission" + std::to_string(n);
        const char* want = n == 3 ? "Unlocked" : n == 7 ? "Completed" : "locked";
        EXPECT_EQ(tw.prefs->TypeOf(key), eng::PrefType::String) << key;
        EXPECT_EQ(tw.prefs->GetString(key), want) << key;
    }
    EXPECT_FALSE(tw.prefs->HasKey("Mission10"));
    // Keys 0 to 9 make ten entries, two kept and eight written as "locked". The exact total also
    // rules out a stray key under another name.
    EXPECT_EQ(tw.prefs->All().size(), 10u);
}

struct EscapeCase {
    State state;
    // How many quit lines one press must produce in this state: 1 or 0.
    size_t quitLines;
    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << GameStateName(c.state); }
};

class GameManagerEscape : public ::testing::TestWithParam<EscapeCase> {};

// Only the main menu answers the back key, once per press.
TEST_P(GameManagerEscape, BackKeyWritesTheQuitLineOnlyInTheMainMenu) {
    TestWorld tw;
    GameManager* gm = AddGameManager(tw);
    tw.Frames(1);
    // Set directly after the first frame, so start-up cannot put the main menu back before the key
    // is pressed.
    gm->currentState = GetParam().state;
    LogCapture log;

    tw.Frames(1);
    EXPECT_EQ(log.Count("退出"), 0u) << "no key, no line";
    tw.world->input().PressKey(eng::KeyCode::Escape);
    // One press but two frames: a manager that treated the key as still pressed in the second
    // frame would write the line twice.
    tw.Frames(2);
    EXPECT_EQ(log.Count("退出"), GetParam().quitLines);
}

INSTANTIATE_TEST_SUITE_P(
    States, GameManagerEscape,
    ::testing::Values(EscapeCase{State::MainMenu, 1}, EscapeCase{State::STORE, 0},
                      EscapeCase{State::PAUSEMENU, 0}, EscapeCase{State::HUDController, 0},
                      EscapeCase{State::GameOver, 0}, EscapeCase{State::ExitPopUp, 0}));

TEST(GameManager, ChangeGameStateRaisesBeforeRecordingThePreviousState) {
    TestWorld tw;
    GameManager* gm = AddGameManager(tw);
    tw.Frames(1);
    gm->currentState = State::STORE;
    gm->previousState = State::MainMenu;

    // The handler copies the fields while the event is being raised. Read after the call,
    // previousState would already be STORE and the order could not be told.
    struct Seen {
        State raised, current, previous;
    };
    std::vector<Seen> seen;
    // Only the address of this variable matters: it identifies the subscription, so the same
    // address removes it again.
    int owner = 0;
    gm->GameStateChanged.Subscribe(&owner, [&](State g) {
        seen.push_back({g, gm->currentState, gm->previousState});
    });
    gm->ChangeGameStateTo(State::GameOver);
    // The handler captures `seen` by reference, and `seen` dies before the world does, so the
    // subscription must not outlast this test body.
    gm->GameStateChanged.Unsubscribe(&owner);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].raised, State::GameOver);
    EXPECT_EQ(seen[0].current, State::STORE);
    EXPECT_EQ(seen[0].previous, State::MainMenu);
    EXPECT_EQ(gm->previousState, State::STORE);
    // The menu manager owns currentState.
    EXPECT_EQ(gm->currentState, State::STORE);
}

TEST(GameManager, TotalCoinsUpdateOnlyNotesTheChange) {
    TestWorld tw;
    GameManager* gm = AddGameManager(tw);
    tw.Frames(1);
    // No frame runs between the two counts, so a new entry could only come from the call itself.
    const size_t entries = tw.prefs->All().size();
    LogCapture log;

    gm->TotalCoinsUpdate(250);

    EXPECT_EQ(log.lines, std::vector<std::string>{"在这里保存金币"});
    EXPECT_EQ(tw.prefs->All().size(), entries);
}

TEST(GameManager, ProcessStaticsStartFreshOnEveryLaunch) {
    // The statics are dirtied before the world is built. Once it exists they must read None and -1
    // again, or one test's mode would leak into the next.
    Game::gameState = Game::GameState::Playing;
    GameManager::CURRMODE = GameManager::COINS2X;

    LogCapture quiet;
    TestWorld tw;
    EXPECT_EQ(Game::gameState.get(), Game::GameState::None);
    EXPECT_EQ(GameManager::CURRMODE.get(), -1);

    // Start-up of the real scene only moves the run state to Start.
    scene::RegisterScenes(*tw.world);
    tw.world->LoadSceneNow(scene::kGameSceneIndex);
    tw.Frames(3);
    EXPECT_EQ(Game::gameState.get(), Game::GameState::Start);
    EXPECT_EQ(GameManager::CURRMODE.get(), -1);
}

TEST(GameManager, InstanceFollowsTheLiveObject) {
    TestWorld tw;
    GameManager* first = AddGameManager(tw, State::MainMenu, "first");
    EXPECT_EQ(GameManager::Instance(), first);

    tw.world->Destroy(first->gameObject());
    // Destruction takes effect during the frame. A second manager spawned before it would meet a
    // live first one.
    tw.Frames(1);
    EXPECT_EQ(GameManager::Instance(), nullptr);

    GameManager* second = AddGameManager(tw, State::MainMenu, "second");
    EXPECT_EQ(GameManager::Instance(), second);
}

// ---------------------------------------------------------------- lasting flags

struct FlagsCase {
    const char* name;
    // Whether the object under test carries the tag itself and so adds one to the count.
    bool ownTagged;
    int othersTagged;
    bool survives;
    friend void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name; }
};

class ScriptDontDestoryCount : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(ScriptDontDestoryCount, KeepsItsObjectOnlyWhileFewerThanTwoAreTagged) {
    const FlagsCase& c = GetParam();
    TestWorld tw;
    // The others must exist before the flags object is spawned, because the count is taken as it
    // wakes.
    for (int i = 0; i < c.othersTagged; ++i)
        tw.world->CreateObject("other" + std::to_string(i)).tag = "ObjectDontDestory";

    auto* flags = Spawn<ScriptDontDestory>(*tw.world, "flags",
                                           c.ownTagged ? "ObjectDontDestory" : "Untagged");
    // Held as a reference that turns false on destruction, so it can still be asked after the
    // frame in the cases where the object goes.
    eng::ObjectRef object = flags->gameObject();
    EXPECT_EQ(tw.world->IsPersistent(*object), c.survives);
    tw.Frames(1);
    EXPECT_EQ(static_cast<bool>(object), c.survives);
}

// The object's own tag counts too: TaggedBesideOne makes 1 + 1 = 2 and goes, while
// UntaggedBesideOne makes 0 + 1 = 1 and stays. UntaggedBesideTwo reaches 2 without a tag of its
// own and goes as well.
INSTANTIATE_TEST_SUITE_P(Counts, ScriptDontDestoryCount,
                         ::testing::Values(FlagsCase{"AloneTagged", true, 0, true},
                                           FlagsCase{"AloneUntagged", false, 0, true},
                                           FlagsCase{"UntaggedBesideOne", false, 1, true},
                                           FlagsCase{"TaggedBesideOne", true, 1, false},
                                           FlagsCase{"UntaggedBesideTwo", false, 2, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
