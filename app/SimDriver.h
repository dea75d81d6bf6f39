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
#include "engine/core/HostBridge.h"
#include "engine/core/Input.h"

namespace eng {
class World;
class PrefStore;
}  // namespace eng

struct SimOptions {
    std::optional<std::filesystem::path> data;  // none: a temporary folder
    uint64_t seed = 1;
    std::optional<eng::LocalDateTime> now;  // none: the machine's local time
    std::string host = "none";              // none | VIVO | MI | OPPO
    int fps = 60;
    // The screen in pixels and the edges a notch or the system's bars cover.
    int width = 540, height = 960;
    eng::SafeArea safeArea;
    std::vector<std::string> testBlocks;
    // A real host (the phone's) instead of the one `host` names.
    std::shared_ptr<eng::HostBridge> hostBridge;
    // The device's own clock instead of one that follows the frames; `clock`
    // lines are then refused.
    bool deviceClock = false;
    // Sounds played are kept for the next dump (off where nobody dumps them).
    bool recordSounds = true;
    // No mixer plays the sounds, so the driver moves them on with the frames
    // and they end as they would when heard (off where a mixer plays them).
    bool soundsMoveOn = true;
    // At most this many log lines and host calls wait for the next dump (0: no
    // limit); a game that runs for hours between dumps keeps only the latest.
    size_t recordLimit = 0;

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
    // From now on at most `frames` more frames run (a negative number: no
    // limit, as at the start); a line that runs out gets an error line. A
    // fuzzer keeps every input short this way.
    void LimitFrames(int64_t frames);
    // From now on a `frames` or `wait` line runs at most `most` of its frames when it
    // is carried out (negative: all, as at the start); the rest are owed and run by
    // RunOwed, so that a page can spread a long wait over many of its own frames.
    void SliceFrames(int64_t most);
    int64_t owedFrames() const;
    void RunOwed(int64_t most);
    // Runs every line of `in` until its end or `quit`.
    void RunScript(std::istream& in);
    // One frame of `seconds`, as a host that drives the frames steps it.
    void Frame(float seconds);
    // The host the game sees; its inbox takes messages from any thread.
    eng::HostBridge& host();
    // The game asked the application to quit.
    bool quitRequested() const;
    // The state now as a dump line, without taking what a `dump` would take
    // (sounds, host calls and log since the last one).
    std::string State() const;
    // A dump line of a game that no script drives (the web page's
    // lanesDump()): its state at `seconds` and `frame`; the lists of what
    // happened since the last dump stay empty.
    static std::string DumpState(eng::World& w, eng::PrefStore& store, double seconds,
                                 int64_t frame);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
