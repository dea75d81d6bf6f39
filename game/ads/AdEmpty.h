#pragma once
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/ProcessStatic.h"
#include "engine/core/Routine.h"

// The bridge to the host application's adverts. Kept across scene loads; a
// copy that arrives with a reloaded scene removes itself. This holds the
// operations the run and its screens use today; the dialogs and the other
// host pages arrive with the bridge's own work.
class AdEmpty : public eng::Component {
    ENG_COMPONENT(AdEmpty, eng::Component)
  public:
    enum class platformName : int32_t { VIVO = 0, MI = 1, OPPO = 2 };

    static AdEmpty* Instance() { return instance.get(); }
    static inline eng::ProcessStatic<platformName> platform{platformName::VIVO};

    std::function<void()> onReward;
    eng::ObjectRef LoadingPanel;

    platformName CurrentPlatform() const { return platform; }
    // Interstitial advert; on OPPO a native advert instead.
    void ADShowChaPing();
    static void ADShowChaPing_Static();
    void ADShowReward(const std::string& award);
    // A rewarded advert whose reward is `action`. With an empty dialog the
    // advert is requested at once.
    void ShowRewardPanel(const std::string& dialog, std::function<void()> action);
    // The host's answer to a rewarded advert. It lifts only a freeze that
    // the bridge made itself, never the player's pause or a panel's.
    void ReceiveRewardFromAndroid(const std::string& rewardIndex);
    // Stops the game while an advert the player accepted plays.
    void FreezeForAdvert();
    // Shows the loading panel for 2 s.
    void StartLoadPanel();

    void Awake() override;
    void Start() override;

  private:
    eng::Routine LoadPanelRoutine();
    void LiftOwnFreeze();
    bool frozeTime_ = false;
    static inline eng::Ref<AdEmpty> instance;
};
