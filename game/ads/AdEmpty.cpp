/*
 * Carries advert requests from buttons and game code to the host application and turns the host's
 * answer into a reward. Requests go out through AdvertisingSystem, some of them first changed by
 * the platform that Awake reads. For a rewarded advert the reward waits in onReward until
 * ReceiveRewardFromAndroid runs it. A yes in a dialog also stops game time before its request; a
 * failed request, an answer, regained focus, or a changed screen or scene gives time back. Two
 * small components hide objects where the platform or the lack of a host makes them useless.
 */
#include "game/ads/AdEmpty.h"

#include "engine/core/HostBridge.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdvertisingSystem.h"
#include "game/core/GamePlayManager.h"
#include "game/ui/TimeHolds.h"

ENG_DEFINE_COMPONENT(AdEmpty) {
    ENG_METHOD(ADShowKaiPing);
    ENG_METHOD(ADShowBanner);
    ENG_METHOD(ADShowReward);
    ENG_METHOD(ADShowNative);
    ENG_METHOD(ADShowNative_IntervalTime);
    ENG_METHOD(ADShowNative_IntervalNumber);
    ENG_METHOD(ADShowChaPing);
    ENG_METHOD(ADShowQuit);
    ENG_METHOD(ADShowMoreExciting);
    ENG_METHOD(ADShowMobileType);
    ENG_METHOD(YinSiZhengCe);
    ENG_METHOD(Btn_DisableShowBanner);
    ENG_METHOD(Btn_EnableShowBanner);
    ENG_METHOD(Btn_CloseNativeAd);
    // ShowRewardPanel has two overloads, so the cast picks the one that takes only the dialog
    // text; the one with an action cannot be named here without it.
    t.template Method<static_cast<void (AdEmpty::*)(const std::string&)>(
        &AdEmpty::ShowRewardPanel)>("ShowRewardPanel");
    ENG_HOST_METHOD(ReceiveRewardFromAndroid);
    ENG_METHOD(StartLoadPanel);
    ENG_HOST_METHOD(ShowLoopDialog);
    ENG_METHOD(Btn_Yes);
    ENG_METHOD(Btn_No);
    ENG_METHOD(Btn_YesLoop);
    ENG_METHOD(Btn_NoLoop);
}

ENG_DEFINE_COMPONENT(plat) {}

void AdEmpty::Awake() {
    eng::Log::Info("awake()...");
    // A second copy leaves before it touches instance or platform, so the first bridge keeps its
    // pending reward and its freeze across scene loads.
    if (AdEmpty* other = instance.get(); other && other != this) {
        eng::Log::Info("销毁自身");
        eng::Destroy(gameObject());
        return;
    }
    eng::Log::Info("赋值自身instance");
    instance = this;
    eng::DontDestroyOnLoad(gameObject());

    eng::HostBridge* host = world().services().host;
    // With no host, no name or a name not listed below, platform keeps the value it had, which is
    // VIVO at first.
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

void AdEmpty::ADShowKaiPing() {
    AdvertisingSystem::ADShowKaiPing();
}
void AdEmpty::ADShowKaiPing_Static() {
    AdvertisingSystem::ADShowKaiPing();
}
void AdEmpty::ADShowBanner() {
    AdvertisingSystem::ADShowBanner();
}
void AdEmpty::ADShowBanner_Static() {
    AdvertisingSystem::ADShowBanner();
}

// The result matters here, unlike in the other requests: a false return is the only sign that no
// answer will follow. When no freeze is held, LiftOwnFreeze does nothing.
void AdEmpty::ADShowReward(const std::string& award) {
    // No answer will come for a request that never reached the host, so do
    // not leave the game frozen waiting for one.
    if (!AdvertisingSystem::ADShowReward(award)) LiftOwnFreeze();
}

void AdEmpty::ADShowNative(bool apply) {
    if (platform == platformName::MI || apply)
        AdvertisingSystem::ADShowNative();
    else
        eng::Log::Info("非小米平台，原生已禁用");
}
void AdEmpty::ADShowNative_Static() {
    AdvertisingSystem::ADShowNative();
}
void AdEmpty::ADShowNative_IntervalTime() {
    AdvertisingSystem::ADShowNative_IntervalTime();
}
void AdEmpty::ADShowNative_IntervalTime_Static() {
    AdvertisingSystem::ADShowNative_IntervalTime();
}
void AdEmpty::ADShowNative_IntervalNumber() {
    AdvertisingSystem::ADShowNative_IntervalNumber();
}
void AdEmpty::ADShowNative_IntervalNumber_Static() {
    AdvertisingSystem::ADShowNative_IntervalNumber();
}

// Btn_No and Btn_NoLoop come through here, so a declined offer follows the OPPO rule too. The
// native advert is asked for directly, since ADShowNative(false) would refuse it on OPPO.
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

void AdEmpty::ADShowQuit() {
    AdvertisingSystem::ADShowQuit();
}
void AdEmpty::ADShowQuit_Static() {
    AdvertisingSystem::ADShowQuit();
}
void AdEmpty::ADShowMoreExciting() {
    AdvertisingSystem::ADShowMoreExciting();
}
void AdEmpty::ADShowMoreExciting_Static() {
    AdvertisingSystem::ADShowMoreExciting();
}
void AdEmpty::ADShowMobileType() {
    AdvertisingSystem::ADShowMobileType();
}
void AdEmpty::ADShowMobileType_Static() {
    AdvertisingSystem::ADShowMobileType();
}
void AdEmpty::YinSiZhengCe() {
    AdvertisingSystem::YinSiZhengCe();
}
void AdEmpty::YinSiZhengCe_Static() {
    AdvertisingSystem::YinSiZhengCe();
}

void AdEmpty::Btn_DisableShowBanner() {
    eng::Log::Info("DisableShowBanner");
    AdvertisingSystem::CallHost("DisableShowBanner");
}
void AdEmpty::Btn_EnableShowBanner() {
    eng::Log::Info("EnableShowBanner");
    AdvertisingSystem::CallHost("EnableShowBanner");
}
void AdEmpty::Btn_CloseNativeAd() {
    eng::Log::Info("CloseNativeAd");
    // The host's method is called DestroyNativeAd, unlike the handler and its log line.
    AdvertisingSystem::CallHost("DestroyNativeAd");
}

// Notes where the freeze was made so that Update can tell when the player has left. The
// GamePlayManager's object stands for the scene. frozeInScene_ remembers whether there was one:
// without it, a freeze made where no manager exists would look like one whose scene has gone, and
// Update would lift it at once.
void AdEmpty::FreezeForAdvert() {
    eng::Time::SetTimeScale(0);
    frozeTime_ = true;
    frozeOn_ = ScreenNow();
    GamePlayManager* gpm = GamePlayManager::Instance();
    frozeScene_ = gpm ? &gpm->gameObject() : nullptr;
    frozeInScene_ = gpm != nullptr;
}

// Safe to call from every path that may end an advert: the flag makes a second call do nothing, so
// time held by something else is not resumed by mistake. frozeOn_ may stay set, since it is read
// only while frozeTime_ is true.
void AdEmpty::LiftOwnFreeze() {
    if (!frozeTime_) return;
    frozeTime_ = false;
    frozeScene_ = nullptr;
    // Back to what held the game before or since (a pause, the pause board,
    // the advert question, the final view): those hold until they close.
    TimeHolds::Resume();
}

void AdEmpty::Update() {
    // An answer that never comes must not hold a screen the player has left,
    // nor the next run.
    if (frozeTime_ && (ScreenNow() != frozeOn_ || (frozeInScene_ && !frozeScene_.get())))
        LiftOwnFreeze();
}

// Losing the focus changes nothing, because the freeze has to last while the advert is in front.
void AdEmpty::OnApplicationFocus(bool hasFocus) {
    // A late answer still pays its reward: onReward stays pending.
    if (hasFocus) LiftOwnFreeze();
}

// Works on the kept bridge and not on `this`, so the reward is stored where the host's answer will
// look for it. A new action replaces one still pending. With an empty dialog, game time is not
// frozen.
void AdEmpty::ShowRewardPanel(const std::string& dialog, std::function<void()> action) {
    AdEmpty* bridge = Instance();
    if (!bridge) return;
    if (dialog.empty()) {
        bridge->onReward = std::move(action);
        bridge->ADShowReward("Reward");
        return;
    }
    // A missing dialog or text does not stop the call: the action is still stored below, and the
    // next "Reward" answer runs it.
    eng::GameObject* d = bridge->RewardDialog();
    if (d) {
        eng::Transform* t = d->transform().Find("Text_Dialog");
        if (auto* text = t ? t->gameObject().GetComponent<eng::Text>() : nullptr)
            text->text = dialog;
        d->SetActive(true);
    }
    bridge->onReward = std::move(action);
}

// With an empty dialog the call below has already sent the request, so the check on the text keeps
// a second one from going out.
void AdEmpty::ShowRewardPanel(const std::string& dialog) {
    ShowRewardPanel(dialog, [] {});
    // This form asks for the advert at once, beside its dialog.
    if (AdEmpty* bridge = Instance(); bridge && !dialog.empty()) bridge->ADShowReward("Reward");
}

void AdEmpty::Btn_Yes() {
    // The freeze comes before the request because ADShowReward lifts it when the host does not
    // take the call. In the other order that lift would find nothing to undo, and the game would
    // then freeze with no answer to come.
    FreezeForAdvert();
    if (eng::GameObject* d = RewardDialog()) d->SetActive(false);
    ADShowReward("Reward");
}

void AdEmpty::Btn_No() {
    if (eng::GameObject* d = RewardDialog()) d->SetActive(false);
    ADShowChaPing();
}

void AdEmpty::ShowLoopDialog() {
    if (eng::SceneManager::activeSceneIndex() == 0) return;
    // Passing true skips the MI-only rule, so the native advert is requested on every platform.
    ADShowNative(true);
    if (eng::GameObject* d = LoopDialog()) d->SetActive(true);
}

void AdEmpty::Btn_YesLoop() {
    FreezeForAdvert();
    if (eng::GameObject* d = LoopDialog()) d->SetActive(false);
    // Replaces any reward still pending, so the answer to this offer pays nothing in the game.
    onReward = [] {};
    ADShowReward("Reward");
}

void AdEmpty::Btn_NoLoop() {
    if (eng::GameObject* d = LoopDialog()) d->SetActive(false);
    ADShowChaPing();
}

// A child of the bridge is preferred to a tagged object elsewhere. A failed search stores null, so
// the next call searches again.
eng::GameObject* AdEmpty::Canvas() {
    if (eng::GameObject* c = canvas_.get()) return c;
    eng::Transform* t = transform().Find("CustomCanvas");
    eng::GameObject* c = t ? &t->gameObject() : eng::FindWithTag("CustomCanvas");
    canvas_ = c;
    return c;
}

namespace {

// M is the handler as a template argument, so one function serves all four buttons. A missing
// button is only logged, and the dialog still opens without it.
template <auto M>
void BindChild(eng::GameObject& dialog, std::string_view name, AdEmpty& bridge) {
    eng::Transform* t = dialog.transform().Find(name);
    if (auto* b = t ? t->gameObject().GetComponent<eng::Button>() : nullptr)
        b->Bind<M>(&bridge);
    else
        eng::Log::Error("advert dialog " + dialog.name + " has no button " + std::string(name));
}

// A dialog under the bridge, its two buttons bound when it is first found.
template <auto Yes, auto No>
eng::GameObject* FindDialog(AdEmpty& bridge, eng::ObjectRef& cache, std::string_view path) {
    // A cached dialog returns before the binding below, so its buttons are bound once for each
    // dialog object found.
    if (eng::GameObject* d = cache.get()) return d;
    eng::Transform* t = bridge.transform().Find(path);
    if (!t) {
        eng::Log::Error("the advert bridge has no " + std::string(path));
        return nullptr;
    }
    eng::GameObject& d = t->gameObject();
    cache = &d;
    BindChild<No>(d, "Button_No", bridge);
    BindChild<Yes>(d, "Button_Yes", bridge);
    return &d;
}

}  // namespace

eng::GameObject* AdEmpty::RewardDialog() {
    Canvas();
    return FindDialog<&AdEmpty::Btn_Yes, &AdEmpty::Btn_No>(*this, rewardDialog_,
                                                           "CustomCanvas/Panel/RewardDialog");
}

eng::GameObject* AdEmpty::LoopDialog() {
    Canvas();
    return FindDialog<&AdEmpty::Btn_YesLoop, &AdEmpty::Btn_NoLoop>(*this, loopDialog_,
                                                                   "CustomCanvas/Panel/LoopDialog");
}

// Only the exact text "Reward" pays: "Reward" runs the action, while "reward" or "Reward_fail"
// does not. Each of them ends the bridge's freeze.
void AdEmpty::ReceiveRewardFromAndroid(const std::string& rewardIndex) {
    if (rewardIndex.find("fail") == std::string::npos && rewardIndex == "Reward" && onReward) {
        // The action is taken out and onReward cleared before it runs. A repeated answer then pays
        // nothing, and an action that itself calls ShowRewardPanel keeps the new reward it stores.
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
    // The panel is looked up again because it may have gone during the wait.
    if (eng::GameObject* p = LoadingPanel.get()) p->SetActive(false);
    eng::Log::Info("加载完毕");
}

void plat::Start() {
    self = &gameObject();
    eng::GameObject* o = self.get();
    if (!o) {
        eng::Log::Info("获取不到游戏对象");
        return;
    }
    // An unknown or absent host leaves platform at VIVO, so the object is hidden there too.
    if (AdEmpty::platform != AdEmpty::platformName::OPPO) {
        o->SetActive(false);
        eng::Log::Info("成功设置");
    }
}

// Static and tolerant of a missing world, so it can be asked without a bridge in the scene.
bool AdEmpty::AdvertsServed() {
    eng::World* w = eng::World::Current();
    eng::HostBridge* host = w ? w->services().host : nullptr;
    return host && host->present();
}

ENG_DEFINE_COMPONENT(AdvertOffer) {}

void AdvertOffer::Awake() {
    if (!AdEmpty::AdvertsServed()) gameObject().SetActive(false);
}
