#include "engine/core/Routine.h"

#include <array>
#include <new>
#include <vector>

namespace eng {

namespace {
// Sizes rounded up to 64 bytes, up to 2 KiB; a few ended frames of each size
// are kept. Per thread, though routines live on the game thread.
constexpr std::size_t kStep = 64, kClasses = 32, kKeep = 16;

struct FrameBins {
    std::array<std::vector<void*>, kClasses> bins;
    ~FrameBins();
};
thread_local FrameBins t_bins;
thread_local bool t_binsGone = false;  // frames ended after the bins go are freed
FrameBins::~FrameBins() {
    t_binsGone = true;
    for (auto& b : bins)
        for (void* p : b) ::operator delete(p);
}

std::size_t ClassOf(std::size_t size) {
    return (size + kStep - 1) / kStep - 1;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses || t_binsGone) return ::operator new(size);
    auto& bin = t_bins.bins[c];
    if (!bin.empty()) {
        void* p = bin.back();
        bin.pop_back();
        return p;
    }
    if (bin.capacity() == 0) bin.reserve(kKeep);
    return ::operator new((c + 1) * kStep);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c < kClasses && !t_binsGone && t_bins.bins[c].size() < kKeep) {
        t_bins.bins[c].push_back(p);  // room reserved when the first one was made
        return;
    }
    ::operator delete(p);
}

}  // namespace eng
