#include <fstream>
#include <iostream>

#include "app/SimDriver.h"

int main(int argc, char** argv) {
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
