// A continue lets the runner through the obstacle that stopped it: whatever
// that obstacle is, in any layout, the run does not end on it again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/core/RunState.h"
#include "game/track/BlockManager.h"
#include "game/ui/GameOverPannel.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;

namespace {

constexpr float kCell = 25;  // one row of a block

// The lengths, in rows, of the trains that the scene's layouts put in one
// lane: runs of train cells one after another.
std::set<int> TrainLengths() {
    // Reads the live scene's block manager, so a LiveRun must exist when this is called.
    BlockManager* bm = BlockManager::instance();
    std::vector<eng::GameObject*> blocks{bm->firstBlock.get()};
    for (auto& b : bm->blockPrefabs) blocks.push_back(b.get());
    std::set<int> lengths;
    for (eng::GameObject* b : blocks) {
        auto* layout = b ? b->GetComponent<BlockScript>() : nullptr;
        if (!layout) continue;
        for (const auto* lane :
             {&layout->leftLaneItem, &layout->centerLaneItem, &layout->rightLaneItem}) {
            int run = 0;
            // Runs one step past the last row so that a train reaching the end of the lane is
            // closed and counted too. Rows of Train, SlantTrain, something else, Train give the
            // lengths 2 and 1.
            for (size_t i = 0; i <= lane->size(); ++i) {
                const bool train = i < lane->size() && ((*lane)[i] == ItemType::Train ||
                                                        (*lane)[i] == ItemType::SlantTrain);
                if (train) {
                    ++run;
                } else if (run) {
                    lengths.insert(run);
                    run = 0;
                }
            }
        }
    }
    return lengths;
}

struct Obstacle {
    std::string tag;
    int rows;
};

TEST(ContinueGrace, TheObstacleThatStoppedTheRunDoesNotEndItAgain) {
    std::vector<Obstacle> cases{{"SmallBarigade", 1}, {"LargeBarigade", 1}, {"Car", 1}};
    {
        // Lives only in this inner block, so the scanning scene is gone before the cases build
        // their own.
        LiveRun scan;
        const std::set<int> lengths = TrainLengths();
        ASSERT_TRUE(lengths.count(4)) << "the layouts have trains four pieces long";
        for (int n : lengths) cases.push_back({"Train", n});
    }
    for (const Obstacle& c : cases)
        for (float speed : {40.0f, 52.0f}) {
            SCOPED_TRACE(c.tag + " x" + std::to_string(c.rows) + " at " + std::to_string(speed));
            LiveRun r;
            r.Play();
            r.prefs->SetInt("coins", 1000);
            r.runner().speed = speed;
            // The first piece stands 30 units ahead, which at speed 40 is about 0.75 s of running,
            // well inside the 120 frames allowed for the crash.
            const float head = r.pos().z + 30;
            for (int i = 0; i < c.rows; ++i)
                r.Place(c.tag, {0, 0, head + static_cast<float>(i) * kCell});
            for (int i = 0; i < 120 && Game::gameState != Game::GameState::GameOver; ++i)
                r.Frames(1);
            ASSERT_EQ(Game::gameState.get(), Game::GameState::GameOver);
            // A little over a second, after which the game over panel must exist for the continue
            // to be pressed.
            r.Frames(62);
            ASSERT_NE(GameOverPannel::Instance(), nullptr);
            GameOverPannel::Instance()->SaveCallBack();
            // For a train of four rows this is 4 * 25 + 5 = 105 units beyond its first piece, so
            // the runner has to pass the whole length.
            const float end = head + static_cast<float>(c.rows) * kCell + 5;
            // Capped at ten seconds so that a runner stopped again fails the check below instead
            // of looping forever.
            for (int i = 0; i < 600 && r.pos().z < end; ++i) r.Frames(1);
            EXPECT_GE(r.pos().z, end);
            EXPECT_EQ(Game::gameState.get(), Game::GameState::Playing);
            // Collisions must come back, or the runner would go on through later obstacles.
            r.Seconds(1.5f);
            EXPECT_TRUE(r.body().detectCollisions) << "the grace ends once past it";
        }
}

}  // namespace
