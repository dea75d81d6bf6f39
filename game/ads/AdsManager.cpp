/*
 * Keeps one manager alive across scene loads and turns advert enums into readable names. The
 * manager becomes known either through its own Awake or through an earlier call to instance(), and
 * both ways end in the same shared reference.
 */
#include "game/ads/AdsManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

ENG_DEFINE_COMPONENT(BaseAdNetwork) {}
ENG_DEFINE_COMPONENT(AdsManager) {}

// Can run before the manager's Awake, which then finds itself registered and changes nothing.
// Returns null when the scene has no manager; nothing is remembered in that case, so the next call
// searches again.
AdsManager* AdsManager::instance() {
    if (!_instance) {
        if (AdsManager* found = eng::FindObjectOfType<AdsManager>()) {
            eng::DontDestroyOnLoad(found->gameObject());
            _instance = found;
        }
    }
    return _instance.get();
}

void AdsManager::Awake() {
    if (!_instance) {
        _instance = this;
        eng::DontDestroyOnLoad(gameObject());
    } else if (_instance.get() != this) {
        // Another manager already holds the place, so this one goes with its whole object.
        eng::Destroy(gameObject());
    }
}

void AdsManager::LogDebug(std::string_view message) {
    if (isdebugEnabled) eng::Log::Info("AdsManagerX >> " + std::string(message));
}

void AdsManager::LogErrorDebug(std::string_view message) {
    if (isdebugEnabled) eng::Log::Error("AdsManagerX >> " + std::string(message));
}

const char* AdsManager::GetAdNetworkName(eAdsNetwork network) {
    switch (network) {
        case eAdsNetwork::ADMOB:
            return "AdMob";
        case eAdsNetwork::CHARTBOOST:
            return "Chartboost";
        case eAdsNetwork::HEYZAP:
            return "HeyZap";
        case eAdsNetwork::APPLOVIN:
            return "Applovin";
        case eAdsNetwork::REVMOB:
            return "Revmob";
        case eAdsNetwork::HOUSEADS:
            return "House Ads";
        // NONE lands here, as does any number outside the enum. The names are literals, so callers
        // own nothing.
        default:
            return "Dummy";
    }
}

const char* AdsManager::GetAdTypeName(eAdsType type) {
    switch (type) {
        case eAdsType::BANNER:
            return "Banner Ad";
        case eAdsType::INTERSTITIAL:
            return "Interstitial Ad";
        case eAdsType::VIDEO:
            return "Video Ad";
        default:
            return "Dummy";
    }
}

const char* AdsManager::GetGameStateName(eGameStates state) {
    switch (state) {
        case eGameStates::MAINMENU:
            return "Main Menu";
        case eGameStates::GAMEPLAY:
            return "Game Play";
        case eGameStates::GAMEOVER:
            return "Game Over";
        case eGameStates::INCENTIVE:
            return "Incentive";
        default:
            return "Dummy";
    }
}
