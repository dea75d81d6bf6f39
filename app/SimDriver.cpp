/*
 * Runs a game session without a device, driven by script lines or by single frames, and answers in
 * JSON lines. Start must succeed first: it sets up the store, clock and host and launches the
 * session on them. RunLine passes a line to Impl::Run, whose handlers step the game through
 * RunFrames and Frame, where the frame budget, the simulated time and the manual clock are kept in
 * step. Sounds, host calls and log lines gather meanwhile until Dump hands them over and empties
 * them. Long lines may be cut into slices, with the remainder run by RunOwed.
 */
#include "app/SimDriver.h"

#include <algorithm>
#include <iostream>

#include "app/SimDriverImpl.h"
#include "app/SimDump.h"
#include "app/SimText.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

using json = nlohmann::ordered_json;
using simtext::JsonLine;

namespace {

// Cuts to half the limit, not to the limit, so that the costly erase at the front is rare: with a
// limit of 100, the 101st entry leaves the latest 50.
template <class T>
void KeepLatest(std::vector<T>& v, size_t limit) {
    if (v.size() > limit) v.erase(v.begin(), v.end() - static_cast<ptrdiff_t>(limit / 2));
}

}  // namespace

void SimDriver::Impl::Error(const std::string& message) {
    json j;
    j["error"] = "line " + std::to_string(lineNo) + ": " + message;
    out << JsonLine(j) << "\n";
    out.flush();
}

// Shared by Start and Relaunch. The store's own errors go to the log, and so into the next dump.
bool SimDriver::Impl::OpenStore(std::string& error) {
    store = eng::OpenSqlitePrefStore(dataFolder / eng::kPrefFileName,
                                     [](const std::string& line) { eng::Log::Error(line); });
    if (!store) error = "cannot open the preference store in " + dataFolder.string();
    return store != nullptr;
}

// The services are plain pointers: store, clock and host must exist by now and outlive the
// session. Each launch uses the same seed and sets up the new world's input again.
void SimDriver::Impl::Launch() {
    eng::Services services{store.get(), clock.get(), host.get()};
    session = std::make_unique<GameSession>(services, options.seed);
    eng::InputState& in = session->world().input();
    in.screenWidth = options.width;
    in.screenHeight = options.height;
    in.safeArea = options.safeArea;
    if (!options.testBlocks.empty()) simdump::SetTestBlocks(session->world(), options.testBlocks);
}

void SimDriver::Impl::Frame(float dt) {
    // framesLeft is -1 for no limit and 0 when used up. The frame is then skipped and only
    // flagged, and RunLine or RunOwed reports it.
    if (framesLeft == 0) {
        outOfFrames = true;
        return;
    }
    if (framesLeft > 0) --framesLeft;
    session->Frame(dt);
    if (options.soundsMoveOn) eng::AudioSource::MoveAllOn(session->world(), dt);
    if (manualClock) manualClock->Advance(dt);
    // A limit of 0 keeps everything until the next dump.
    if (options.recordLimit) {
        KeepLatest(log, options.recordLimit);
        KeepLatest(host->calls, options.recordLimit);
    }
    simTime += dt;
    ++frames;
}

void SimDriver::Impl::RunFrames(int64_t n, bool sliced) {
    // Sets owed rather than adding to it, so frames still owed must be run before the next sliced
    // line.
    if (sliced && slice >= 0 && n > slice) {
        owed = n - slice;
        n = slice;
    }
    // Cut beforehand, since a huge count would otherwise loop through frames that do nothing.
    if (framesLeft >= 0 && n > framesLeft) {
        n = framesLeft;
        outOfFrames = true;
    }
    for (int64_t i = 0; i < n; ++i) Frame();
}

// Takes what it reports, so each dump holds only what came since the last one. State, by contrast,
// leaves these records in place.
json SimDriver::Impl::Dump() {
    json sounds = json::array();
    for (auto& e : eng::AudioSource::TakeEvents())
        sounds.push_back({{"source", e.source}, {"clip", e.clip}, {"mode", e.mode}});
    json calls = json::array();
    for (auto& c : host->calls) calls.push_back({{"method", c.method}, {"args", c.args}});
    host->calls.clear();
    json j = simdump::DumpOf(session->world(), *store, simTime, frames, std::move(sounds),
                             std::move(calls), log);
    j["soundsDropped"] = eng::AudioSource::TakeDroppedEvents();
    log.clear();
    return j;
}

SimDriver::SimDriver(SimOptions options, std::ostream& out)
    : impl_(std::make_unique<Impl>(std::move(options), out)) {}

SimDriver::~SimDriver() {
    // The game goes before the services it uses.
    impl_->session.reset();
    // The tap refers to impl_, so it must not outlive it. It goes after the session so that lines
    // logged during teardown still have a place to land.
    eng::Log::SetTap(nullptr);
}

// The log tap comes first, to catch errors from opening the store. On failure `error` is set and
// there is no session.
bool SimDriver::Start(std::string& error) {
    Impl& s = *impl_;
    eng::Log::SetTap([&s](eng::LogLevel level, std::string_view line) {
        s.log.push_back((level == eng::LogLevel::Error ? "error: " : "") + std::string(line));
    });
    // The dumps carry the log; the terminal stays quiet.
    eng::Log::SetSink(nullptr);
    eng::AudioSource::SetRecording(s.options.recordSounds);
    try {
        if (s.options.data) {
            s.dataFolder = *s.options.data;
        } else {
            // Held by Impl, so the folder stays the same across relaunches.
            s.temp = std::make_unique<headless::TempFolder>();
            s.dataFolder = s.temp->path();
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    if (!s.OpenStore(error)) return false;
    if (s.options.deviceClock) {
        s.clock = std::make_unique<eng::SystemClock>();
    } else {
        auto manual = std::make_unique<eng::ManualClock>(s.options.now ? *s.options.now
                                                                       : eng::SystemClock().Now());
        // `clock` owns the object. This second pointer lets Frame advance it and ClockLine set it.
        s.manualClock = manual.get();
        s.clock = std::move(manual);
    }
    std::shared_ptr<eng::HostBridge> inner = s.options.hostBridge;
    if (!inner && s.options.host == "none")
        inner = std::make_shared<eng::NoHost>();
    else if (!inner)
        inner = std::make_shared<eng::ScriptedHost>(s.options.host);
    // Whichever host was chosen is wrapped, so its calls reach the dump.
    s.host = std::make_unique<RecordingHost>(std::move(inner));
    s.Launch();
    return true;
}

void SimDriver::Frame(float seconds) {
    impl_->Frame(seconds);
}

eng::HostBridge& SimDriver::host() {
    return *impl_->host;
}

bool SimDriver::quitRequested() const {
    return impl_->session && impl_->session->world().quitRequested();
}

// Gives the JSON text "null" when there is no game, as before Start or after a failed relaunch.
std::string SimDriver::State() const {
    Impl& s = *impl_;
    if (!s.session || !s.store) return "null";
    return JsonLine(simdump::DumpOf(s.session->world(), *s.store, s.simTime, s.frames,
                                    json::array(), json::array(), {}));
}

std::string SimDriver::DumpState(eng::World& w, eng::PrefStore& store, double seconds,
                                 int64_t frame) {
    return JsonLine(simdump::DumpOf(w, store, seconds, frame, json::array(), json::array(), {}));
}

bool SimDriver::RunLine(const std::string& line) {
    // A line that fails in a way nobody foresaw still gets its error line,
    // and the script goes on.
    Impl& s = *impl_;
    bool more = true;
    try {
        more = s.Run(line);
    } catch (const std::exception& e) {
        s.Error(std::string("cannot carry out the line: ") + e.what());
    }
    // Reported once, after the line is done: with 3 frames left, `frames 10` runs 3 and prints one
    // error.
    if (s.outOfFrames) {
        s.outOfFrames = false;
        s.Error("the line ran out of frames");
    }
    return more;
}

// Replaces what was left of the budget. Any negative value lifts the limit, while 0 stops all
// frames.
void SimDriver::LimitFrames(int64_t frames) {
    impl_->framesLeft = frames < 0 ? -1 : frames;
}

void SimDriver::SliceFrames(int64_t most) {
    impl_->slice = most < 0 ? -1 : most;
}

int64_t SimDriver::owedFrames() const {
    return impl_->owed;
}

// With 150 owed and `most` 100, runs 100 and leaves 50. A negative `most` counts as 0.
void SimDriver::RunOwed(int64_t most) {
    Impl& s = *impl_;
    const int64_t n = std::min(s.owed, std::max<int64_t>(most, 0));
    s.owed -= n;
    s.RunFrames(n);
    if (s.outOfFrames) {
        s.outOfFrames = false;
        // With the budget gone the rest could not run, and a caller looping until nothing is owed
        // would never finish.
        s.owed = 0;
        s.Error("the line ran out of frames");
    }
}

// Ends at the end of the input or at the first line that returns false, such as `quit`.
void SimDriver::RunScript(std::istream& in) {
    std::string line;
    while (std::getline(in, line))
        if (!RunLine(line)) break;
}
