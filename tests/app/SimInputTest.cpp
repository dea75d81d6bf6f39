// Whatever a script, a save or the command line holds, lanes-sim answers with
// JSON lines: one error line for what it cannot carry out, and it goes on.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/prefs/PrefStore.h"
#include "platform/headless/TempFolder.h"
#include "tests/app/SimFixture.h"

using nlohmann::json;

namespace {

using simtest::Sim;

// Gives an empty string when the line has no error, so a search for the expected message fails and
// prints the line rather than throwing.
std::string ErrorOf(const json& j) {
    return j.contains("error") ? j["error"].get<std::string>() : "";
}

TEST(SimInput, BytesThatAreNotUtf8PrintAsReplacementCharacters) {
    const std::string bad = "caf\xe9\xff";
    struct Case {
        const char* source;
        std::vector<std::string> testBlocks;
        std::string lines;
        std::string (*found)(const std::vector<json>&);
    };
    const std::vector<Case> cases = {
        {"a bad script line",
         {},
         "jump" + bad + "\n",
         [](const std::vector<json>& out) { return out.empty() ? "" : ErrorOf(out[0]); }},
        {"a key in a line",
         {},
         "pref-int " + bad + " 3\n",
         [](const std::vector<json>& out) { return out.empty() ? "" : ErrorOf(out[0]); }},
        {"a string in a line",
         {},
         "pref-string word " + bad + "\n",
         [](const std::vector<json>& out) { return out.empty() ? "" : ErrorOf(out[0]); }},
        {"a test-block name",
         {bad},
         "dump\n",
         [](const std::vector<json>& out) {
             for (auto& line : out.at(0)["log"])
                 if (line.get<std::string>().find("block template") != std::string::npos)
                     return line.get<std::string>();
             return std::string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SimOptions o;
        o.testBlocks = c.testBlocks;
        Sim sim(o);
        std::vector<json> out = sim.Run(c.lines);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NE(c.found(out).find("caf\xef\xbf\xbd"), std::string::npos) << out[0].dump();
        // The run goes on, and a save holding such bytes still dumps.
        EXPECT_EQ(sim.Run("frames 1\ndump\n").size(), 1u);
    }
}

// A line that is not UTF-8 is not carried out: its error line shows the text with its
// bad bytes as U+FFFD, and nothing of it reaches the saves.
TEST(SimInput, ALineThatIsNotUtf8GetsAnErrorLineAndChangesNothing) {
    for (const char* bad : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
        SCOPED_TRACE(bad);
        Sim sim;
        std::vector<json> out = sim.Run(std::string("pref-string word x") + bad + "\n");
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NE(ErrorOf(out[0]).find("not UTF-8"), std::string::npos) << out[0].dump();
        EXPECT_FALSE(sim.Dump()["prefs"].contains("word"));
    }
    Sim sim;
    EXPECT_EQ(
        sim.Dump("pref-string word caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2")["prefs"]["word"],
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2");
}

// Stored strings that are not UTF-8 (a damaged save) print as U+FFFD on every way a
// dump leaves the game.
TEST(SimInput, EveryDumpOfASaveHoldingBadBytesPrintsThemAsReplacementCharacters) {
    headless::TempFolder data;
    eng::OpenSqlitePrefStore(data.path() / eng::kPrefFileName, [](const std::string&) {
    })->SetString("word", "caf\xe9\xff");
    SimOptions o;
    o.data = data.path();
    Sim sim(o);
    const std::string replaced = "caf\xef\xbf\xbd\xef\xbf\xbd";
    EXPECT_EQ(sim.Dump()["prefs"]["word"], replaced);
    std::string state;
    ASSERT_NO_THROW(state = sim.driver.State());
    EXPECT_EQ(json::parse(state)["prefs"]["word"], replaced);
}

// Numbers are decimal, and a value too small for its type is refused as one too large is.
TEST(SimInput, NumbersAreDecimalAndTooSmallIsRefusedAsTooLarge) {
    struct Case {
        const char* line;
        const char* error;  // nullptr: carried out
    };
    const Case cases[] = {
        {"wait 0x10", "wait takes a non-negative number of seconds"},
        {"wait 1e-400", "wait takes a non-negative number of seconds"},
        {"wait inf", "wait takes a non-negative number of seconds"},
        {"frames 0x10", "frames takes a non-negative integer"},
        {"pref-int k 0x10", "pref-int takes an integer"},
        {"pref-float k 0x1p3", "pref-float takes a number"},
        {"pref-float k 1e-50", "pref-float takes a number"},
        {"pref-float k -1e-46", "pref-float takes a number"},
        {"pref-float k 1e39", "pref-float takes a number"},
        {"pref-float k nan", "pref-float takes a number"},
        {"pref-float f 1e-40", nullptr},
        {"pref-float g +2.5", nullptr},
        {"pref-float h -0.125e1", nullptr},
        {"wait 0.5", nullptr},
    };
    Sim sim;
    sim.Run("frames 2\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<json> out = sim.Run(std::string(c.line) + "\n");
        if (!c.error) {
            EXPECT_TRUE(out.empty()) << out[0].dump();
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NE(ErrorOf(out[0]).find(c.error), std::string::npos) << out[0].dump();
    }
    const json dump = sim.Dump();
    EXPECT_FALSE(dump["prefs"].contains("k"));
    EXPECT_EQ(dump["prefs"]["g"], 2.5);
    EXPECT_EQ(dump["prefs"]["h"], -1.25);
    EXPECT_EQ(dump["frame"], 2 + 30);
    EXPECT_EQ(dump["soundsDropped"], 0) << "a dump says how many sounds it let go";
}

TEST(SimInput, NumbersOutOfRangeAndTrailingWordsGetOneErrorLine) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1e300", "wait takes a non-negative number of seconds"},
        {"spawn Coin 1 1e39", "spawn takes WHAT LANE DISTANCE"},
        {"drag 1e39 0 0 0", "drag takes X0 Y0 X1 Y1"},
        {"pref-float k 1e39", "pref-float takes a number"},
        {"dump now", "dump takes nothing"},
        {"quit now", "quit takes nothing"},
        {"relaunch now", "relaunch takes nothing"},
        {"call MenuManager.PushMenu 99999", "99999 is out of range (0 to 12)"},
        {"call MenuManager.PushMenu -1", "-1 is out of range (0 to 12)"},
    };
    Sim sim;
    sim.Run("frames 2\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<json> out = sim.Run(std::string(c.line) + "\n");
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NE(ErrorOf(out[0]).find(c.error), std::string::npos) << out[0].dump();
    }
    // Nothing above changed the game, and the script still runs.
    std::vector<json> out = sim.Run("dump\n");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["screen"], "MainMenu");
    EXPECT_EQ(out[0]["stack"], json::array({"MainMenu"}));
    EXPECT_FALSE(out[0]["prefs"].contains("k"));
}

// A front end that must stay live (the web page) runs a long line's frames in slices:
// the line runs some, the rest are owed and run when asked, and the next line waits.
TEST(SimInput, ALongLineRunsInSlicesWhenAsked) {
    Sim sim;
    sim.driver.SliceFrames(10);
    EXPECT_TRUE(sim.Run("wait 1\n").empty());
    EXPECT_EQ(sim.driver.owedFrames(), 50);
    EXPECT_EQ(json::parse(sim.driver.State())["frame"], 10);
    sim.driver.RunOwed(20);
    EXPECT_EQ(json::parse(sim.driver.State())["frame"], 30);
    sim.driver.RunOwed(1000);
    EXPECT_EQ(sim.driver.owedFrames(), 0);
    EXPECT_EQ(sim.Dump("frames 3\ntap")["frame"], 60 + 3 + 2) << "short lines run whole";
    sim.driver.SliceFrames(-1);
    EXPECT_EQ(sim.Dump("frames 100")["frame"], 165);
    EXPECT_EQ(sim.driver.owedFrames(), 0);
}

// The arguments reach the shell as they are, so callers quote their paths. Input comes from
// /dev/null, so the program cannot sit waiting for a script. The result is the status from
// `system`, not the plain exit code, and is only good for comparing with zero.
int RunSim(const std::string& args) {
    std::string cmd =
        std::string("'") + LANES_SIM_PATH + "' " + args + " </dev/null >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

TEST(SimInput, AFolderAsTheScriptIsRefused) {
    headless::TempFolder folder;
    // On Linux a folder can often be opened for reading and fails only when read, so it is a
    // separate case from the missing file below.
    EXPECT_NE(RunSim("'" + folder.path().string() + "'"), 0);
    EXPECT_NE(RunSim("'" + (folder.path() / "missing.sim").string() + "'"), 0);
}

}  // namespace
