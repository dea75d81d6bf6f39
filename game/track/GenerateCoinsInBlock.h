#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/track/ItemType.h"
#include "game/track/ObjectPooling.h"

class BlockScript;

// Lays rows of coins into the free cells of its block, after the block has
// mirrored itself.
class GenerateCoinsInBlock : public eng::Component {
    ENG_COMPONENT(GenerateCoinsInBlock, eng::Component)
  public:
    // Every free or barricade cell gets a row with probability 1/2.
    void GenerateCoins();
    // Maybe one row of coins in cell `positionIndex` of lane `laneIndex`.
    void GenerateCoins(int laneIndex, int positionIndex);

    // Lays the rows for the block's lanes as they now stand.
    void Lay();

    void Start() override;

  private:
    bool laid_ = false;
    eng::Ref<BlockScript> myBlockScript;
    int noOfCoinInOneRow = 3;
};

// On obstacles: a pickup that overlaps the obstacle is switched off.
class HurdleForCoins : public eng::Component {
    ENG_COMPONENT(HurdleForCoins, eng::Component)
  public:
    void OnTriggerEnter(eng::GameObject& other) override;
};

// The templates that the HUD's pickup drop chooses from.
class PowerUpGenerator : public eng::Component {
    ENG_COMPONENT(PowerUpGenerator, eng::Component)
  public:
    static PowerUpGenerator* instance() { return instance_.get(); }

    std::vector<eng::ObjectRef> powerUps;
    // The dropped copies, taken again once given back.
    CopyPool drops;

    void Awake() override;

  private:
    static inline eng::Ref<PowerUpGenerator> instance_;
};

// Makes moving trains on request; the block stream does not use it.
class MoveableTrainGenerator : public eng::Component {
    ENG_COMPONENT(MoveableTrainGenerator, eng::Component)
  public:
    static MoveableTrainGenerator* instance() { return instance_.get(); }

    std::vector<eng::ObjectRef> moveAbleTrains;

    // One moving train in a random lane at pos's height and z.
    eng::GameObject* GenerateTrain(eng::Vec3 pos);

    void Awake() override;

  private:
    static inline eng::Ref<MoveableTrainGenerator> instance_;
};
