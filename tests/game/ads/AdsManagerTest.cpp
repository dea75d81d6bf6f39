/*
 * Checks the advert manager's name tables, its debug log switch and its life as a single instance
 * across scene loads. The name and log tests use static functions alone, while the lifetime tests
 * build real scenes, because which manager survives depends on the order of creation and loading.
 * Together they show a manager that can be asked for adverts without reaching the host or changing
 * its state.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "game/ads/AdsManager.h"
#include "tests/support/TestWorld.h"

using testing_support::LogCapture;
using testing_support::TestWorld;

namespace {

// Numbers are cast to the enums so that values outside them can be tried too, such as 7 and -1 for
// networks; these fall back to Dummy. Value 0 is Dummy for networks and states but a real entry,
// Banner Ad, for types.
TEST(AdsManagerNames, EveryValueHasItsNameAndAnythingElseIsDummy) {
    const std::pair<int, const char*> networks[] = {
        {0, "Dummy"},  {1, "AdMob"},     {2, "Chartboost"}, {3, "HeyZap"}, {4, "Applovin"},
        {5, "Revmob"}, {6, "House Ads"}, {7, "Dummy"},      {-1, "Dummy"}};
    for (const auto& [v, name] : networks) {
        SCOPED_TRACE(v);
        EXPECT_STREQ(AdsManager::GetAdNetworkName(static_cast<eAdsNetwork>(v)), name);
    }
    const std::pair<int, const char*> types[] = {
        {0, "Banner Ad"}, {1, "Interstitial Ad"}, {2, "Video Ad"}, {3, "Dummy"}};
    for (const auto& [v, name] : types) {
        SCOPED_TRACE(v);
        EXPECT_STREQ(AdsManager::GetAdTypeName(static_cast<eAdsType>(v)), name);
    }
    const std::pair<int, const char*> states[] = {{0, "Dummy"},     {1, "Main Menu"},
                                                  {2, "Game Play"}, {3, "Game Over"},
                                                  {4, "Incentive"}, {5, "Dummy"}};
    for (const auto& [v, name] : states) {
        SCOPED_TRACE(v);
        EXPECT_STREQ(AdsManager::GetGameStateName(static_cast<eGameStates>(v)), name);
    }
}

// The flag governs LogDebug and LogErrorDebug, which add the AdsManagerX prefix. LogMessage is
// tried with the flag off and on and writes nothing either way.
TEST(AdsManagerLog, WritesOnlyWhileDebugIsOn) {
    TestWorld tw;
    LogCapture log;
    AdsManager::LogDebug("quiet");
    AdsManager::LogErrorDebug("quiet");
    AdsManager::LogMessage("never");
    EXPECT_TRUE(log.lines.empty());
    AdsManager::isdebugEnabled = true;
    AdsManager::LogDebug("banner loaded");
    AdsManager::LogErrorDebug("banner failed");
    AdsManager::LogMessage("never");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"AdsManagerX >> banner loaded",
                                                   "error: AdsManagerX >> banner failed"}));
}

// Loading the scene a second time builds another manager, which must give way to the first. If
// both stayed, instance() and the object in the scene could disagree.
TEST(AdsManagerLifetime, OneManagerForTheGameAndRequestsChangeNothing) {
    LogCapture quiet;
    TestWorld tw;
    auto build = [](eng::World& w) { w.CreateObject("AdsManager").AddComponent<AdsManager>(); };
    tw.world->RegisterScene(1, "Game", build);
    tw.world->LoadSceneNow(1);
    AdsManager* first = AdsManager::instance();
    ASSERT_NE(first, nullptr);
    tw.world->LoadSceneNow(1);
    // Gives the surplus copy a frame to go before the managers are counted.
    tw.Frames(1);
    EXPECT_EQ(AdsManager::instance(), first);
    int count = 0;
    tw.world->ForEachObject(
        [&](eng::GameObject& o) { count += o.GetComponent<AdsManager>() != nullptr; });
    EXPECT_EQ(count, 1) << "the reloaded scene's copy removed itself";

    // Runs through all the named states, 0 to 4. None of them may alter the stored game state or
    // banner network, or reach the host.
    for (int s = 0; s <= 4; ++s) AdsManager::ShowGameStateAd(static_cast<eGameStates>(s));
    first->ShowAds();
    first->ShowInterstitialAd();
    EXPECT_EQ(AdsManager::gameState(), eGameStates::NONE);
    EXPECT_EQ(AdsManager::activeBannerAd(), eAdsNetwork::NONE);
    EXPECT_TRUE(tw.host.calls().empty());
}

// Asks for the manager in its creation handler, before the manager's own ran.
class EarlyAsker : public eng::Component {
    ENG_COMPONENT(EarlyAsker, eng::Component)
  public:
    AdsManager* seen = nullptr;
    // Runs while the manager exists in the scene but has not yet registered itself, so instance()
    // has to search for it.
    void Awake() override { seen = AdsManager::instance(); }
};
ENG_DEFINE_COMPONENT(EarlyAsker) {}

TEST(AdsManagerLifetime, TheInstanceIsFoundInTheSceneWhenNoneIsKnown) {
    LogCapture quiet;
    TestWorld tw;
    EarlyAsker* asker = nullptr;
    AdsManager* manager = nullptr;
    {
        // Both objects are created before either handler runs. Without the scope, the asker would
        // look before there was a manager to find.
        eng::World::BuildScope scope(*tw.world);
        asker = tw.world->CreateObject("Asker").AddComponent<EarlyAsker>();
        manager = tw.world->CreateObject("AdsManager").AddComponent<AdsManager>();
    }
    EXPECT_EQ(asker->seen, manager);
    EXPECT_EQ(AdsManager::instance(), manager);
    // Being found early must not cost the manager its persistence, or the next scene load would
    // remove it.
    EXPECT_TRUE(tw.world->IsPersistent(manager->gameObject()));
}

}  // namespace
