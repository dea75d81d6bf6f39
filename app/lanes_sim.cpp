#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Explorer.h"
#include "app/SimDriver.h"

namespace {

// `lanes-sim --explore SEED STEPS [--shrink-seconds S] [--keep-going] [--rule RULE]`.
int RunExplore(int argc, char** argv) {
    uint64_t seed = 0;
    long steps = 0;
    explore::ExploreOptions o;
    auto number = [](const char* text, auto& out) {
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        if (end == text || *end || !(v >= 0) || v > 1e15 || v != std::floor(v)) return false;
        out = static_cast<std::decay_t<decltype(out)>>(v);
        return true;
    };
    bool ok = argc >= 4 && number(argv[2], seed) && number(argv[3], steps);
    for (int i = 4; ok && i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--keep-going") {
            o.keepGoing = true;
        } else if (a == "--rule" && i + 1 < argc) {
            o.rule = argv[++i];
        } else if (a == "--shrink-seconds" && i + 1 < argc) {
            char* end = nullptr;
            o.shrinkSeconds = std::strtod(argv[++i], &end);
            ok = *end == '\0' && o.shrinkSeconds >= 0;
        } else {
            ok = false;
        }
    }
    if (!ok) {
        std::cerr << "usage: lanes-sim --explore SEED STEPS [--shrink-seconds S] [--keep-going]"
                     " [--rule RULE]\n"
                     "  SEED and STEPS are non-negative integers\n";
        return 2;
    }
    return explore::Explore(seed, static_cast<int>(std::min(steps, 100000000L)), o, std::cout);
}

int Run(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--explore") return RunExplore(argc, argv);
    std::string scriptPath, error;
    std::optional<SimOptions> options = SimOptions::Parse(argc, argv, scriptPath, error);
    if (!options) {
        std::cerr << "lanes-sim: " << error << "\n"
                  << "usage: lanes-sim [--data DIR] [--seed N] [--now YYYY-MM-DDTHH:MM:SS]\n"
                     "                 [--host none|VIVO|MI|OPPO] [--fps N] [--test-blocks A,B]"
                     " [SCRIPT]\n"
                     "       lanes-sim --explore SEED STEPS [--shrink-seconds S] [--keep-going]"
                     " [--rule RULE]\n";
        return 2;
    }
    std::ifstream file;
    if (!scriptPath.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(scriptPath, ec)) {
            std::cerr << "lanes-sim: the script " << scriptPath << " is a folder\n";
            return 2;
        }
        file.open(scriptPath);
        if (!file) {
            std::cerr << "lanes-sim: cannot read script " << scriptPath << "\n";
            return 2;
        }
    }
    SimDriver sim(*options, std::cout);
    if (!sim.Start(error)) {
        std::cerr << "lanes-sim: " << error << "\n";
        return 2;
    }
    sim.RunScript(scriptPath.empty() ? std::cin : file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever escapes the driver ends the run with a line, not an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "lanes-sim: stopped: " << e.what() << "\n";
        return 1;
    }
}
