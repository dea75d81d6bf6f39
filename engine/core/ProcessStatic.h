#pragma once
#include <utility>

namespace eng {

// Registry of the game's static values. They survive scene loads, as statics
// of a process do; ResetAll() returns them to their first values, which is what
// a new process would see (used when the simulator relaunches the game).
class ProcessStatics {
  public:
    using ResetFn = void (*)(void*);
    static void Register(void* self, ResetFn reset);
    static void ResetAll();
};

template <class T>
class ProcessStatic {
  public:
    explicit ProcessStatic(T initial) : value_(initial), initial_(std::move(initial)) {
        ProcessStatics::Register(this, [](void* p) {
            auto* s = static_cast<ProcessStatic*>(p);
            s->value_ = s->initial_;
        });
    }
    ProcessStatic(const ProcessStatic&) = delete;
    ProcessStatic& operator=(const ProcessStatic&) = delete;
    ProcessStatic& operator=(T v) {
        value_ = std::move(v);
        return *this;
    }
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    T& ref() { return value_; }

  private:
    T value_;
    T initial_;
};

}  // namespace eng
