/*
 * Checks how a block turns its lane cells into pooled obstacles, and how the block manager picks
 * which block to lay next. The block script tests build loose blocks in a fresh TrackWorld, fix
 * the random seed, populate, and read the result back from the pools' objects in use. The manager
 * tests call GenerateBlock repeatedly and read the names of the container's children in order.
 * Random state is shared by test and code, so where a test predicts a draw it seeds, draws, and
 * seeds again before the code runs. Stored preferences decide whether the track opens with
 * tutorial blocks, so they are set before the first GenerateBlock.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/TutorialLessons.h"
#include "game/track/BlockManager.h"
#include "game/track/ObjectPooling.h"
#include "tests/game/track/TrackTesting.h"

using eng::GameObject;
using eng::Vec3;
using track_testing::TrackWorld;
using Cells = std::vector<ItemType>;

namespace {

constexpr ItemType N = ItemType::None, T = ItemType::Train, S = ItemType::SlantTrain,
                   B = ItemType::Barigade;

// A block in the scene that has not had its first tick yet.
BlockScript* LooseBlock(TrackWorld& t, Cells left, Cells center, Cells right, Vec3 at = {}) {
    eng::World::BuildScope scope(t.w);
    GameObject& o = t.w.CreateObject("Block");
    o.transform().SetLocalPosition(at);
    auto* b = o.AddComponent<BlockScript>();
    b->leftLaneItem = std::move(left);
    b->centerLaneItem = std::move(center);
    b->rightLaneItem = std::move(right);
    return b;
}

// What the pools have placed, by kind, for every active pooled obstacle.
struct Placement {
    // A label given by Placed for the pool the object came from, not the object's own name. "Red"
    // and "Green" must also match the strings the script keeps in currentTrainType, since a test
    // compares the two.
    std::string kind;
    Vec3 at;
};

// Results are grouped by pool, in the order of the table below, not by position along the track.
// Callers therefore have to match entries by kind or position, never by index, unless just one is
// expected.
std::vector<Placement> Placed(TrackWorld& t) {
    std::vector<Placement> out;
    ObjectPoolingManager& p = t.pools();
    const std::pair<const char*, ObjectPooling*> pools[] = {
        {"Red", p.redTrainPool.get()},        {"Green", p.greenTrainPool.get()},
        {"Slant", p.slantTrainPool.get()},    {"Small", p.smallBarigadePool.get()},
        {"Large", p.largeBarigadePool.get()},
    };
    // A pool may be unset: one test clears the slanted train pool and still asks what was placed.
    for (auto [kind, pool] : pools)
        if (pool)
            for (GameObject* o : TrackWorld::InUse(*pool))
                out.push_back({kind, o->transform().position()});
    return out;
}

// The kind placed in each cell of lane 0 of a block at the origin ("" for none).
std::vector<std::string> LaneZeroKinds(TrackWorld& t, size_t cells) {
    std::vector<std::string> kinds(cells);
    for (const Placement& p : Placed(t)) {
        EXPECT_EQ(p.at.x, -8.0f);
        // Cells begin 150 past the block and lie 25 apart, so a block at the origin puts z = 200
        // in cell (200 - 150) / 25 = 2. The block must be at the origin for this to hold.
        const int i = static_cast<int>((p.at.z - 150) / 25);
        if (i >= 0 && static_cast<size_t>(i) < cells) kinds[static_cast<size_t>(i)] = p.kind;
    }
    return kinds;
}

// Run between seeds so that Placed sees just the obstacles of the block under test, and obstacles
// in use don't pile up over many rounds. Unlike Placed it dereferences all five pools without a
// check, so each must be set.
void GiveAllBack(TrackWorld& t) {
    for (ObjectPooling* pool : {t.pools().redTrainPool.get(), t.pools().greenTrainPool.get(),
                                t.pools().slantTrainPool.get(), t.pools().smallBarigadePool.get(),
                                t.pools().largeBarigadePool.get()})
        for (GameObject* o : TrackWorld::InUse(*pool)) o->SetActive(false);
}

TEST(BlockScript, SwapLanesMirrorsLeftAndRightWithEvenOdds) {
    TrackWorld t;
    int swapped = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        eng::Random::InitState(seed);
        // Predicts the swap: the first draw after seeding decides it, and a value below 0.5 swaps.
        const bool expectSwap = eng::Random::value() < 0.5f;
        BlockScript* b = LooseBlock(t, {T, N}, {S, B}, {N, B});
        BlockScript* centreOnly = LooseBlock(t, {N, N}, {T, S}, {N, N});
        // Seeding again makes SwapLanes see the draw predicted above, whatever building the two
        // blocks may have drawn. The block b has to go first, because the prediction covers the
        // first draw only.
        eng::Random::InitState(seed);
        b->SwapLanes();
        centreOnly->SwapLanes();
        EXPECT_EQ(b->leftLaneItem, (expectSwap ? Cells{N, B} : Cells{T, N})) << seed;
        EXPECT_EQ(b->rightLaneItem, (expectSwap ? Cells{T, N} : Cells{N, B})) << seed;
        EXPECT_EQ(b->centerLaneItem, (Cells{S, B})) << seed;
        // Both side lanes hold the same cells here, so the outcome is the same whether or not this
        // block swaps; what is checked is that the centre lane stays put.
        EXPECT_EQ(centreOnly->leftLaneItem, (Cells{N, N}));
        EXPECT_EQ(centreOnly->centerLaneItem, (Cells{T, S}));
        EXPECT_EQ(centreOnly->rightLaneItem, (Cells{N, N}));
        swapped += expectSwap;
    }
    // Both outcomes must turn up among the 40 seeds, or one of the two expectations above would
    // never have been exercised.
    EXPECT_GT(swapped, 0);
    EXPECT_LT(swapped, 40);
}

// Consecutive train cells of a lane are one train of one colour; any other
// cell, and the start of a lane, ends it.
struct ColourCase {
    const char* name;
    Cells lane;
    // Indices into lane. In {T, T, N, T} cell 1 continues the train of cell 0, while cell 3 starts
    // a second train after the gap, so the list is {1} and trains is 2.
    std::vector<int> sameAsPrevious;  // train cells that continue the train before
    int trains;
};

TEST(BlockScript, TrainsKeepOneColourAndDrawANewOneAfterAnyOtherCell) {
    const ColourCase cases[] = {
        {"two trains", {T, T, N, T}, {1}, 2},
        {"slant ends a train", {T, S, T}, {}, 2},
        {"barricade ends a train", {T, B, T, T}, {3}, 2},
        {"one long train", {T, T, T, T}, {1, 2, 3}, 1},
    };
    for (const ColourCase& c : cases) {
        TrackWorld t;
        bool redrawDiffered = false;
        for (uint64_t seed = 1; seed <= 24; ++seed) {
            GiveAllBack(t);
            // Blocks from earlier seeds stay in the scene, but no frame is run in this test, so
            // they get no tick in which to place obstacles of their own.
            BlockScript* b = LooseBlock(t, c.lane, {}, {});
            eng::Random::InitState(seed);
            // Filling the column directly, rather than through a tick, keeps the cells in lane 0,
            // where LaneZeroKinds expects them.
            b->PopulateAColumn(b->leftLaneItem, 0);
            const std::vector<std::string> kinds = LaneZeroKinds(t, c.lane.size());
            std::string previousTrain;
            for (size_t i = 0; i < c.lane.size(); ++i) {
                const std::string& k = kinds[i];
                switch (c.lane[i]) {
                    case ItemType::Train: {
                        ASSERT_TRUE(k == "Red" || k == "Green") << c.name << " cell " << i;
                        const bool continues =
                            std::find(c.sameAsPrevious.begin(), c.sameAsPrevious.end(), int(i)) !=
                            c.sameAsPrevious.end();
                        if (continues) {
                            EXPECT_EQ(k, kinds[i - 1]) << c.name << " cell " << i;
                        }
                        // Two neighbouring trains may draw the same colour by chance, so a single
                        // match proves nothing. The flag gathers over all seeds whether a new
                        // train ever differed from the one before.
                        if (!continues && !previousTrain.empty() && k != previousTrain)
                            redrawDiffered = true;
                        previousTrain = k;
                        break;
                    }
                    case ItemType::SlantTrain:
                        EXPECT_EQ(k, "Slant") << c.name;
                        break;
                    case ItemType::Barigade:
                        EXPECT_TRUE(k == "Small" || k == "Large") << c.name;
                        break;
                    case ItemType::None:
                        EXPECT_EQ(k, "") << c.name;
                        break;
                }
            }
            // After the column is filled, the script still holds the colour of a train that
            // reaches the lane's last cell.
            EXPECT_EQ(b->currentTrainType, c.lane.back() == T ? kinds.back() : "");
        }
        // A colour drawn anew must sometimes differ from the train before it.
        EXPECT_EQ(redrawDiffered, c.trains > 1) << c.name;
    }
}

TEST(BlockScript, FirstTickPlacesOneObstacleAtEveryOccupiedCellAndThenTheBlockGoes) {
    TrackWorld t;
    std::map<std::string, int> barricades;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        GiveAllBack(t);
        eng::Random::InitState(seed);
        const bool mirrored = eng::Random::value() < 0.5f;
        // The seed is set before the block is built and not again before the tick, so the
        // prediction holds only while building a block draws no random number ahead of the swap.
        eng::Random::InitState(seed);
        BlockScript* b = LooseBlock(t, {B, N, S}, {N, T, N}, {N, N, N}, {0, 0, 1000});
        // The reference tests false once its object is destroyed, which is how the check after the
        // frame sees that the block has gone.
        eng::ObjectRef block = &b->gameObject();
        t.Frames(1);
        EXPECT_FALSE(block) << "a populated block has no further role";

        const float leftX = mirrored ? 8.0f : -8.0f;
        std::vector<Placement> placed = Placed(t);
        ASSERT_EQ(placed.size(), 3u) << seed;
        for (const Placement& p : placed) {
            if (p.kind == "Small" || p.kind == "Large") {
                // Cell 0 of a block at z = 1000 lies at 1000 + 150 = 1150; cells 1 and 2 follow at
                // 1175 and 1200. Mirroring changes the side of the barricade and slanted train but
                // not their z, and the train stays in the centre.
                EXPECT_EQ(p.at, (Vec3{leftX, 0, 1150})) << seed;
                ++barricades[p.kind];
            } else if (p.kind == "Slant") {
                EXPECT_EQ(p.at, (Vec3{leftX, 0, 1200})) << seed;
            } else {
                EXPECT_EQ(p.at, (Vec3{0, 0, 1175})) << seed;
            }
        }
    }
    // With even odds, 200 barricades give about 100 of each size with a standard deviation near 7,
    // so 30 is a wide margin. The seeds are fixed, so the counts don't vary from run to run.
    EXPECT_NEAR(barricades["Small"], 100, 30);
    EXPECT_NEAR(barricades["Large"], 100, 30);
}

TEST(BlockScript, MissingPoolsOrLanesAreReportedNotFatal) {
    TrackWorld t;
    t.pools().slantTrainPool = {};
    // With two lane positions left, lane 2 has nowhere to go, and lane 0 needs the missing pool;
    // only the centre train can be placed. This relies on PopulateBlocks taking the lanes as
    // given: mirrored, the train would move to lane 0 and be placed as well.
    t.gm->lanePositions = {-8, 0};
    BlockScript* b = LooseBlock(t, {S}, {T}, {T});
    b->PopulateBlocks();
    EXPECT_TRUE(t.HasError("no slanted train pool"));
    EXPECT_TRUE(t.HasError("lane 2"));
    ASSERT_EQ(Placed(t).size(), 1u);
    EXPECT_EQ(Placed(t)[0].at, (Vec3{0, 0, 150}));
}

// ---------------------------------------------------------------- block manager

std::vector<std::string> MadeBlocks(TrackWorld& t) {
    // The child order of the container stands for the order of generation, and each block is
    // expected to carry its template's name unchanged.
    std::vector<std::string> names;
    GameObject* container = t.blocks().blockContainerObject();
    for (int i = 0; i < container->transform().childCount(); ++i)
        names.push_back(container->transform().GetChild(i)->gameObject().name);
    return names;
}

TEST(BlockManager, TheFirstBlockComesFirstThenEveryBlockIsDrawnFromThePrefabs) {
    TrackWorld t;
    eng::PlayerPrefs::SetInt("Tutorial", 1);  // past the tutorial: no opening
    BlockManager& bm = t.blocks();
    std::vector<std::string> prefabs;
    for (auto& r : bm.blockPrefabs) prefabs.push_back(r->name);
    std::map<std::string, int> drawn;
    // One first block and 240 random draws, enough for every prefab to be expected at least once.
    for (int i = 0; i < 241; ++i) bm.GenerateBlock({0, 0, 150.0f * float(i)});
    std::vector<std::string> made = MadeBlocks(t);
    ASSERT_EQ(made.size(), 241u);
    EXPECT_EQ(made[0], "FirstBlock");
    for (size_t i = 1; i < made.size(); ++i) {
        EXPECT_NE(std::find(prefabs.begin(), prefabs.end(), made[i]), prefabs.end()) << made[i];
        ++drawn[made[i]];
    }
    // Each drawn name was checked to be a prefab's, so equal sizes mean none was left out. This
    // needs the prefab names to be distinct.
    EXPECT_EQ(drawn.size(), prefabs.size()) << "every prefab is drawn now and then";
    GameObject* container = bm.blockContainerObject();
    EXPECT_EQ(container->name, "All Blocks");
    EXPECT_EQ(container->transform().GetChild(3)->position(), (Vec3{0, 0, 450}));
}

TEST(BlockManager, TestBlocksAreUsedInTurnInsteadOfTheFirstAndThePrefabs) {
    TrackWorld t;
    BlockManager& bm = t.blocks();
    bm.SetTestBlocks({"Block03", "Empty", "Block07"});
    // Seven calls over three names go round twice and start again, which shows the wrap: the
    // seventh block is "Block03" once more.
    for (int i = 0; i < 7; ++i) bm.GenerateBlock({});
    EXPECT_EQ(MadeBlocks(t), (std::vector<std::string>{"Block03", "Empty", "Block07", "Block03",
                                                       "Empty", "Block07", "Block03"}));
    EXPECT_FALSE(t.HasError("block"));
}

TEST(BlockManager, AnUnknownTestBlockIsReportedAndTheRestKept) {
    TrackWorld t;
    BlockManager& bm = t.blocks();
    bm.SetTestBlocks({"Block03", "Nope", "Coin", "Empty"});
    EXPECT_TRUE(t.HasError("'Nope'"));
    EXPECT_TRUE(t.HasError("'Coin'")) << "a template that is no block";
    // The two names that were kept form the cycle, so the third call comes back to "Block03" with
    // no gap where the rejected ones stood.
    for (int i = 0; i < 3; ++i) bm.GenerateBlock({});
    EXPECT_EQ(MadeBlocks(t), (std::vector<std::string>{"Block03", "Empty", "Block03"}));
}

TEST(BlockManager, WithoutAFirstBlockTheRunStillGetsAnOrdinaryOne) {
    TrackWorld t;
    eng::PlayerPrefs::SetInt("Tutorial", 1);
    BlockManager& bm = t.blocks();
    bm.firstBlock = {};
    bm.GenerateBlock({});
    EXPECT_TRUE(t.HasError("no first block"));
    ASSERT_EQ(MadeBlocks(t).size(), 1u);
    EXPECT_NE(MadeBlocks(t)[0], "FirstBlock");
}

// While lessons are missing the track opens with empty blocks long enough
// for them (and one spare), then goes on as ever; nothing drops there.
TEST(BlockManager, ANewcomersTrackOpensWithAStretchForHerMissingLessons) {
    struct Case {
        const char* name;
        int tutorial;  // -1: never written
        int learnt;
        // Two more than the number of missing lessons, or none when nothing is missing or the
        // tutorial is off: three missing give 5, one gives 3.
        int opening;  // blocks
    } cases[] = {
        {"fresh install", -1, 0, 5},
        {"all three to learn", 0, 0, 5},
        {"the roll and the lane change left", 0, TutorialLessons::Jump, 4},
        {"the lane change left", 0, TutorialLessons::Jump | TutorialLessons::Roll, 3},
        {"all learnt", 0, TutorialLessons::kMoves, 0},
        {"tutorial off", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackWorld t;
        // For -1 the key is left alone, so the case depends on it being absent and expects the
        // same opening as a stored 0.
        if (c.tutorial >= 0) eng::PlayerPrefs::SetInt("Tutorial", c.tutorial);
        eng::PlayerPrefs::SetInt(TutorialLessons::kKey, c.learnt);
        BlockManager& bm = t.blocks();
        // Platforms from the track's start, as a run lays them.
        for (int i = 0; i < 12; ++i) bm.GenerateBlock({0, 0, -30 + 150.0f * float(i)});
        const std::vector<std::string> made = MadeBlocks(t);
        // Counts the move bits not yet learnt. With the tutorial off this still gives 3, so it is
        // used only where an opening is expected.
        const int missing = TutorialLessons::Count(TutorialLessons::kMoves & ~c.learnt);
        for (int i = 0; i < c.opening; ++i) EXPECT_EQ(made[static_cast<size_t>(i)], "Opening") << i;
        EXPECT_EQ(made[static_cast<size_t>(c.opening)], "FirstBlock");
        // Every lesson's place (and the spare) lies on it, with a train's length to spare.
        if (c.opening) {
            // Lessons stand at kFirstLesson plus multiples of kSpacing, counted from 0, so the
            // multiple equal to the missing count is the spare place after the last lesson.
            const float last = -30 + TutorialLessons::kFirstLesson +
                               TutorialLessons::kSpacing * static_cast<float>(missing);
            EXPECT_TRUE(bm.InOpening(-30 + TutorialLessons::kFirstLesson));
            EXPECT_TRUE(bm.InOpening(last + 25));
            EXPECT_FALSE(bm.InOpening(last + 80));
            // The blocks laid from it have their cells (150 past the block) on it.
            EXPECT_LT(-30 + 150.0f * float(c.opening - 1) + 150, bm.openingUntil());
            // For five opening blocks the last lies at -30 + 600 = 570 with cells from 720, and
            // FirstBlock lies at 720 with cells from 870. The opening must end after 720 and no
            // later than 870, so that no obstacle of an ordinary block falls inside it.
            EXPECT_GE(-30 + 150.0f * float(c.opening) + 150, bm.openingUntil());
        }
        EXPECT_EQ(bm.InOpening(100), c.opening > 0);
    }
}

TEST(BlockManager, TestBlocksLayNoOpening) {
    TrackWorld t;
    BlockManager& bm = t.blocks();
    // No tutorial preference is written here, a state that otherwise gives a newcomer's opening;
    // the test blocks must take precedence from the very first block.
    bm.SetTestBlocks({"Block03"});
    for (int i = 0; i < 3; ++i) bm.GenerateBlock({0, 0, -30 + 150.0f * float(i)});
    EXPECT_EQ(MadeBlocks(t), (std::vector<std::string>{"Block03", "Block03", "Block03"}));
    EXPECT_FALSE(bm.InOpening(200));
}

}  // namespace
