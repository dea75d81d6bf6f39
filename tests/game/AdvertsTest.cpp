/*
 * Spawns the advert bridge in a throwaway world with a scripted or absent host, then checks what
 * reaches that host and what the bridge does to shared state. The host must be in place before
 * AdEmpty is spawned, because the platform is picked from the host's name at creation. The
 * platform and the time scale are static, so the tests set them explicitly where the starting
 * value matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/HostBridge.h"
#include "engine/core/World.h"
#include "game/ads/AdEmpty.h"
#include "game/core/GameMarkers.h"
#include "game/core/ScreenState.h"
#include "tests/game/GameTesting.h"
#include "tests/support/TestWorld.h"

using Platform = AdEmpty::platformName;
using game_testing::Spawn;
using testing_support::LogCapture;
using testing_support::TestWorld;

namespace {

struct AdvertCase {
    const char* name;
    const char* host;
    const char* method;
    bool nativeNote;
    // GoogleTest finds this by argument lookup and prints the case name in failures instead of raw
    // bytes.
    friend void PrintTo(const AdvertCase& c, std::ostream* os) { *os << c.name; }
};

class GameOverAdvert : public ::testing::TestWithParam<AdvertCase> {};

TEST_P(GameOverAdvert, EveryShowAsksTheHostOnce) {
    const AdvertCase& c = GetParam();
    TestWorld tw;
    tw.host = eng::ScriptedHost(c.host);
    // Capture has to begin before the panel is spawned, since the first show already logs its
    // lines.
    LogCapture log;
    Spawn<AdEmpty>(*tw.world, "AdEmpty");
    eng::GameObject& panel = Spawn<GameOver>(*tw.world, "GameOverPanel")->gameObject();
    tw.Frames(1);
    // Switching the panel off and on again triggers the second show without creating a new panel.
    panel.SetActive(false);
    panel.SetActive(true);
    tw.Frames(1);

    // Shown on creation and once more.
    ASSERT_EQ(tw.host.calls().size(), 2u);
    for (const eng::HostCall& call : tw.host.calls()) {
        EXPECT_EQ(call.method, c.method);
        EXPECT_TRUE(call.args.empty());
    }
    EXPECT_EQ(log.Count("游戏结束"), 2u);
    EXPECT_EQ(log.Count("OPPO平台插屏自动转化为原生"), c.nativeNote ? 2u : 0u);
}

// Matching is case-sensitive: "oppo" is not taken as OPPO, so it gets ADShowChaPing and no
// conversion note.
INSTANTIATE_TEST_SUITE_P(Hosts, GameOverAdvert,
                         ::testing::Values(AdvertCase{"Vivo", "VIVO", "ADShowChaPing", false},
                                           AdvertCase{"Mi", "MI", "ADShowChaPing", false},
                                           AdvertCase{"Oppo", "OPPO", "ADShowNative", true},
                                           AdvertCase{"UnknownName", "oppo", "ADShowChaPing",
                                                      false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct PlatformCase {
    const char* name;
    std::optional<const char*> host;  // nothing: no host at all
    Platform before, after;
    friend void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }
};

class AdEmptyPlatform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(AdEmptyPlatform, ReadsTheHostPlatformNameAtCreation) {
    const PlatformCase& c = GetParam();
    // Declared before the world, so it is destroyed after it and the pointer stored in services
    // stays valid throughout.
    eng::NoHost noHost;
    LogCapture quiet;
    TestWorld tw;
    if (c.host)
        tw.host = eng::ScriptedHost(*c.host);
    else
        tw.world->services().host = &noHost;
    // Starting from a different platform proves that a known name is really written, as in VIVO
    // becoming MI. For unmatched names, before and after are equal, which shows the old value is
    // kept.
    AdEmpty::platform = c.before;

    Spawn<AdEmpty>(*tw.world, "AdEmpty");
    EXPECT_EQ(AdEmpty::platform.get(), c.after);
}

// "OPPO " with its trailing space matches nothing, so names are compared whole and untrimmed.
INSTANTIATE_TEST_SUITE_P(
    Names, AdEmptyPlatform,
    ::testing::Values(PlatformCase{"Mi", "MI", Platform::VIVO, Platform::MI},
                      PlatformCase{"Vivo", "VIVO", Platform::OPPO, Platform::VIVO},
                      PlatformCase{"Oppo", "OPPO", Platform::VIVO, Platform::OPPO},
                      PlatformCase{"LowerCase", "oppo", Platform::MI, Platform::MI},
                      PlatformCase{"Padded", "OPPO ", Platform::MI, Platform::MI},
                      PlatformCase{"Empty", "", Platform::OPPO, Platform::OPPO},
                      PlatformCase{"NoHost", std::nullopt, Platform::MI, Platform::MI}),
    [](const auto& p) { return std::string(p.param.name); });

// The answer lifts the bridge's own freeze, and only that: a pause or a
// panel that stopped the game stays stopped.
TEST(AdEmptyAnswer, LiftsOnlyTheBridgesOwnFreeze) {
    struct Case {
        const char* name;
        bool bridgeFroze;
        float scaleBefore;  // what the game set after that
        const char* answer;
        float after;
    };
    // The first and third rows both start at scale 0 with a different outcome, so the scale alone
    // cannot decide; the bridge has to remember whether it froze the game itself.
    const Case cases[] = {
        {"own freeze, reward", true, 0, "Reward", 1}, {"own freeze, failure", true, 0, "fail", 1},
        {"paused, failure", false, 0, "fail", 0},     {"paused, reward", false, 0, "Reward", 0},
        {"running, failure", false, 1, "fail", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture quiet;
        TestWorld tw;
        AdEmpty* bridge = Spawn<AdEmpty>(*tw.world, "AdEmpty");
        tw.Frames(1);
        if (c.bridgeFroze) bridge->FreezeForAdvert();
        eng::Time::SetTimeScale(c.scaleBefore);
        bridge->ReceiveRewardFromAndroid(c.answer);
        EXPECT_EQ(eng::Time::timeScale(), c.after);
        bridge->ReceiveRewardFromAndroid(c.answer);
        EXPECT_EQ(eng::Time::timeScale(), c.after) << "a second answer changes nothing";
    }
}

}  // namespace
