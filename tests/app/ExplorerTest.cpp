// The explorer's pieces that can go wrong on their own: its checks on
// hand-written dumps, its shrinker on toy scripts, the options line of the
// scripts it prints, and its replays of scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Explorer.h"
#include "app/Invariants.h"

using explore::Invariants;
using explore::Json;

namespace {

// A dump of a game with `top` on the navigation stack, as lanes-sim prints
// one, with only what the checks read.
Json Dump(const std::string& top, const std::string& runState = "Start", double timeScale = 1) {
    // An ordinary screen lies over MainMenu and is the only one shown: STORE gives the stack
    // MainMenu, STORE and the screens STORE. GameOver and HighScorePanel keep the HUD shown
    // beneath them, and the HighScorePanel lines come last because they replace what the shared
    // lines set.
    Json stack = Json::array({"MainMenu"});
    if (top != "MainMenu") stack.push_back(top);
    Json screens = Json::array({top});
    if (top == "GameOver" || top == "HighScorePanel") screens = {"HUDController", top};
    if (top == "GameOver" || top == "HighScorePanel") stack = {"MainMenu", "HUDController", top};
    if (top == "HighScorePanel") screens = {"HUDController", "GameOver", top};
    if (top == "HighScorePanel") stack = {"MainMenu", "HUDController", "GameOver", top};
    // The defaults are meant to break no rule, so a test changes just the field it is about. The
    // clip follows the run state and not the screen: GameOver with the state Playing still gets
    // Run_d2, which the row about a continue relies on.
    return {{"frame", 100},
            {"timeScale", timeScale},
            {"runState", runState},
            {"screen", top},
            {"stack", stack},
            {"screens", screens},
            {"runner",
             {{"clip", runState == "GameOver" ? "DeathOne_d1" : "Run_d2"},
              {"rolling", false},
              {"lane", 1}}},
            {"powerups", {{"unicorn", false}, {"jetpack", false}}},
            {"camera", {{"cullingMask", -1}}},
            {"prefs", {{"coins", 500}}},
            {"prefTypes", {{"coins", "int"}}},
            {"hostCalls", Json::array()},
            {"log", Json::array()},
            {"buttons", Json::array()},
            {"texts", Json::array()},
            {"models", {{"playerFBX", true}, {"jetPackObject", false}, {"unicornGirls", {false}}}}};
}

// A run with its pause button in reach. That button is what sets a stopped run apart from the
// pause board in the table below: InRun(0) is a run standing still, while the same dump without
// the button is an accepted pause.
Json InRun(double timeScale = 1) {
    Json d = Dump("HUDController", "Playing", timeScale);
    d["buttons"].push_back({{"name", "PauseButton"},
                            {"handler", "HudController.PauseCallBack"},
                            {"shown", true},
                            {"interactable", true},
                            {"reachable", true},
                            {"rect", {457, 877, 70, 70}}});
    return d;
}

// `d` with a button; `reachable` false puts something over it.
Json With(Json d, const std::string& name, const std::string& handler, bool reachable = true,
          Json rect = {100, 100, 100, 50}) {
    // Works on its own copy, so one base dump can serve several variants. The button is shown and
    // interactable in each case; only its reach varies.
    d["buttons"].push_back({{"name", name},
                            {"handler", handler},
                            {"shown", true},
                            {"interactable", true},
                            {"reachable", reachable},
                            {"rect", rect}});
    return d;
}

// Dump starts with 500 coins, so 510 is a gain of 10 and 100 a loss of 400.
Json Coins(Json d, long long coins) {
    d["prefs"]["coins"] = coins;
    return d;
}

// Keeps the order and the repeats of the violations, so comparing with a whole list also catches a
// rule that fires twice or one that was not expected.
std::vector<std::string> Rules(const std::vector<explore::Violation>& broken) {
    std::vector<std::string> rules;
    for (const auto& v : broken) rules.push_back(v.rule);
    return rules;
}

// Each row is one script line with the dump before it and the dump after it, and the exact rules
// that step should break. An empty list means the step must pass.
TEST(ExplorerInvariants, OneStepAgainstItsRules) {
    struct Case {
        const char* what;
        std::string line;
        Json before, after;
        std::vector<std::string> broken;
    };
    Json paused = With(InRun(0), "ResumeButton", "HudController.ResumeCallBack");
    Json board = Dump("HUDController", "Playing", 0);  // the board hides the side controls
    Json watch = With(Dump("GameOver", "GameOver", 0), "YesButton", "");
    // Both buttons are out of reach, the pause button at index 0 included, because one reachable
    // button would be enough to press something.
    Json veiled = With(InRun(), "UnicornBadge", "HudController.OpenDoubleTapPopUp", false);
    veiled["buttons"][0]["reachable"] = false;
    veiled["texts"].push_back({{"text", "LOADING..."}});
    // Differs from `veiled` only in lacking the LOADING... text, which shows that the text is what
    // excuses the unreachable buttons.
    Json covered = veiled;
    covered["texts"] = Json::array();
    // 32 has a single bit set, where the -1 in Dump has them all.
    Json mask = InRun();
    mask["camera"]["cullingMask"] = 32;
    Json nobody = InRun();
    nobody["models"]["playerFBX"] = false;
    Json riding = InRun();
    // The player model is hidden as in `nobody`, but one of the unicornGirls is shown, and that
    // counts as a visible runner.
    riding["models"] = {{"playerFBX", false}, {"jetPackObject", false}, {"unicornGirls", {true}}};
    Json riderAtEnd = Dump("GameOver", "GameOver");
    riderAtEnd["models"]["unicornGirls"] = {true};
    Json runningDead = Dump("GameOver", "GameOver");
    runningDead["runner"]["clip"] = "Run_d2";
    Json logged = InRun();
    logged["log"].push_back("error: something broke");
    // The pause button belongs to the HUD, which stays shown under the high-score panel; the
    // expected text names both the button and the screen it lies over.
    Json overHigh =
        With(Dump("HighScorePanel", "GameOver"), "PauseButton", "HudController.PauseCallBack");
    Json store = With(Dump("STORE"), "BuyMagnet", "_StoreManagers.BuyMagnet");
    // A tap line names no button, so what excuses the payment is this button in a dump. The tap
    // row has it before the step and the double-tap row only after it; the row with it in neither
    // reports the loss.
    Json offer = With(Dump("GameOver", "GameOver"), "SaveMeButton", "GameOverPannel.SaveCallBack",
                      true, {170, 430, 200, 100});
    // Time is still stopped and the resume button is gone, but the count is on screen. A bare
    // InRun(0) after a wait is reported as a run that stands still.
    Json counting = InRun(0);
    counting["texts"].push_back({{"name", "ResumeCount"}, {"text", "3"}});
    // The stack still names MainMenu while no screen is shown.
    Json screenless = Dump("MainMenu");
    screenless["screens"] = Json::array();
    // The stack ends in STORE, but the field for the current screen says MainMenu.
    Json disagree = Dump("STORE");
    disagree["screen"] = "MainMenu";
    // Many rows are near twins, one allowed and one not, so that a check which never fires fails
    // the table as surely as one which fires too often. Coins falling to 100 in the store, for
    // example, pass after a press of BuyMagnet and fail after a wait.
    const Case cases[] = {
        {"a run that goes on", "wait 1", InRun(), InRun(), {}},
        {"a pause holds the run", "press PauseButton", InRun(), paused, {}},
        {"time under the pause panel",
         "wait 1",
         paused,
         With(InRun(), "ResumeButton", "HudController.ResumeCallBack"),
         {"time-runs-under-pause-panel"}},
        {"the board holds the run", "key Escape", InRun(), board, {}},
        {"time under the board",
         "wait 1",
         board,
         Dump("HUDController", "Playing"),
         {"time-runs-under-pause-board"}},
        {"a run that stands still", "wait 1", InRun(), InRun(0), {"run-stands-still"}},
        {"watching asks with time stopped",
         "press AdButton",
         Dump("GameOver", "GameOver"),
         watch,
         {}},
        {"time under the question",
         "wait 1",
         watch,
         With(Dump("GameOver", "GameOver"), "YesButton", ""),
         {"time-runs-under-watch-ad"}},
        {"the high-score panel stopped",
         "wait 1",
         Dump("HighScorePanel", "GameOver"),
         Dump("HighScorePanel", "GameOver", 0),
         {"high-score-panel-stands-still"}},
        {"the loading veil covers the run", "press PlayButton", Dump("MainMenu"), veiled, {}},
        {"nothing to press on top", "wait 1", InRun(), covered, {"screen-covered"}},
        {"the run not drawn", "wait 1", InRun(), mask, {"run-not-drawn"}},
        {"no runner in the run", "wait 1", InRun(), nobody, {"runner-not-shown"}},
        {"a ride shows the rider", "doubletap", InRun(), riding, {}},
        {"the rider at the end", "wait 1", InRun(), riderAtEnd, {"rider-at-game-over"}},
        {"an error in the log", "wait 1", InRun(), logged, {"error-logged"}},
        {"running after the crash",
         "wait 1",
         Dump("GameOver", "GameOver"),
         runningDead,
         {"runner-runs-at-game-over"}},
        {"running again after a continue",
         "press SaveMeButton",
         Dump("GameOver", "GameOver"),
         Dump("GameOver", "Playing"),
         {}},
        {"the HUD over the high score",
         "wait 1",
         Dump("GameOver", "GameOver"),
         overHigh,
         {"button-over-its-screen: PauseButton over HighScorePanel"}},
        {"a screen on top but hidden", "wait 1", Dump("MainMenu"), screenless, {"top-not-shown"}},
        {"the manager and the stack disagree",
         "wait 1",
         Dump("STORE"),
         disagree,
         {"screen-state-differs"}},
        {"coins picked up in a run", "wait 1", InRun(), Coins(InRun(), 510), {}},
        {"coins from nowhere in the menu",
         "wait 1",
         Dump("MainMenu"),
         Coins(Dump("MainMenu"), 900),
         {"coins-rose-unearned"}},
        {"coins spent in the store", "press BuyMagnet", store, Coins(store, 100), {}},
        {"coins gone in the store", "wait 1", store, Coins(store, 100), {"coins-fell-unspent"}},
        {"a tap on the paid continue", "tap", offer, Coins(offer, 300), {}},
        {"a double tap whose second tap meets the continue as it comes up",
         "doubletap",
         Dump("GameOver", "GameOver"),
         Coins(offer, 300),
         {}},
        {"a double tap that pays with no continue there",
         "doubletap",
         Dump("GameOver", "GameOver"),
         Coins(Dump("GameOver", "GameOver"), 300),
         {"coins-fell-unspent"}},
        {"the count before a paused run goes on", "press ResumeButton", paused, counting, {}},
        {"a balance that wrapped",
         "wait 1",
         InRun(),
         Coins(InRun(), -2147483000LL),
         {"coins-below-zero"}},
        {"coins written by the script",
         "pref-int coins 7",
         Dump("MainMenu"),
         Coins(Dump("MainMenu"), 7),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new checker for each row, since it remembers earlier steps and one row must not excuse
        // or spoil the next.
        Invariants checks;
        // What this step reports is dropped: the jump from the menu to `before` only sets the
        // scene.
        checks.Check("frames 2", Dump("MainMenu"), c.before, {});  // the game has run
        EXPECT_EQ(Rules(checks.Check(c.line, c.before, c.after, {})), c.broken);
    }
}

TEST(ExplorerInvariants, AnAcceptedAdvertHoldsTheRunUntilTheHostAnswersOrTheRunIsAnother) {
    Json offer = With(InRun(), "Button_Yes", "AdEmpty.Btn_YesLoop");
    Json asked = InRun(0);
    // The request reaches the checker through the host calls in the dump after the press, not
    // through the button's name alone; from here one request is open.
    asked["hostCalls"].push_back({{"method", "ADShowReward"}, {"args", {"Reward"}}});
    Invariants checks;
    checks.Check("frames 2", Dump("MainMenu"), offer, {});
    EXPECT_TRUE(checks.Check("press Button_Yes", offer, asked, {}).empty());
    EXPECT_EQ(checks.openRewardRequests(), 1);
    EXPECT_TRUE(checks.Check("wait 3", InRun(0), InRun(0), {}).empty()) << "the advert plays";
    EXPECT_TRUE(checks.Check("host Reward", InRun(0), InRun(0), {}).empty())
        << "the answer is handled in the next frame";
    // The answer's own step may still end with time stopped, but the next one may not. The same
    // pair of dumps passed in the two steps before, so it is the checker's memory that decides.
    EXPECT_EQ(Rules(checks.Check("wait 1", InRun(0), InRun(0), {})),
              std::vector<std::string>{"run-stands-still"});

    // Never answered: a run started afterwards must not inherit the freeze.
    Invariants later;
    // The same question asked in the store, with no run going on.
    Json menuOffer = With(Dump("STORE"), "Button_Yes", "AdEmpty.Btn_Yes");
    later.Check("frames 2", Dump("MainMenu"), menuOffer, {});
    EXPECT_TRUE(later.Check("press Button_Yes", menuOffer, Dump("STORE", "Start", 0), {}).empty());
    EXPECT_TRUE(
        later.Check("wait 1", Dump("STORE", "Start", 0), Dump("MainMenu", "Start", 0), {}).empty());
    // Stopped time passed in the store and on the menu; the first step that leads into a run
    // reports it, although no answer to the advert ever came.
    EXPECT_EQ(Rules(later.Check("press PlayButton", Dump("MainMenu", "Start", 0), InRun(0), {})),
              std::vector<std::string>{"run-stands-still"});
}

TEST(ExplorerInvariants, ARewardPaysOnlyForAnAdvertAskedFor) {
    Json menu = Dump("MainMenu");
    Json asked = menu;
    asked["hostCalls"].push_back({{"method", "ADShowReward"}, {"args", {"Reward"}}});
    Invariants checks;
    // The request stands in the dump after this step, so the checker counts one advert as asked
    // for before the first answer comes.
    checks.Check("frames 2", menu, asked, {});
    EXPECT_TRUE(checks.Plausible("host Reward"));
    EXPECT_TRUE(checks.Check("host Reward", menu, menu, {}).empty());
    // 500 coins plus a reward of 15000. The answer's own step left the balance alone, so the right
    // to be paid has to last into the following step.
    EXPECT_TRUE(checks.Check("wait 0.5", menu, Coins(menu, 15500), {}).empty())
        << "paid in the frame after the answer";
    // Said twice: the second answer pays nothing.
    EXPECT_TRUE(checks.Plausible("host Reward"));
    // A repeated answer may be sent, but it brings no second right to coins: the rise from 15500
    // to 30500 is reported.
    EXPECT_TRUE(checks.Check("host Reward", Coins(menu, 15500), Coins(menu, 15500), {}).empty());
    EXPECT_EQ(Rules(checks.Check("wait 0.5", Coins(menu, 15500), Coins(menu, 30500), {})),
              std::vector<std::string>{"coins-rose-unearned"});
}

TEST(ExplorerInvariants, ARideEndingFromAnEarlierSceneShowsAsACutRoll) {
    Json rolling = InRun();
    // Replaces the whole runner entry, so the lane is gone from these dumps as well.
    rolling["runner"] = {{"clip", "Roll"}, {"rolling", true}};
    Json cut = InRun();
    // A running clip while `rolling` is still true is how a cut roll shows in a dump.
    cut["runner"] = {{"clip", "Run_d2"}, {"rolling", true}};
    Json riding = InRun();
    riding["powerups"]["unicorn"] = true;
    struct Case {
        const char* what;
        bool rodeHere;
        std::vector<std::string> broken;
    };
    const Case cases[] = {{"no ride in this scene", false, {"old-ride-ends-a-roll"}},
                          {"this scene's own ride ends", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Invariants checks;
        // The two cases differ only here, in whether a dump of this scene ever had the unicorn on.
        // The roll and its cut are the same dumps in both.
        checks.Check("frames 2", Dump("MainMenu"), c.rodeHere ? riding : InRun(), {});
        checks.Check("swipe down", InRun(), rolling, {});
        EXPECT_EQ(Rules(checks.Check("wait 0.3", rolling, cut, {})), c.broken);
    }
}

TEST(ExplorerInvariants, ARelaunchReadsBackEverySaveAndScriptErrorsCount) {
    Json before = Dump("MainMenu");
    before["prefs"]["highScore"] = 40;
    before["prefTypes"]["highScore"] = "int";
    Json fresh = before;
    // Only the screen lists are emptied. The saves stay as they were, so this dump should pass,
    // and the two copies below each spoil one thing about the saves.
    fresh["stack"] = Json::array();
    fresh["screens"] = Json::array();
    Json lost = fresh;
    lost["prefs"]["highScore"] = 0;
    Json retyped = fresh;
    // The value is still 40 but its type has changed, which counts as a lost save just as the
    // value 0 does.
    retyped["prefTypes"]["highScore"] = "float";
    Invariants checks;
    checks.Check("frames 2", Dump("MainMenu"), before, {});
    EXPECT_TRUE(checks.Check("relaunch", before, fresh, {}).empty())
        << "a fresh game shows its screens from its first frame";
    EXPECT_EQ(Rules(checks.Check("relaunch", before, lost, {})),
              std::vector<std::string>{"relaunch-loses-a-save"});
    EXPECT_EQ(Rules(checks.Check("relaunch", before, retyped, {})),
              std::vector<std::string>{"relaunch-loses-a-save"});
    // The last argument carries the errors of the script itself. The dumps are equal, so the one
    // violation comes from that error alone.
    EXPECT_EQ(Rules(checks.Check("press Nothing", before, before, {"line 9: no shown button"})),
              std::vector<std::string>{"script-line-failed"});
}

TEST(ExplorerInvariants, OnlyLinesAPlayerOrAHostCouldSendArePlausible) {
    // One checker answers all of these and remembers the lines it accepted, so their order
    // matters. The focus is lost once, the second loss is refused, and a single regain then makes
    // presses possible again. A wait passes in the background where a swipe does not.
    Invariants checks;
    EXPECT_FALSE(checks.Plausible("focus in")) << "never lost";
    EXPECT_FALSE(checks.Plausible("host Reward")) << "no advert asked for";
    EXPECT_TRUE(checks.Plausible("host fail"));
    EXPECT_TRUE(checks.Plausible("focus out"));
    EXPECT_FALSE(checks.Plausible("focus out")) << "lost twice";
    EXPECT_FALSE(checks.Plausible("swipe left")) << "no touch in the background";
    EXPECT_TRUE(checks.Plausible("wait 2"));
    EXPECT_TRUE(checks.Plausible("focus in"));
    EXPECT_TRUE(checks.Plausible("press PlayButton"));
}

// ------------------------------------------------------------------ shrink

// Fails at the line that completes `needed` in order, if the script has them.
explore::FailsAt InOrder(std::vector<std::string> needed) {
    // Captures `needed` by value, since the returned function outlives this call's parameter.
    return [needed](const std::vector<std::string>& lines) -> std::optional<size_t> {
        // Starts at 0 on each call, so the same function can judge one candidate after another.
        // With c, q, r needed, the script c, x, q, r moves it to 1, 2 and 3 and returns index 3.
        // An empty `needed` never fails.
        size_t next = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            if (next < needed.size() && lines[i] == needed[next] && ++next == needed.size())
                return i;
        return std::nullopt;
    };
}

double Seconds(const std::string& line) {
    // "wait 1.5" gives 1.5 and other lines count as no time. What follows "wait " must be a
    // number, or std::stod throws.
    return line.rfind("wait ", 0) == 0 ? std::stod(line.substr(5)) : 0;
}

TEST(ExplorerShrink, KeepsOnlyWhatTheFailureNeeds) {
    // Of 26 letters, three matter: c stands apart and q and r are neighbours, so the shrinker has
    // to cut before, between and after them.
    std::vector<std::string> lines;
    for (char c = 'a'; c <= 'z'; ++c) lines.push_back(std::string(1, c));
    explore::ShrinkStats stats;
    EXPECT_EQ(explore::Shrink(lines, InOrder({"c", "q", "r"}), 60, &stats),
              (std::vector<std::string>{"c", "q", "r"}));
    EXPECT_GT(stats.tries, 0u);
    EXPECT_FALSE(stats.outOfTime);
}

TEST(ExplorerShrink, MakesWaitsOneAndShort) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        double least;  // the failure needs this much waiting before "x"
        std::vector<std::string> shrunk;
    };
    // The expected waits are the long ones joined and cut while the script still fails. 8 may go
    // down to 2, as 1 would be under 1.5; 2 and 2 become one wait of 4, as half of that would be
    // under 3; with nothing needed the wait goes altogether.
    const Case cases[] = {
        {"one long wait", {"wait 8", "y", "x", "z"}, 1.5, {"wait 2", "x"}},
        {"waits in a row", {"wait 2", "wait 2", "x"}, 3, {"wait 4", "x"}},
        {"a wait not needed", {"wait 5", "x"}, 0, {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double least = c.least;
        auto fails = [least](const std::vector<std::string>& lines) -> std::optional<size_t> {
            double waited = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                // Counts only the waiting before "x", so a wait moved behind it would not help.
                if (lines[i] == "x" && waited >= least) return i;
                waited += Seconds(lines[i]);
            }
            return std::nullopt;
        };
        EXPECT_EQ(explore::Shrink(c.lines, fails, 60), c.shrunk);
    }
}

TEST(ExplorerShrink, LeavesOutLostAndRegainedFocusTogether) {
    // A script whose focus lines do not pair up cannot be played: it fails nothing.
    auto fails = [](const std::vector<std::string>& lines) -> std::optional<size_t> {
        // Taking out "focus out" alone sends this to -1 at "focus in", and the script then fails
        // nothing. That removal can't be kept by itself, yet both lines have to be gone in the
        // end.
        int out = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == "focus out" && ++out > 1) return std::nullopt;
            if (lines[i] == "focus in" && --out < 0) return std::nullopt;
            if (lines[i] == "x") return i;
        }
        return std::nullopt;
    };
    EXPECT_EQ(explore::Shrink({"a", "focus out", "b", "focus in", "x"}, fails, 60),
              std::vector<std::string>{"x"});
}

TEST(ExplorerShrink, StopsWhenItsTimeIsUp) {
    explore::ShrinkStats stats;
    const std::vector<std::string> lines{"a", "b", "x"};
    // With no time to spend, the script comes back whole although "x" alone would fail, and not
    // one candidate is tried.
    EXPECT_EQ(explore::Shrink(lines, InOrder({"x"}), 0, &stats), lines);
    EXPECT_EQ(stats.tries, 0u);
    EXPECT_TRUE(stats.outOfTime);
}

// ------------------------------------------------------------------ setup and replay

TEST(ExplorerSetup, TheOptionsLineGivesLanesSimTheSameGame) {
    for (uint64_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(seed);
        const explore::Setup setup = explore::Setup::FromSeed(seed);
        EXPECT_EQ(setup.seed, seed);
        const std::string line = setup.OptionsLine();
        // The leading # lets the line stand in a script as a comment. The prefix is 11 characters
        // long, which is where the substr below starts.
        ASSERT_EQ(line.rfind("# options: ", 0), 0u) << line;
        // Parse takes an argv, whose first entry is the program's name.
        std::vector<std::string> words{"lanes-sim"};
        std::istringstream in(line.substr(11));
        for (std::string w; in >> w;) words.push_back(w);
        // These pointers lead into the strings of `words`, so nothing may be added to `words` from
        // here until Parse is done.
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        std::string script, error;
        std::optional<SimOptions> parsed =
            SimOptions::Parse(static_cast<int>(argv.size()), argv.data(), script, error);
        ASSERT_TRUE(parsed) << error;
        const SimOptions used = setup.Options();
        EXPECT_EQ(parsed->seed, used.seed);
        EXPECT_EQ(parsed->host, used.host);
        EXPECT_EQ(parsed->testBlocks, used.testBlocks);
        // Both clocks must be set before the next two lines dereference them.
        ASSERT_TRUE(parsed->now && used.now);
        EXPECT_EQ(parsed->now->hour, used.now->hour);
        EXPECT_EQ(parsed->now->day, used.now->day);
        EXPECT_TRUE(script.empty());
    }
}

TEST(ExplorerReplay, FindsTheLineThatBreaksARuleAndPlaysOnlyWhatCouldHappen) {
    const explore::Setup setup = explore::Setup::FromSeed(5);
    // The spawn line fails as a script line, and the finding's line counts from 0, so index 1 is
    // the second line.
    std::optional<explore::Finding> f =
        explore::Replay(setup, {"frames 2", "spawn Nothing 1 20", "wait 1"});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->rule, "script-line-failed");
    EXPECT_EQ(f->line, 1u);
    // The same script breaks script-line-failed here too, but a replay given a rule reports no
    // other.
    EXPECT_FALSE(explore::Replay(setup, {"frames 2", "spawn Nothing 1 20"}, "coins-below-zero"))
        << "only the rule asked for";
    // Here and in the next replay the spawn line would still break a rule. An implausible line
    // before it means that there is no finding at all.
    EXPECT_FALSE(explore::Replay(setup, {"frames 2", "focus in", "spawn Nothing 1 20"}))
        << "focus regained that was never lost";
    EXPECT_FALSE(explore::Replay(setup, {"frames 2", "press PauseButton", "spawn Nothing 1 20"}))
        << "a press of a button that is not there";
    // A healthy start of a run gives no finding, so the empty results above are not the only way
    // to get one.
    EXPECT_FALSE(explore::Replay(setup, {"frames 2", "press PlayButton", "wait 1.5"}));

    std::ostringstream out;
    EXPECT_EQ(
        explore::Check(setup.Options(), {"# a comment", "frames 2", "press NoSuchButton"}, out), 1);
    EXPECT_NE(out.str().find("line 3 'press NoSuchButton' breaks script-line-failed"),
              std::string::npos)
        << out.str();
}

}  // namespace
