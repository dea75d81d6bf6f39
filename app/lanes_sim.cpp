/*
 * Parses the command line, starts a SimDriver that prints to standard output and feeds it a script
 * file or, when none is named, standard input; complaints go to standard error, apart from the
 * driver's lines.
 */
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/SimDriver.h"

namespace {

// Returns 0 once the script has ended and 2 when the options, the script file or the game's start
// fail; an exception passes through to main, which returns 1.
int Run(int argc, char** argv) {
    std::string scriptPath, error;
    std::optional<SimOptions> options = SimOptions::Parse(argc, argv, scriptPath, error);
    if (!options) {
        std::cerr << "lanes-sim: " << error << "\n"
                  << "usage: lanes-sim [--data DIR] [--seed N] [--now YYYY-MM-DDTHH:MM:SS]\n"
                     "                 [--host none|VIVO|MI|OPPO] [--fps N] [--test-blocks A,B]"
                     " [SCRIPT]\n";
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
    // `file` is open here exactly when a path was given.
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
