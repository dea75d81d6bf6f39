#pragma once
#include "engine/core/Object.h"
#include "engine/core/ProcessStatic.h"

// The bridge to the host application's adverts. Kept across scene loads; a
// copy that arrives with a reloaded scene removes itself.
class AdEmpty : public eng::Component {
    ENG_COMPONENT(AdEmpty, eng::Component)
  public:
    enum class platformName : int32_t { VIVO = 0, MI = 1, OPPO = 2 };

    static AdEmpty* Instance() { return instance.get(); }
    static inline eng::ProcessStatic<platformName> platform{platformName::VIVO};

    platformName CurrentPlatform() const { return platform; }
    // Interstitial advert; on OPPO a native advert instead.
    void ADShowChaPing();
    static void ADShowChaPing_Static();

    void Awake() override;
    void Start() override;

  private:
    static inline eng::Ref<AdEmpty> instance;
};
