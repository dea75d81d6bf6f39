#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

// Places the platforms of a run one after another and moves every platform
// that the camera has passed to the front, with a new obstacle block on it.
class PlatformManager : public eng::Component {
    ENG_COMPONENT(PlatformManager, eng::Component)
  public:
    static PlatformManager* instance() { return instance_.get(); }

    eng::Vec3 startPos;
    std::vector<eng::ObjectRef> platform;  // templates; initial platform k is made from platform[k]
    eng::Vec3 spawnPoint;                  // where the next platform placed begins
    std::vector<eng::ObjectRef> platformArrayList;
    int minNoOfPlatform = 4;

    // Begins the track of a run: once per scene load.
    void gameStartFunction();
    eng::Routine GenerateInitialPlatforms();
    // Moves the platform `temp` (its root) to the front of the track.
    void RePosition(eng::GameObject& temp);

    int count() const { return Count; }
    bool started() const { return started_; }

    void Awake() override;
    void OnOriginShift(eng::Vec3 by) override;

  private:
    // Places `p` at spawnPoint, moves spawnPoint to its "Spwan Point" and
    // generates the block that goes with it.
    void Place(eng::GameObject& p);

    int Count = 0;
    bool started_ = false;
    static inline eng::Ref<PlatformManager> instance_;
};

// On a child near the far end of every platform: once a second, sends the
// platform to the front when the camera has passed this marker.
class DestroyPointOnPlatform : public eng::Component {
    ENG_COMPONENT(DestroyPointOnPlatform, eng::Component)
  public:
    void CheckForCameraPosition();

    void Start() override;
};
