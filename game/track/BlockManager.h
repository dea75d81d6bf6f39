#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/track/ItemType.h"

class ObjectPooling;

// Lays the obstacle block of every platform placement from a template. Each
// template's copies are kept and reused once they have laid their obstacles.
class BlockManager : public eng::Component {
    ENG_COMPONENT(BlockManager, eng::Component)
  public:
    static BlockManager* instance() { return instance_.get(); }

    eng::ObjectRef firstBlock;  // the first block of a run
    // Laid instead where the track opens for a newcomer's lessons: nothing in
    // any lane.
    eng::ObjectRef openingBlock;
    std::vector<eng::ObjectRef> blockPrefabs;  // every later block is drawn from these
    std::vector<eng::ObjectRef> testBlocks;    // when filled, used in order instead

    // Creates one block at the world position `pos` (a platform's origin).
    void GenerateBlock(eng::Vec3 pos);
    // Fills testBlocks with the block templates of these names; an unknown
    // name is reported and left out.
    void SetTestBlocks(const std::vector<std::string>& names);

    eng::GameObject* blockContainerObject() const { return blockContainer.get(); }

    // The stretch of this run's track laid for the lessons still to learn
    // (world z; empty when there is none, or a test chose the blocks).
    bool InOpening(float z) const { return z >= openingFrom_ && z < openingUntil_; }
    float openingFrom() const { return openingFrom_; }
    float openingUntil() const { return openingUntil_; }

    void Awake() override;
    void OnOriginShift(eng::Vec3 by) override;

  private:
    eng::GameObject* Create(const eng::GameObject& original, eng::Vec3 pos);

    struct Copy {
        eng::ObjectRef original, block;
    };
    std::vector<Copy> copies_;
    eng::ObjectRef blockContainer;  // "All Blocks"
    int count = 0;
    bool isFirstBlock = true;
    bool laidFirst_ = false;  // the first block of a run comes after the opening
    float openingFrom_ = 0, openingUntil_ = 0;
    static inline eng::Ref<BlockManager> instance_;
};

// The layout of one block: three lanes of cells, cell 0 nearest the
// platform's start. On its first frame tick it may mirror itself, then takes
// its obstacles from the pools.
class BlockScript : public eng::Component {
    ENG_COMPONENT(BlockScript, eng::Component)
  public:
    std::vector<ItemType> leftLaneItem, centerLaneItem, rightLaneItem;
    float initialTrainGap = 150;   // block origin to cell 0
    float trainLength = 25;        // cell to cell
    std::string currentTrainType;  // colour of the train being built: "", "Red" or "Green"

    // Mirrors itself maybe, takes its obstacles from the pools and has its
    // coins laid; a block made by the block manager does so when placed, a
    // loose one on its first frame tick.
    void Lay();
    // With probability 1/2 exchanges the left and right lanes.
    void SwapLanes();
    void PopulateBlocks();
    void PopulateAColumn(const std::vector<ItemType>& data, int lanePos);
    void CreateTrain(int i, int lanePos);
    void CreateSlantTrain(int i, int lanePos);
    void CreateBarigade(int i, int lanePos);

    // Where the obstacle of cell i of lane `lanePos` stands; false (with an
    // error line) when the lanes are unknown.
    bool CellPosition(int i, int lanePos, eng::Vec3& out) const;

    void Start() override;
    void LateUpdate() override;

  private:
    friend class BlockManager;
    void Put(eng::Ref<ObjectPooling> pool, const char* what, int i, int lanePos);

    bool populated_ = false;
    bool reused_ = false;  // goes back to the block manager instead of away
};

// The x position of lane 0, 1 or 2 from the game manager; false with an
// error line when there is no game manager or the lane is unknown.
bool LaneX(int lane, float& x);
