#pragma once
// How the end screens read at a glance: the continue button greys while the
// balance is short of its price (it still answers: a tap then says so), and
// the final view shows the best score beside the run's.
#include "engine/core/Object.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"

class ContinuePriceLook : public eng::Component {
    ENG_COMPONENT(ContinuePriceLook, eng::Component)
  public:
    eng::Ref<eng::Image> button;
    eng::Ref<eng::Text> price;
    eng::Color ready{0.30f, 0.78f, 0.35f, 1};
    eng::Color shortOf{0.42f, 0.45f, 0.5f, 1};

    void Update() override { Refresh(); }
    void Refresh();
    // True while the balance cannot pay the offer's price.
    static bool Short();
};

// The game-over shade steps aside while the record is up: her stage then
// fills the window at full light.
class RecordShade : public eng::Component {
    ENG_COMPONENT(RecordShade, eng::Component)
  public:
    eng::Ref<eng::Image> shade;

    void Update() override;
};

// The stored best, as a number (its caption is the scene's).
class BestScoreLabel : public eng::Component {
    ENG_COMPONENT(BestScoreLabel, eng::Component)
  public:
    eng::Ref<eng::Text> text;

    void OnEnable() override;
    void Update() override;

  private:
    void Show();
    int shown_ = -1;
};
