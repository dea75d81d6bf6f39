#pragma once
// The desktop's Escape, a convenience outside the game's rules: in a run it
// pauses and resumes and over a pop-up screen it closes it. In the main menu
// the back key's own rule already asks whether to quit.
#include "engine/core/Object.h"

class DesktopBack : public eng::Component {
    ENG_COMPONENT(DesktopBack, eng::Component)
  public:
    void LateUpdate() override;
};
