/*
 * Runs the exit question and the high score panel inside a live game and reads the outcome from
 * the menu stack, the created menus, the camera and the canvas. The exit tests open the question
 * with the back key or PushMenu, then call its yes or no callback directly. The record tests share
 * the Record fixture, which plays a run to its end and waits until the continue offer lapses, so
 * that the panel is on top when the test body starts. The panel later gives way to the final view
 * on its own, and the tests check both sides of that change.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/core/GamePlayManager.h"
#include "game/core/RunState.h"
#include "game/core/ScreenState.h"
#include "game/ui/ExitMenuScript.h"
#include "game/ui/GameOverLook.h"
#include "game/ui/GameOverPannel.h"
#include "game/ui/GamePlayGUI.h"
#include "game/ui/HighScorePanelScript.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;
using live_run::State;
using live_run::States;

namespace {

// The state is chosen at compile time, and a type other than ExitMenuScript is looked up as
// HighScorePanel, so a further screen type needs its own case here.
template <class T>
T& Screen(LiveRun&) {
    constexpr State kState =
        std::is_same_v<T, ExitMenuScript> ? State::ExitPopUp : State::HighScorePanel;
    T* s = dynamic_cast<T*>(MenuManager::Instance()->createdMenus[kState].get());
    EXPECT_NE(s, nullptr);
    return *s;
}

// A state whose menu is null counts as not shown, so this can be asked about a screen that is
// already gone.
bool Shown(State state) {
    BaseMenu* s = MenuManager::Instance()->createdMenus[state].get();
    return s && s->gameObject().activeInHierarchy();
}

TEST(ExitQuestion, BackKeyInTheMainMenuAsksAndNoReturnsToTheMenu) {
    LiveRun t;
    t.Frames(2);
    t.w().input().PressKey(eng::KeyCode::Escape);
    t.Frames(2);
    EXPECT_EQ(t.stack(), (States{State::MainMenu, State::ExitPopUp}));
    EXPECT_TRUE(Screen<ExitMenuScript>(t).gameObject().activeInHierarchy());
    // Two frames have run since the key press, so a question asked again on the second one would
    // raise this count.
    EXPECT_EQ(t.log.Count("退出"), 1u);

    Screen<ExitMenuScript>(t).ExitNoCallBack();
    t.Frames(1);
    EXPECT_EQ(ScreenNow(), State::MainMenu);
    EXPECT_FALSE(Shown(State::ExitPopUp));
    EXPECT_FALSE(t.w().quitRequested());
}

// Asked from another screen, no still lands in the main menu.
TEST(ExitQuestion, NoFromAnotherScreenLandsInTheMainMenu) {
    LiveRun t;
    t.Frames(2);
    // Puts the store between the main menu and the question, so that merely popping the question
    // would leave the store on top.
    MenuManager::Instance()->PushMenu(State::STORE);
    MenuManager::Instance()->PushMenu(State::ExitPopUp);
    t.Frames(1);
    Screen<ExitMenuScript>(t).ExitNoCallBack();
    t.Frames(1);
    EXPECT_EQ(t.stack().back(), State::MainMenu);
    EXPECT_TRUE(MainMenuScreen::Instance()->gameObject().activeInHierarchy());
}

TEST(ExitQuestion, YesAsksTheApplicationToQuit) {
    LiveRun t;
    t.Frames(2);
    t.w().input().PressKey(eng::KeyCode::Escape);
    t.Frames(2);
    // Opening the question must not ask to quit by itself; only then does the check after the yes
    // callback prove anything.
    EXPECT_FALSE(t.w().quitRequested());
    Screen<ExitMenuScript>(t).ExitYesCallBack();
    EXPECT_TRUE(t.w().quitRequested());
}

// A run that ends on the record, with the character chosen beforehand.
struct Record : LiveRun {
    explicit Record(int playerSelect) {
        // Has to come before Play, so that the run starts with this choice already stored.
        prefs->SetInt("playerSelect", playerSelect);
        Play();
        Place("Train", pos() + eng::Vec3{0, 0, 25});
        // Gives the runner up to 120 frames, two seconds, to reach the train 25 ahead.
        for (int i = 0; i < 120 && Game::gameState != Game::GameState::GameOver; ++i) Frames(1);
        // The game-over screen follows the hit by one second, 60 frames, with two to spare.
        Frames(62);
        Seconds(5.2f);  // the continue's offer runs out
    }
    HighScorePanelScript& panel() { return Screen<HighScorePanelScript>(*this); }
    bool shown(size_t i) { return panel().bestScoreCharacters[i]->activeSelf(); }
};

TEST(HighScorePanel, ShowsTheStoredRecordAndTheChosenModelOnItsOwnLayer) {
    struct Case {
        int select;
        bool first, second;
    };
    // 4 names no character: both models stay as they were (hidden).
    for (Case c : {Case{0, true, false},
                   {1, true, false},
                   {2, true, false},
                   {3, false, true},
                   {4, false, false}}) {
        SCOPED_TRACE("PlayerSelect " + std::to_string(c.select));
        Record t(c.select);
        ASSERT_EQ(t.stack().back(), State::HighScorePanel);
        EXPECT_TRUE(t.panel().gameObject().activeInHierarchy());
        const int score = GamePlayGUI::instance()->score;
        // The panel's text, the stored record and the run's own counter must all give the same
        // number.
        EXPECT_EQ(t.panel().bestScoreShow->text, std::to_string(score));
        EXPECT_EQ(t.prefs->GetInt("highScore"), score);
        EXPECT_EQ(t.shown(0), c.first);
        EXPECT_EQ(t.shown(1), c.second);
        // 32 is 1 << 5, so the camera draws layer 5 alone, the layer the models are checked for
        // below. A model on another layer would be active yet invisible.
        EXPECT_EQ(eng::Camera::main()->cullingMask, 32);
        auto* canvas = GamePlayManager::Instance()->mainCanvas->GetComponent<eng::Canvas>();
        EXPECT_EQ(canvas->renderMode, eng::RenderMode::ScreenSpaceCamera);
        for (auto& model : t.panel().bestScoreCharacters) {
            EXPECT_EQ(model->layer, 5);
        }

        t.Seconds(4.6f);
        // -1 has all bits set, so every layer is drawn again.
        EXPECT_EQ(eng::Camera::main()->cullingMask, -1) << "the final view draws everything";
        EXPECT_EQ(canvas->renderMode, eng::RenderMode::ScreenSpaceOverlay);
        EXPECT_FALSE(Shown(State::HighScorePanel));
    }
}

// She stands on her stand with the rays and confetti behind her, all on the
// panel's layer, and the game-over shade steps aside for as long as she does.
TEST(HighScorePanel, HerStageStandsWithHerOnItsLayerAndTheShadeStepsAside) {
    // Choice 0 shows the first model, which is why the stage is measured against
    // bestScoreCharacters[0].
    Record t(0);
    ASSERT_EQ(t.stack().back(), State::HighScorePanel);
    eng::GameObject* stage = t.panel().stage.get();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->activeInHierarchy());
    EXPECT_LT(eng::Distance(stage->transform().position(),
                            t.panel().bestScoreCharacters[0]->transform().position()),
              1e-4f);
    // Upright whatever the camera's pitch.
    EXPECT_NEAR(stage->transform().rotation().Rotate({0, 1, 0}).y, 1, 1e-4f);
    std::vector<eng::MeshRenderer*> pieces;
    stage->GetComponentsInChildren(pieces);
    for (eng::MeshRenderer* r : pieces) {
        SCOPED_TRACE(r->gameObject().name);
        EXPECT_EQ(r->gameObject().layer, HighScorePanelScript::kModelLayer);
    }
    // The loop above passes on an empty list, so the number of pieces needs its own check.
    EXPECT_GE(pieces.size(), 3u) << "stand, rays and confetti";
    BaseMenu* over = MenuManager::Instance()->createdMenus[State::GameOver].get();
    ASSERT_NE(over, nullptr);
    // The shade belongs to the game-over menu, not to the record panel, so it is looked up there.
    auto* shade = over->gameObject().GetComponent<RecordShade>();
    ASSERT_NE(shade, nullptr);
    t.Frames(1);
    EXPECT_FALSE(shade->shade->enabled()) << "while the record is up";
    t.Seconds(4.6f);
    t.Frames(1);
    EXPECT_TRUE(shade->shade->enabled()) << "on the final view";
}

}  // namespace
