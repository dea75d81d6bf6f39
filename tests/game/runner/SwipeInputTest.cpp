#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Input.h"
#include "game/core/GameManager.h"
#include "game/core/RunState.h"
#include "game/runner/SwipeController.h"
#include "tests/game/runner/LiveRun.h"

using eng::TouchPhase;
using eng::Vec2;
using live_run::kFrame;
using live_run::LiveRun;

namespace {

enum class Move { None, Left, Right, Up, Down };

const char* Name(Move m) {
    switch (m) {
        case Move::None:
            return "none";
        case Move::Left:
            return "left";
        case Move::Right:
            return "right";
        case Move::Up:
            return "up";
        case Move::Down:
            return "down";
    }
    return "?";
}

// The move the runner made since it stood running in the centre lane.
Move Made(LiveRun& r) {
    PlayerScript& p = r.runner();
    if (p.currentLane == 0) return Move::Left;
    if (p.currentLane == 2) return Move::Right;
    if (p.hasJumpedFromGround) return Move::Up;
    if (p.isRolling) return Move::Down;
    return Move::None;
}

// A running runner in the centre lane, on the ground.
void StartRun(LiveRun& r) {
    r.Play();
    ASSERT_EQ(r.runner().currentLane, 1);
    ASSERT_TRUE(r.body().isGrounded());
    ASSERT_EQ(r.w().input().screenWidth, 540);
}

const Vec2 kCentre{270, 480};

// One frame with `fingers` touches; touch 0 is at `at` in `phase`.
void Touch(LiveRun& r, TouchPhase phase, Vec2 at, int fingers = 1) {
    eng::InputState& in = r.w().input();
    in.touches[0] = eng::Touch{0, at, {}, kFrame, 1, phase};
    in.touches[1] = eng::Touch{1, {60, 60}, {}, kFrame, 1, TouchPhase::Stationary};
    in.touchCount = fingers;
    r.Frames(1);
}

TEST(SwipeController, DecidesByTravelInScreenWidths) {
    struct Case {
        Vec2 travel;  // pixels; 0.02 of the 540-pixel width is 10.8
        Move move;
        int holdFrames = 1;
    };
    const Case cases[] = {
        {{10.7f, 0}, Move::None},
        {{-10.7f, 0}, Move::None, 90},  // however long it is held
        {{7.5f, -7.5f}, Move::None},    // 0.0196 widths
        {{10.9f, 0}, Move::Right},
        {{-10.9f, 0}, Move::Left},
        // Measured in widths too: 10.9 is far below 0.02 of the height.
        {{0, 10.9f}, Move::Up},
        {{0, -10.9f}, Move::Down},
        {{3, 11}, Move::Up},
        {{11, -3}, Move::Right},
        // Equal travel both ways counts as a lane change.
        {{20, 20}, Move::Right},
        {{-20, 20}, Move::Left},
        {{-20, -20}, Move::Left},
        {{20, -20}, Move::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("travel " + std::to_string(c.travel.x) + ", " + std::to_string(c.travel.y));
        LiveRun r;
        StartRun(r);
        Touch(r, TouchPhase::Began, kCentre);
        for (int i = 0; i < c.holdFrames; ++i) Touch(r, TouchPhase::Moved, kCentre + c.travel);
        EXPECT_EQ(Made(r), c.move) << Name(Made(r));
        Touch(r, TouchPhase::Ended, kCentre + c.travel);
        EXPECT_EQ(Made(r), c.move) << Name(Made(r));
    }
}

// Keys and a d-pad reach the runner by the touch route, so they follow its
// rules: one move per key, in the order pressed.
TEST(SwipeController, SwipesMadeByKeysMoveTheRunnerAsFingersDo) {
    const std::pair<eng::SwipeDirection, Move> cases[] = {
        {eng::SwipeDirection::Left, Move::Left},
        {eng::SwipeDirection::Right, Move::Right},
        {eng::SwipeDirection::Up, Move::Up},
        {eng::SwipeDirection::Down, Move::Down},
    };
    for (auto [dir, move] : cases) {
        SCOPED_TRACE(Name(move));
        LiveRun r;
        StartRun(r);
        eng::InputState& in = r.w().input();
        in.QueueSwipe(dir);
        for (int i = 0; i < 4; ++i) {
            in.StepKeySwipes();
            r.Frames(1);
        }
        EXPECT_EQ(Made(r), move) << Name(Made(r));
        EXPECT_FALSE(in.keySwipesPending());
    }
}

TEST(SwipeController, OneTouchMakesOneMove) {
    LiveRun r;
    StartRun(r);
    Touch(r, TouchPhase::Began, kCentre);
    Touch(r, TouchPhase::Moved, kCentre + Vec2{30, 0});
    ASSERT_EQ(Made(r), Move::Right);
    // Dragging on with the same finger, even back across, does nothing more.
    for (float x : {60.0f, 0.0f, -60.0f}) Touch(r, TouchPhase::Moved, kCentre + Vec2{x, 0});
    Touch(r, TouchPhase::Ended, kCentre + Vec2{-60, 0});
    EXPECT_EQ(r.runner().currentLane, 2);
    EXPECT_EQ(r.runner().previousLane, 1);
}

TEST(SwipeController, TwoFingersPauseTheSwipeWhichKeepsItsStartPoint) {
    LiveRun r;
    StartRun(r);
    Touch(r, TouchPhase::Began, kCentre);
    // Far to the left with a second finger down: nothing is read.
    for (int i = 0; i < 5; ++i) Touch(r, TouchPhase::Moved, kCentre + Vec2{-100, 0}, 2);
    EXPECT_EQ(Made(r), Move::None);
    // One finger again, a little right of where the swipe began.
    Touch(r, TouchPhase::Moved, kCentre + Vec2{15, 0});
    EXPECT_EQ(Made(r), Move::Right) << Name(Made(r));
}

TEST(SwipeController, DoesNothingWhileDisabled) {
    LiveRun r;
    StartRun(r);
    r.w().FindObjectOfType<SwipeController>()->SetEnabled(false);
    Touch(r, TouchPhase::Began, kCentre);
    Touch(r, TouchPhase::Moved, kCentre + Vec2{40, 0});
    EXPECT_EQ(Made(r), Move::None);
}

// One frame pressing and one releasing mouse button 0.
void Press(LiveRun& r, Vec2 at) {
    eng::InputState& in = r.w().input();
    in.mousePosition = at;
    in.mouseDown[0] = in.mouseHeld[0] = true;
    r.Frames(1);
}
void Release(LiveRun& r, Vec2 at) {
    eng::InputState& in = r.w().input();
    in.mousePosition = at;
    in.mouseHeld[0] = false;
    in.mouseUp[0] = true;
    r.Frames(1);
}

// A drag of `length` pixels at `degrees` from the left direction, turning
// towards the top of the screen (`up`) or the bottom.
Vec2 Drag(float degrees, bool up, float length = 100) {
    const float a = degrees * eng::kDeg2Rad;
    return {-std::cos(a) * length, (up ? 1 : -1) * std::sin(a) * length};
}

TEST(SwipeControl, DecidesOnReleaseBySectorOfTheDrag) {
    struct Case {
        const char* name;
        Vec2 drag;
        Move move;
        const char* logged = nullptr;
    };
    const Case cases[] = {
        {"short", {-19.9f, 0}, Move::None},
        {"just long enough", {-20, 0}, Move::Left},
        {"left", Drag(0, false), Move::Left},
        {"right", Drag(180, false), Move::Right},
        {"up", Drag(90, true), Move::Up},
        {"down", Drag(90, false), Move::Down},
        {"up-left", Drag(50, true), Move::Up},
        {"up-right", Drag(130, true), Move::Up},
        {"up, mostly right", Drag(140, true), Move::Right},
        {"down, mostly left", Drag(40, false), Move::Left},
        // The downward sectors are lopsided: leaning left is refused and logged.
        {"down-left", Drag(60, false), Move::None, "error: 60"},
        {"down-right", Drag(120, false), Move::Down},
        {"down, mostly right", Drag(140, false), Move::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRun r;
        StartRun(r);
        Press(r, kCentre);
        Release(r, kCentre + c.drag);
        EXPECT_EQ(Made(r), c.move) << Name(Made(r));
        if (c.logged) {
            EXPECT_TRUE(r.log.Contains(c.logged));
        }
    }
}

TEST(SwipeControl, PressesOutsidePlayAreNotRecorded) {
    LiveRun r;
    StartRun(r);
    auto* pointer = r.w().FindObjectOfType<SwipeControl>();
    Press(r, kCentre);
    Game::gameState = Game::GameState::Pause;
    Press(r, kCentre + Vec2{130, 0});
    EXPECT_EQ(pointer->touchStartingPos, kCentre);
    Game::gameState = Game::GameState::Playing;
    // 20 to the right of the recorded press; 110 left of the ignored one.
    Release(r, kCentre + Vec2{20, 0});
    EXPECT_EQ(Made(r), Move::Right) << Name(Made(r));
}

TEST(SwipeControl, ActsOnlyOnTheHudWhilePlaying) {
    struct Case {
        const char* name;
        GameManager::GameState screen;
        Game::GameState run;
    };
    for (Case c :
         {Case{"game over screen", GameManager::GameState::GameOver, Game::GameState::Playing},
          {"run over", GameManager::GameState::HUDController, Game::GameState::GameOver}}) {
        SCOPED_TRACE(c.name);
        LiveRun r;
        StartRun(r);
        Press(r, kCentre);
        GameManager::Instance()->currentState = c.screen;
        Game::gameState = c.run;
        Release(r, kCentre + Vec2{100, 0});
        EXPECT_EQ(r.runner().currentLane, 1);
    }
}

}  // namespace
