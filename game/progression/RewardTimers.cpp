/*
 * Holds two separate components: a countdown to local midnight and an offer of coins for watching
 * a video. _Timer rereads the clock about once a second and writes the time left to its text. For
 * the offer, RewardedBtnClick must come before the video's reward arrives, because
 * RewardAfterVideoForCoins pays only when that click has set the flag.
 */
#include "game/progression/RewardTimers.h"

#include "engine/core/World.h"
#include "game/ads/AdEmpty.h"
#include "game/audio/SoundManager.h"
#include "game/core/GamePlayManager.h"
#include "game/data/GameStats.h"
#include "game/progression/LocalDay.h"
#include "game/ui/MainMenuScreen.h"

ENG_DEFINE_COMPONENT(_Timer) {
    ENG_METHOD(UpdateTimer);
}

ENG_DEFINE_COMPONENT(Timer) {
    ENG_METHOD(RewardedBtnClick);
    ENG_METHOD(ShowRewardedVideo);
    ENG_METHOD(RewardAfterVideoForCoins);
    ENG_METHOD(disableAdsPopUp);
    ENG_METHOD(StartTimer);
    ENG_METHOD(RestartWait);
}

int _Timer::SecondsToMidnight() {
    const eng::LocalDateTime now = LocalNow();
    // Runs from 86400 at 00:00:00 down to 1 at 23:59:59, and never reaches 0.
    return 86400 - (now.hour * 3600 + now.minute * 60 + now.second);
}

std::string _Timer::Format(int left) {
    if (left < 0) left = 0;
    // 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as "1 : 02 : 05".
    const int h = left / 3600, m = left / 60 % 60, s = left % 60;
    auto two = [](int v) { return (v <= 9 ? "0" : "") + std::to_string(v); };
    return std::to_string(h) + " : " + two(m) + " : " + two(s);
}

void _Timer::OnEnable() {
    const eng::LocalDateTime now = LocalNow();
    hours = now.hour;
    mints = now.minute;
    seconds = now.second;
    nextUpdate_ = world().time().unscaledTime + 0.1;
}

void _Timer::Update() {
    const double now = world().time().unscaledTime;
    if (now < nextUpdate_) return;
    // Counted from now and not from the missed deadline, so a long frame is followed by one
    // refresh instead of a burst to catch up.
    nextUpdate_ = now + 1.0;
    UpdateTimer();
}

// The clock is read again each time: the figure is the true time left, whatever
// the frames did in between.
void _Timer::UpdateTimer() {
    const int left = SecondsToMidnight();
    hours = 23 - left / 3600;
    mints = 59 - left / 60 % 60;
    seconds = left % 60;
    if (eng::Text* t = timerText.get()) t->text = Format(left);
}

void Timer::RewardedBtnClick() {
    rewardforCoinCheck = true;
}

void Timer::ShowRewardedVideo() {
    AdEmpty* ads = AdEmpty::Instance();
    if (!ads) return;
    // The reward may come after this component is gone. The callback holds a Ref and looks it up
    // again, so it does nothing in that case.
    eng::Ref<Timer> self(this);
    ads->ShowRewardPanel("", [self] {
        if (Timer* t = self.get()) t->RewardAfterVideoForCoins();
    });
}

void Timer::RewardAfterVideoForCoins() {
    if (!rewardforCoinCheck) return;
    // Cleared before paying, so a second callback for the same offer stops at the check above.
    rewardforCoinCheck = false;
    GameStats* stats = GameStats::Live();
    if (!stats) return;
    const int balance = stats->EarnCoins(kRewardCoins);
    if (MainMenuScreen* menu = MainMenuScreen::Instance(); menu && !menu->lifeTimecoins.empty())
        if (eng::Text* t = menu->lifeTimecoins[0].get()) t->text = std::to_string(balance);
    if (SoundManager* sm = SoundManager::Instance()) sm->Play_OneShot(sm->alphabetSound);
    if (eng::GameObject* notice = videoAdsPopUp.get()) {
        notice->SetActive(true);
        Invoke<&Timer::disableAdsPopUp>(1.5f);
    }
}

void Timer::disableAdsPopUp() {
    eng::SetActive(videoAdsPopUp, false);
}

void Timer::StartTimer() {
    if (GamePlayManager* gpm = GamePlayManager::Instance()) gpm->StartGame();
}
