#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Error };

// Process-wide log. One switch turns all output off; a sink (set by the app or
// a test) receives every line that passes the switch.
class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line);
    static void Error(std::string_view line);
    static void SetEnabled(bool on);
    static bool Enabled();
    // Replaces the sink; returns the previous one. The default writes to stderr.
    static Sink SetSink(Sink sink);
    // An observer that sees every line, switch or not: the simulator and
    // tests watch the game through it. Returns the previous tap.
    static Sink SetTap(Sink tap);
};

}  // namespace eng
