// A damaged save on disk: the game says so once, keeps the damaged file, and
// starts on an empty store that it then saves into.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/headless/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Writes the script into the data folder, runs lanes-sim on it through the shell and returns all
// it printed. A non-zero exit fails the test but the output still comes back. The paths stand in
// single quotes, so spaces are fine but a single quote in a path would break the command.
std::string RunSim(const fs::path& data, const std::string& script) {
    fs::path file = data / "script.sim";
    // The unnamed stream closes at the end of this statement, so the whole script is on disk
    // before the process opens it.
    std::ofstream(file) << script;
    std::string cmd = std::string("'") + LANES_SIM_PATH + "' --data '" + data.string() + "' '" +
                      file.string() + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    EXPECT_EQ(pclose(pipe), 0);
    return out;
}

TEST(CorruptSave, IsMovedAsideReportedOnceAndTheGameStartsEmpty) {
    headless::TempFolder data;
    const std::string garbage = "this was never a store\n";
    std::ofstream(data.path() / "prefs.sqlite") << garbage;

    // Only `dump` prints here, so the output is one JSON document; a second printed line would
    // make the parse throw.
    std::string out = RunSim(data.path(), "frames 2\npref-int coins 7\ndump\n");
    auto dump = nlohmann::json::parse(out);
    ASSERT_TRUE(dump.contains("log"));
    int errors = 0;
    for (auto& line : dump["log"])
        if (line.get<std::string>().find("is not readable") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(dump["screen"], "MainMenu");
    EXPECT_EQ(dump["prefs"]["coins"], 7);

    int aside = 0;
    for (auto& e : fs::directory_iterator(data.path())) {
        std::string name = e.path().filename().string();
        if (name.starts_with("prefs.sqlite.unreadable-")) {
            ++aside;
            std::ifstream in(e.path());
            // The extra parentheses keep the compiler from reading this as a function declaration.
            std::string kept((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, garbage) << "the damaged file is kept as it was";
        }
    }
    EXPECT_EQ(aside, 1);

    // The new store is a good one: the next launch reads it without complaint.
    out = RunSim(data.path(), "dump\n");
    // This script sets no coins, so the 7 can only come from the store the first launch wrote.
    dump = nlohmann::json::parse(out);
    EXPECT_EQ(dump["prefs"]["coins"], 7);
    for (auto& line : dump["log"])
        EXPECT_EQ(line.get<std::string>().find("not readable"), std::string::npos);
}

}  // namespace
