/*
 * Hands each line first to an optional tap and then, while the switch is on, to a replaceable
 * sink. Both live in function-local statics, built on first use, so code may log during static
 * initialisation.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace eng {
namespace {
bool g_enabled = true;
Log::Sink& SinkRef() {
    static Log::Sink sink = [](LogLevel level, std::string_view line) {
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                     static_cast<int>(line.size()), line.data());
    };
    return sink;
}
Log::Sink& TapRef() {
    static Log::Sink tap;
    return tap;
}
void Emit(LogLevel level, std::string_view line) {
    // An empty std::function tests false and would throw if called, so an unset tap or sink is
    // skipped.
    if (auto& t = TapRef()) t(level, line);
    if (!g_enabled) return;
    if (auto& s = SinkRef()) s(level, line);
}
}  // namespace

void Log::Info(std::string_view line) {
    Emit(LogLevel::Info, line);
}
void Log::Error(std::string_view line) {
    Emit(LogLevel::Error, line);
}
void Log::SetEnabled(bool on) {
    g_enabled = on;
}
bool Log::Enabled() {
    return g_enabled;
}
Log::Sink Log::SetSink(Sink sink) {
    Sink old = std::move(SinkRef());
    SinkRef() = std::move(sink);
    return old;
}

Log::Sink Log::SetTap(Sink tap) {
    Sink old = std::move(TapRef());
    TapRef() = std::move(tap);
    return old;
}

}  // namespace eng
