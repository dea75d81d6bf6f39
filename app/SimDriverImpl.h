#pragma once
// The scenario driver's inside, shared by its parts: the options (SimOptions.cpp), the
// commands (SimCommands.cpp), the input it makes (SimInput.cpp) and the frames it runs
// (SimDriver.cpp). None of them reads the game's state; SimDump.cpp does.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameSession.h"
#include "app/SimDriver.h"
#include "engine/core/Clock.h"
#include "engine/core/HostBridge.h"
#include "engine/core/Input.h"
#include "engine/prefs/PrefStore.h"
#include "platform/headless/TempFolder.h"

// Records every call the game makes, whether the host behind answers or not.
class RecordingHost final : public eng::HostBridge {
  public:
    explicit RecordingHost(std::shared_ptr<eng::HostBridge> inner) : inner_(std::move(inner)) {}
    bool Call(std::string_view method, const std::vector<std::string>& args) override {
        calls.push_back({std::string(method), args});
        return inner_->Call(method, args);
    }
    std::optional<std::string> GetStaticString(std::string_view field) override {
        return inner_->GetStaticString(field);
    }
    bool present() const override { return inner_->present(); }
    std::vector<eng::HostCall> calls;

  private:
    std::shared_ptr<eng::HostBridge> inner_;
};

struct SimDriver::Impl {
    SimOptions options;
    std::ostream& out;
    std::unique_ptr<headless::TempFolder> temp;
    std::filesystem::path dataFolder;
    std::unique_ptr<eng::PrefStore> store;
    std::unique_ptr<eng::DeviceClock> clock;
    eng::ManualClock* manualClock = nullptr;  // the clock when it follows the frames
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<GameSession> session;
    std::vector<std::string> log;
    int64_t frames = 0;
    double simTime = 0;
    int lineNo = 0;
    int64_t framesLeft = -1;  // LimitFrames; negative: no limit
    int64_t slice = -1;       // SliceFrames; negative: a line's frames all at once
    int64_t owed = 0;         // frames of the last line still to run
    bool outOfFrames = false;

    Impl(SimOptions o, std::ostream& os) : options(std::move(o)), out(os) {}

    void Error(const std::string& message);
    bool OpenStore(std::string& error);
    void Launch();

    void Frame() { Frame(1.0f / static_cast<float>(options.fps)); }
    void Frame(float dt);
    void RunFrames(int64_t n, bool sliced = false);
    // The dump line's JSON, taking what happened since the last one.
    nlohmann::ordered_json Dump();

    // SimInput.cpp: what a finger, a pointer and a button press make of the input.
    void TouchFrame(eng::TouchPhase phase, eng::Vec2 p, eng::Vec2 delta, int taps = 1);
    void Swipe(std::string_view dir);
    void Drag(eng::Vec2 a, eng::Vec2 b);
    void Tap(int taps);
    void Press(std::string_view name);

    // SimCommands.cpp: one script line; false after `quit`. Each command's
    // handler gets its own name and the rest of the line.
    bool Run(const std::string& raw);
    enum class Args { None, Some };  // None: a word after the name is an error line
    struct Command {
        std::string_view name;
        Args args;
        bool (Impl::*run)(std::string_view cmd, std::string_view rest);
    };
    static const Command kCommands[];
    void Call(std::string_view target, std::string_view arg);
    bool Frames(std::string_view cmd, std::string_view rest);
    bool Wait(std::string_view cmd, std::string_view rest);
    bool CallLine(std::string_view cmd, std::string_view rest);
    bool Key(std::string_view cmd, std::string_view rest);
    bool SwipeLine(std::string_view cmd, std::string_view rest);
    bool DragLine(std::string_view cmd, std::string_view rest);
    bool TapLine(std::string_view cmd, std::string_view rest);
    bool Focus(std::string_view cmd, std::string_view rest);
    bool PressLine(std::string_view cmd, std::string_view rest);
    bool HostLine(std::string_view cmd, std::string_view rest);
    bool Spawn(std::string_view cmd, std::string_view rest);
    bool ClockLine(std::string_view cmd, std::string_view rest);
    bool Pref(std::string_view cmd, std::string_view rest);
    bool PrefDelete(std::string_view cmd, std::string_view rest);
    bool Relaunch(std::string_view cmd, std::string_view rest);
    bool DumpLine(std::string_view cmd, std::string_view rest);
    bool Quit(std::string_view cmd, std::string_view rest);
};
