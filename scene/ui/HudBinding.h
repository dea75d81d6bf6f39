#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

namespace scene::ui {

// The HUD screen carries the run counters' labels; it hands them to the
// scene's counter component each time the screen is made.
class HudBinding : public eng::Component {
    ENG_COMPONENT(HudBinding, eng::Component)
  public:
    eng::Ref<eng::Text> scoreText, coinText;
    eng::ObjectRef highScoreText;
    void Awake() override;
};

}  // namespace scene::ui
