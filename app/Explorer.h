#pragma once
// A seeded random player over the scenario driver: at each step it does one
// thing a player or a host could do now, as a lanes-sim line, and checks the
// game's invariants after it. What it finds is a script, shrunk to the
// shortest that still breaks the same rule, that lanes-sim replays.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/SimDriver.h"

namespace explore {

// The game a seed plays: its random seed, its host, the track's blocks.
struct Setup {
    uint64_t seed = 1;
    std::string host = "VIVO";
    std::vector<std::string> testBlocks;

    static Setup FromSeed(uint64_t seed);
    SimOptions Options() const;
    // "# options: --seed 7 --now ... --host VIVO": the first line of a scenario.
    std::string OptionsLine() const;
};

// A rule a script breaks, and at which of its lines (from 0).
struct Finding {
    std::string rule, detail;
    size_t line = 0;
};

// Plays `lines` on a fresh game of `setup` (on a temporary data folder),
// checking after each: the first break of `rule`, or of any rule when it is
// empty.
std::optional<Finding> Replay(const Setup& setup, const std::vector<std::string>& lines,
                              const std::string& rule = "");

struct ShrinkStats {
    size_t tries = 0;
    bool outOfTime = false;
};

// Where a script fails: the index of the line that breaks the rule, or none.
using FailsAt = std::function<std::optional<size_t>(const std::vector<std::string>&)>;

// The shortest part of `lines` that still fails: chunks and then single
// lines left out (and what follows the failing line), waits in a row made
// one, waits made shorter, in turn until nothing more goes. `lines` must
// fail. Stops after `seconds`.
std::vector<std::string> Shrink(std::vector<std::string> lines, const FailsAt& fails,
                                double seconds, ShrinkStats* stats = nullptr);

struct ExploreOptions {
    double shrinkSeconds = 60;  // for each rule broken
    bool keepGoing = false;     // past the first rule broken, to find every one
    std::string rule;           // only this rule counts (the others are passed by)
};

// Plays `steps` steps from `seed`. 0 when every step kept every rule;
// otherwise prints the seed and, for each rule broken, the shortest script
// that breaks it, and returns 1.
int Explore(uint64_t seed, int steps, const ExploreOptions& options, std::ostream& out);

// Plays `lines` (a script) under the same checks: prints each rule broken
// with its line. 0 when none is.
int Check(const SimOptions& options, const std::vector<std::string>& lines, std::ostream& out);

}  // namespace explore
