// The script lines of lanes-sim: one table of commands, each with its handler.
#include <cmath>
#include <iostream>

#include "app/SimDriverImpl.h"
#include "app/SimDump.h"
#include "app/SimText.h"
#include "engine/core/Log.h"

using json = nlohmann::ordered_json;
using simtext::JsonLine;
using simtext::ParseNumber;
using simtext::Word;

// Run looks the command word up here by its exact name. The handler is given that word too, so
// that one handler can serve several commands, as TapLine and Pref do. It returns whether the
// script goes on.
const SimDriver::Impl::Command SimDriver::Impl::kCommands[] = {
    {"frames", Args::Some, &Impl::Frames},
    {"wait", Args::Some, &Impl::Wait},
    {"call", Args::Some, &Impl::CallLine},
    {"key", Args::Some, &Impl::Key},
    {"swipe", Args::Some, &Impl::SwipeLine},
    {"drag", Args::Some, &Impl::DragLine},
    {"tap", Args::None, &Impl::TapLine},
    {"doubletap", Args::None, &Impl::TapLine},
    {"focus", Args::Some, &Impl::Focus},
    {"press", Args::Some, &Impl::PressLine},
    {"host", Args::Some, &Impl::HostLine},
    {"spawn", Args::Some, &Impl::Spawn},
    {"clock", Args::Some, &Impl::ClockLine},
    {"pref-int", Args::Some, &Impl::Pref},
    {"pref-float", Args::Some, &Impl::Pref},
    {"pref-string", Args::Some, &Impl::Pref},
    {"pref-delete", Args::Some, &Impl::PrefDelete},
    {"relaunch", Args::None, &Impl::Relaunch},
    {"dump", Args::None, &Impl::DumpLine},
    {"quit", Args::None, &Impl::Quit},
};

// A bad line prints an error and still returns true, so one mistake does not end a script. False
// comes only from a handler.
bool SimDriver::Impl::Run(const std::string& raw) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line's place in the script.
    ++lineNo;
    std::string_view line = simtext::Trim(raw);
    if (line.empty() || line[0] == '#') return true;
    if (!simtext::IsUtf8(line))
        return Error("the line is not UTF-8 text: " + std::string(line)), true;
    std::string_view rest;
    std::string_view cmd = Word(line, rest);
    for (const Command& c : kCommands) {
        if (c.name != cmd) continue;
        // `quit now` is an error and does not quit. A command marked Some is not checked here: its
        // handler judges an empty rest.
        if (c.args == Args::None && !rest.empty())
            return Error(std::string(cmd) + " takes nothing"), true;
        return (this->*c.run)(cmd, rest);
    }
    Error("unknown command '" + std::string(cmd) + "'");
    return true;
}

// The `true` lets RunFrames cut the count into slices: with a slice of 100, `frames 250` runs 100
// now and leaves 150 owed.
bool SimDriver::Impl::Frames(std::string_view, std::string_view rest) {
    int64_t n;
    if (!ParseNumber(rest, n) || n < 0)
        Error("frames takes a non-negative integer");
    else
        RunFrames(n, true);
    return true;
}

// Rounds up to whole frames, so at least the asked time passes. The 1e-9 takes off floating-point
// excess: at 100 fps, 0.07 s gives 7.000000000000001, which would otherwise become 8 frames
// instead of 7.
bool SimDriver::Impl::Wait(std::string_view, std::string_view rest) {
    // Bounded so that the frame count always fits its integer.
    constexpr double kMaxWait = 1e12;
    double s;
    if (!ParseNumber(rest, s) || s < 0 || s > kMaxWait)
        Error("wait takes a non-negative number of seconds, at most 1e12");
    else
        RunFrames(static_cast<int64_t>(std::ceil(s * options.fps - 1e-9)), true);
    return true;
}

bool SimDriver::Impl::CallLine(std::string_view, std::string_view rest) {
    std::string_view arg;
    std::string_view target = Word(rest, arg);
    if (target.empty())
        Error("call needs TYPE.METHOD");
    else
        Call(target, arg);
    return true;
}

// Finds the type, then a live component of it, then the method, and stops at the first that is
// missing with an error naming it. No frame is run here.
void SimDriver::Impl::Call(std::string_view target, std::string_view arg) {
    size_t dot = target.find('.');
    // The first dot divides the target, and both sides must have text: `.Open` and `Shop.` are
    // refused.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == target.size())
        return Error("call needs TYPE.METHOD, not '" + std::string(target) + "'");
    // Views, not copies: a scripted call costs the frame nothing.
    const std::string_view typeName = target.substr(0, dot), method = target.substr(dot + 1);
    const eng::TypeInfo* type = eng::TypeInfo::FindByName(typeName);
    if (!type) return Error("unknown component type " + std::string(typeName));
    eng::Component* c = session->world().FindComponentByType(*type, true);
    if (!c) return Error("no live " + std::string(typeName) + " in the scene");
    const eng::MethodInfo* m = type->FindMethod(method);
    if (!m) return Error(std::string(typeName) + " has no operation '" + std::string(method) + "'");
    // Stays as constructed when the line gives no argument. Otherwise the text goes on unparsed,
    // numbers included.
    eng::CallArg a;
    // An enum with named values (the screen states) takes a name too.
    if (!arg.empty()) a = std::string(arg);
    std::string error;
    if (!session->world().CallMethod(*c, *m, a, &error)) Error(error);
}

// The press comes before the frame so that this very frame sees it. An unknown key runs no frame.
bool SimDriver::Impl::Key(std::string_view, std::string_view rest) {
    eng::KeyCode k = eng::KeyCodeFromName(rest);
    if (k == eng::KeyCode::None) return Error("unknown key '" + std::string(rest) + "'"), true;
    session->world().input().PressKey(k);
    Frame();
    return true;
}

bool SimDriver::Impl::SwipeLine(std::string_view, std::string_view rest) {
    Swipe(rest);
    return true;
}

bool SimDriver::Impl::DragLine(std::string_view, std::string_view rest) {
    std::string_view r1, r2, r3, r4;
    std::string_view a = Word(rest, r1), b = Word(r1, r2), c = Word(r2, r3), d = Word(r3, r4);
    float x0, y0, x1, y1;
    // What is left after the fourth word must be empty, so `drag 1 2 3 4 5` is refused rather than
    // losing its 5.
    if (!r4.empty() || !ParseNumber(a, x0) || !ParseNumber(b, y0) || !ParseNumber(c, x1) ||
        !ParseNumber(d, y1))
        Error("drag takes X0 Y0 X1 Y1");
    else
        Drag({x0, y0}, {x1, y1});
    return true;
}

bool SimDriver::Impl::TapLine(std::string_view cmd, std::string_view) {
    Tap(1);
    if (cmd == "doubletap") {
        // The gap between the two taps: at 60 fps, 0.15 s is 9 frames, less 2 makes 7. At very low
        // rates the count falls to zero or below and no frame runs. It is not sliced, because the
        // second tap has to follow within this same line.
        RunFrames(static_cast<int64_t>(std::ceil(0.15 * options.fps)) - 2);
        Tap(2);
    }
    return true;
}

// Tells the world at once but runs no frame, unlike `key`.
bool SimDriver::Impl::Focus(std::string_view, std::string_view rest) {
    if (rest == "out")
        session->world().SetApplicationFocus(false);
    else if (rest == "in")
        session->world().SetApplicationFocus(true);
    else
        Error("focus takes out or in");
    return true;
}

bool SimDriver::Impl::PressLine(std::string_view, std::string_view rest) {
    Press(rest);
    return true;
}

// The whole rest of the line is the message, spaces included, and an empty one is sent as well.
bool SimDriver::Impl::HostLine(std::string_view, std::string_view rest) {
    // The host answers the advert bridge, whose object is named "AdEmpty".
    session->world().PostHostMessage("AdEmpty", "ReceiveRewardFromAndroid", std::string(rest));
    return true;
}

// The numbers are parsed here, while simdump::Spawn decides whether the object can be placed and
// returns an error text if not.
bool SimDriver::Impl::Spawn(std::string_view, std::string_view rest) {
    std::string_view tail;
    std::string_view what = Word(rest, tail);
    std::string_view distText;
    std::string_view laneText = Word(tail, distText);
    int lane;
    float distance;
    if (what.empty() || !ParseNumber(laneText, lane) || !ParseNumber(distText, distance))
        return Error("spawn takes WHAT LANE DISTANCE"), true;
    if (auto error = simdump::Spawn(session->world(), what, lane, distance)) Error(*error);
    return true;
}

// manualClock is null when the driver was started on the device's clock, which a script cannot
// set. A time set here moves on with each frame that runs.
bool SimDriver::Impl::ClockLine(std::string_view, std::string_view rest) {
    auto t = eng::LocalDateTime::Parse(rest);
    if (!t)
        Error("clock takes YYYY-MM-DDTHH:MM:SS");
    else if (!manualClock)
        Error("the clock is the device's own here");
    else
        manualClock->Set(*t);
    return true;
}

// The key is the first word and the value all that follows: `pref-string title two words` stores
// "two words" under `title`. A string value may be empty, but the numeric forms must parse or
// nothing is stored.
bool SimDriver::Impl::Pref(std::string_view cmd, std::string_view rest) {
    std::string_view value;
    std::string_view key = Word(rest, value);
    if (key.empty()) return Error(std::string(cmd) + " needs a key"), true;
    if (cmd == "pref-string") {
        store->SetString(key, value);
    } else if (cmd == "pref-int") {
        int v;
        if (!ParseNumber(value, v))
            Error("pref-int takes an integer value");
        else
            store->SetInt(key, v);
    } else {
        float v;
        if (!ParseNumber(value, v))
            Error("pref-float takes a number value");
        else
            store->SetFloat(key, v);
    }
    return true;
}

// The whole rest is the key here, not just its first word.
bool SimDriver::Impl::PrefDelete(std::string_view, std::string_view rest) {
    if (rest.empty())
        Error("pref-delete needs a key");
    else
        store->DeleteKey(rest);
    return true;
}

// Starts the game anew on the same data folder. The clock, the host, the frame count and the log
// carry on, so the next dump still tells what happened before the relaunch.
bool SimDriver::Impl::Relaunch(std::string_view, std::string_view) {
    // The session holds a plain pointer to the store, so it goes first. The store is then closed
    // before OpenStore opens the same file again.
    session.reset();
    store.reset();
    std::string error;
    if (!OpenStore(error)) {
        Error(error);
        // Session and store are both gone by now and later lines would use them, so this error,
        // unlike the others, ends the script.
        return false;
    }
    Launch();
    return true;
}

bool SimDriver::Impl::DumpLine(std::string_view, std::string_view) {
    out << JsonLine(Dump()) << "\n";
    // Flushed at once so that a program reading the output through a pipe can act on the dump
    // before sending its next line.
    out.flush();
    return true;
}

// Only ends the script. The session lives on until the driver is destroyed.
bool SimDriver::Impl::Quit(std::string_view, std::string_view) {
    return false;
}
