#pragma once
#include <atomic>
#include <mutex>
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

struct HostMessage {
    std::string object, method, text;
};

// Messages from the host. A phone host sends them from threads of its own, so
// posting is safe from any thread; the world takes them on the game thread at
// the start of each frame, in the order they were posted.
class HostInbox {
  public:
    HostInbox() = default;
    // An inbox stays with its host object: a host copied or assigned over
    // brings no messages along.
    HostInbox(const HostInbox&) {}
    HostInbox& operator=(const HostInbox&) { return *this; }

    // At most `most` messages wait (0: no bound); more are dropped and counted. A host
    // whose threads send without pause then costs a bounded memory and frame.
    void Limit(std::size_t most) {
        std::lock_guard lock(mutex_);
        most_ = most;
    }
    // False when the inbox is full and the message was dropped.
    bool Post(std::string object, std::string method, std::string text) {
        std::lock_guard lock(mutex_);
        pending_.store(true, std::memory_order_release);
        if (most_ != 0 && queue_.size() >= most_) {
            ++dropped_;
            return false;
        }
        queue_.push_back({std::move(object), std::move(method), std::move(text)});
        return true;
    }
    // Swaps everything posted so far into `out` (cleared first); no lock and
    // no allocation while nothing is waiting. Returns how many were dropped since.
    std::size_t TakeAll(std::vector<HostMessage>& out) {
        out.clear();
        if (!pending_.load(std::memory_order_acquire)) return 0;
        std::lock_guard lock(mutex_);
        out.swap(queue_);
        pending_.store(false, std::memory_order_relaxed);
        return std::exchange(dropped_, 0);
    }

  private:
    std::mutex mutex_;
    std::vector<HostMessage> queue_;
    std::size_t most_ = 0;
    std::size_t dropped_ = 0;
    std::atomic<bool> pending_{false};
};

// The application that embeds the game. It answers by posting a text message
// for a named scene object to its inbox; the world delivers it on the game
// thread at the next frame.
class HostBridge {
  public:
    virtual ~HostBridge() = default;
    // Calls a method of the host by name; false when the call failed (no host,
    // no such method, or the host threw).
    virtual bool Call(std::string_view method, const std::vector<std::string>& args) = 0;
    // Reads a static string field of the host; nothing when it has none.
    virtual std::optional<std::string> GetStaticString(std::string_view field) = 0;
    // An application is there to serve the game's requests (adverts, its
    // pages) and answer them; false for a build without one.
    virtual bool present() const { return true; }
    HostInbox& inbox() { return inbox_; }

  private:
    HostInbox inbox_;
};

// No host at all: every call fails quietly.
class NoHost final : public HostBridge {
  public:
    bool Call(std::string_view, const std::vector<std::string>&) override { return false; }
    std::optional<std::string> GetStaticString(std::string_view) override { return std::nullopt; }
    bool present() const override { return false; }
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
