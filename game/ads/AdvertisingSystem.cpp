#include "game/ads/AdvertisingSystem.h"

#include "engine/core/HostBridge.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

bool AdvertisingSystem::CallHost(std::string_view method, const std::vector<std::string>& args) {
    eng::World* w = eng::World::Current();
    eng::HostBridge* host = w ? w->services().host : nullptr;
    if (!host) return false;
    return host->Call(method, args);
}

void AdvertisingSystem::ADShowChaPing() {
    eng::Log::Info("ADShowChaPing");
    CallHost("ADShowChaPing");
}

void AdvertisingSystem::ADShowNative() {
    eng::Log::Info("ADShowNative");
    CallHost("ADShowNative");
}
