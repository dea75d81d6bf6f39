#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

// The letter slots of a screen made from a template (the run's letter panel
// and pause panel, the daily screen): handed to the daily word's manager
// when the screen is made, so it paints the ones on show.
class DailyWordSlots : public eng::Component {
    ENG_COMPONENT(DailyWordSlots, eng::Component)
  public:
    std::vector<eng::Ref<eng::Image>> letters;
    std::vector<eng::Ref<eng::Image>> pauseLetters;  // the pause panel's, in a run
    eng::ObjectRef letterPanel;
    eng::ObjectRef timerPanel;

    void Awake() override;
};
