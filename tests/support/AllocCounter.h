#pragma once
#include <cstddef>

namespace testing_support {
// Heap allocations made on any thread since the last Reset().
std::size_t AllocationCount();
void ResetAllocationCount();

// Counts allocations made during its lifetime.
class AllocationScope {
  public:
    AllocationScope() : start_(AllocationCount()) {}
    std::size_t count() const { return AllocationCount() - start_; }

  private:
    std::size_t start_;
};
}  // namespace testing_support
