/*
 * Runs game scenarios from the command line. Run picks one of three modes by the first argument:
 * exploring from a seed, checking a script, or plainly running a script from a file or standard
 * input. Results go to stdout and complaints to stderr. Arguments or scripts that can't be used
 * give exit code 2, and an exception that reaches main gives 1.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "app/Explorer.h"
#include "app/SimDriver.h"

namespace {

// `lanes-sim --explore SEED STEPS [--shrink-seconds S] [--keep-going] [--rule RULE]`.
int RunExplore(int argc, char** argv) {
    uint64_t seed = 0;
    long steps = 0;
    explore::ExploreOptions o;
    // Reads a whole number through a double, so "1e3" counts as 1000. Writing !(v >= 0) also
    // refuses NaN, and the 1e15 limit refuses infinity and stays where a double still holds each
    // integer exactly.
    auto number = [](const char* text, auto& out) {
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        if (end == text || *end || !(v >= 0) || v > 1e15 || v != std::floor(v)) return false;
        out = static_cast<std::decay_t<decltype(out)>>(v);
        return true;
    };
    // The count is tested first, so argv[2] and argv[3] are read only when they exist.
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
            // Also reached when --rule or --shrink-seconds comes last, with no value after it.
            ok = false;
        }
    }
    if (!ok) {
        std::cerr << "usage: lanes-sim --explore SEED STEPS [--shrink-seconds S] [--keep-going]"
                     " [--rule RULE]\n"
                     "  SEED and STEPS are non-negative integers\n";
        return 2;
    }
    // Capped at 100 million before the cast, since a larger `long` might not fit an int.
    return explore::Explore(seed, static_cast<int>(std::min(steps, 100000000L)), o, std::cout);
}

// `lanes-sim --check [options] SCRIPT`: the script under the explorer's
// checks; a first line "# options: ..." gives the options instead.
int RunCheck(int argc, char** argv) {
    // Drops "--check" but keeps the program name in front, so Parse gets the same layout as main's
    // own arguments.
    std::vector<char*> args{argv[0]};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    std::string scriptPath, error;
    std::optional<SimOptions> options =
        SimOptions::Parse(static_cast<int>(args.size()), args.data(), scriptPath, error);
    // Parse can succeed without finding a script, and then the message has to be set here.
    if (options && scriptPath.empty()) error = "--check needs a script";
    if (!options || scriptPath.empty()) {
        std::cerr << "lanes-sim: " << error << "\nusage: lanes-sim --check [options] SCRIPT\n";
        return 2;
    }
    std::ifstream file(scriptPath);
    if (!file) {
        std::cerr << "lanes-sim: cannot read script " << scriptPath << "\n";
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    const std::string tag = "# options:";
    // The line's options replace those from the command line altogether and aren't merged with
    // them. With "# options: --seed 7", the words become the program name, "--seed" and "7".
    if (!lines.empty() && lines[0].rfind(tag, 0) == 0) {
        std::vector<std::string> words{argv[0]};
        std::istringstream in(lines[0].substr(tag.size()));
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<char*> wordArgs;
        // The pointers are taken only after `words` is complete, because a later push_back could
        // move the strings and leave them dangling.
        for (std::string& w : words) wordArgs.push_back(w.data());
        std::string none;
        options =
            SimOptions::Parse(static_cast<int>(wordArgs.size()), wordArgs.data(), none, error);
        // The script is already chosen, so a script path among these options is refused.
        if (!options || !none.empty()) {
            std::cerr << "lanes-sim: the script's options: " << (options ? "a script" : error)
                      << "\n";
            return 2;
        }
    }
    return explore::Check(*options, lines, std::cout);
}

int Run(int argc, char** argv) {
    // The two modes are recognised only as the first argument; anywhere else these words go to
    // SimOptions::Parse.
    if (argc >= 2 && std::string(argv[1]) == "--explore") return RunExplore(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == "--check") return RunCheck(argc, argv);
    std::string scriptPath, error;
    std::optional<SimOptions> options = SimOptions::Parse(argc, argv, scriptPath, error);
    if (!options) {
        std::cerr << "lanes-sim: " << error << "\n"
                  << "usage: lanes-sim [--data DIR] [--seed N] [--now YYYY-MM-DDTHH:MM:SS]\n"
                     "                 [--host none|VIVO|MI|OPPO] [--fps N] [--test-blocks A,B]"
                     " [SCRIPT]\n"
                     "       lanes-sim --explore SEED STEPS [--shrink-seconds S] [--keep-going]"
                     " [--rule RULE]\n"
                     "       lanes-sim --check [options] SCRIPT\n";
        return 2;
    }
    std::ifstream file;
    if (!scriptPath.empty()) {
        std::error_code ec;
        // Checked before opening, because on some systems a folder opens as a stream and then
        // reads as an empty script.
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
    // With no path given, the lines come from standard input, so a script can be piped in or
    // typed.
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
