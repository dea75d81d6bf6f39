// The frames of a run on the real track, through the scenario driver with its
// own journal on: once the run is under way, a frame that makes no object
// (nor starts one made the frame before) allocates nothing, and neither does
// switching a power on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/SimDriver.h"
#include "engine/core/World.h"
#include "tests/support/AllocCounter.h"

namespace {

TEST(SteadyFrames, RealTrackAllocatesOnlyWhereAnObjectIsMade) {
    SimOptions o;
    o.seed = 1;
    o.now = eng::LocalDateTime::Parse("2026-12-23T09:00:00");
    std::ostringstream out;
    SimDriver driver(o, out);
    std::string error;
    ASSERT_TRUE(driver.Start(error)) << error;
    const std::string frame = "frames 1";
    const std::string powers[] = {"call PlayerPowerManager.EnableJetPack",
                                  "call PlayerPowerManager.EnableMagnet"};
    driver.RunLine("frames 2");
    driver.RunLine("call MainMenuScreen.PlayButtonClicked");
    driver.RunLine("frames 60");

    // A jetpack and a magnet every 7.5 s keep the run going over blocks and
    // coins; the first 15 s warm up, the next 30 s are counted.
    size_t allocations = 0, madeFrames = 0;
    int counted = 0;
    bool madeLast = false;
    for (int f = 0; f < 45 * 60; ++f) {
        if (f % 450 == 0) {
            // Switching the powers on (timers, the coin trail's routine) counts too.
            testing_support::AllocationScope calls;
            for (const std::string& line : powers) driver.RunLine(line);
            if (f >= 15 * 60) allocations += calls.count();
        }
        eng::World* w = eng::World::Current();
        ASSERT_NE(w, nullptr);
        const size_t objects = w->objectCount();
        testing_support::AllocationScope scope;
        driver.RunLine(frame);
        const size_t n = scope.count();
        const bool made = w->objectCount() > objects;
        const bool exempt = made || madeLast;
        madeLast = made;
        if (f < 15 * 60) continue;
        ++counted;
        if (made) ++madeFrames;
        if (!exempt) allocations += n;
    }
    EXPECT_EQ(allocations, 0u) << "over " << counted << " frames";
    EXPECT_EQ(madeFrames, 0u) << "drops come from their pools: nothing is made in play";
    out.str("");
    driver.RunLine("dump");
    EXPECT_NE(out.str().find("\"runState\":\"Playing\""), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"clip\":\"coin\""), std::string::npos) << "coins were taken";
}

}  // namespace
