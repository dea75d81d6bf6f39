// The advert bridge with its own canvas: every host operation in both forms,
// the platform rules, the two dialogs and their buttons, and plat.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/HostBridge.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/ui/HudController.h"
#include "scene/ui/Screens.h"
#include "tests/game/runner/LiveRun.h"
#include "tests/support/TestWorld.h"

using Platform = AdEmpty::platformName;
using testing_support::LogCapture;
using testing_support::TestWorld;

namespace {

// The bridge as the game scene makes it, in a scene of the given build index.
struct Bridge {
    // Declared before the world, so it also catches the lines written while the world is built and
    // while it is destroyed.
    LogCapture log;
    TestWorld tw;
    AdEmpty* ads = nullptr;

    // Sets the platform, loads a scene holding the bridge and its canvas, runs one frame and
    // empties the log, so a test sees only the lines it causes itself. Host calls are not emptied:
    // one made during start-up would turn up in the first Calls().
    explicit Bridge(const char* platform, int sceneIndex = 1) {
        // Must come before the scene loads, so that the bridge already finds this platform when it
        // wakes.
        tw.host = eng::ScriptedHost(platform);
        tw.world->RegisterScene(sceneIndex, "Game", [](eng::World& w) {
            eng::GameObject& o = w.CreateObject("AdEmpty");
            o.AddComponent<AdEmpty>();
            // The canvas is built under the bridge's own object, which is why the dialog paths
            // below start at the bridge.
            scene::ui::BuildBridgeCanvas(w, o);
        });
        tw.world->LoadSceneNow(sceneIndex);
        ads = AdEmpty::Instance();
        tw.Frames(1);
        log.lines.clear();
    }
    eng::GameObject& Child(const char* path) {
        eng::Transform* t = ads->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    eng::GameObject& RewardDialog() { return Child("CustomCanvas/Panel/RewardDialog"); }
    eng::GameObject& LoopDialog() { return Child("CustomCanvas/Panel/LoopDialog"); }
    // Empties the host's list as it reads, so every use answers only what was requested since the
    // last one. A call is written as its name and first argument, such as ADShowReward(Reward);
    // further arguments are left out.
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (const eng::HostCall& c : tw.host.TakeCalls())
            out.push_back(c.method + (c.args.empty() ? "" : "(" + c.args[0] + ")"));
        return out;
    }
    // Leaves an empty log behind, so the next check starts from nothing.
    std::vector<std::string> TakeLog() { return std::exchange(log.lines, {}); }
    // The button is looked up below the given dialog, since both dialogs have a Button_Yes and a
    // Button_No. A failed ASSERT leaves only this helper, not the test that called it.
    void Click(eng::GameObject& dialog, const char* button) {
        eng::Transform* t = dialog.transform().Find(button);
        ASSERT_NE(t, nullptr) << button;
        t->gameObject().GetComponent<eng::Button>()->Click();
    }
};

using Strings = std::vector<std::string>;

TEST(AdEmptyOperations, EveryHostOperationInBothFormsLogsAndCallsItsMethod) {
    // One operation with the log lines and host calls it must cause. The two lists are separate
    // because they can differ: closing the native advert logs CloseNativeAd but calls
    // DestroyNativeAd.
    struct Case {
        const char* name;
        std::function<void(AdEmpty&)> instance;
        std::function<void()> staticForm;  // none for the instance-only ones
        Strings log, calls;
    };
    const Case cases[] = {
        {"KaiPing",
         &AdEmpty::ADShowKaiPing,
         &AdEmpty::ADShowKaiPing_Static,
         {"ADShowKaiPing"},
         {"ADShowKaiPing"}},
        {"Banner",
         &AdEmpty::ADShowBanner,
         &AdEmpty::ADShowBanner_Static,
         {"ADShowBanner"},
         {"ADShowBanner"}},
        {"Reward",
         [](AdEmpty& a) { a.ADShowReward("Reward"); },
         nullptr,
         {"ADShowReward:Reward"},
         {"ADShowReward(Reward)"}},
        {"NativeApplied",
         [](AdEmpty& a) { a.ADShowNative(true); },
         &AdEmpty::ADShowNative_Static,
         {"ADShowNative"},
         {"ADShowNative"}},
        {"NativeIntervalTime",
         &AdEmpty::ADShowNative_IntervalTime,
         &AdEmpty::ADShowNative_IntervalTime_Static,
         {"ADShowNative_IntervalTime"},
         {"ADShowNative_IntervalTime"}},
        {"NativeIntervalNumber",
         &AdEmpty::ADShowNative_IntervalNumber,
         &AdEmpty::ADShowNative_IntervalNumber_Static,
         {"ADShowNative_IntervalNumber"},
         {"ADShowNative_IntervalNumber"}},
        {"ChaPing",
         &AdEmpty::ADShowChaPing,
         &AdEmpty::ADShowChaPing_Static,
         {"ADShowChaPing"},
         {"ADShowChaPing"}},
        {"QuitWritesNoLine", &AdEmpty::ADShowQuit, &AdEmpty::ADShowQuit_Static, {}, {"ADShowQuit"}},
        {"MoreExcitingHasItsOwnHostName",
         &AdEmpty::ADShowMoreExciting,
         &AdEmpty::ADShowMoreExciting_Static,
         {"ADShowMoreExciting"},
         {"MoreExciting"}},
        {"MobileType",
         &AdEmpty::ADShowMobileType,
         &AdEmpty::ADShowMobileType_Static,
         {"ADShowMobileType"},
         {"ADShowMobileType"}},
        {"PrivacyPolicy",
         &AdEmpty::YinSiZhengCe,
         &AdEmpty::YinSiZhengCe_Static,
         {"YinSiZhengCe"},
         {"YinSiZhengCe"}},
        {"BannerOff",
         &AdEmpty::Btn_DisableShowBanner,
         nullptr,
         {"DisableShowBanner"},
         {"DisableShowBanner"}},
        {"BannerOn",
         &AdEmpty::Btn_EnableShowBanner,
         nullptr,
         {"EnableShowBanner"},
         {"EnableShowBanner"}},
        {"CloseNative",
         &AdEmpty::Btn_CloseNativeAd,
         nullptr,
         {"CloseNativeAd"},
         {"DestroyNativeAd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bridge for each row, so nothing pending or shown carries over. VIVO keeps the
        // interstitial as it is, whereas OPPO would turn it into a native advert.
        Bridge b("VIVO");
        c.instance(*b.ads);
        EXPECT_EQ(b.TakeLog(), c.log);
        EXPECT_EQ(b.Calls(), c.calls);
        // A row with nullptr holds an empty std::function, which tests false and would throw if it
        // were called.
        if (!c.staticForm) continue;
        // The static form takes no bridge, yet it must end up at the same one, with the same line
        // and the same call.
        c.staticForm();
        EXPECT_EQ(b.TakeLog(), c.log) << "static form";
        EXPECT_EQ(b.Calls(), c.calls) << "static form";
    }
}

TEST(AdEmptyOperations, PlatformRulesOfTheInstanceForms) {
    struct Case {
        const char* platform;
        // Expected host calls for ADShowNative(false), ADShowNative(true) and ADShowChaPing, in
        // that order.
        Strings nativeOff, nativeOn, interstitial;  // host calls
        Strings nativeOffLog, interstitialLog;
    };
    const Case cases[] = {
        {"VIVO",
         {},
         {"ADShowNative"},
         {"ADShowChaPing"},
         {"非小米平台，原生已禁用"},
         {"ADShowChaPing"}},
        {"MI",
         {"ADShowNative"},
         {"ADShowNative"},
         {"ADShowChaPing"},
         {"ADShowNative"},
         {"ADShowChaPing"}},
        {"OPPO",
         {},
         {"ADShowNative"},
         {"ADShowNative"},
         {"非小米平台，原生已禁用"},
         {"ADShowNative", "OPPO平台插屏自动转化为原生"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        Bridge b(c.platform);
        // With false, only MI lets the request through; VIVO and OPPO write a line and call
        // nothing. With true, all three platforms make the call.
        b.ads->ADShowNative(false);
        EXPECT_EQ(b.Calls(), c.nativeOff);
        EXPECT_EQ(b.TakeLog(), c.nativeOffLog);
        b.ads->ADShowNative(true);
        EXPECT_EQ(b.Calls(), c.nativeOn);
        b.ads->ADShowChaPing();
        // Drops the lines of the native request and of the first interstitial, so the log checked
        // below belongs to the second one alone. The host calls are left in place, which is why
        // two are expected.
        b.TakeLog();
        b.ads->ADShowChaPing();
        EXPECT_EQ(b.Calls(), (Strings{c.interstitial[0], c.interstitial[0]}));
        // On OPPO the interstitial goes out as a native advert, so its log has the native line
        // first and then the line about the conversion.
        EXPECT_EQ(b.TakeLog(), c.interstitialLog);
        // The static forms ignore the platform.
        AdEmpty::ADShowNative_Static();
        AdEmpty::ADShowChaPing_Static();
        EXPECT_EQ(b.Calls(), (Strings{"ADShowNative", "ADShowChaPing"}));
    }
}

// Follows one reward from offer to payment. Showing the panel only stores the callback and opens
// the dialog; Button_Yes closes it, sets the time scale to 0 and sends the request; the host's
// answer runs the callback and sets the scale back to 1.
TEST(AdEmptyRewardDialog, AsksFirstAndAcceptingFreezesUntilTheAnswer) {
    Bridge b("VIVO");
    int rewards = 0;
    b.ads->ShowRewardPanel("是否观看广告\n获取15000金币", [&] { ++rewards; });
    eng::GameObject& d = b.RewardDialog();
    EXPECT_TRUE(d.activeInHierarchy());
    EXPECT_EQ(d.transform().Find("Text_Dialog")->gameObject().GetComponent<eng::Text>()->text,
              "是否观看广告\n获取15000金币");
    EXPECT_TRUE(b.Calls().empty()) << "nothing is requested before the player agrees";
    EXPECT_EQ(eng::Time::timeScale(), 1);

    b.Click(d, "Button_Yes");
    EXPECT_FALSE(d.activeSelf());
    EXPECT_EQ(eng::Time::timeScale(), 0);
    EXPECT_EQ(b.Calls(), Strings{"ADShowReward(Reward)"});
    // Frames alone must not pay: the reward waits for the host's message, however long that takes.
    b.tw.Frames(5);
    EXPECT_EQ(rewards, 0);

    b.ads->ReceiveRewardFromAndroid("Reward");
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(eng::Time::timeScale(), 1);
    // The first answer used up the pending callback, so a repeated message from the host finds
    // nothing to run.
    b.ads->ReceiveRewardFromAndroid("Reward");
    EXPECT_EQ(rewards, 1) << "a reward runs once";
}

// The host took the request, showed its advert and came back without a word.
TEST(AdEmptyRewardDialog, FocusBackWithoutAnAnswerLetsTheGameRunAndALateAnswerStillPays) {
    Bridge b("VIVO");
    int rewards = 0;
    b.ads->ShowRewardPanel("是否观看广告\n获取15000金币", [&] { ++rewards; });
    b.Click(b.RewardDialog(), "Button_Yes");
    // Losing focus means the advert is on screen, so the freeze has to hold until focus returns.
    b.tw.world->SetApplicationFocus(false);
    b.tw.Frames(3);
    EXPECT_EQ(eng::Time::timeScale(), 0) << "still frozen while the advert plays";
    b.tw.world->SetApplicationFocus(true);
    // Checked before another frame runs, so the focus message itself must set the game going
    // again.
    EXPECT_EQ(eng::Time::timeScale(), 1);
    b.tw.Frames(3);
    // Returning focus ends the freeze but does not drop the callback, so an answer arriving three
    // frames later still pays.
    b.ads->ReceiveRewardFromAndroid("Reward");
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(eng::Time::timeScale(), 1);
}

// Regaining focus may undo only the bridge's own freeze, and only while that freeze is still the
// reason time stands still. Each row breaks this condition in a different way.
TEST(AdEmptyRewardDialog, FocusBackLeavesEveryOtherTimeScaleAlone) {
    struct Case {
        const char* name;
        // `accepted` presses Button_Yes and so makes the bridge freeze time, `answered` lets the
        // host reply before focus returns, and `paused` opens the pause panel.
        bool accepted, answered, paused;
        // The scale expected once focus is back. It is used for rows without an answer; an
        // answered row expects the 0.5 set after the reply.
        float after;
    };
    const Case cases[] = {
        {"answered before focus came back", true, true, false, 1},
        {"the player paused meanwhile", true, false, true, 0},
        {"a pause the bridge never made", false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge b("VIVO");
        eng::GameObject* pausePanel = nullptr;
        {
            // Holds back waking until the block ends, so the HUD already has its pause panel when
            // it wakes.
            eng::World::BuildScope scope(*b.tw.world);
            eng::GameObject& hudObj = b.tw.world->CreateObject("HUD");
            pausePanel = &b.tw.world->CreateObject("PausePanel", &hudObj);
            pausePanel->SetActive(false);
            hudObj.AddComponent<HudController>()->pausePanel = pausePanel;
        }
        b.ads->ShowRewardPanel("是否观看广告", [] {});
        if (c.accepted) b.Click(b.RewardDialog(), "Button_Yes");
        b.tw.world->SetApplicationFocus(false);
        if (c.answered) {
            b.ads->ReceiveRewardFromAndroid("Reward");
            // Neither 0 nor 1, so both a leftover freeze and a second reset to 1 would be noticed.
            eng::Time::SetTimeScale(0.5f);  // what the game set afterwards
        }
        if (c.paused) {
            pausePanel->SetActive(true);
            // In the second row time is already 0 from the bridge's freeze, so the scale alone
            // cannot tell the player's pause from it. The open panel can.
            eng::Time::SetTimeScale(0);
        }
        b.tw.world->SetApplicationFocus(true);
        EXPECT_EQ(eng::Time::timeScale(), c.answered ? 0.5f : c.after);
    }
}

TEST(AdEmptyRewardDialog, DecliningAsksForTheInterstitialOfThePlatformAndKeepsTheReward) {
    // The request after a no follows the same platform rule as the interstitial: OPPO gets a
    // native advert, VIVO and MI the interstitial itself.
    const std::pair<const char*, Strings> cases[] = {
        {"VIVO", {"ADShowChaPing"}}, {"MI", {"ADShowChaPing"}}, {"OPPO", {"ADShowNative"}}};
    for (const auto& [platform, calls] : cases) {
        SCOPED_TRACE(platform);
        Bridge b(platform);
        int rewards = 0;
        b.ads->ShowRewardPanel("是否观看广告\n获取15000金币", [&] { ++rewards; });
        b.Click(b.RewardDialog(), "Button_No");
        EXPECT_FALSE(b.RewardDialog().activeSelf());
        EXPECT_EQ(b.Calls(), calls);
        // Declining never froze the game, so there is nothing to set back.
        EXPECT_EQ(eng::Time::timeScale(), 1);
        b.ads->ReceiveRewardFromAndroid("Reward");
        EXPECT_EQ(rewards, 1) << "the reward stays pending after a no";
    }
}

TEST(AdEmptyRewardDialog, WithoutTextRequestsAtOnceAndTheOneArgumentFormRewardsNothing) {
    Bridge b("VIVO");
    int rewards = 0;
    // An empty text skips the dialog, and with it the freeze: the request goes out at once and the
    // time scale stays at 1.
    b.ads->ShowRewardPanel("", [&] { ++rewards; });
    EXPECT_FALSE(b.RewardDialog().activeSelf());
    EXPECT_EQ(b.Calls(), Strings{"ADShowReward(Reward)"});
    EXPECT_EQ(eng::Time::timeScale(), 1);

    // This form brings no callback of its own. It still replaces the one stored above, so the
    // answer pays neither the old reward nor a new one.
    b.ads->ShowRewardPanel("观看广告");
    EXPECT_TRUE(b.RewardDialog().activeSelf());
    b.ads->ReceiveRewardFromAndroid("Reward");
    EXPECT_EQ(rewards, 0) << "a new request replaces the pending reward";
}

TEST(AdEmptyRewardDialog, ButtonsAreBoundOnceToTheirHandlers) {
    Bridge b("VIVO");
    // Showing a dialog several times must not add a listener each time. If it did, one click would
    // run the handler once per showing and send several requests.
    for (int i = 0; i < 3; ++i) b.ads->ShowRewardPanel("是否观看广告", [] {});
    b.ads->ShowLoopDialog();
    b.ads->ShowLoopDialog();
    const std::pair<const char*, const char*> buttons[] = {
        {"CustomCanvas/Panel/RewardDialog/Button_Yes", "AdEmpty.Btn_Yes"},
        {"CustomCanvas/Panel/RewardDialog/Button_No", "AdEmpty.Btn_No"},
        {"CustomCanvas/Panel/LoopDialog/Button_Yes", "AdEmpty.Btn_YesLoop"},
        {"CustomCanvas/Panel/LoopDialog/Button_No", "AdEmpty.Btn_NoLoop"}};
    for (const auto& [path, handler] : buttons) {
        SCOPED_TRACE(path);
        auto* button = b.Child(path).GetComponent<eng::Button>();
        // Stops here on a wrong count, because the next line reads the first listener.
        ASSERT_EQ(button->onClick.size(), 1u);
        EXPECT_EQ(button->onClick[0].Handler(), handler);
    }
}

// The offer makes two requests at different times: a native advert as soon as it opens, then a
// reward advert after a yes or the platform's interstitial after a no.
TEST(AdEmptyLoopDialog, OffersANativeAdvertAndTheDialogOutsideTheFirstScene) {
    const char* platforms[] = {"VIVO", "MI", "OPPO"};
    for (const char* platform : platforms) {
        SCOPED_TRACE(platform);
        Bridge b(platform);
        b.ads->ShowLoopDialog();
        EXPECT_EQ(b.Calls(), Strings{"ADShowNative"}) << "native on every platform";
        EXPECT_TRUE(b.LoopDialog().activeInHierarchy());
        b.Click(b.LoopDialog(), "Button_Yes");
        EXPECT_FALSE(b.LoopDialog().activeSelf());
        EXPECT_EQ(eng::Time::timeScale(), 0);
        EXPECT_EQ(b.Calls(), Strings{"ADShowReward(Reward)"});
        // No reward was attached to this dialog, yet the answer still has to end the freeze.
        b.ads->ReceiveRewardFromAndroid("Reward");
        EXPECT_EQ(eng::Time::timeScale(), 1);

        b.ads->ShowLoopDialog();
        // Takes away the native request made by opening the dialog again, so the check below sees
        // only what the no asked for.
        b.Calls();
        b.Click(b.LoopDialog(), "Button_No");
        EXPECT_FALSE(b.LoopDialog().activeSelf());
        EXPECT_EQ(b.Calls(),
                  Strings{std::string(platform) == "OPPO" ? "ADShowNative" : "ADShowChaPing"});
    }
}

TEST(AdEmptyLoopDialog, TheFirstSceneGetsNothing) {
    // The second argument puts the bridge in the scene with build index 0, where the other tests
    // use 1. The canvas is there all the same, so only the index can hold the offer back.
    Bridge b("MI", 0);
    b.ads->ShowLoopDialog();
    EXPECT_TRUE(b.Calls().empty());
    EXPECT_FALSE(b.LoopDialog().activeSelf());
}

TEST(AdEmptyDialogs, AMissingDialogIsAnErrorLine) {
    LogCapture log;
    TestWorld tw;
    // Made without the canvas on purpose, so the dialog path leads nowhere.
    eng::GameObject& o = tw.world->CreateObject("AdEmpty");
    AdEmpty* ads = o.AddComponent<AdEmpty>();
    tw.Frames(1);
    ads->ShowRewardPanel("是否观看广告", [] {});
    EXPECT_TRUE(log.Contains("error: the advert bridge has no CustomCanvas/Panel/RewardDialog"));
    // Without a dialog the player cannot agree, so no request may be sent in their place.
    EXPECT_TRUE(tw.host.calls().empty());
}

TEST(Plat, HidesItsObjectEverywhereButOnOppo) {
    const std::pair<const char*, bool> cases[] = {{"VIVO", false}, {"MI", false}, {"OPPO", true}};
    for (const auto& [platform, shown] : cases) {
        SCOPED_TRACE(platform);
        Bridge b(platform);
        // Created after the bridge has loaded, so the platform is already known when this
        // component starts.
        eng::GameObject& o = b.tw.world->CreateObject("PrivacyButton");
        o.AddComponent<plat>();
        b.tw.Frames(1);
        EXPECT_EQ(o.activeSelf(), shown);
        // The line is written only when the object gets hidden, so it must be absent on OPPO.
        EXPECT_EQ(b.log.Contains("成功设置"), !shown);
    }
}

}  // namespace

namespace {

// The host reaches the game only through the bridge's own messages: a message
// to any other operation of the scene (here one that would open the store) is
// refused with an error line, and the game's messages still arrive.
TEST(HostMessages, ReachOnlyTheBridgesAnswerAndOffer) {
    live_run::LiveRun t;
    testing_support::LogCapture log;
    // Collects the error lines anew on every use. rfind with position 0 matches only at the very
    // start, so a line that merely mentions an error further on is not counted.
    auto errors = [&] {
        std::vector<std::string> out;
        for (const std::string& l : log.lines)
            if (l.rfind("error: ", 0) == 0) out.push_back(l);
        return out;
    };
    t.Frames(10);
    // Kept for comparison, since a refused message must leave the screen stack exactly as it was.
    const live_run::States before = t.stack();
    t.host.inbox().Post("MenuManager", "PushMenu", "1");
    // A posted message waits in the inbox, so frames have to run before its effect can be judged.
    t.Frames(2);
    EXPECT_EQ(t.stack(), before) << "a host message opened a screen";
    // Exactly one line, and an ASSERT because the next check reads the first element.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("PushMenu"), std::string::npos) << errors()[0];

    t.Play();
    t.host.inbox().Post("AdEmpty", "ShowLoopDialog", "");
    t.Frames(2);
    eng::Transform* dialog = AdEmpty::Instance()->transform().Find("CustomCanvas/Panel/LoopDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->gameObject().activeInHierarchy()) << "the bridge's own offer is the host's";
    // Sent through the inbox like the refused message, not called directly as in the tests above,
    // so the permitted route is covered as well.
    t.host.inbox().Post("AdEmpty", "ReceiveRewardFromAndroid", "Reward");
    t.Frames(2);
    // Still the single line from the refused PushMenu: both messages to the bridge went through
    // without adding another.
    EXPECT_EQ(errors().size(), 1u);
}

}  // namespace
