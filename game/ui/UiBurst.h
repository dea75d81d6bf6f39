#pragma once
#include <vector>

#include "engine/core/Object.h"

// Sparks that fly out from the centre of their rectangle and fade, each time
// the object is shown: the purchase effect drawn over the screens.
class UiBurst : public eng::Component {
    ENG_COMPONENT(UiBurst, eng::Component)
  public:
    std::vector<eng::ObjectRef> sparks;  // children, spread evenly round the circle
    float duration = 0.5f;
    float reach = 220;  // canvas units the sparks fly

    void OnEnable() override;
    void Update() override;

  private:
    void Place(float k);
    float t_ = 0;
};
