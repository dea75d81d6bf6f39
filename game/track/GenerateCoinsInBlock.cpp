/*
 * Fills a block's open cells with rows of pooled coins, and holds the components that clear
 * pickups off hurdles, keep power-up copies ready and create moving trains. Coin laying normally
 * starts from BlockScript::Lay, after the lanes are settled; Start covers a block whose coins were
 * not laid that way. From there each open cell is passed to the two-argument GenerateCoins, which
 * decides by chance whether it gets a row.
 */
#include "game/track/GenerateCoinsInBlock.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/core/ContactKinds.h"
#include "game/core/RunTuning.h"
#include "game/progression/AlphabetsTouchHurdle.h"
#include "game/track/BlockManager.h"
#include "game/track/ObjectPooling.h"

ENG_DEFINE_COMPONENT(GenerateCoinsInBlock) {
    // After the block's own first tick, which may mirror the lanes.
    t.Order(BlockScript::StaticType().executionOrder + 1);
    // The cast picks the overload without parameters; the bare name would be ambiguous, as the two
    // share it.
    t.template Method<static_cast<void (GenerateCoinsInBlock::*)()>(
        &GenerateCoinsInBlock::GenerateCoins)>("GenerateCoins");
}

void GenerateCoinsInBlock::Start() {
    if (!laid_) Lay();  // unless its block already had it done
}

void GenerateCoinsInBlock::Lay() {
    // Set before the block is looked up, so Start does not try again after a failure. It does not
    // stop a reused block from calling Lay at each placement.
    laid_ = true;
    myBlockScript = GetComponent<BlockScript>();
    BlockScript* block = myBlockScript.get();
    if (!block) {
        eng::Log::Error("coins: block '" + gameObject().name + "' has no block script");
        return;
    }
    GenerateCoins();
}

void GenerateCoinsInBlock::GenerateCoins() {
    // The block's lanes as they stand, mirrored or not.
    const BlockScript* block = myBlockScript.get();
    if (!block) {
        eng::Log::Error("coins: no block script to lay them out");
        return;
    }
    const std::vector<ItemType>* lanes[3] = {&block->leftLaneItem, &block->centerLaneItem,
                                             &block->rightLaneItem};
    // The left lane sets the count: cells beyond its length get no coins in the other lanes, and a
    // shorter lane is skipped where it has run out.
    const size_t n = lanes[0]->size();
    if (lanes[1]->size() != n || lanes[2]->size() != n)
        eng::Log::Error("coins: the lanes of block '" + gameObject().name +
                        "' differ in length; cells missing in a lane get no coins");
    for (size_t p = 0; p < n; ++p) {
        for (int lane = 0; lane < 3; ++lane) {
            const std::vector<ItemType>& cells = *lanes[lane];
            if (p >= cells.size()) continue;
            // Barricade cells get coins as well; cells with either kind of train do not.
            if (cells[p] == ItemType::None || cells[p] == ItemType::Barigade)
                GenerateCoins(lane, static_cast<int>(p));
        }
    }
}

void GenerateCoinsInBlock::GenerateCoins(int laneIndex, int positionIndex) {
    // Each open cell is decided on its own, with an even chance of a row.
    if (eng::Random::value() < 0.5f) return;
    BlockScript* block = myBlockScript.get();
    ObjectPoolingManager* pools = ObjectPoolingManager::instance();
    ObjectPooling* coins = pools ? pools->coinPool.get() : nullptr;
    if (!block || !coins) {
        eng::Log::Error(block ? "coins: no coin pool" : "coins: no block script to lay them out");
        return;
    }
    float x;
    if (!LaneX(laneIndex, x)) return;  // reported; there is no game manager or no such lane
    // Live() cannot be null here, because LaneX succeeds only when it has found one.
    const float gap = RunTuning::Live()->gapBetweenCoins;
    // The same cell start as the obstacles use, plus 3. For a block at z 100 with a gap of 150 and
    // cells of 25, cell 2 starts its row at 100 + 50 + 150 + 3 = 303.
    const float z0 = transform().position().z +
                     static_cast<float>(positionIndex) * block->trainLength +
                     block->initialTrainGap + 3;
    for (int k = 0; k < noOfCoinInOneRow; ++k) {
        eng::GameObject* coin = coins->GetObject();
        // When the pool has nothing to give, the row simply ends short.
        if (!coin) return;
        coin->transform().SetPosition({x, 0, z0 + static_cast<float>(k) * gap});
        coin->SetActive(true);
    }
}

ENG_DEFINE_COMPONENT(HurdleForCoins) {}

void HurdleForCoins::OnTriggerEnter(eng::GameObject& other) {
    // A letter clears itself of a train (it goes in front of the nose).
    if (CompareTag(TagOf(ContactKind::Train)) && other.GetComponent<AlphabetsTouchHurdle>()) return;
    // Only tags listed as pickups are affected, and those are switched off rather than destroyed.
    if (const ContactRow* contact = ContactByTag(other.tag); contact && contact->pickup)
        other.SetActive(false);
}

ENG_DEFINE_COMPONENT(PowerUpGenerator) {}

void PowerUpGenerator::Awake() {
    instance_ = this;
    // A copy of each kind up front: a drop in play makes no object.
    for (const eng::ObjectRef& r : powerUps)
        if (const eng::GameObject* tmpl = r.get()) drops.Keep(world(), *tmpl);
}

ENG_DEFINE_COMPONENT(MoveableTrainGenerator) {}

void MoveableTrainGenerator::Awake() {
    instance_ = this;
}

// Puts a random train in a random lane, taking only height and distance from `pos`. Returns null,
// with nothing created, if there is no usable template or lane, so the caller must check.
eng::GameObject* MoveableTrainGenerator::GenerateTrain(eng::Vec3 pos) {
    const int r = eng::Random::Range(0, 3);
    if (moveAbleTrains.empty()) {
        eng::Log::Error("moving trains: no templates");
        return nullptr;
    }
    const int s = eng::Random::Range(0, static_cast<int>(moveAbleTrains.size()));
    const eng::GameObject* original = moveAbleTrains[static_cast<size_t>(s)].get();
    float x;
    if (!original) {
        eng::Log::Error("moving trains: template " + std::to_string(s) + " is missing");
        return nullptr;
    }
    if (!LaneX(r, x)) return nullptr;
    eng::GameObject& train = world().Instantiate(*original, &gameObject());
    // Set after creation in world terms, so the parent's own position does not offset the train.
    train.transform().SetPosition({x, pos.y, pos.z});
    train.transform().SetRotation(eng::Quat::identity());
    return &train;
}
