#pragma once
#include <memory>

#include "engine/core/Object.h"
#include "engine/render/RenderData.h"

// Hands the curved-world offset to this object's shared track material.
class SetShaderOffsets : public eng::Component {
    ENG_COMPONENT(SetShaderOffsets, eng::Component)
  public:
    void Start() override;
};

// Shows the VIVO background picture on the VIVO host platform.
class ChangeBG : public eng::Component {
    ENG_COMPONENT(ChangeBG, eng::Component)
  public:
    void Start() override;

  private:
    std::shared_ptr<eng::Texture> VIVOBG;
};
