#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderData.h"
#include "game/core/RunState.h"
#include "game/ui/MyButtonScript.h"
#include "game/ui/PauseScreenScript.h"
#include "tests/support/TestWorld.h"

using eng::GameObject;
using eng::Vec3;
using testing_support::LogCapture;
using testing_support::TestWorld;

namespace {

// A paused scene: a camera looking down +z, the board, and a pressable box
// 10 ahead of the camera bound to one of the board's operations.
struct Board {
    // Has to stay the first member: physics is initialised from it, and members are built in the
    // order of their declaration.
    TestWorld tw;
    eng::PhysicsWorld& physics = tw.world->AddSystem<eng::PhysicsWorld>();
    PauseScreenScript* board = nullptr;
    MyButtonScript* button = nullptr;

    Board() {
        GameObject& cam = tw.world->CreateObject("Main Camera");
        cam.tag = "MainCamera";
        // As the game's camera: a wide window narrows its vertical view.
        cam.AddComponent<eng::Camera>()->maxHorizontalFov = 75;
        GameObject& b = tw.world->CreateObject("PauseBoard");
        board = b.AddComponent<PauseScreenScript>();
        GameObject& press = tw.world->CreateObject("ResumeButton");
        press.transform().SetLocalPosition({0, 0, 10});
        // 2 wide and 2 high around the camera's axis, so a press in the middle of the screen hits
        // it.
        press.AddComponent<eng::BoxCollider>()->size = {2, 2, 1};
        button = press.AddComponent<MyButtonScript>();
        // One frame at normal speed lets the new objects start before time is stopped.
        tw.Frames(1);
        eng::Time::SetTimeScale(0);  // the board is up while the game is paused
    }
    // Holds the button down at a pixel position for one whole frame, the one in which the press is
    // noticed, and then lets go.
    void PressAt(float x, float y) {
        eng::InputState& in = tw.world->input();
        in.mouseDown[0] = in.mouseHeld[0] = true;
        in.mousePosition = {x, y};
        tw.Frames(1);
        in.mouseHeld[0] = false;
    }
    Vec3 at() { return board->transform().position(); }
};

TEST(PauseBoard, MovesInAndOutOnUnscaledTimeAndGoesASecondAfterAButton) {
    Board t;
    EXPECT_EQ(PauseScreenScript::Instance(), t.board);
    EXPECT_LT(eng::Distance(t.at(), PauseScreenScript::kStart), 1e-4f);

    struct Step {
        const char* name;
        void (PauseScreenScript::*op)();
        Vec3 to;
        bool goes;
    };
    // All steps use the same board, each starting where the last one ended. The main menu step has
    // to come last because it removes the board.
    for (Step s : {Step{"bring forward", &PauseScreenScript::BringItForward,
                        PauseScreenScript::kForward, false},
                   {"send back", &PauseScreenScript::SendItBack, PauseScreenScript::kBack, false},
                   {"main menu", &PauseScreenScript::MainMenuButtonClicked,
                    PauseScreenScript::kAway, true}}) {
        SCOPED_TRACE(s.name);
        (t.board->*s.op)();
        t.tw.Seconds(0.4f);
        EXPECT_GT(eng::Distance(t.at(), s.to), 0.5f) << "under way";
        // 0.4 s and 0.45 s make 0.85 s, just past the 0.8 s that the move takes.
        t.tw.Seconds(0.45f);
        EXPECT_LT(eng::Distance(t.at(), s.to), 1e-3f) << "there after 0.8 s, paused or not";
        if (s.goes) {
            t.tw.Frames(12);
            // Asked through Instance(), since the test's own pointer to the board is no longer
            // valid once the board has gone.
            EXPECT_EQ(PauseScreenScript::Instance(), nullptr) << "gone a second after the press";
        }
    }
}

TEST(PauseBoard, ResumeSendsItBackAndPlaysOn) {
    Board t;
    Game::gameState = Game::GameState::Pause;
    t.board->ResumeButtonClicked();
    EXPECT_EQ(Game::gameState, Game::GameState::Playing);
    t.tw.Seconds(0.9f);
    // The board is read here for the last time: the move is over after 0.9 s, and 0.2 s later the
    // board no longer exists.
    EXPECT_LT(eng::Distance(t.at(), PauseScreenScript::kBack), 1e-3f);
    t.tw.Seconds(0.2f);
    EXPECT_EQ(PauseScreenScript::Instance(), nullptr);
    // The state is static and outlives this world, so it is put back for the tests that follow.
    Game::gameState = Game::GameState::None;
}

// A press is a ray from the camera: it reaches the object under the finger
// and nothing beside it, and calls 0.2 s of real time later.
TEST(PressableObject, APressOnItCallsItsOperationLaterEvenWhilePaused) {
    Board t;
    t.button->Bind<&PauseScreenScript::BringItForward>(t.board);
    const eng::InputState& in = t.tw.world->input();
    const float cx = static_cast<float>(in.screenWidth) / 2;
    const float cy = static_cast<float>(in.screenHeight) / 2;

    // The negative case comes first, while the board is still at its start; 0.5 s is well past the
    // delay of a press that had hit.
    t.PressAt(cx + 200, cy);  // beside the box
    t.tw.Seconds(0.5f);
    EXPECT_LT(eng::Distance(t.at(), PauseScreenScript::kStart), 1e-4f);

    t.PressAt(cx, cy);
    t.tw.Seconds(0.15f);
    EXPECT_LT(eng::Distance(t.at(), PauseScreenScript::kStart), 1e-4f) << "not yet";
    // 0.25 s after the press the call is 0.05 s old, and the board must already have moved by more
    // than 1.
    t.tw.Seconds(0.1f);
    EXPECT_GT(eng::Distance(t.at(), PauseScreenScript::kStart), 1.0f) << "the board comes in";
}

TEST(PressableObject, WithoutATargetAPressDoesNothing) {
    Board t;
    LogCapture log;
    t.button->Press();
    t.tw.Seconds(0.5f);
    // An empty log shows that the press passed without a complaint, not merely without a movement.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_LT(eng::Distance(t.at(), PauseScreenScript::kStart), 1e-4f);
}

}  // namespace

namespace {

// Where a point of the board lands in a view: x, y in -1..1 when on screen.
eng::Vec2 OnScreen(const eng::Camera& cam, eng::Vec3 world, float aspect) {
    // The point is taken into camera space and divided by its depth, then by the half extent of
    // the view at depth 1: t upwards and t * aspect sideways. With t 0.5 and aspect 2, a point 10
    // to the right at depth 10 gives 1, the right edge. Depth must not be 0.
    const Vec3 c = cam.transform().InverseTransformPoint(world);
    const float t = std::tan(cam.VerticalFov(aspect) * eng::kDeg2Rad * 0.5f);
    return {c.x / c.z / (t * aspect), c.y / c.z / t};
}

}  // namespace

// In front of the camera the brought-in board fits the view whatever its
// shape, and sent back or away it is wholly out of sight.
TEST(PauseBoard, FacingTheCameraItFitsTheViewAndLeavesItWhenSentAway) {
    struct Shape {
        int w, h;
    };
    for (Shape s : {Shape{540, 960}, Shape{1080, 2400}, Shape{1280, 720}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Board t;
        eng::Camera* cam = eng::Camera::main();
        ASSERT_NE(cam, nullptr);
        cam->transform().SetRotation(eng::Quat::Euler(12, 0, 0));  // looking down a little
        t.board->FaceCamera(*cam, s.w, s.h);
        const float aspect = static_cast<float>(s.w) / static_cast<float>(s.h);
        auto corners = [&](Vec3 at) {
            t.board->transform().SetLocalPosition(at);
            std::vector<eng::Vec2> out;
            for (float x : {-0.5f, 0.5f})
                for (float y : {-0.5f, 0.5f})
                    out.push_back(OnScreen(
                        *cam,
                        t.board->transform().TransformPoint(
                            {x * PauseScreenScript::kWidth, y * PauseScreenScript::kHeight, 0}),
                        aspect));
            return out;
        };
        for (eng::Vec2 p : corners(PauseScreenScript::kForward)) {
            EXPECT_LT(std::fabs(p.x), 0.95f);
            EXPECT_LT(std::fabs(p.y), 0.8f);
        }
        for (Vec3 gone : {PauseScreenScript::kBack, PauseScreenScript::kAway,
                          PauseScreenScript::kBroughtFrom}) {
            float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
            for (eng::Vec2 p : corners(gone)) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            EXPECT_TRUE(x0 > 1 || x1 < -1 || y0 > 1 || y1 < -1) << "out of sight";
        }
    }
}
