/*
 * Checks the countdown to midnight, the rewarded coin offer and the daily word, from picking
 * letters to claiming the reward. The tests steer the day through the run's manual clock and,
 * where a new day matters, reload the scene so the manager reads its saved state against the new
 * date. Letters go in through UpdateIndexValue; a complete word raises rewardDailyChallenge to 1,
 * which the mission panel's button needs before it pays. Most checks read the prefs, because that
 * is the state that outlives a reload.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameStats.h"
#include "game/progression/DailyMissionPanelScript.h"
#include "game/progression/RewardTimers.h"
#include "game/progression/_DailyChallengeManager.h"
#include "scene/art/ArtIds.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;
using live_run::State;

namespace {

// Looks the manager up on each call instead of keeping a reference, so calls made after a scene
// reload reach the current one.
_DailyChallengeManager& Daily() {
    return *_DailyChallengeManager::instance();
}

int Prefs(LiveRun& r, const char* key) {
    return r.prefs->GetInt(key);
}

TEST(RewardTimer, ShowsTheTrueTimeToMidnight) {
    struct Case {
        eng::LocalDateTime at;
        std::string first;  // 0.1 s after it shows
        std::string later;  // after a further second
    };
    // The expected text is 24:00:00 less the start time: 10:15:42 leaves 13:44:18. The 0.1 s
    // already run must not lower the first reading. Hours are unpadded, minutes and seconds have
    // two digits.
    const Case cases[] = {
        {{2026, 12, 23, 10, 15, 42}, "13 : 44 : 18", "13 : 44 : 17"},
        {{2026, 12, 23, 23, 59, 5}, "0 : 00 : 55", "0 : 00 : 54"},
        {{2026, 12, 23, 10, 0, 0}, "14 : 00 : 00", "13 : 59 : 59"},
        {{2026, 12, 23, 0, 0, 1}, "23 : 59 : 59", "23 : 59 : 58"},
        {{2026, 12, 23, 12, 50, 53}, "11 : 09 : 07", "11 : 09 : 06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.ToString());
        LiveRun r;
        r.clock.Set(c.at);
        // The scope is held by pointer so that it can end by hand, after timerText is wired and
        // before the first frame runs.
        eng::World::BuildScope* scope = new eng::World::BuildScope(r.w());
        eng::GameObject& o = r.w().CreateObject("Clock");
        auto* text = o.AddComponent<eng::Text>();
        o.AddComponent<_Timer>()->timerText = text;
        delete scope;
        r.Frames(7);  // 0.1 s, clock and frames together
        EXPECT_EQ(text->text, c.first);
        r.Seconds(1.0f);
        EXPECT_EQ(text->text, c.later);
    }
}

TEST(RewardTimer, PauseTimerRunsWhileTheGameIsPaused) {
    LiveRun r;
    r.clock.Set({2026, 12, 23, 20, 0, 0});
    eng::World::BuildScope* scope = new eng::World::BuildScope(r.w());
    eng::GameObject& o = r.w().CreateObject("Clock");
    auto* text = o.AddComponent<eng::Text>();
    o.AddComponent<_Timer>()->timerText = text;
    delete scope;
    // Time stops before the first frame, so neither the first reading nor the three seconds
    // counted after it can rest on scaled time.
    eng::Time::SetTimeScale(0);
    r.Seconds(0.2f);
    const std::string first = text->text;
    r.Seconds(3.0f);
    EXPECT_EQ(first, "4 : 00 : 00");
    EXPECT_EQ(text->text, "3 : 59 : 57") << "ticks on real time under time scale 0";
}

TEST(RewardTimer, RewardedCoinsPayOncePerOfferTaken) {
    LiveRun r;
    r.Frames(2);
    eng::World::BuildScope* scope = new eng::World::BuildScope(r.w());
    auto* offer = r.w().CreateObject("Offer").AddComponent<Timer>();
    delete scope;
    // A non-zero start shows that the reward is added: 50 plus one payment of 200 is 250, while a
    // second payment would give 450.
    r.prefs->SetInt("coins", 50);
    offer->RewardAfterVideoForCoins();
    EXPECT_EQ(Prefs(r, "coins"), 50) << "no offer taken, nothing paid";
    offer->RewardedBtnClick();
    offer->RewardAfterVideoForCoins();
    offer->RewardAfterVideoForCoins();
    EXPECT_EQ(Prefs(r, "coins"), 250) << "one taken offer pays once";
}

TEST(DailyWord, FirstStartChoosesWordZeroAndStoresTheDay) {
    LiveRun r;
    r.Frames(2);
    EXPECT_EQ(Daily().currentChallenge, 0);
    ASSERT_NE(Daily().word, nullptr);
    EXPECT_GE(Daily()._AllWords.size(), 30u);
    // The day is stored as its number in the year: 23 December is 365 - 8 = 357 in a year without
    // a leap day.
    EXPECT_EQ(Prefs(r, "LastDay"), 357);
    EXPECT_EQ(Prefs(r, "LastDayYear"), 2026);
    EXPECT_EQ(Prefs(r, "rewardDailyChallenge"), 0);
}

TEST(DailyWord, LetterIndicesAreCheckedAndCountOnce) {
    LiveRun r;
    r.Frames(2);
    // With three letters the valid indices are 0 to 2, so -1 and 3 are the nearest ones outside.
    // The log texts below spell out that length and depend on word 0 keeping it.
    const size_t n = Daily().word->Alphabets.size();
    Daily().UpdateIndexValue(-1);
    Daily().UpdateIndexValue(static_cast<int>(n));
    EXPECT_TRUE(
        r.log.Contains("error: daily word: letter index -1 is outside today's word of 3 letters"));
    EXPECT_TRUE(
        r.log.Contains("error: daily word: letter index 3 is outside today's word of 3 letters"));
    EXPECT_EQ(Daily().IsAlphabetPicked, std::vector<bool>(n, false)) << "nothing recorded";
    for (size_t i = 0; i < n; ++i) Daily().UpdateIndexValue(static_cast<int>(i));
    EXPECT_TRUE(Daily().isChallengeComplete());
    EXPECT_EQ(Prefs(r, "getRewardDailyChallenge"), 1);
    for (size_t i = 0; i < n; ++i) Daily().UpdateIndexValue(static_cast<int>(i));
    EXPECT_EQ(Prefs(r, "getRewardDailyChallenge"), 1) << "a letter taken again raises nothing";
    EXPECT_EQ(Prefs(r, "rewardDailyChallenge"), 1);
}

TEST(DailyWord, SupplyOffersTheNextUncollectedLetter) {
    LiveRun r;
    r.Frames(2);
    Daily().UpdateIndexValue(0);
    // Initializing again after the pick makes the supply start over with letter 0 already
    // collected.
    Daily().Initialize_Challenge_Data();
    std::vector<std::string> got;
    for (int turn = 0; turn < 4; ++turn) {
        eng::GameObject* letter = Daily().GetAlphabet();
        got.push_back(letter ? letter->name : "-");
    }
    // Four turns visit slots 0, 1, 2 and 0 again. A collected letter uses up its turn and yields
    // null; it is not skipped in favour of the next one.
    EXPECT_EQ(got, (std::vector<std::string>{"-", "1", "2", "-"}));  // word 0 has three letters
}

// Each word drops tiles that show their own letters, never the blank tile.
TEST(DailyWord, EveryLetterDropsATileShowingThatLetter) {
    LiveRun r;
    r.Frames(2);
    ASSERT_FALSE(Daily()._AllWords.empty());
    for (const Words& word : Daily()._AllWords) {
        ASSERT_EQ(word.CollectableAlphabets.size(), word.Alphabets.size());
        for (size_t i = 0; i < word.Alphabets.size(); ++i) {
            SCOPED_TRACE(std::string(1, word.Alphabets[i]));
            const eng::GameObject* tile = word.CollectableAlphabets[i].get();
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->tag, "alphabet");
            auto* look = tile->GetComponent<eng::MeshRenderer>();
            ASSERT_NE(look, nullptr);
            EXPECT_EQ(look->mesh, scene::art::MeshOf(scene::art::LetterMeshId(word.Alphabets[i])));
            // The comparison above would also pass if the lookup itself gave the blank mesh for a
            // letter, so the blank is ruled out separately.
            EXPECT_NE(look->mesh, scene::art::MeshOf(scene::art::MeshId::alphabet));
        }
    }
    eng::GameObject* dropped = Daily().GetAlphabet();
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->GetComponent<eng::MeshRenderer>()->mesh,
              scene::art::MeshOf(scene::art::MeshId::alphabet_R));  // word 0 is RUN
}

TEST(DailyWord, TheSameDayOfAnotherYearIsANewDay) {
    LiveRun r;
    r.Frames(2);
    Daily().UpdateIndexValue(0);
    // Neither 2026 nor 2027 is a leap year, so this date is day 357 in both and only the stored
    // year can reveal the change.
    r.clock.Set({2027, 12, 23, 9, 0, 0});
    r.w().LoadScene(r.w().activeSceneIndex());
    r.Reloaded();
    EXPECT_EQ(Daily().currentChallenge, 1);
    EXPECT_EQ(Prefs(r, "LastDayYear"), 2027);
    EXPECT_EQ(Daily().IsAlphabetPicked, std::vector<bool>(Daily().word->Alphabets.size(), false));
}

TEST(DailyWord, ClaimPaysTheLadderStepOnceAndOnlyWhenDue) {
    LiveRun r;
    r.Frames(2);
    r.prefs->SetInt("coins", 0);
    MenuManager::Instance()->PushMenu(State::DailyChallengePannel);
    r.Frames(2);
    DailyMissionPanelScript* screen = DailyMissionPanelScript::Instance();
    ASSERT_NE(screen, nullptr);
    // Pressed while rewardDailyChallenge is still 0, so nothing may be paid.
    screen->rewardBtnClick();
    EXPECT_EQ(Prefs(r, "coins"), 0) << "no reward due";
    for (size_t i = 0; i < Daily().word->Alphabets.size(); ++i)
        Daily().UpdateIndexValue(static_cast<int>(i));
    // The first press pays 1000 and moves the flag from 1, due, to 2, claimed. The second press
    // finds 2 and must leave the coins alone.
    screen->rewardBtnClick();
    screen->rewardBtnClick();
    EXPECT_EQ(Prefs(r, "coins"), 1000);
    EXPECT_EQ(Prefs(r, "rewardDailyChallenge"), 2);
}

}  // namespace

namespace {

// Two prefs part ways at the day change: rewardDailyChallenge, which lets the button pay, falls
// back to 0, while getRewardDailyChallenge keeps the step reached.
TEST(DailyWord, AnUnclaimedRewardIsLostAtTheNextDay) {
    LiveRun r;
    r.Frames(2);
    r.prefs->SetInt("coins", 0);
    for (size_t i = 0; i < Daily().word->Alphabets.size(); ++i)
        Daily().UpdateIndexValue(static_cast<int>(i));
    EXPECT_EQ(Prefs(r, "rewardDailyChallenge"), 1);
    r.clock.Set({2026, 12, 24, 9, 0, 0});
    // The new date takes effect through the reload, where the manager compares it with the stored
    // day.
    r.w().LoadScene(r.w().activeSceneIndex());
    r.Reloaded();
    EXPECT_EQ(Prefs(r, "rewardDailyChallenge"), 0);
    EXPECT_EQ(Prefs(r, "getRewardDailyChallenge"), 1) << "the ladder step stays";
    MenuManager::Instance()->PushMenu(State::DailyChallengePannel);
    r.Frames(2);
    DailyMissionPanelScript::Instance()->rewardBtnClick();
    EXPECT_EQ(Prefs(r, "coins"), 0);
}

}  // namespace
