/*
 * Forwards named requests, mostly for adverts, to the host bridge of the current world. Except for
 * ADShowQuit, each operation goes through LogAndCall, which writes a log line and then passes the
 * method name and arguments to CallHost, where the bridge is looked up. The bool returned is the
 * host's own answer, or false when there is no world or no bridge.
 */
#include "game/ads/AdvertisingSystem.h"

#include "engine/core/HostBridge.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

// The log text and the host method name are separate parameters because they can differ:
// ADShowReward("x") logs "ADShowReward:x" but calls "ADShowReward" with "x" as its one argument.
bool LogAndCall(std::string_view line, std::string_view method,
                const std::vector<std::string>& args = {}) {
    eng::Log::Info(line);
    return AdvertisingSystem::CallHost(method, args);
}

}  // namespace

bool AdvertisingSystem::CallHost(std::string_view method, const std::vector<std::string>& args) {
    eng::World* w = eng::World::Current();
    // The bridge is fetched afresh on each call, so no pointer to it outlives its world.
    eng::HostBridge* host = w ? w->services().host : nullptr;
    if (!host) return false;
    return host->Call(method, args);
}

bool AdvertisingSystem::ADShowKaiPing() {
    return LogAndCall("ADShowKaiPing", "ADShowKaiPing");
}

bool AdvertisingSystem::ADShowBanner() {
    return LogAndCall("ADShowBanner", "ADShowBanner");
}

bool AdvertisingSystem::ADShowReward(const std::string& award) {
    return LogAndCall("ADShowReward:" + award, "ADShowReward", {award});
}

bool AdvertisingSystem::ADShowNative() {
    return LogAndCall("ADShowNative", "ADShowNative");
}

bool AdvertisingSystem::ADShowNative_IntervalTime() {
    return LogAndCall("ADShowNative_IntervalTime", "ADShowNative_IntervalTime");
}

bool AdvertisingSystem::ADShowNative_IntervalNumber() {
    return LogAndCall("ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber");
}

bool AdvertisingSystem::ADShowChaPing() {
    return LogAndCall("ADShowChaPing", "ADShowChaPing");
}

bool AdvertisingSystem::ADShowQuit() {
    return CallHost("ADShowQuit");
}

bool AdvertisingSystem::ADShowMoreExciting() {
    return LogAndCall("ADShowMoreExciting", "MoreExciting");
}

bool AdvertisingSystem::ADShowMobileType() {
    return LogAndCall("ADShowMobileType", "ADShowMobileType");
}

bool AdvertisingSystem::YinSiZhengCe() {
    return LogAndCall("YinSiZhengCe", "YinSiZhengCe");
}
