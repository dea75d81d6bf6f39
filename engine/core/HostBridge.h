#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct HostCall {
    std::string method;
    std::vector<std::string> args;
};

// The application that embeds the game. It answers by sending a text message
// to a named scene object, which the world delivers on the main thread
// (World::PostMessage).
class HostBridge {
  public:
    virtual ~HostBridge() = default;
    // Calls a method of the host by name; false when the call failed (no host,
    // no such method, or the host threw).
    virtual bool Call(std::string_view method, const std::vector<std::string>& args) = 0;
    // Reads a static string field of the host; nothing when it has none.
    virtual std::optional<std::string> GetStaticString(std::string_view field) = 0;
};

// No host at all: every call fails quietly.
class NoHost final : public HostBridge {
  public:
    bool Call(std::string_view, const std::vector<std::string>&) override { return false; }
    std::optional<std::string> GetStaticString(std::string_view) override { return std::nullopt; }
};

// A host for tests and simulation: records every call and reports a platform
// name; answers are posted by whoever drives it.
class ScriptedHost final : public HostBridge {
  public:
    explicit ScriptedHost(std::string platformName) : platformName_(std::move(platformName)) {}
    bool Call(std::string_view method, const std::vector<std::string>& args) override {
        calls_.push_back({std::string(method), args});
        return true;
    }
    std::optional<std::string> GetStaticString(std::string_view field) override {
        if (field == "platformName") return platformName_;
        return std::nullopt;
    }
    const std::vector<HostCall>& calls() const { return calls_; }
    std::vector<HostCall> TakeCalls() { return std::exchange(calls_, {}); }

  private:
    std::string platformName_;
    std::vector<HostCall> calls_;
};

}  // namespace eng
