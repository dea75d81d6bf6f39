/*
 * Drives the unicorn ride through a live run, from buying it in the popup to spending it by
 * request or double tap and watching it end. The fixture stores the owned rides and the character
 * before play starts; a test then sends requests or raw input and reads the results from the
 * stats, the stored preferences and the objects shown. The purchase tests work from the menu
 * instead, and one swaps in a preference store that records batches, to check that a purchase and
 * the mission it unlocks are written together. Time moves only when a test steps frames, so waits
 * are given relative to the ride's duration.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Widgets.h"
#include "game/core/GameManager.h"
#include "game/core/GamePlayManager.h"
#include "game/core/RunState.h"
#include "game/data/GameStats.h"
#include "game/powerups/DoubleTapPowerController.h"
#include "game/powerups/PlayerPowerManager.h"
#include "scene/art/ArtIds.h"
#include "tests/game/runner/LiveRun.h"

namespace {

using live_run::kFrame;
using live_run::LiveRun;

// A run with `owned` rides bought and character `select` chosen.
struct Ride : LiveRun {
    explicit Ride(int owned, int select = 0) {
        Frames(1);
        // Rides and character are stored after a first frame but before Play(), so the run starts
        // with both already chosen.
        stats().UnicornPurchase(owned);
        stats().PlayerSelect(select);
        Play();
        Seconds(2.5f);  // the loading panel has gone
    }
    GameStats& stats() { return *GameManager::Stats(); }
    GameManager& gm() { return *GameManager::Instance(); }
    PlayerPowerManager& ppm() { return *PlayerPowerManager::instance(); }
    HudController& hud() { return *HudController::Instance(); }
    bool riding() { return ppm().isUnicornRunPower; }
    // An empty reference counts as not shown. Only the object's own switch is read, so a hidden
    // parent does not matter here.
    bool Shown(const eng::ObjectRef& o) { return o && o->activeSelf(); }
    // The checked at() makes a wrong rider index throw instead of reading past the list.
    bool RiderShown(size_t i) { return Shown(GamePlayManager::Instance()->unicornGirls.at(i)); }
    float duration() { return static_cast<float>(gm().unicronPowerDuration); }

    // One tap of a finger at `at` (pixels, origin bottom left).
    void Tap(eng::Vec2 at) {
        eng::InputState& in = w().input();
        // A tap takes two frames, Began and then Ended at the same point with no movement, so it
        // cannot pass for a swipe. Those frames add to whatever wait a test puts between taps.
        in.touches[0] = eng::Touch{0, at, {}, kFrame, 1, eng::TouchPhase::Began};
        in.touchCount = 1;
        Frames(1);
        in.touches[0] = eng::Touch{0, at, {}, kFrame, 1, eng::TouchPhase::Ended};
        in.touchCount = 1;
        Frames(1);
    }
    // The same with the mouse, as on the desktop.
    void Click(eng::Vec2 at) {
        eng::InputState& in = w().input();
        in.mousePosition = at;
        // The press sets both down and held; the next frame clears held and sets up, matching the
        // two phases of a touch.
        in.mouseDown[0] = in.mouseHeld[0] = true;
        Frames(1);
        in.mouseHeld[0] = false;
        in.mouseUp[0] = true;
        Frames(1);
    }
    eng::Vec2 centre() {
        return {static_cast<float>(in().screenWidth) / 2,
                static_cast<float>(in().screenHeight) / 2};
    }
    eng::InputState& in() { return w().input(); }
};

TEST(UnicornRide, TwoRequestsASecondApartSpendTwoAndEndTheDurationAfterTheSecond) {
    Ride t(2);
    // The second request comes one second in, so a shorter ride would be over by then and the test
    // would no longer cover a restart.
    ASSERT_GT(t.duration(), 1);
    t.gm().UnicornActiveOnDoubleTap();
    EXPECT_TRUE(t.riding());
    EXPECT_EQ(t.stats().UnicornPurchase(), 1) << "spent when the ride starts, and stored";
    EXPECT_EQ(eng::PlayerPrefs::GetInt("unicornpurchase"), 1);
    t.Seconds(1);
    t.gm().UnicornActiveOnDoubleTap();
    EXPECT_EQ(t.stats().UnicornPurchase(), 0);
    EXPECT_FLOAT_EQ(t.hud().doubleTapPowerBar->fillAmount, 1) << "the bar is full again";
    // Now three frames short of a full duration after the second request. The first ride's own end
    // fell a second after that request and has passed, so still riding means the restart replaced
    // it.
    t.Seconds(t.duration() - 3 * kFrame);
    EXPECT_TRUE(t.riding());
    t.Seconds(6 * kFrame);
    EXPECT_FALSE(t.riding());
    EXPECT_LE(t.hud().doubleTapPowerBar->fillAmount, 0.02f) << "the bar drained with the ride";
}

TEST(UnicornRide, TheSelectedCharactersRiderShowsWhileItLastsAndGoesAtTheEnd) {
    struct Case {
        int select;
        size_t rider;
    };
    // Characters 0 and 2 share rider 0, while character 3 has rider 1. There are two riders, so 1
    // - rider is the one that must stay hidden.
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 1}}) {
        SCOPED_TRACE("character " + std::to_string(c.select));
        Ride t(1, c.select);
        t.gm().UnicornActiveOnDoubleTap();
        EXPECT_TRUE(t.RiderShown(c.rider));
        EXPECT_FALSE(t.RiderShown(1 - c.rider));
        EXPECT_FALSE(t.Shown(t.runner().playerFBX));
        // The extra tenth of a second carries the run past the end, where the rider must give way
        // to the running model and its clip.
        t.Seconds(t.duration() + 0.1f);
        EXPECT_FALSE(t.RiderShown(0));
        EXPECT_FALSE(t.RiderShown(1));
        EXPECT_TRUE(t.Shown(t.runner().playerFBX));
        EXPECT_EQ(t.Clip(), "Run_d2");
    }
}

TEST(UnicornRide, AJetpackEndsTheRideAndOnlyTheFlightModelShowsUntilItLands) {
    Ride t(1);
    eng::PlayerPrefs::SetFloat("Flying_d1", 5.0f);  // a flight outlasts the ride
    t.gm().UnicornActiveOnDoubleTap();
    t.Seconds(1);
    t.ppm().EnableJetPack();
    EXPECT_FALSE(t.riding());
    EXPECT_FALSE(t.Shown(t.hud().doubleTapPower));
    EXPECT_FALSE(t.RiderShown(0));
    EXPECT_FALSE(t.Shown(t.runner().playerFBX)) << "no running model beside the flight model";
    EXPECT_TRUE(t.Shown(t.runner().jetPackObject));
    // The ride's own end still falls due during the flight.
    t.Seconds(t.duration() - 1 + 0.1f);
    EXPECT_TRUE(t.ppm().isJetpackEnabled);
    // A ride that ends normally brings the running model back; during a flight that same end must
    // leave it hidden.
    EXPECT_FALSE(t.Shown(t.runner().playerFBX));
    EXPECT_FALSE(t.RiderShown(0));
}

TEST(UnicornRide, ARequestOutsideAPlayedRunSpendsNothing) {
    struct Case {
        const char* when;
        void (*set)(Ride&);
    };
    // Each entry sets up one reason to refuse. Two rides are owned throughout, so a refusal cannot
    // come from having none left.
    const Case cases[] = {
        {"paused", [](Ride& t) { t.hud().PauseCallBack(); }},
        {"time stopped", [](Ride&) { eng::Time::SetTimeScale(0); }},
        {"run over", [](Ride&) { Game::gameState = Game::GameState::GameOver; }},
        {"off the HUD", [](Ride& t) { t.gm().currentState = GameManager::GameState::STORE; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        Ride t(2);
        // Applied after the constructor, which starts the run and would otherwise come after the
        // change.
        c.set(t);
        t.gm().UnicornActiveOnDoubleTap();
        EXPECT_FALSE(t.riding());
        EXPECT_EQ(t.stats().UnicornPurchase(), 2);
    }
}

TEST(UnicornRide, WithNoneOwnedARequestShowsTheCounter) {
    Ride t(0);
    t.Seconds(7);  // past the start's blink
    t.gm().UnicornActiveOnDoubleTap();
    EXPECT_FALSE(t.riding());
    EXPECT_TRUE(t.Shown(t.hud().numberofUnicornIcon));
    // The counter was put up by the refused request and has to go away by itself within this time.
    t.Seconds(2.5f);
    EXPECT_FALSE(t.Shown(t.hud().numberofUnicornIcon));
}

TEST(UnicornRide, TheCounterShowsTheRidesPictureBesideTheCount) {
    Ride t(2);
    t.Seconds(7);  // past the start's blink
    t.hud().DoubleTapBuyerPopUpActive();
    eng::GameObject* badge = t.hud().numberofUnicornIcon.get();
    // Active in the hierarchy is asked for, not just the badge's own switch, since a hidden parent
    // would leave nothing on the screen to measure.
    ASSERT_TRUE(badge && badge->activeInHierarchy());
    eng::Rect inBadge, icon, count;
    ASSERT_TRUE(eng::EventSystem::ScreenRectOf(t.w(), *badge, inBadge));
    const eng::Image* picture = nullptr;
    std::vector<eng::Image*> images;
    badge->GetComponentsInChildren(images, false);
    // The picture is found by its sprite, not by name or position. Images without a sprite are
    // passed over first, so a null picture could not match one of them.
    for (eng::Image* img : images)
        if (img->sprite && img->sprite == scene::art::Picture(scene::art::PictureId::icon_unicorn))
            picture = img;
    ASSERT_NE(picture, nullptr) << "the counter says what it counts";
    ASSERT_TRUE(eng::EventSystem::ScreenRectOf(t.w(), picture->gameObject(), icon));
    eng::Text* text = t.hud().unicronPurchaseNo.get();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "2");
    ASSERT_TRUE(eng::EventSystem::ScreenRectOf(t.w(), text->gameObject(), count));
    // Only the horizontal extent is compared: neither the picture nor the number may stick out of
    // the badge to the left or right.
    for (const eng::Rect* r : {&icon, &count}) {
        EXPECT_GE(r->x, inBadge.x);
        EXPECT_LE(r->x + r->width, inBadge.x + inBadge.width);
    }
    // Equality is allowed, so the picture may touch the number but not overlap it.
    EXPECT_LE(icon.x + icon.width, count.x) << "the picture, then the count";
}

TEST(UnicornRide, ADoubleTapOnThePlayAreaAsksOnceAndATapOnAButtonIsNone) {
    struct Case {
        const char* what;
        int rides;  // spent
        void (*play)(Ride&);
    };
    // Taps are used up in pairs. With three, the third has no partner and one ride is spent; with
    // four, the second pair asks again during the first ride and spends another. The next entries
    // break the pairing by time (0.6 s apart), by distance (300 pixels) and by tapping a button.
    const Case cases[] = {
        {"two taps", 1,
         [](Ride& t) {
             t.Tap(t.centre());
             t.Seconds(0.15f);
             t.Tap(t.centre());
         }},
        {"two clicks", 1,
         [](Ride& t) {
             t.Click(t.centre());
             t.Seconds(0.15f);
             t.Click(t.centre());
         }},
        {"three taps", 1,
         [](Ride& t) {
             for (int i = 0; i < 3; ++i) {
                 t.Tap(t.centre());
                 t.Seconds(0.1f);
             }
         }},
        {"four taps", 2,
         [](Ride& t) {
             for (int i = 0; i < 4; ++i) {
                 t.Tap(t.centre());
                 t.Seconds(0.1f);
             }
         }},
        {"taps too far apart in time", 0,
         [](Ride& t) {
             t.Tap(t.centre());
             t.Seconds(0.6f);
             t.Tap(t.centre());
         }},
        {"taps far apart on the screen", 0,
         [](Ride& t) {
             t.Tap(t.centre());
             t.Tap(t.centre() + eng::Vec2{0, 300});
         }},
        {"on the pause button", 0,
         [](Ride& t) {
             eng::Rect r;
             eng::GameObject* pause = t.w().Find("PauseButton");
             // A failed ASSERT leaves only this lambda; the check of the rides spent still runs
             // afterwards.
             ASSERT_TRUE(pause && eng::EventSystem::ScreenRectOf(t.w(), *pause, r));
             t.Tap(r.center());
             t.Seconds(0.1f);
             if (eng::Time::timeScale() == 0) t.hud().ResumeCallBack();
             t.Tap(r.center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three rides are one more than the largest spend expected, so a request too many would
        // show up in the count.
        Ride t(3);
        c.play(t);
        EXPECT_EQ(t.stats().UnicornPurchase(), 3 - c.rides);
    }
}

TEST(UnicornRide, BuyingARideTakesThreeHundredInOneGoOrHidesTheButton) {
    struct Case {
        int balance;
        bool bought;
    };
    // The edge is covered from both sides: 300 buys and leaves 0, 299 is refused and stays 299. A
    // balance of 1000 leaves 700, which shows that the price is taken once.
    for (const Case& c : {Case{300, true}, Case{1000, true}, Case{299, false}}) {
        SCOPED_TRACE(c.balance);
        LiveRun t;
        t.Frames(2);
        GameManager::Stats()->CoinsCount(c.balance);
        DoubleTapPowerController* popup = DoubleTapPowerController::Instance();
        ASSERT_NE(popup, nullptr);
        popup->Open();
        t.Frames(1);
        EXPECT_EQ(popup->coinsText->text, std::to_string(c.balance));
        popup->DoubleTapBuyerCallBack();
        const int left = c.bought ? c.balance - 300 : c.balance;
        // Coins and rides are read from the stored preferences and not from the stats object, so
        // the purchase must have been written and not just counted.
        EXPECT_EQ(eng::PlayerPrefs::GetInt("coins"), left);
        EXPECT_EQ(eng::PlayerPrefs::GetInt("unicornpurchase"), c.bought ? 1 : 0);
        EXPECT_EQ(popup->coinsText->text, std::to_string(left));
        // The buy button and the notice swap places: a refused purchase hides the one and shows
        // the other.
        EXPECT_EQ(popup->coinBtn->activeSelf(), c.bought);
        EXPECT_EQ(popup->notEnoghCoins->activeSelf(), !c.bought);
        if (c.bought) {
            EXPECT_EQ(MainMenuScreen::Instance()->lifeTimecoins[0]->text, std::to_string(left))
                << "bought from the menu, the menu's balance follows";
        }
        popup->closeDoubleTapPopUp();
        EXPECT_FALSE(popup->gameObject().activeSelf());
    }
}

// Mission 5's own check: the fifth ride unlocks it and switches the menu's
// mission indicator on at once, without its pulse.
TEST(UnicornRide, TheFifthRideBoughtUnlocksMissionFiveAndLightsTheIndicator) {
    LiveRun t;
    t.Frames(2);
    // 1500 coins pay for exactly five rides, so the balance must end at 0.
    GameManager::Stats()->CoinsCount(5 * 300);
    DoubleTapPowerController* popup = DoubleTapPowerController::Instance();
    ASSERT_NE(popup, nullptr);
    popup->Open();
    t.Frames(1);
    MainMenuScreen& menu = *MainMenuScreen::Instance();
    auto* pulse = menu.missionBtn->GetComponent<eng::TweenScale>();
    ASSERT_NE(pulse, nullptr);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        popup->DoubleTapBuyerCallBack();
        // Checked after each purchase, so an unlock at the fourth ride or earlier fails too. No
        // frame runs inside the loop, which is what makes the indicator's change immediate.
        const bool unlocked = k == 5;
        // The comparison is exact, and the two stored words differ in case: capital U, small l.
        EXPECT_EQ(eng::PlayerPrefs::GetString("Mission5"), unlocked ? "Unlocked" : "locked");
        EXPECT_EQ(menu.missionCompleteSplash->activeSelf(), unlocked);
        EXPECT_EQ(pulse->enabled(), unlocked);
        EXPECT_FALSE(pulse->isPlaying());
    }
    EXPECT_EQ(eng::PlayerPrefs::GetInt("coins"), 0);
}

// An in-memory store that notes which batch each write was made in (0: none).
class BatchNotes final : public eng::PrefStore {
  public:
    struct Write {
        std::string key;
        int batch;
    };
    // Kept in the order written, with repeated keys left in.
    std::vector<Write> writes;
    // Gives the batch of the last write to the key, since later entries overwrite the result. A
    // key that was never written gives -1, which differs from the 0 of a write outside a batch.
    int BatchOf(std::string_view key) const {
        int batch = -1;
        for (const Write& w : writes)
            if (w.key == key) batch = w.batch;
        return batch;
    }

    int GetInt(std::string_view k, int d) override { return inner_->GetInt(k, d); }
    float GetFloat(std::string_view k, float d) override { return inner_->GetFloat(k, d); }
    std::string GetString(std::string_view k, std::string_view d) override {
        return inner_->GetString(k, d);
    }
    // Every write to a single key is noted and then passed on, so the inner store holds the real
    // values and reads need no note.
    void SetInt(std::string_view k, int v) override { Note(k), inner_->SetInt(k, v); }
    void SetFloat(std::string_view k, float v) override { Note(k), inner_->SetFloat(k, v); }
    void SetString(std::string_view k, std::string_view v) override {
        Note(k), inner_->SetString(k, v);
    }
    bool HasKey(std::string_view k) override { return inner_->HasKey(k); }
    eng::PrefType TypeOf(std::string_view k) override { return inner_->TypeOf(k); }
    void DeleteKey(std::string_view k) override { Note(k), inner_->DeleteKey(k); }
    void DeleteAll() override { inner_->DeleteAll(); }
    std::vector<eng::PrefEntry> All() override { return inner_->All(); }

  protected:
    void BeginBatch() override {
        // Only the outermost begin takes a new number. Begin, begin, write, end, end notes the
        // write in batch 1, and the next outer begin opens batch 2.
        if (depth_++ == 0) ++batches_;
    }
    bool EndBatch() override {
        // Nothing is held back until the end: the writes have already reached the inner store, so
        // this only lowers the depth and reports success.
        --depth_;
        return true;
    }

  private:
    // The depth decides whether a batch is open, because batches_ keeps its last number after the
    // batch has closed.
    void Note(std::string_view key) { writes.push_back({std::string(key), depth_ ? batches_ : 0}); }
    std::unique_ptr<eng::PrefStore> inner_ = eng::MakeMemoryPrefStore();
    int depth_ = 0;
    int batches_ = 0;
};

// The ride, its coins and the mission it unlocks land together: a kill between them
// cannot keep the ride and lose the unlock.
TEST(UnicornRide, TheFifthRideAndTheMissionItUnlocksAreOneBatch) {
    auto store = std::make_unique<BatchNotes>();
    // Taken before the pointer is moved into the run. The object itself does not move, so the
    // reference holds for as long as the run keeps the store.
    BatchNotes& notes = *store;
    LiveRun t(std::move(store));
    t.Frames(2);
    GameManager::Stats()->CoinsCount(5 * 300);
    DoubleTapPowerController* popup = DoubleTapPowerController::Instance();
    ASSERT_NE(popup, nullptr);
    popup->Open();
    t.Frames(1);
    // Coins are written by each purchase, and BatchOf gives the last write, so the batch compared
    // below is that of the fifth.
    for (int k = 1; k <= 5; ++k) popup->DoubleTapBuyerCallBack();
    ASSERT_EQ(eng::PlayerPrefs::GetString("Mission5"), "Unlocked");
    const int batch = notes.BatchOf("coins");
    // Without this, three writes made outside a batch would all give 0 and pass as equal.
    EXPECT_GT(batch, 0);
    EXPECT_EQ(notes.BatchOf("unicornpurchase"), batch);
    EXPECT_EQ(notes.BatchOf("Mission5"), batch);
}

TEST(UnicornRide, ThePopupHoldsARunWhileOpenAndOffersTheStoreOnlyFromTheMenu) {
    {
        // This run lives in its own block so that it is gone before the menu's run is built; both
        // are reached through the same static instances.
        Ride t(0);
        DoubleTapPowerController* popup = DoubleTapPowerController::Instance();
        t.hud().OpenDoubleTapPopUp();
        EXPECT_TRUE(popup->gameObject().activeSelf());
        EXPECT_EQ(eng::Time::timeScale(), 0);
        EXPECT_FALSE(popup->storeBtn->activeSelf());
        // Called directly although the button is hidden: the callback itself must refuse to leave
        // the run.
        popup->StoreBtnCallback();
        EXPECT_EQ(t.gm().currentState, GameManager::GameState::HUDController);
        popup->closeDoubleTapPopUp();
        EXPECT_FALSE(popup->gameObject().activeSelf());
        EXPECT_TRUE(t.hud().CountingDown()) << "the run goes on after a count";
        // Closing the popup does not restart time at once; the count has to run out before the
        // scale is back at 1.
        t.CountIn();
        EXPECT_EQ(eng::Time::timeScale(), 1);
    }
    LiveRun t;
    t.Frames(2);
    // Fetched again, because the pointer from the block above belonged to the run that has ended.
    DoubleTapPowerController* popup = DoubleTapPowerController::Instance();
    MainMenuScreen::Instance()->DoubleTapPowerCallBack();
    // Opened from the menu there is no run to hold, so time keeps its normal scale.
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_TRUE(popup->storeBtn->activeSelf());
    popup->StoreBtnCallback();
    EXPECT_EQ(GameManager::Instance()->currentState, GameManager::GameState::STORE);
    EXPECT_FALSE(popup->gameObject().activeSelf());
}

}  // namespace
