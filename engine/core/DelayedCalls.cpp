#include "engine/core/DelayedCalls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/FrameTime.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectStore.h"

namespace eng {

namespace {
bool Later(const auto& a, const auto& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}

// The first time after `now` on the call's own beat (due + k * rate), so that
// a call keeps its phase. Due times that a long frame or a fast time scale
// packed into this one frame are skipped, not caught up: the call has run
// once for them, as a check or a spawn would want.
double NextDue(double due, double rate, double now) {
    double next = due + rate;
    if (next > now) return next;
    next = due + (std::floor((now - due) / rate) + 1) * rate;
    if (next > now) return next;
    next += rate;
    // A rate below the clock's resolution: the next frame.
    return next > now ? next : std::nextafter(now, std::numeric_limits<double>::infinity());
}
}  // namespace

DelayedCalls::DelayedCalls(const TimeState& time, const ObjectStore& objects)
    : time_(time), objects_(objects) {
    calls_.reserve(2048);  // every pooled coin and obstacle keeps a repeating check
}

void DelayedCalls::Schedule(Component& c, const MethodKey& key, double delay, double rate) {
    const MethodInfo* m = c.GetType().FindMethod(key.invoke);
    if (!m) {
        Log::Error("delayed call: " + c.GetType().name + " has no registered operation " +
                   std::string(key.member));
        return;
    }
    if (m->arg != ArgKind::None) {
        Log::Error("delayed call: " + c.GetType().name + "." + m->name + " takes an argument");
        return;
    }
    if (!(rate > 0)) rate = 0;  // NaN too: a due time of NaN would stall the queue
    if (!(delay > 0)) delay = 0;
    calls_.push_back({time_.time + delay, nextSeq_++, rate, c.slot_, c.serial_, m});
    ++c.pendingCalls_;
    std::push_heap(calls_.begin(), calls_.end(), [](auto& a, auto& b) { return Later(a, b); });
}

void DelayedCalls::Cancel(const Component& c, Invoker invoke) {
    auto mine = [&](const Call& d) {
        return d.method && d.compIndex == c.slot_ && d.compSerial == c.serial_;
    };
    uint32_t left = c.pendingCalls_;
    for (size_t i = 0; left > 0 && i < calls_.size(); ++i) {
        Call& d = calls_[i];
        if (!mine(d)) continue;
        --left;
        if (invoke && d.method->invoke != invoke) continue;
        d.method = nullptr;
        --c.pendingCalls_;
        ++cancelled_;
    }
    for (size_t i = batchPos_ + 1; i < batch_.size(); ++i) {
        Call& d = batch_[i];
        if (mine(d) && (!invoke || d.method->invoke == invoke)) d.method = nullptr;
    }
}

bool DelayedCalls::Has(const Component& c, Invoker invoke) const {
    uint32_t left = c.pendingCalls_;
    for (size_t i = 0; left > 0 && i < calls_.size(); ++i) {
        const Call& d = calls_[i];
        if (!d.method || d.compIndex != c.slot_ || d.compSerial != c.serial_) continue;
        --left;
        if (!invoke || d.method->invoke == invoke) return true;
    }
    return false;
}

void DelayedCalls::Run() {
    auto later = [](auto& a, auto& b) { return Later(a, b); };
    const double now = time_.time;
    // Take everything due now first, so that a call scheduled by a call runs
    // no earlier than the next frame.
    while (!calls_.empty() && calls_.front().due <= now) {
        std::pop_heap(calls_.begin(), calls_.end(), later);
        Call d = calls_.back();
        calls_.pop_back();
        if (!d.method) {
            --cancelled_;
            continue;
        }
        batch_.push_back(d);
        if (d.rate <= 0) {
            if (Component* c = objects_.ResolveComponent(d.compIndex, d.compSerial))
                --c->pendingCalls_;
        } else {
            Call next = d;
            next.due = NextDue(d.due, d.rate, now);
            calls_.push_back(next);
            std::push_heap(calls_.begin(), calls_.end(), later);
        }
    }
    for (batchPos_ = 0; batchPos_ < batch_.size(); ++batchPos_) {
        Call& d = batch_[batchPos_];
        if (!d.method) continue;  // cancelled by an earlier call of this batch
        Component* c = objects_.ResolveComponent(d.compIndex, d.compSerial);
        if (!c || c->dead_) continue;
        std::string error;
        if (!d.method->invoke(*c, CallArg{}, &error)) Log::Error(error);
    }
    batch_.clear();
    batchPos_ = 0;
    // Drop cancelled entries now and then so the heap does not fill up.
    if (calls_.size() > 64 && cancelled_ * 2 > calls_.size()) {
        std::erase_if(calls_, [](auto& d) { return d.method == nullptr; });
        cancelled_ = 0;
        std::make_heap(calls_.begin(), calls_.end(), later);
    }
}

}  // namespace eng
