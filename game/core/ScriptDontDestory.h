#pragma once
#include "engine/core/Object.h"

// Flags that must outlive the scene reload of every restart and return home.
class ScriptDontDestory : public eng::Component {
    ENG_COMPONENT(ScriptDontDestory, eng::Component)
  public:
    static ScriptDontDestory* Instance();

    bool isFirstPlay = false;
    bool checkFromGameOver = false;
    int saveMeCoins = 100;
    int rateUsCounter = 0;
    bool missionCompleteCheck = false;
    bool isDailyTaskComplete = false;

    void Awake() override;

  private:
    static inline eng::Ref<ScriptDontDestory> instance;
};
