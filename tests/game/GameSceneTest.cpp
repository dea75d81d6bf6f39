/*
 * Loads the real game scene and checks what start-up leaves behind, then loads it again to see
 * which objects live on. The fixture registers the scenes, loads the game scene and runs three
 * frames, so each test begins on a settled main menu. Reload() repeats the load in the same world,
 * where the flags object, the game manager and the advert bridge must stay the same objects, while
 * the menu manager and the data manager are replaced by new ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "game/ads/AdEmpty.h"
#include "game/core/BaseMenu.h"
#include "game/core/GameManager.h"
#include "game/core/MenuManager.h"
#include "game/core/ScriptDontDestory.h"
#include "game/data/DataManager.h"
#include "scene/GameScene.h"
#include "tests/game/GameTesting.h"
#include "tests/support/TestWorld.h"

using State = GameManager::GameState;
using States = std::vector<State>;
using testing_support::LogCapture;
using testing_support::TestWorld;

namespace {

class GameSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene::RegisterScenes(*tw.world);
        tw.world->LoadSceneNow(scene::kGameSceneIndex);
        tw.Frames(3);
    }
    // Loads at the end of the frame; the newcomers wake and start after it.
    void Reload() {
        tw.world->LoadScene(scene::kGameSceneIndex);
        tw.Frames(3);
    }
    // Inactive objects are included by default, so a leftover copy cannot hide by being switched
    // off.
    template <class T>
    std::vector<T*> All(bool includeInactive = true) const {
        std::vector<T*> out;
        tw.world->FindObjectsOfType(out, includeInactive);
        return out;
    }
    // Asks for active menus only, which is what makes a screen count as shown.
    States ShownScreens() const {
        States out;
        for (BaseMenu* m : All<BaseMenu>(false)) out.push_back(m->state);
        return out;
    }

    // Declared before the world, so it is built first and destroyed last and also catches lines
    // written while the world is set up or torn down.
    LogCapture quiet;  // keeps start-up lines off the test output
    TestWorld tw;
};

TEST_F(GameSceneTest, StartsOnTheMainMenuWithEveryScreenKnown) {
    MenuManager* mm = MenuManager::Instance();
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ(mm->navigationStack, States{State::MainMenu});
    EXPECT_EQ(ShownScreens(), States{State::MainMenu});

    // The order matters here, since the menus list is compared element by element.
    const States expected = {
        State::MainMenu,  State::STORE,          State::HUDController, State::CharacterSelection,
        State::GameOver,  State::HighScorePanel, State::MissionsPanel, State::DailyChallengePannel,
        State::ExitPopUp, State::SettingsPanel};
    States listed;
    for (const auto& ref : mm->menus) {
        ASSERT_TRUE(ref);
        listed.push_back(ref->state);
    }
    EXPECT_EQ(listed, expected);
    ASSERT_EQ(mm->menuTable.size(), expected.size());
    // Each table entry must lead to a menu of its own key's state. Together with the equal sizes
    // this leaves no screen out.
    for (const auto& [state, ref] : mm->menuTable) {
        ASSERT_TRUE(ref) << GameStateName(state);
        EXPECT_EQ(ref->state, state);
    }
}

TEST_F(GameSceneTest, ReloadKeepsTheFirstFlagsCopyWithItsValues) {
    // A Ref turns false if its target is destroyed, so comparing with flags.get() after the reload
    // proves that the first object itself survived, not a copy of it.
    eng::Ref<ScriptDontDestory> flags = ScriptDontDestory::Instance();
    ASSERT_TRUE(flags);
    // Fields no start-up touches (a restart consumes checkFromGameOver).
    flags->rateUsCounter = 5;
    flags->saveMeCoins = 37;

    Reload();

    const auto all = All<ScriptDontDestory>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], flags.get());
    EXPECT_EQ(all[0]->rateUsCounter, 5);
    EXPECT_EQ(all[0]->saveMeCoins, 37);
    EXPECT_EQ(tw.world->CountWithTag("ObjectDontDestory"), 1);
}

TEST_F(GameSceneTest, ReloadKeepsOneGameManagerAndRebuildsTheMenus) {
    eng::Ref<GameManager> gm = GameManager::Instance();
    eng::Ref<AdEmpty> ads = AdEmpty::Instance();
    ASSERT_TRUE(gm);
    gm->missionThreeCounter = 2;
    // Counted after start-up, with one menu manager alive. A replaced manager that failed to
    // unsubscribe would add one for every reload.
    const size_t subscribers = gm->GameStateChanged.size();
    // Leaves a second screen on the stack, so finding only MainMenu later shows that the stack was
    // rebuilt, not carried over.
    MenuManager::Instance()->PushMenu(State::STORE);

    // Three rounds, so that something left behind by each load would pile up and be noticed.
    for (int i = 0; i < 3; ++i) Reload();

    EXPECT_EQ(All<GameManager>(), std::vector<GameManager*>{gm.get()});
    EXPECT_EQ(gm->missionThreeCounter, 2);
    EXPECT_EQ(gm->GameStateChanged.size(), subscribers) << "old menu managers left";
    EXPECT_EQ(All<AdEmpty>(), std::vector<AdEmpty*>{ads.get()});
    ASSERT_EQ(All<MenuManager>().size(), 1u);
    EXPECT_EQ(MenuManager::Instance()->navigationStack, States{State::MainMenu});
    EXPECT_EQ(ShownScreens(), States{State::MainMenu});
}

TEST_F(GameSceneTest, ReloadHandsTheDataOverToTheNewScene) {
    eng::Ref<DataManager> before = DataManager::data();
    ASSERT_TRUE(before);

    Reload();

    // Unlike the flags, the old data manager must be gone, and data() must point at its successor
    // and not at the destroyed object.
    EXPECT_FALSE(before);
    const auto all = All<DataManager>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(DataManager::data(), all[0]);
}

}  // namespace
