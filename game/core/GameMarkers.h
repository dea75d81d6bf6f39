#pragma once
#include "engine/core/Object.h"

// Asks the advert bridge for an interstitial each time its object shows.
class GameOver : public eng::Component {
    ENG_COMPONENT(GameOver, eng::Component)
  public:
    void OnEnable() override;
};

// Keeps its own object across scene loads from its first frame tick on.
class DoNotDistroy : public eng::Component {
    ENG_COMPONENT(DoNotDistroy, eng::Component)
  public:
    void Start() override;
};
