#pragma once
// Timed routines as C++20 coroutines:
//   eng::Routine Blink() { for (;;) { ...; co_await eng::WaitForSeconds(0.5f); } }
//   StartCoroutine(Blink());
#include <exception>
#include <utility>
#include "engine/core/Coroutine.h"

namespace eng {

enum class WaitKind { None, NextFrame, Seconds, RealtimeSeconds };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
};

class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Frames come from kept blocks: a routine started mid-run (a power's
        // timer, a trail) allocates nothing once one of its size has ended.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resume after this many seconds of scaled game time (frozen while paused).
inline detail::WaitAwaiter WaitForSeconds(double s) {
    return {{WaitKind::Seconds, s}};
}
// Resume after this many seconds of unscaled time.
inline detail::WaitAwaiter WaitForSecondsRealtime(double s) {
    return {{WaitKind::RealtimeSeconds, s}};
}
// Resume in the next frame.
inline detail::WaitAwaiter NextFrame() {
    return {{WaitKind::NextFrame, 0}};
}

}  // namespace eng
