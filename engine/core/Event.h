#pragma once
#include <functional>
#include <vector>

namespace eng {

// A multicast callback with an ordered list of (owner, handler) subscriptions.
template <class... Args>
class Event {
  public:
    void Subscribe(const void* owner, std::function<void(Args...)> fn) {
        subs_.push_back({owner, std::move(fn)});
    }
    void Unsubscribe(const void* owner) {
        std::erase_if(subs_, [&](const Sub& s) { return s.owner == owner; });
    }
    // Calls every subscriber in subscription order. Handlers may unsubscribe.
    void Raise(Args... args) {
        auto copy = subs_;
        for (auto& s : copy) s.fn(args...);
    }
    size_t size() const { return subs_.size(); }

  private:
    struct Sub {
        const void* owner;
        std::function<void(Args...)> fn;
    };
    std::vector<Sub> subs_;
};

}  // namespace eng
