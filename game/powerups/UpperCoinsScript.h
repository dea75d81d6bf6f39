#pragma once
#include <cstddef>
#include <deque>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

// The trail of coins laid in the air ahead of the runner during a flight.
class UpperCoinsScript : public eng::Component {
    ENG_COMPONENT(UpperCoinsScript, eng::Component)
  public:
    static UpperCoinsScript* instance() { return instance_.get(); }

    std::vector<eng::ObjectRef> UpperCoinList;

    // Lays the trail one coin per step; run as a routine of the power manager.
    eng::Routine CreateJetpackCoins();
    float getCoinXPos(float pos);
    // Clears the trail laid so far one second from now; a flight that starts
    // in that second keeps its own.
    void ResetCoins();
    void ClearTrail();

    void Awake() override { instance_ = this; }
    void Start() override;

  private:
    float flytime = 0;
    // For each pending clearing, how many coins at the front of the list it takes.
    std::deque<size_t> pendingClears_;
    std::vector<const eng::GameObject*> newerScratch_;
    static inline eng::Ref<UpperCoinsScript> instance_;
};
