#pragma once
// Counts what the program asks of GL while counting is on: every call, the
// bytes of buffer and picture data it sends, and the state sets that set a
// state to the value it already had. The calls are caught at link time
// (bench/CMakeLists.txt wraps each GL entry point the renderer uses), so the
// figures are the driver's view, whatever the renderer believes it did.
#include <cstdint>

namespace glcount {

struct Counts {
    int64_t calls = 0;
    int64_t stateSets = 0;  // binds, enables, uniforms, attribute pointers...
    int64_t redundant = 0;  // of those, to the value the state had
    int64_t bytes = 0;      // buffer and picture data sent
    int64_t bufferUploads = 0;
};

// Starts (or stops) counting; the tracked state is kept either way, so a
// set is redundant against the last value set, counted or not.
void Count(bool on);
Counts Take();  // the counts so far, cleared

}  // namespace glcount
