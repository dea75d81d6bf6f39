#pragma once
// Marks an object as a body: its volumes and its children's take part in
// trigger contacts. Bodies are moved by their transform (kinematic); the
// physics layer sweeps them between steps so fast ones do not skip volumes.
#include "engine/core/Object.h"

namespace eng {

class Rigidbody : public Component {
    ENG_COMPONENT(Rigidbody, eng::Component)
  public:
    bool isKinematic = true;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
