/*
 * Runs coroutines on behalf of components, resuming each one once its requested wait has passed.
 * Start runs a routine to its first wait and Arm turns that wait into a due time and frame, which
 * Run checks on each call. Stopping a suspended routine destroys its frame at once, while one that
 * is executing is only marked and destroyed when control returns.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/FrameTime.h"
#include "engine/core/Log.h"

namespace eng {

RoutineScheduler::RoutineScheduler(const TimeState& time) : time_(time) {
    routines_.reserve(64);
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

void RoutineScheduler::Clear() {
    for (auto& r : routines_)
        if (r.h) r.h.destroy();
    routines_.clear();
}

RoutineId RoutineScheduler::Start(Component& c, Routine r) {
    // The scheduler owns the frame from here, so every path out must store or destroy it. An id of
    // 0 means nothing was started.
    Routine::Handle h = r.Release();
    if (!h) return 0;
    if (!c.owner_->activeInHierarchy() || c.dead_) {
        // Like starting on an inactive object: it never runs.
        Log::Error("routine not started: " + c.owner_->name + " is inactive");
        h.destroy();
        return 0;
    }
    Slot s;
    s.h = h;
    s.compIndex = c.slot_;
    s.compSerial = c.serial_;
    s.id = nextId_++;
    routines_.push_back(s);
    size_t index = routines_.size() - 1;
    RoutineId id = s.id;
    // Runs at once up to its first wait.
    routines_[index].running = true;
    h.resume();
    // The vector may have grown meanwhile; find the slot again by id.
    for (auto& slot : routines_)
        if (slot.id == id) {
            slot.running = false;
            if (slot.stop || slot.h.done()) {
                slot.h.destroy();
                slot.h = {};
                return id;
            }
            Arm(slot);
            break;
        }
    return id;
}

void RoutineScheduler::Arm(Slot& s) {
    s.wait = s.h.promise().wait;
    // Reset so that a later suspension without a request counts as None and resumes in the next
    // frame.
    s.h.promise().wait = {};
    switch (s.wait.kind) {
        case WaitKind::Seconds:
            s.resumeAt = time_.time + s.wait.seconds;
            break;
        case WaitKind::RealtimeSeconds:
            s.resumeAt = time_.unscaledTime + s.wait.seconds;
            break;
        default:
            break;
    }
    // Nothing resumes in the frame it suspended in.
    s.resumeFrame = time_.frameCount + 1;
}

void RoutineScheduler::Run() {
    // Routines started during this pass sit beyond n and have already run to their first wait.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Slot* s = &routines_[i];
        if (!s->h || s->stop) continue;
        if (time_.frameCount < s->resumeFrame) continue;
        if (s->wait.kind == WaitKind::Seconds && time_.time < s->resumeAt) continue;
        if (s->wait.kind == WaitKind::RealtimeSeconds && time_.unscaledTime < s->resumeAt) continue;
        s->running = true;
        Routine::Handle h = s->h;
        h.resume();
        s = &routines_[i];  // the vector may have grown
        s->running = false;
        if (s->stop || h.done()) {
            h.destroy();
            s->h = {};
        } else {
            Arm(*s);
        }
    }
    // Ended slots are kept until here so that indexes stay valid during the pass above.
    std::erase_if(routines_, [](const Slot& s) {
        if (s.h && s.stop && !s.running) Routine::Handle(s.h).destroy();
        return !s.h || s.stop;
    });
}

// A coroutine may be destroyed only while suspended, so one that stops itself is left to Start or
// Run.
void RoutineScheduler::Halt(Slot& s) {
    s.stop = true;
    if (!s.running) {
        s.h.destroy();
        s.h = {};
    }
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& s : routines_)
        if (s.id == id && s.h) Halt(s);
}

void RoutineScheduler::StopOf(const Component& c) {
    // The serial is compared too, so a later component reusing the slot index keeps its own
    // routines.
    for (auto& s : routines_)
        if (s.h && s.compIndex == c.slot_ && s.compSerial == c.serial_) Halt(s);
}

size_t RoutineScheduler::count() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                             [](const Slot& s) { return s.h && !s.stop; }));
}

}  // namespace eng
