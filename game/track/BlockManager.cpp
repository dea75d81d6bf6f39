/*
 * Chooses a block template for each platform position and turns its lanes of cells into obstacles
 * taken from pools. BlockManager places a copy of the template and calls its Lay at once, which
 * may mirror the lanes, fills them and then has the coins laid. The block is only a layout: in its
 * next LateUpdate it is switched off for reuse, or destroyed if the manager did not place it.
 * LaneX gives obstacles, coins and moving trains the same lane positions.
 */
#include "game/track/BlockManager.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/core/RunTuning.h"
#include "game/core/TutorialLessons.h"
#include "game/track/GenerateCoinsInBlock.h"
#include "game/track/ObjectPooling.h"

const char* ItemTypeName(ItemType t) {
    switch (t) {
        case ItemType::None:
            return "None";
        case ItemType::Train:
            return "Train";
        case ItemType::SlantTrain:
            return "SlantTrain";
        case ItemType::Barigade:
            return "Barigade";
    }
    return "?";
}

// On failure x is left unset, so callers must test the result before using it.
bool LaneX(int lane, float& x) {
    const RunTuning* gm = RunTuning::Live();
    if (!gm) {
        eng::Log::Error("track: no game manager, so no lane positions");
        return false;
    }
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (lane < 0 || static_cast<size_t>(lane) >= gm->lanePositions.size()) {
        eng::Log::Error("track: lane " + std::to_string(lane) + " is not among the " +
                        std::to_string(gm->lanePositions.size()) + " lane positions");
        return false;
    }
    x = gm->lanePositions[static_cast<size_t>(lane)];
    return true;
}

ENG_DEFINE_COMPONENT(BlockManager) {}

namespace {
// How far past its origin a block's cells begin.
float CellsFrom(const eng::GameObject& block) {
    const BlockScript* b = block.GetComponent<BlockScript>();
    return b ? b->initialTrainGap : 0;
}
}  // namespace

void BlockManager::Awake() {
    instance_ = this;
    blockContainer = world().CreateObject("All Blocks");
    // One switched-off copy of every block kind, kept under this object until
    // first placed, so that a run makes none.
    eng::World::BuildScope scope(world());
    auto spare = [&](const eng::ObjectRef& r) {
        const eng::GameObject* t = r.get();
        if (!t) return;
        eng::GameObject& copy = world().Instantiate(*t, &gameObject());
        copy.SetActive(false);
        copies_.push_back({t, &copy});
    };
    // Room for twice the templates and a little more: 10 templates reserve 24 entries, of which at
    // most 12 are filled here. The rest is for copies that Create adds when the spare one is in
    // use.
    copies_.reserve(blockPrefabs.size() * 2 + 4);
    spare(firstBlock);
    spare(openingBlock);
    for (const eng::ObjectRef& r : blockPrefabs) spare(r);
    if (eng::GameObject* container = blockContainer.get())
        container->transform().ReserveChildren(static_cast<int>(copies_.capacity()));
}

// Takes a switched-off copy of this very template if there is one, otherwise makes another and
// keeps it in copies_. An active copy counts as in use, so two placements of one kind before the
// next LateUpdate need two copies.
eng::GameObject* BlockManager::Create(const eng::GameObject& original, eng::Vec3 pos) {
    eng::GameObject* block = nullptr;
    for (const Copy& c : copies_)
        if (c.original == &original)
            if (eng::GameObject* b = c.block.get(); b && !b->activeSelf()) {
                block = b;
                break;
            }
    if (block) {
        eng::GameObject* container = blockContainer.get();
        if (container && block->transform().parent() != &container->transform())
            block->transform().SetParent(&container->transform(), true);
        // Must come before Lay below, which works out every obstacle and coin position from the
        // block's own position.
        block->transform().SetPosition(pos);
        block->SetActive(true);
    } else {
        block = &world().Instantiate(original, pos, eng::Quat::identity());
        if (eng::GameObject* container = blockContainer.get())
            block->transform().SetParent(&container->transform(), true);
        copies_.push_back({&original, block});
    }
    if (BlockScript* script = block->GetComponent<BlockScript>()) {
        // Tells LateUpdate to switch the block off instead of destroying it, which keeps the entry
        // in copies_ usable.
        script->reused_ = true;
        script->Lay();
    }
    return block;
}

// Tries the sources in order: test blocks, the opening stretch, the first block once, then a
// random draw. Test blocks return early, so the opening and first-block flags stay untouched.
// Where a test or drawn template is missing, the position gets no block.
void BlockManager::GenerateBlock(eng::Vec3 pos) {
    if (!testBlocks.empty()) {
        const size_t at = static_cast<size_t>(count) % testBlocks.size();
        // Moves on even if the template turns out to be missing, and wraps: with 3 blocks, index 2
        // is followed by 0.
        count = static_cast<int>((at + 1) % testBlocks.size());
        if (const eng::GameObject* t = testBlocks[at].get()) {
            Create(*t, pos);
        } else {
            eng::Log::Error("block manager: test block " + std::to_string(at) + " is missing");
        }
        return;
    }
    if (isFirstBlock) {
        isFirstBlock = false;
        // A newcomer's first blocks leave the lanes free for her lessons.
        if (const int missing = TutorialLessons::Missing(); missing && openingBlock.get()) {
            openingFrom_ = pos.z;
            openingUntil_ = pos.z + TutorialLessons::OpeningLength(missing);
        }
    }
    // What counts is where the cells begin, not the block's origin. With cells 150 in and the
    // opening ending at 400, a block at 200 is still an empty one (350), while one at 250 (400) is
    // not.
    if (const eng::GameObject* t = openingBlock.get(); t && pos.z + CellsFrom(*t) < openingUntil_) {
        Create(*t, pos);
        return;
    }
    if (!laidFirst_) {
        laidFirst_ = true;
        if (const eng::GameObject* t = firstBlock.get()) {
            Create(*t, pos);
            return;
        }
        // Keep the track going with an ordinary block rather than leave a hole.
        eng::Log::Error("block manager: no first block; drawing an ordinary one");
    }
    if (blockPrefabs.empty()) {
        eng::Log::Error("block manager: no block templates to draw from");
        return;
    }
    int r = eng::Random::Range(0, static_cast<int>(blockPrefabs.size()));
    if (const eng::GameObject* t = blockPrefabs[static_cast<size_t>(r)].get()) {
        Create(*t, pos);
    } else {
        eng::Log::Error("block manager: block template " + std::to_string(r) + " is missing");
    }
}

// Keeps the opening in the same coordinates as the shifted track: an end at 1100 becomes 76 after
// a shift of 1024.
void BlockManager::OnOriginShift(eng::Vec3 by) {
    openingFrom_ -= by.z;
    openingUntil_ -= by.z;
}

// Restarts the sequence from the first name. A repeated name is laid repeatedly, and if no name is
// usable the list stays empty and GenerateBlock draws its usual blocks.
void BlockManager::SetTestBlocks(const std::vector<std::string>& names) {
    testBlocks.clear();
    count = 0;
    for (const std::string& name : names) {
        eng::GameObject* t = world().FindTemplate(name);
        if (!t || !t->GetComponent<BlockScript>()) {
            eng::Log::Error("block manager: no block template named '" + name + "'");
            continue;
        }
        testBlocks.emplace_back(t);
    }
}

ENG_DEFINE_COMPONENT(BlockScript) {
    ENG_METHOD(SwapLanes);
    ENG_METHOD(PopulateBlocks);
}

// Lays only a block that the manager has not already laid through Create.
void BlockScript::Start() {
    if (!populated_) Lay();
}

// The order matters: obstacles and coins both read the lanes, so the swap has to be finished
// before either is placed.
void BlockScript::Lay() {
    SwapLanes();
    PopulateBlocks();
    populated_ = true;
    if (GenerateCoinsInBlock* coins = GetComponent<GenerateCoinsInBlock>()) coins->Lay();
}

void BlockScript::LateUpdate() {
    // The obstacles and coins now belong to their pools; the block itself
    // has no further role, and keeping every block of a long run would only
    // slow down every search of the scene.
    if (!populated_) return;
    // Cleared so that the block is put away once per laying; the next Lay sets it again.
    populated_ = false;
    if (reused_)
        gameObject().SetActive(false);
    else
        world().Destroy(gameObject());
}

void BlockScript::SwapLanes() {
    // The swap stays in a reused copy, but a fresh even draw at each laying keeps both
    // arrangements equally likely.
    if (eng::Random::value() < 0.5f) std::swap(leftLaneItem, rightLaneItem);
}

void BlockScript::PopulateBlocks() {
    PopulateAColumn(leftLaneItem, 0);
    PopulateAColumn(centerLaneItem, 1);
    PopulateAColumn(rightLaneItem, 2);
}

// Trains in adjacent cells share a colour, as one long train. For Train, Train, None, Train the
// first two match and the last draws its colour anew; a new column also starts without one.
void BlockScript::PopulateAColumn(const std::vector<ItemType>& data, int lanePos) {
    currentTrainType = "";
    for (size_t i = 0; i < data.size(); ++i) {
        const int cell = static_cast<int>(i);
        if (data[i] != ItemType::Train) currentTrainType = "";
        switch (data[i]) {
            case ItemType::None:
                break;
            case ItemType::Train:
                CreateTrain(cell, lanePos);
                break;
            case ItemType::SlantTrain:
                CreateSlantTrain(cell, lanePos);
                break;
            case ItemType::Barigade:
                CreateBarigade(cell, lanePos);
                break;
        }
    }
}

bool BlockScript::CellPosition(int i, int lanePos, eng::Vec3& out) const {
    float x;
    if (!LaneX(lanePos, x)) return false;
    // With the block at z 100, a gap of 150 and cells 25 long, cell 3 stands at 100 + 150 + 75 =
    // 325.
    out = transform().position() +
          eng::Vec3{x, 0, initialTrainGap + static_cast<float>(i) * trainLength};
    return true;
}

void BlockScript::Put(eng::Ref<ObjectPooling> pool, const char* what, int i, int lanePos) {
    ObjectPooling* p = pool.get();
    if (!p) {
        eng::Log::Error(std::string("block: no ") + what + " pool");
        return;
    }
    eng::Vec3 at;
    // Checked before asking the pool, so an unknown lane takes no object from it.
    if (!CellPosition(i, lanePos, at)) return;
    eng::GameObject* o = p->GetObject();
    if (!o) return;
    o->transform().SetPosition(at);
    // Switched on last, when it already stands in its cell.
    o->SetActive(true);
}

namespace {
ObjectPoolingManager* Pools() {
    ObjectPoolingManager* m = ObjectPoolingManager::instance();
    if (!m) eng::Log::Error("block: no object pooling manager in the scene");
    return m;
}
}  // namespace

void BlockScript::CreateTrain(int i, int lanePos) {
    ObjectPoolingManager* pools = Pools();
    if (currentTrainType.empty()) {
        // Drawn only for the first train of a row; later cells find the colour set and keep it.
        if (eng::Random::Range(0, 2) == 0) {
            currentTrainType = "Red";
        } else {
            currentTrainType = "Green";
        }
    }
    if (!pools) return;
    if (currentTrainType == "Red") {
        Put(pools->redTrainPool, "red train", i, lanePos);
    } else {
        Put(pools->greenTrainPool, "green train", i, lanePos);
    }
}

void BlockScript::CreateSlantTrain(int i, int lanePos) {
    if (ObjectPoolingManager* pools = Pools())
        Put(pools->slantTrainPool, "slanted train", i, lanePos);
}

void BlockScript::CreateBarigade(int i, int lanePos) {
    // Drawn before the pools are looked up, so the random sequence advances by one either way.
    const bool small = eng::Random::value() < 0.5f;
    ObjectPoolingManager* pools = Pools();
    if (!pools) return;
    if (small) {
        Put(pools->smallBarigadePool, "small barricade", i, lanePos);
    } else {
        Put(pools->largeBarigadePool, "large barricade", i, lanePos);
    }
}
