/*
 * Drives the character screen through a LiveRun by calling its button handlers, then reads back
 * its widgets, the texture on show and the saved prefs. Each test settles the scene for two frames
 * before opening the screen through the menu stack. Price, ownership and choice meet in the prefs
 * coins, Purchase, Purchase2 and playerSelect, so a balance or an owned character is set up by
 * writing a pref before the handler runs.
 */
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "game/core/GamePlayManager.h"
#include "game/progression/CharacterSelection.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;
using live_run::State;

namespace {

// Two frames pass between the push and the lookup. The result is dereferenced unchecked, so the
// screen must exist by then.
Character_Selection& Open(LiveRun& r) {
    MenuManager::Instance()->PushMenu(State::CharacterSelection);
    r.Frames(2);
    return *r.w().FindObjectOfType<Character_Selection>();
}

TEST(CharacterSelection, BrowsingShowsChooseOrBuyWithItsPrice) {
    LiveRun r;
    r.Frames(2);
    Character_Selection& s = Open(r);
    EXPECT_EQ(s.count, 0);
    EXPECT_TRUE(s.selectBtn->activeSelf());
    EXPECT_FALSE(s.coinBtn->activeSelf());
    s.Next();
    EXPECT_EQ(s.count, 1);
    EXPECT_FALSE(s.selectBtn->activeSelf());
    EXPECT_TRUE(s.coinBtn->activeSelf());
    EXPECT_EQ(s.charcCoinText->text, std::to_string(s.character1Cost));
    EXPECT_EQ(s.CurrentPlayerActive->mainTexture, s.Colors[1]);
    s.Next();
    s.Next();
    EXPECT_EQ(s.count, 0) << "wraps from 2 to 0";
    s.Previous();
    EXPECT_EQ(s.count, 0) << "no wrap backwards";
}

TEST(CharacterSelection, BuyingTakesTheExactPriceOnceAndChoosesHer) {
    LiveRun r;
    r.Frames(2);
    Character_Selection& s = Open(r);
    const int price = s.character1Cost;
    // One coin short is the nearest refusal: balance and ownership must both stay as they were.
    r.prefs->SetInt("coins", price - 1);
    s.Next();
    s.Play();
    EXPECT_TRUE(s.notEnoughCoin->activeSelf());
    EXPECT_EQ(r.prefs->GetInt("coins"), price - 1);
    EXPECT_EQ(r.prefs->GetInt("Purchase"), 0);
    r.Seconds(0.6f);
    EXPECT_FALSE(s.notEnoughCoin->activeSelf());

    r.prefs->SetInt("coins", price);
    s.Play();
    EXPECT_EQ(r.prefs->GetInt("coins"), 0);
    EXPECT_EQ(r.prefs->GetInt("Purchase"), 1);
    EXPECT_EQ(r.prefs->GetInt("playerSelect"), 1);
    r.Frames(2);
    EXPECT_EQ(r.stack().back(), State::MainMenu);

    Character_Selection& again = Open(r);
    again.Next();
    EXPECT_TRUE(again.selectBtn->activeSelf()) << "owned: choose, not buy";
    again.Play();
    EXPECT_EQ(r.prefs->GetInt("coins"), 0) << "owned is never paid again";
}

TEST(CharacterSelection, HomeLeavesTheLastOwnedLook) {
    LiveRun r;
    r.Frames(2);
    r.prefs->SetInt("Purchase2", 1);
    r.prefs->SetInt("playerSelect", 0);
    Character_Selection& s = Open(r);
    s.Next();
    s.Next();      // owned 2
    // Browsing ends on an unowned character, so the texture expected below has to come from index
    // 2, the last owned one passed, while the saved choice stays 0.
    s.Previous();  // unowned 1
    s.HomeBtn();
    EXPECT_EQ(s.CurrentPlayerActive->mainTexture, s.Colors[2]);
    EXPECT_EQ(r.prefs->GetInt("playerSelect"), 0);
}

// She is on show in front of the menu camera: the run's canvas draws in
// camera space while the screen is open, and the next run puts it back.
TEST(CharacterSelection, TheScreenDrawsTheCanvasInCameraSpaceUntilTheNextRun) {
    LiveRun r;
    r.Frames(2);
    auto* canvas = GamePlayManager::Instance()->mainCanvas->GetComponent<eng::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode, eng::RenderMode::ScreenSpaceOverlay);
    Character_Selection& s = Open(r);
    EXPECT_EQ(canvas->renderMode, eng::RenderMode::ScreenSpaceCamera);
    s.HomeBtn();
    r.Frames(2);
    // Overlay mode is asserted only after Play, since starting a run is what restores it.
    r.Play();
    EXPECT_EQ(canvas->renderMode, eng::RenderMode::ScreenSpaceOverlay);
}

}  // namespace
