/*
 * Checks where the notices of a run are placed when several are up together. Show raises a notice
 * through the power manager or a letter tile in the runner's path, Placed reads its anchored
 * position, and ExpectApart compares the screen rectangles. Notices go away by themselves after a
 * while, so the frames run between two Show calls decide which places are still taken when the
 * next notice comes. Reordering those waits changes what the tests prove.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/progression/_DailyChallengeManager.h"
#include "tests/game/runner/LiveRun.h"

namespace {

using live_run::LiveRun;

enum class Notice { Magnet, DoubleCoins, Letter };

const char* NameOf(Notice n) {
    switch (n) {
        case Notice::Magnet:
            return "MAGNET!";
        case Notice::DoubleCoins:
            return "2X COINS!";
        case Notice::Letter:
            return "LETTER FOUND!";
    }
    return "";
}

// A run on an empty track, with the run's notices at hand.
struct Notices : LiveRun {
    Notices() { Play(); }
    HudController& hud() { return *HudController::Instance(); }
    // Letter breaks out of the switch to the last return, so a reference comes back on every path.
    eng::GameObject& Of(Notice n) {
        switch (n) {
            case Notice::Magnet:
                return *hud().magnetText;
            case Notice::DoubleCoins:
                return *hud().text2x;
            case Notice::Letter:
                break;
        }
        return *hud().dailyChallengePopUp;
    }
    eng::Vec2 Placed(Notice n) {
        return Of(n).GetComponent<eng::RectTransform>()->anchoredPosition;
    }
    // As a pickup brings it: a power taken, or today's first letter run into.
    void Show(Notice n) {
        PlayerPowerManager& ppm = *PlayerPowerManager::instance();
        if (n == Notice::Magnet) return ppm.EnableMagnet();
        if (n == Notice::DoubleCoins) return ppm.EnableDoubleCoin();
        const _DailyChallengeManager& daily = *_DailyChallengeManager::instance();
        // The tile stands 4 ahead at the runner's own x, so running on is enough to collect it.
        eng::GameObject& tile = w().Instantiate(*daily.word->CollectableAlphabets[0],
                                                {pos().x, 0, pos().z + 4}, eng::Quat::identity());
        tile.name = "0";
        tile.SetActive(true);
        // Waits at most 60 frames, one second, and stops on the frame the notice comes up, so a
        // caller's later waits count from its appearance.
        for (int i = 0; i < 60 && !Of(Notice::Letter).activeSelf(); ++i) Frames(1);
    }
};

// The comparisons are strict, so rectangles that only touch are apart: with a.y 0, a.height 10 and
// b.y 10, the test 10 < 10 fails.
bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Every two shown notices lie apart on the screen.
void ExpectApart(Notices& t, const std::vector<Notice>& shown) {
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_TRUE(t.Of(shown[i]).activeInHierarchy()) << NameOf(shown[i]) << " is shown";
        // Starting at i + 1 takes each pair once: three notices give three pairs.
        for (size_t j = i + 1; j < shown.size(); ++j) {
            eng::Rect a, b;
            ASSERT_TRUE(eng::EventSystem::ScreenRectOf(t.w(), t.Of(shown[i]), a));
            ASSERT_TRUE(eng::EventSystem::ScreenRectOf(t.w(), t.Of(shown[j]), b));
            EXPECT_FALSE(Overlap(a, b)) << NameOf(shown[i]) << " and " << NameOf(shown[j]);
        }
    }
}

TEST(RunNotices, NoticesShownTogetherStackBeneathTheFirstAndNeverShareASpot) {
    const std::vector<Notice> orders[] = {
        {Notice::DoubleCoins, Notice::Letter},
        {Notice::Letter, Notice::Magnet},
        {Notice::Magnet, Notice::DoubleCoins, Notice::Letter},
    };
    for (const std::vector<Notice>& order : orders) {
        std::string names;
        for (Notice n : order) names += std::string(NameOf(n)) + " ";
        SCOPED_TRACE(names);
        Notices t;
        // Read before anything is shown, while the notice still has its resting position.
        const eng::Vec2 home = t.Placed(order[0]);
        for (Notice n : order) {
            t.Show(n);
            t.Frames(15);
        }
        ExpectApart(t, order);
        EXPECT_EQ(t.Placed(order[0]), home) << "the first stays in its own place";
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(t.Placed(order[i]).y, t.Placed(order[i - 1]).y) << "each beneath the last";
    }
}

TEST(RunNotices, ANoticeAloneOrInAFreedPlaceShowsWhereTheNoticesSit) {
    Notices t;
    // Taken from the letter's notice but compared below with the other two, so this test holds
    // only while all three rest at the same position.
    const eng::Vec2 home = t.Placed(Notice::Letter);
    t.Show(Notice::DoubleCoins);
    t.Frames(30);
    t.Show(Notice::Letter);
    const eng::Vec2 second = t.Placed(Notice::Letter);
    EXPECT_LT(second.y, home.y);
    t.Seconds(1.8f);  // "2X COINS!" goes at 2 s, the letter's notice stays to 2.5 s
    ASSERT_FALSE(t.Of(Notice::DoubleCoins).activeSelf());
    ASSERT_TRUE(t.Of(Notice::Letter).activeSelf());
    t.Show(Notice::Magnet);
    EXPECT_EQ(t.Placed(Notice::Magnet), home) << "the freed first place is taken again";
    EXPECT_EQ(t.Placed(Notice::Letter), second) << "a notice shown does not move";
    ExpectApart(t, {Notice::Letter, Notice::Magnet});
    // By now the letter's notice is 1.8 + 2.5 = 4.3 s old, well past its 2.5 s, so no notice holds
    // a place when the next one comes.
    t.Seconds(2.5f);
    ASSERT_FALSE(t.Of(Notice::Magnet).activeSelf());
    t.Show(Notice::DoubleCoins);
    EXPECT_EQ(t.Placed(Notice::DoubleCoins), home) << "alone, in its own place";
}

}  // namespace
