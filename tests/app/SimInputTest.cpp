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
#include "platform/headless/TempFolder.h"
#include "tests/app/SimFixture.h"

using nlohmann::json;

namespace {

using simtest::Sim;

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
        {"a stored key",
         {},
         "pref-int " + bad + " 3\ndump\n",
         [](const std::vector<json>& out) {
             for (auto& [k, v] : out.at(0)["prefs"].items())
                 if (k.starts_with("caf")) return k;
             return std::string();
         }},
        {"a stored string",
         {},
         "pref-string word " + bad + "\ndump\n",
         [](const std::vector<json>& out) {
             return out.at(0)["prefs"].value("word", std::string());
         }},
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

int RunSim(const std::string& args) {
    std::string cmd =
        std::string("'") + LANES_SIM_PATH + "' " + args + " </dev/null >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

TEST(SimInput, AFolderAsTheScriptIsRefused) {
    headless::TempFolder folder;
    EXPECT_NE(RunSim("'" + folder.path().string() + "'"), 0);
    EXPECT_NE(RunSim("'" + (folder.path() / "missing.sim").string() + "'"), 0);
}

}  // namespace
