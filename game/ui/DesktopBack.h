#pragma once
// The desktop's Escape, a convenience outside the game's rules: in a run it
// pauses and resumes, over a pop-up screen it closes it, and in the main menu
// it asks whether to quit.
#include "engine/core/Object.h"

class DesktopBack : public eng::Component {
    ENG_COMPONENT(DesktopBack, eng::Component)
  public:
    void Update() override;
};
