#pragma once
// What the fuzz targets share: a quiet log and a fast scratch folder.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace fuzz_support {

// Temporary folders in memory when the machine has a memory file system:
// every input opens a store.
inline void QuietAndFast() {
    eng::Log::SetSink(nullptr);
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) setenv("TMPDIR", "/dev/shm", 1);
}

}  // namespace fuzz_support
