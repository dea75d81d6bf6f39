#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "game/core/BaseMenu.h"

// The record a run has just set or equalled, with the player's character:
// the camera draws only the panel's layer while it is up.
class HighScorePanelScript : public BaseMenu {
    ENG_COMPONENT(HighScorePanelScript, BaseMenu)
  public:
    static constexpr int kModelLayer = 5;

    // [0] the model of characters 0 to 2, [1] the one of character 3.
    std::vector<eng::ObjectRef> bestScoreCharacters;
    eng::Ref<eng::Text> bestScoreShow;
    // Her stage (stand, backdrop, confetti): set in front of the camera
    // with her, upright, facing it.
    eng::ObjectRef stage;
    // Where the model stands, in the camera's own frame.
    eng::Vec3 modelOffset{0, -3.2f, 10.5f};

    // A tap anywhere on the panel: on to the final view (see
    // GameOverPannel::SkipRecord).
    void GoOn();

    // The set-up runs each time the panel shows: it shows the record just stored.
    void OnEnable() override;
    // Every way out (the final view, a continue that a late reward starts)
    // finds the whole world drawn again, over the overlay.
    void OnDisable() override;
};
