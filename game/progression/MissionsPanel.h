#pragma once
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/core/BaseMenu.h"

// One row of the missions screen.
class Mission : public eng::Component {
    ENG_COMPONENT(Mission, eng::Component)
  public:
    int id = 0;
    int coinsOnCompletion = 0;
    eng::ObjectRef coinsBtn;
    eng::ObjectRef tick;

    // Pays mission i's reward once, only while it is "Unlocked".
    void MissionClick(int i);
    void DisalbeParticle();
};

// The ten missions: each goal, its reward and its claim.
class MissionsPanel : public BaseMenu {
    ENG_COMPONENT(MissionsPanel, BaseMenu)
  public:
    static constexpr int totalMission = 10;
    std::vector<eng::Ref<Mission>> mission;

    void Start() override;
    void HomeBtnCallBack();
};
