#pragma once
// Timed routines of components, resumed once a frame when their wait is over;
// each ends with its component's activity.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

struct TimeState;

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const TimeState& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait; 0 when it never runs
    // (an inactive or destroyed component: an error line).
    RoutineId Start(Component& c, Routine r);
    void Stop(RoutineId id);
    void StopOf(const Component& c);
    // Resumes every routine whose wait is over.
    void Run();
    size_t count() const;
    // Ends every routine without resuming it, as the world's end does.
    void Clear();

  private:
    struct Slot {
        Routine::Handle h;
        uint32_t compIndex = 0, compSerial = 0;
        RoutineId id = 0;
        WaitRequest wait;
        double resumeAt = 0;
        int64_t resumeFrame = 0;
        bool running = false;
        bool stop = false;
    };
    void Arm(Slot& s);
    // Stops a routine: at once, or when it next suspends if it is running.
    static void Halt(Slot& s);

    const TimeState& time_;
    std::vector<Slot> routines_;
    RoutineId nextId_ = 1;
};

}  // namespace eng
