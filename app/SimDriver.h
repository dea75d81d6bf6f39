#pragma once
// The headless scenario driver behind lanes-sim: runs the real game scene at
// a fixed frame rate and carries out script lines, printing JSON lines.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"

struct SimOptions {
    std::optional<std::filesystem::path> data;  // none: a temporary folder
    uint64_t seed = 1;
    std::optional<eng::LocalDateTime> now;  // none: the machine's local time
    std::string host = "none";              // none | VIVO | MI | OPPO
    int fps = 60;
    std::vector<std::string> testBlocks;

    // Parses the command line; on a bad option fills `error`. `script` gets
    // the script path if one was given.
    static std::optional<SimOptions> Parse(int argc, char** argv, std::string& script,
                                           std::string& error);
};

class SimDriver {
  public:
    SimDriver(SimOptions options, std::ostream& out);
    ~SimDriver();
    // Starts the game; false (with `error`) when it cannot start.
    bool Start(std::string& error);
    // Carries out one script line; false after `quit`.
    bool RunLine(const std::string& line);
    // Runs every line of `in` until its end or `quit`.
    void RunScript(std::istream& in);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
