#include "game/ads/AdEmpty.h"

#include "engine/core/HostBridge.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ads/AdvertisingSystem.h"

ENG_DEFINE_COMPONENT(AdEmpty) {
    ENG_METHOD(ADShowChaPing);
}

void AdEmpty::Awake() {
    eng::Log::Info("awake()...");
    if (AdEmpty* other = instance.get(); other && other != this) {
        eng::Log::Info("销毁自身");
        eng::Destroy(gameObject());
        return;
    }
    eng::Log::Info("赋值自身instance");
    instance = this;
    eng::DontDestroyOnLoad(gameObject());

    eng::HostBridge* host = world().services().host;
    std::optional<std::string> name = host ? host->GetStaticString("platformName") : std::nullopt;
    if (name == "MI")
        platform = platformName::MI;
    else if (name == "VIVO")
        platform = platformName::VIVO;
    else if (name == "OPPO")
        platform = platformName::OPPO;
}

void AdEmpty::Start() {
    // The shipped game writes no log output after start-up.
    eng::Log::SetEnabled(false);
}

void AdEmpty::ADShowChaPing() {
    if (platform != platformName::OPPO) {
        AdvertisingSystem::ADShowChaPing();
    } else {
        AdvertisingSystem::ADShowNative();
        eng::Log::Info("OPPO平台插屏自动转化为原生");
    }
}

void AdEmpty::ADShowChaPing_Static() {
    AdvertisingSystem::ADShowChaPing();
}
