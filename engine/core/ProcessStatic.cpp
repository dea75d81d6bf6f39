/*
 * Records pointer and callback pairs, then runs the callbacks in the order they were registered.
 */
#include "engine/core/ProcessStatic.h"

#include <vector>

namespace eng {
namespace {
struct Entry {
    void* self;
    ProcessStatics::ResetFn reset;
};
std::vector<Entry>& Entries() {
    // Built on first use, so objects constructed before main can register in any order.
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

void ProcessStatics::Register(void* self, ResetFn reset) {
    Entries().push_back({self, reset});
}
void ProcessStatics::ResetAll() {
    for (auto& e : Entries()) e.reset(e.self);
}

}  // namespace eng
