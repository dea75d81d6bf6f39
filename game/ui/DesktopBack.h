#pragma once
// The desktop's Escape, a convenience outside the game's rules: in a run it
// closes the HUD's pause panel and over a pop-up screen it closes it. In the
// main menu the back key's own rule already asks whether to quit, and in a
// run it pauses on the pause board.
#include "engine/core/Object.h"

class DesktopBack : public eng::Component {
    ENG_COMPONENT(DesktopBack, eng::Component)
  public:
    void LateUpdate() override;
};
