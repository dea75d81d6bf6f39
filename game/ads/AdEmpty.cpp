#include "game/ads/AdEmpty.h"

#include "engine/core/HostBridge.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ads/AdvertisingSystem.h"

ENG_DEFINE_COMPONENT(AdEmpty) {
    ENG_METHOD(ADShowChaPing);
    ENG_METHOD(ADShowReward);
    ENG_METHOD(ReceiveRewardFromAndroid);
    ENG_METHOD(StartLoadPanel);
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

void AdEmpty::ADShowReward(const std::string& award) {
    eng::Log::Info("ADShowReward:" + award);
    // No answer will come for a request that never reached the host, so do
    // not leave the game frozen waiting for one.
    if (!AdvertisingSystem::CallHost("ADShowReward", {award})) LiftOwnFreeze();
}

void AdEmpty::FreezeForAdvert() {
    eng::Time::SetTimeScale(0);
    frozeTime_ = true;
}

void AdEmpty::LiftOwnFreeze() {
    if (!frozeTime_) return;
    frozeTime_ = false;
    eng::Time::SetTimeScale(1);
}

void AdEmpty::ShowRewardPanel(const std::string& dialog, std::function<void()> action) {
    AdEmpty* bridge = Instance();
    if (!bridge) return;
    if (dialog.empty()) {
        bridge->onReward = std::move(action);
        bridge->ADShowReward("Reward");
        return;
    }
    // The confirmation dialog arrives with the bridge's own work; until then
    // the offer is requested at once.
    bridge->onReward = std::move(action);
    bridge->ADShowReward("Reward");
}

void AdEmpty::ReceiveRewardFromAndroid(const std::string& rewardIndex) {
    if (rewardIndex.find("fail") == std::string::npos && rewardIndex == "Reward" && onReward) {
        auto action = std::move(onReward);
        onReward = nullptr;
        action();
    }
    LiftOwnFreeze();
}

void AdEmpty::StartLoadPanel() {
    StartCoroutine(LoadPanelRoutine());
}

eng::Routine AdEmpty::LoadPanelRoutine() {
    if (eng::GameObject* p = LoadingPanel.get()) p->SetActive(true);
    eng::Log::Info("加载");
    // The wall clock: a pause in these 2 s must not leave it over the pause panel.
    co_await eng::WaitForSecondsRealtime(2);
    if (eng::GameObject* p = LoadingPanel.get()) p->SetActive(false);
    eng::Log::Info("加载完毕");
}
