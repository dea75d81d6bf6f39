/*
 * Presses the back key in a live run and in the menu and checks which screen answers: the pause
 * board, the pause panel, a pop-up or the question about quitting. Back runs one frame per press,
 * so the screens have ticked before the test looks. A pause shows as a time scale of 0, and after
 * a resume it is 1 again once CountIn has run the countdown out.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "game/ui/HudController.h"
#include "game/ui/PauseScreenScript.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;
using live_run::State;
using live_run::States;

namespace {

struct Back : LiveRun {
    // As the desktop sends it: the back key and the request beside it.
    void Escape() {
        w().input().PressKey(eng::KeyCode::Escape);
        // Both signals are set before the same frame, so one press must not be answered twice.
        w().input().backRequested = true;
        Frames(1);
    }
    bool paused() { return HudController::Instance()->pausePanel->activeSelf(); }
    bool boardIn() {
        PauseScreenScript* b = PauseScreenScript::Instance();
        // A board that does not exist counts as not in.
        return b && b->isIn();
    }
};

TEST(DesktopBack, InARunEscapePausesOnTheBoardResumesAndClosesThePausePanel) {
    Back t;
    t.Play();
    t.Escape();
    EXPECT_TRUE(t.boardIn());
    EXPECT_FALSE(t.paused()) << "one pause at a time";
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    t.Frames(5);
    t.Escape();
    EXPECT_FALSE(t.boardIn());
    EXPECT_FALSE(t.paused());
    EXPECT_TRUE(HudController::Instance()->CountingDown());
    t.CountIn();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(Game::gameState.get(), Game::GameState::Playing);

    // The pause panel is opened by its callback here, because Escape would bring the board
    // instead.
    HudController::Instance()->PauseCallBack();
    t.Frames(1);
    t.Escape();
    EXPECT_FALSE(t.paused());
    EXPECT_FALSE(t.boardIn()) << "closing the panel brings no board";
    t.CountIn();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST(DesktopBack, OverAPopUpEscapeClosesItAndInTheMenuAsksToQuit) {
    Back t;
    t.Frames(2);
    MenuManager::Instance()->PushMenu(State::STORE);
    t.Frames(1);
    t.Escape();
    EXPECT_EQ(t.stack(), (States{State::MainMenu}));
    t.Escape();
    EXPECT_EQ(t.stack(), (States{State::MainMenu, State::ExitPopUp})) << "asked once";
    // A further press neither stacks a second question nor closes the first.
    t.Escape();
    EXPECT_EQ(t.stack(), (States{State::MainMenu, State::ExitPopUp})) << "the question waits";
}

TEST(DesktopBack, ThePhonesBackKeyAloneKeepsTheGamesOwnRule) {
    // The back key (Escape without the desktop's request) changes no state;
    // in a run it pauses on the board.
    Back t;
    t.Play();
    t.w().input().PressKey(eng::KeyCode::Escape);
    t.Frames(1);
    EXPECT_FALSE(t.paused());
    EXPECT_TRUE(t.boardIn());
    EXPECT_EQ(t.stack().back(), State::HUDController);
}

}  // namespace
