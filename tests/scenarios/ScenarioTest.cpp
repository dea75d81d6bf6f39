// Runs every tests/scenarios/*.sim script through lanes-sim and compares its
// output, line by line, with the .expect file beside it.
//
// Script options go on a first line "# options: --seed 3 --host OPPO".
// The .expect file holds one JSON value per output line. Objects match when
// every expected key matches (other keys may exist); arrays and plain values
// must be equal. A string expected as "~text" matches any string containing text.
// {"~has": [A, B]} matches an array with an element matching each of A and B,
// in any order, beside others; {"~lacks": [A]} one with no element matching A.
//
// An error line in the game's log fails the scenario unless the script
// declares it with a line "# expect-error: text" (any log error containing
// text). The log after the last dump is checked too: the runner adds a dump.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::vector<std::string> Scripts() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(fs::path(LANES_SOURCE_DIR) / "tests" / "scenarios"))
        if (e.path().extension() == ".sim") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

// Empty when `actual` matches `expected`; otherwise where and how it differs.
std::string Mismatch(const json& expected, const json& actual, const std::string& path) {
    if (expected.is_object() && expected.size() == 1 &&
        (expected.contains("~has") || expected.contains("~lacks"))) {
        const bool has = expected.contains("~has");
        if (!actual.is_array()) return path + ": expected an array, got " + actual.dump();
        for (const json& want : expected.begin().value()) {
            bool found = false;
            for (const json& a : actual) found = found || Mismatch(want, a, path).empty();
            if (found != has)
                return path + (has ? ": nothing matches " : ": something matches ") + want.dump() +
                       " in " + actual.dump();
        }
        return {};
    }
    if (expected.is_object()) {
        if (!actual.is_object()) return path + ": expected an object, got " + actual.dump();
        for (auto& [k, v] : expected.items()) {
            if (!actual.contains(k)) return path + "." + k + ": missing";
            if (auto m = Mismatch(v, actual[k], path + "." + k); !m.empty()) return m;
        }
        return {};
    }
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size())
            return path + ": expected " + expected.dump() + ", got " + actual.dump();
        for (size_t i = 0; i < expected.size(); ++i)
            if (auto m = Mismatch(expected[i], actual[i], path + "[" + std::to_string(i) + "]");
                !m.empty())
                return m;
        return {};
    }
    if (expected.is_string() && expected.get<std::string>().starts_with("~")) {
        std::string needle = expected.get<std::string>().substr(1);
        if (actual.is_string() && actual.get<std::string>().find(needle) != std::string::npos)
            return {};
        return path + ": expected text containing '" + needle + "', got " + actual.dump();
    }
    if (expected.is_number() && actual.is_number()) {
        if (std::abs(expected.get<double>() - actual.get<double>()) <= 1e-6) return {};
        return path + ": expected " + expected.dump() + ", got " + actual.dump();
    }
    if (expected != actual)
        return path + ": expected " + expected.dump() + ", got " + actual.dump();
    return {};
}

// An error in the game's log is a failure unless the script expects it.
void CheckLogLine(const std::string& line, const std::vector<std::string>& allowed) {
    if (!line.starts_with("error: ")) return;
    for (const std::string& a : allowed)
        if (line.find(a) != std::string::npos) return;
    ADD_FAILURE() << "unexpected error in the log: " << line
                  << " (declare it with '# expect-error: ...' if the script means it)";
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, MatchesExpectations) {
    fs::path dir = fs::path(LANES_SOURCE_DIR) / "tests" / "scenarios";
    fs::path script = dir / (GetParam() + ".sim");
    fs::path expect = dir / (GetParam() + ".expect");
    ASSERT_TRUE(fs::exists(expect)) << "no " << expect.filename();

    std::string options;
    const std::vector<std::string> scriptLines = Lines(ReadFile(script));
    std::string first = scriptLines.empty() ? "" : scriptLines[0];
    const std::string tag = "# options:";
    if (first.starts_with(tag)) options = first.substr(tag.size());
    std::vector<std::string> allowed;
    const std::string allow = "# expect-error:";
    for (const std::string& l : scriptLines)
        if (l.starts_with(allow)) {
            std::string text = l.substr(allow.size());
            text.erase(0, text.find_first_not_of(' '));
            allowed.push_back(text);
        }

    // The script, then one more dump for what the log said after its last one.
    std::string cmd = "{ cat '" + script.string() + "'; printf '\\ndump\\n'; } | '" +
                      std::string(LANES_SIM_PATH) + "' " + options;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "lanes-sim failed to run";

    std::vector<std::string> got = Lines(output), want = Lines(ReadFile(expect));
    // The added dump prints unless the script quit first.
    if (got.size() == want.size() + 1) {
        json last = json::parse(got.back(), nullptr, false);
        if (last.is_object() && last.contains("frame")) {
            got.pop_back();
            for (const auto& line : last.value("log", json::array()))
                if (line.is_string()) CheckLogLine(line.get<std::string>(), allowed);
        }
    }
    for (const std::string& line : got) {
        json a = json::parse(line, nullptr, false);
        if (a.is_object() && a.contains("log") && a["log"].is_array())
            for (const auto& l : a["log"])
                if (l.is_string()) CheckLogLine(l.get<std::string>(), allowed);
    }
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        if (i >= got.size()) {
            ADD_FAILURE() << "output line " << i + 1 << " missing; expected " << want[i];
            continue;
        }
        if (i >= want.size()) {
            ADD_FAILURE() << "unexpected output line " << i + 1 << ": " << got[i];
            continue;
        }
        json a = json::parse(got[i], nullptr, false);
        json e = json::parse(want[i], nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << "bad expectation line " << i + 1;
        ASSERT_FALSE(a.is_discarded()) << "output line " << i + 1 << " is not JSON: " << got[i];
        std::string m = Mismatch(e, a, "line " + std::to_string(i + 1));
        EXPECT_TRUE(m.empty()) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Scenario, ::testing::ValuesIn(Scripts()),
                         [](const auto& param) { return param.param; });

}  // namespace
