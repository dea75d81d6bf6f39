#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/runner/Player_Chaser.h"
#include "tests/game/runner/LiveRun.h"

using live_run::kFrame;
using live_run::LiveRun;

namespace {

// He runs her way a moment after her: a lane change reaches him 0.3 s
// later, and at every frame he is where she was then.
TEST(Chaser, FollowsHerLaneChangesAThirdOfASecondLater) {
    LiveRun r;
    r.Play(30);
    Player_Chaser* chaser = r.w().FindObjectOfType<Player_Chaser>();
    ASSERT_NE(chaser, nullptr);
    const float lag = chaser->lag;
    ASSERT_NEAR(lag, 0.3f, 0.05f);
    const int lagFrames = static_cast<int>(lag / kFrame + 0.5f);
    const float start = r.pos().x;
    ASSERT_NEAR(chaser->transform().position().x, start, 1e-3f);

    r.runner().LeftSwiped();
    std::vector<float> her, his;
    for (int f = 0; f < 60; ++f) {
        r.Frames(1);
        her.push_back(r.pos().x);
        his.push_back(chaser->transform().position().x);
    }
    ASSERT_LT(her[lagFrames], start - 7) << "she is in the next lane by then";
    EXPECT_NEAR(his[lagFrames - 3], start, 0.01f) << "he has not moved yet";
    for (size_t f = static_cast<size_t>(lagFrames); f < her.size(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(his[f], her[f - static_cast<size_t>(lagFrames)], 0.05f);
    }
    EXPECT_NEAR(his.back(), her.back(), 0.01f) << "and then runs behind her";
}

}  // namespace
