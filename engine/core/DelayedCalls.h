#pragma once
// Delayed calls of registered operations on scaled game time: once after a
// delay, or repeating on a beat of their own.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

struct TimeState;
class ObjectStore;

class DelayedCalls {
  public:
    DelayedCalls(const TimeState& time, const ObjectStore& objects);

    // rate <= 0 calls once. An operation the component's type did not
    // register, or one that takes an argument, is an error line.
    void Schedule(Component& c, const MethodKey& key, double delay, double rate);
    // A null `invoke` stands for every operation of the component.
    void Cancel(const Component& c, Invoker invoke);
    bool Has(const Component& c, Invoker invoke) const;
    size_t pending() const { return calls_.size() - cancelled_; }

    // Runs every call due by now; a call scheduled meanwhile runs no earlier
    // than the next frame.
    void Run();

  private:
    struct Call {
        double due;
        uint64_t seq;
        double rate;  // <= 0: once
        uint32_t compIndex, compSerial;
        const MethodInfo* method;  // null once cancelled
    };

    const TimeState& time_;
    const ObjectStore& objects_;
    std::vector<Call> calls_;  // min-heap on (due, seq)
    std::vector<Call> batch_;  // the calls being run
    size_t batchPos_ = 0;
    size_t cancelled_ = 0;  // entries of calls_ whose method was cleared
    uint64_t nextSeq_ = 1;
};

}  // namespace eng
