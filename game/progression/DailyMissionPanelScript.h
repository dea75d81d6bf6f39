#pragma once
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/core/BaseMenu.h"

// The daily word screen: today's letters, the seven-step reward ladder, the
// claim and the time left until the next word.
class DailyMissionPanelScript : public BaseMenu {
    ENG_COMPONENT(DailyMissionPanelScript, BaseMenu)
  public:
    static DailyMissionPanelScript* Instance();

    eng::ObjectRef lockbtn;
    eng::ObjectRef rewardBtn;
    eng::Ref<eng::Text> rewardText;
    eng::ObjectRef coinImage;
    std::vector<eng::ObjectRef> doneTick;

    void Awake() override { instance = this; }
    void Start() override;
    // Pays the ladder step once, only while a reward is due.
    void rewardBtnClick();
    void CloseDailyChallengeBtn();
    void RewardGain();
    void DisalbeParticle();

  private:
    static inline eng::Ref<DailyMissionPanelScript> instance;
};
