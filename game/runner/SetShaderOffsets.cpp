/*
 * Two components that each set one visual at start: a curve vector on the track material, and a
 * background sprite on one host platform.
 */
#include "game/runner/SetShaderOffsets.h"

#include "engine/core/Log.h"
#include "engine/render/RenderData.h"
#include "engine/render/Resources.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/core/RunTuning.h"

ENG_DEFINE_COMPONENT(SetShaderOffsets) {}
ENG_DEFINE_COMPONENT(ChangeBG) {}

void SetShaderOffsets::Start() {
    const RunTuning* gm = RunTuning::Live();
    auto* r = gameObject().GetComponent<eng::MeshRenderer>();
    if (!gm || !r || !r->sharedMaterial) return;
    // Written to the shared material, so one write serves the renderers that share it.
    r->sharedMaterial->SetVector("_QOffset", gm->platformCurveAmount);
}

void ChangeBG::Start() {
    VIVOBG = eng::Resources::LoadTexture("主界面VIVO");
    if (AdEmpty::platform != AdEmpty::platformName::VIVO) return;
    if (auto* image = gameObject().GetComponent<eng::Image>(); image && VIVOBG)
        image->sprite = VIVOBG;
}
