/*
 * Starts the platform stream, moves the camera by hand, steps frames and compares the positions in
 * the manager's platform list with the expected ones. The `Stream` fixture makes one probe
 * template the test block, and the probe writes the z of each enabling into the shared
 * `g_blocksAt`, so a case can count blocks as well as platforms. A case sets its start point,
 * templates or camera first, then calls `gameStartFunction()`, then lets time pass. The long runs
 * at the end work on plain `TrackWorld`s with the game's own blocks and watch allocations, pools
 * and block copies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/track/BlockManager.h"
#include "game/track/PlatformManager.h"
#include "scene/Track.h"
#include "tests/game/track/TrackTesting.h"
#include "tests/support/AllocCounter.h"

using eng::GameObject;
using track_testing::TrackWorld;

namespace {

// Notes where every block of the stream was placed (made or reused).
std::vector<float> g_blocksAt;

// Reads the world z at the moment of enabling, so the expected lists hold only if a block is put
// in its place before it is switched on.
class BlockProbe : public eng::Component {
    ENG_COMPONENT(BlockProbe, eng::Component)
  public:
    void OnEnable() override { g_blocksAt.push_back(transform().position().z); }
};
ENG_DEFINE_COMPONENT(BlockProbe) {}

// Expected positions are sums and multiples of this length and are compared exactly, without a
// tolerance.
constexpr float L = scene::kPlatformLength;

struct Stream : TrackWorld {
    // The base class is constructed first, so the track and its manager exist by the time this
    // reference is bound.
    PlatformManager& pm = *PlatformManager::instance();

    Stream() {
        // The vector is global and outlives a case, so what an earlier one recorded has to go
        // before the stream starts.
        g_blocksAt.clear();
        GameObject& probe = w.CreateTemplate("Probe Block");
        probe.AddComponent<BlockScript>();
        probe.AddComponent<BlockProbe>();
        blocks().SetTestBlocks({"Probe Block"});
        // Behind the origin, so that no platform counts as passed until a case moves the camera.
        CameraAt(-10);
        pm.startPos = {0, 0, 0};  // the cases below measure from the origin
    }
    // Gives the starts in list order, not sorted by distance. A recycled platform keeps its index,
    // so {4L, L, 2L, 3L} reads as "entry 0 went to the front".
    std::vector<float> PlatformStarts() const {
        std::vector<float> z;
        for (auto& r : pm.platformArrayList) z.push_back(r->transform().position().z);
        return z;
    }
    // Runs frames until the platform list reads `want`; false after `limit` seconds.
    bool RunUntil(const std::vector<float>& want, float limit, float* took = nullptr) {
        // Adds up frame lengths instead of reading the world's clock. The list is compared before
        // a frame is run, so a list that already matches gives a time of 0, and `took` is written
        // on success alone.
        float t = 0;
        while (PlatformStarts() != want) {
            if (t > limit) return false;
            Frames(1);
            t += track_testing::kFrame;
        }
        if (took) *took = t;
        return true;
    }
};

TEST(PlatformStream, FourPlatformsThreeTenthsOfASecondApartEachWhereTheLastOneEnds) {
    Stream s;
    s.pm.startPos = {0, 0, 40};
    s.pm.gameStartFunction();
    EXPECT_EQ(s.PlatformStarts(), (std::vector<float>{40})) << "the first at once";
    // Sampled between the placements at 0, 0.3, 0.6 and 0.9 s.
    struct Sample {
        double at;
        size_t platforms;
    };
    // The samples lie midway between placements, so rounding to whole frames cannot tip a count.
    // The last one, at 3 s, shows that no fifth platform follows.
    for (Sample sm : {Sample{0.15, 1}, {0.45, 2}, {0.75, 3}, {1.05, 4}, {3.0, 4}}) {
        while (s.w.time().time < sm.at) s.Frames(1);
        EXPECT_EQ(s.pm.platformArrayList.size(), sm.platforms) << "t " << sm.at;
    }
    const std::vector<float> starts{40, 40 + L, 40 + 2 * L, 40 + 3 * L};
    EXPECT_EQ(s.PlatformStarts(), starts);
    for (size_t k = 0; k < 4; ++k) {
        GameObject* p = s.pm.platformArrayList[k].get();
        // Names count from 1 while the list counts from 0: entry 0 is "Platform1".
        EXPECT_EQ(p->name, "Platform" + std::to_string(k + 1));
        EXPECT_EQ(p->transform().parent(), nullptr);
        // The child is found by this exact spelling. It marks the platform's far end, which is
        // where the next one starts: 40 + L for the first.
        EXPECT_EQ(p->transform().Find("Spwan Point")->position().z, starts[k] + L);
    }
    // Four platforms are down, so the next would start at 40 + 4L.
    EXPECT_EQ(s.pm.spawnPoint, (eng::Vec3{0, 0, 40 + 4 * L}));
    EXPECT_EQ(g_blocksAt, starts) << "one block on every placed platform";
}

TEST(PlatformStream, APlatformTheCameraPassedGoesToTheFrontWithinASecondWithOneNewBlock) {
    Stream s;
    s.pm.gameStartFunction();
    // The fourth platform comes at 0.9 s, so after 1.5 s the stream is complete.
    s.Seconds(1.5f);
    ASSERT_EQ(s.PlatformStarts(), (std::vector<float>{0, L, 2 * L, 3 * L}));
    s.CameraAt(L - 4);  // just past the first platform's marker
    float took = 0;
    // One second for the check that finds passed platforms, plus a few frames of slack.
    ASSERT_TRUE(s.RunUntil({4 * L, L, 2 * L, 3 * L}, 1.05f, &took));
    EXPECT_LE(took, 1.0f + track_testing::kFrame);
    EXPECT_EQ(s.pm.spawnPoint.z, 5 * L);
    // The camera now stands between the first and second markers, so further checks must find
    // nothing to move. Five recorded blocks then mean four from the start and one from the move.
    s.Seconds(3);
    EXPECT_EQ(s.PlatformStarts(), (std::vector<float>{4 * L, L, 2 * L, 3 * L}));
    EXPECT_EQ(g_blocksAt, (std::vector<float>{0, L, 2 * L, 3 * L, 4 * L}));
}

TEST(PlatformStream, TwoPlatformsPassedInOneSecondGoToTheFrontOneAfterTheOther) {
    Stream s;
    s.pm.gameStartFunction();
    s.Seconds(1.5f);
    s.CameraAt(2 * L - 4);
    // Both markers are behind the camera at the same check. Entry 0 takes 4L and entry 1 takes 5L,
    // so the spawn point has to advance between the two moves and ends at 6L.
    ASSERT_TRUE(s.RunUntil({4 * L, 5 * L, 2 * L, 3 * L}, 1.05f));
    EXPECT_EQ(s.pm.spawnPoint.z, 6 * L);
    EXPECT_EQ(g_blocksAt, (std::vector<float>{0, L, 2 * L, 3 * L, 4 * L, 5 * L}));
}

TEST(PlatformStream, NothingIsPlacedOrMovedWhileTimeStands) {
    Stream s;
    s.pm.gameStartFunction();
    s.w.SetTimeScale(0);
    s.Seconds(3);
    // The first platform is placed by the start call itself, before time stops; the other three
    // wait on scaled time.
    EXPECT_EQ(s.PlatformStarts(), (std::vector<float>{0}));
    s.w.SetTimeScale(1);
    s.Seconds(1.5f);
    ASSERT_EQ(s.PlatformStarts().size(), 4u);

    // The first platform's marker lies short of L, so it is already passed here, yet the move has
    // to wait until time runs again.
    s.CameraAt(L);
    s.w.SetTimeScale(0);
    s.Seconds(3);
    EXPECT_EQ(s.PlatformStarts(), (std::vector<float>{0, L, 2 * L, 3 * L}));
    s.w.SetTimeScale(1);
    EXPECT_TRUE(s.RunUntil({4 * L, L, 2 * L, 3 * L}, 1.05f));
}

TEST(PlatformStream, AStreamWithoutACameraStaysWhereItIs) {
    Stream s;
    s.camera->SetEnabled(false);
    s.CameraAt(10 * L);  // far past every marker, but not a main camera
    s.pm.gameStartFunction();
    s.Seconds(5);
    // Placing the four platforms needs no camera; recycling them does.
    EXPECT_EQ(s.PlatformStarts(), (std::vector<float>{0, L, 2 * L, 3 * L}));
}

TEST(PlatformStream, ASecondStartIsRefusedAndTheTrackKept) {
    Stream s;
    s.pm.gameStartFunction();
    s.Seconds(0.5f);
    // At 0.5 s two platforms are down and two are pending. A second start that ran beside the
    // first would show up as extra platforms or more than four blocks.
    s.pm.gameStartFunction();
    s.Seconds(1.5f);
    EXPECT_TRUE(s.HasError("already started"));
    EXPECT_EQ(s.PlatformStarts(), (std::vector<float>{0, L, 2 * L, 3 * L}));
    EXPECT_EQ(g_blocksAt.size(), 4u);
}

TEST(PlatformStream, TooFewTemplatesEndTheTrackWithAnErrorInsteadOfACrash) {
    Stream s;
    // Leaves templates 0 and 1, so the third placement asks for index 2 and the stream stops at
    // two platforms.
    s.pm.platform.resize(2);
    s.pm.gameStartFunction();
    s.Seconds(2);
    EXPECT_TRUE(s.HasError("no platform template 2"));
    EXPECT_EQ(s.PlatformStarts(), (std::vector<float>{0, L}));
}

// The track ahead of the camera reaches its farthest view at every moment of
// a run, at the top running speed and with the jetpack's boost.
TEST(PlatformStream, FourPlatformsKeepTheWholeViewCoveredAtAnySpeed) {
    constexpr float kFarthestView = 220;
    for (float speed : {50.0f, 52.0f, 104.0f}) {
        Stream s;
        // Takes the place of the probe block, so `g_blocksAt` plays no part in this case.
        s.blocks().SetTestBlocks({"Empty"});
        s.pm.gameStartFunction();
        s.Seconds(1);
        float camZ = -10;
        for (int frame = 0; frame < 60 * 40; ++frame) {
            camZ += speed * track_testing::kFrame;
            s.CameraAt(camZ);
            s.Frames(1);
            std::vector<float> starts = s.PlatformStarts();
            // Recycled platforms keep their place in the list, so neighbours on the track are
            // found only after sorting.
            std::sort(starts.begin(), starts.end());
            for (size_t k = 1; k < starts.size(); ++k)
                ASSERT_EQ(starts[k] - starts[k - 1], L) << "gap in the track at speed " << speed;
            // The last start plus L is the end of the track. The margin is smallest just before a
            // passed platform is moved, when the camera has run on for up to a second, 104 units
            // at the highest speed.
            ASSERT_GE(starts.back() + L - camZ, kFarthestView) << "speed " << speed;
        }
        // In 40 s the camera covers 40 * speed, 2000 units at speed 50, far more than four
        // platforms that stayed put could span in front of it.
        EXPECT_GT(s.pm.spawnPoint.z, 40 * speed) << "the platforms went round";
    }
}

// Only a platform's move and its block's first tick make anything; every
// other frame of a run, despawn checks included, allocates nothing.
TEST(PlatformStream, FramesBetweenPlacementsAllocateNothing) {
    TrackWorld t;
    PlatformManager& pm = *PlatformManager::instance();
    pm.gameStartFunction();
    float camZ = -10;
    auto frame = [&] {
        camZ += 50 * track_testing::kFrame;
        t.CameraAt(camZ);
        t.Frames(1);
    };
    // A minute of running first lets the pools and block copies grow to the size the run needs, so
    // the measured half minute does not count their first filling.
    for (int i = 0; i < 60 * 60; ++i) frame();
    size_t allocations = 0;
    int quietFrames = 0;
    // The frame after a placement is left out too, because the new block's first tick falls there.
    bool placedLastFrame = false;
    for (int i = 0; i < 60 * 30; ++i) {
        const float before = pm.spawnPoint.z;
        // Opened anew for each frame, so the allocations of a placing frame can be dropped without
        // losing the others.
        testing_support::AllocationScope scope;
        frame();
        const bool placed = pm.spawnPoint.z != before;
        if (!placed && !placedLastFrame) {
            allocations += scope.count();
            ++quietFrames;
        }
        placedLastFrame = placed;
    }
    // At least 1500 of the 1800 frames must have been measured; otherwise a total of zero could
    // come from skipping nearly everything.
    EXPECT_GT(quietFrames, 60 * 25);
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(pm.spawnPoint.z, 90 * 50) << "the platforms went round";
    // Coins and trains have to be in use, or the zero would have been measured on an empty track.
    EXPECT_GT(t.pools().coinPool->objectArrayList.size(), 20u);
    EXPECT_GT(TrackWorld::InUse(*t.pools().redTrainPool).size() +
                  TrackWorld::InUse(*t.pools().greenTrainPool).size(),
              0u);
}

}  // namespace

// A block is laid from a copy that the block manager keeps: a long run makes
// no more copies than block kinds it drew, and every placement lays obstacles.
TEST(PlatformStream, BlockCopiesAreReusedAcrossPlacements) {
    TrackWorld t;
    PlatformManager& pm = *PlatformManager::instance();
    pm.gameStartFunction();
    float camZ = -10;
    int placements = 0;
    for (int i = 0; i < 60 * 90; ++i) {
        const float before = pm.spawnPoint.z;
        camZ += 50 * track_testing::kFrame;
        t.CameraAt(camZ);
        t.Frames(1);
        // A moved spawn point marks a placement. The first platform is laid before the loop and is
        // not counted.
        if (pm.spawnPoint.z != before) ++placements;
    }
    EXPECT_GT(placements, 25);
    GameObject* container = t.blocks().blockContainerObject();
    ASSERT_NE(container, nullptr);
    // `TrackSceneTest` counts twelve prefabs, so at most 13 copies serve more than 25 placements.
    const size_t kinds = t.blocks().blockPrefabs.size() + 1;  // and the first block
    EXPECT_LE(static_cast<size_t>(container->transform().childCount()), kinds);
    EXPECT_GT(TrackWorld::InUse(*t.pools().redTrainPool).size() +
                  TrackWorld::InUse(*t.pools().greenTrainPool).size() +
                  TrackWorld::InUse(*t.pools().smallBarigadePool).size() +
                  TrackWorld::InUse(*t.pools().largeBarigadePool).size(),
              0u);
}
