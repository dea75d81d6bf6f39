/*
 * Spawns track blocks and checks which cells their coin rows land in, by reading back the coins in
 * use in the track's coin pool. The first two tests spawn a hand-written block template directly;
 * the last runs the block manager and compares coins with the obstacles taken from the obstacle
 * pools. Coin positions are turned back into lane and cell numbers, so a lane spacing of 8 and a
 * cell length of 25 are built into the arithmetic. The tests with hand-written lanes set the
 * shared random state before a spawn, which makes each block repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "game/track/BlockManager.h"
#include "game/track/GenerateCoinsInBlock.h"
#include "game/track/ObjectPooling.h"
#include "tests/game/track/TrackTesting.h"

using eng::GameObject;
using track_testing::TrackWorld;
using Cells = std::vector<ItemType>;

namespace {

constexpr ItemType N = ItemType::None, T = ItemType::Train, S = ItemType::SlantTrain,
                   B = ItemType::Barigade;

GameObject& CoinBlockTemplate(TrackWorld& t, Cells left, Cells center, Cells right) {
    GameObject& tmpl = t.w.CreateTemplate("Coin Test Block");
    auto* b = tmpl.AddComponent<BlockScript>();
    b->leftLaneItem = std::move(left);
    b->centerLaneItem = std::move(center);
    b->rightLaneItem = std::move(right);
    tmpl.AddComponent<GenerateCoinsInBlock>();
    return tmpl;
}

// Switching a coin off makes it free for the pool again. Without this, coins of earlier seeds
// would still be in use and be counted as rows of the current one.
void GiveCoinsBack(TrackWorld& t) {
    for (GameObject* c : TrackWorld::InUse(*t.pools().coinPool)) c->SetActive(false);
}

TEST(GenerateCoinsInBlock, RowsOfThreeLieOnTheGroundOfFreeAndBarricadeCellsOnly) {
    const Cells left{N, B, T, S}, center{N, N, N, N}, right{T, N, B, N};
    const float blockZ = 300;
    for (float gap : {6.0f, 4.0f}) {
        TrackWorld t;
        t.gm->gapBetweenCoins = gap;
        GameObject& tmpl = CoinBlockTemplate(t, left, center, right);
        int eligible = 0, withRow = 0;
        for (uint64_t seed = 1; seed <= 150; ++seed) {
            GiveCoinsBack(t);
            eng::Random::InitState(seed);
            // Peeks at the seed's first draw: below 0.5 the block swaps its outer lanes, so the
            // cells are looked up in swapped order too. The state is then set again, so that the
            // block itself gets this same draw.
            const bool mirrored = eng::Random::value() < 0.5f;
            const Cells* lanes[3] = {mirrored ? &right : &left, &center, mirrored ? &left : &right};
            eng::Random::InitState(seed);
            t.w.Instantiate(tmpl, {0, 0, blockZ}, eng::Quat::identity());
            t.Frames(1);

            std::map<std::pair<int, int>, std::vector<int>> rows;  // (lane, cell) -> coin indices
            for (GameObject* c : TrackWorld::InUse(*t.pools().coinPool)) {
                const eng::Vec3 p = c->transform().position();
                EXPECT_EQ(p.y, 0.0f);
                const int lane = static_cast<int>(std::lround(p.x / 8)) + 1;
                ASSERT_EQ(p.x, t.gm->lanePositions[static_cast<size_t>(lane)]);
                // Undoes the placement. With gap 6, a coin at z 484 gives 484 - 300 - 150 - 3 =
                // 31, so cell 1, and (31 - 25) / 6 = 1, the second coin of its row.
                const float into = p.z - blockZ - 150 - 3;  // 25p + gap·k
                const int cell = static_cast<int>(std::floor(into / 25));
                const float k = (into - 25.0f * float(cell)) / gap;
                ASSERT_NEAR(k, std::round(k), 1e-3) << "z " << p.z;
                rows[{lane, cell}].push_back(static_cast<int>(std::lround(k)));
            }
            for (auto& [where, ks] : rows) {
                const auto [lane, cell] = where;
                ASSERT_GE(cell, 0);
                ASSERT_LT(cell, 4);
                const ItemType item = (*lanes[lane])[static_cast<size_t>(cell)];
                EXPECT_TRUE(item == N || item == B)
                    << "coins in a " << ItemTypeName(item) << " cell, lane " << lane;
                // The pool's order says nothing about the order within a row. After sorting, a
                // missing, doubled or extra coin shows up as a list other than 0, 1, 2.
                std::sort(ks.begin(), ks.end());
                EXPECT_EQ(ks, (std::vector<int>{0, 1, 2})) << "lane " << lane << " cell " << cell;
            }
            for (int lane = 0; lane < 3; ++lane)
                for (ItemType item : *lanes[lane]) eligible += item == N || item == B;
            withRow += static_cast<int>(rows.size());
        }
        // Each seed offers 9 eligible cells (2 left, 4 centre, 3 right), so 1350 per gap. The
        // tolerance accepts between 594 and 756 rows.
        EXPECT_NEAR(double(withRow) / eligible, 0.5, 0.06) << "gap " << gap;
    }
}

TEST(GenerateCoinsInBlock, LanesOfDifferentLengthsAreReportedAndReadOnlyWhereTheyHaveCells) {
    TrackWorld t;
    GameObject& tmpl = CoinBlockTemplate(t, {N, N, N}, {N}, {N, N});
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        eng::Random::InitState(seed);
        t.w.Instantiate(tmpl, {0, 0, 0}, eng::Quat::identity());
        t.Frames(1);
    }
    EXPECT_TRUE(t.HasError("differ in length"));
    for (GameObject* c : TrackWorld::InUse(*t.pools().coinPool)) {
        const eng::Vec3 p = c->transform().position();
        // The block starts at 0 and its first cell at 150, so that cell ends at 175. Mirroring
        // swaps only the outer lanes, so this bound holds for each seed.
        if (p.x == 0) {
            EXPECT_LT(p.z, 175) << "the centre lane has one cell";
        }
    }
}

TEST(GenerateCoinsInBlock, AFullTrackBlockStreamNeverPutsCoinsOnTrains) {
    // The authored blocks through the real manager: every coin row sits in a
    // cell whose obstacle, if any, is a barricade.
    TrackWorld t;
    // Far behind the first block, so no coin or obstacle counts as passed and goes back to its
    // pool before the check.
    t.CameraAt(-1000);
    for (int i = 0; i < 60; ++i) {
        t.blocks().GenerateBlock({0, 0, 150.0f * float(i)});
        t.Frames(1);
    }
    std::map<std::pair<int, long>, std::string> obstacleAt;  // (x, cell start z)
    ObjectPoolingManager& p = t.pools();
    for (auto [kind, pool] : {std::pair{"Train", p.redTrainPool.get()},
                              {"Train", p.greenTrainPool.get()},
                              {"Train", p.slantTrainPool.get()},
                              {"Barigade", p.smallBarigadePool.get()},
                              {"Barigade", p.largeBarigadePool.get()}})
        for (GameObject* o : TrackWorld::InUse(*pool)) {
            const eng::Vec3 at = o->transform().position();
            obstacleAt[{int(at.x), std::lround(at.z)}] = kind;
        }
    // Without obstacles the coin loop below would pass without having compared anything.
    ASSERT_FALSE(obstacleAt.empty());
    int coins = 0;
    for (GameObject* c : TrackWorld::InUse(*p.coinPool)) {
        const eng::Vec3 at = c->transform().position();
        // Rounds down to the start of the coin's cell after taking off the 3 units before the
        // first coin: z 184 gives 181 / 25 = 7.24, so 175.
        const long cellZ = 25 * static_cast<long>(std::floor((at.z - 3) / 25));
        auto it = obstacleAt.find({int(at.x), cellZ});
        if (it != obstacleAt.end()) {
            EXPECT_EQ(it->second, "Barigade") << "coin at z " << at.z;
        }
        ++coins;
    }
    EXPECT_GT(coins, 0);
}

}  // namespace
