#pragma once
// What the fuzz targets share: a quiet log, a fast scratch folder, and a game
// that lives across inputs.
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

// A game that lives across inputs (a new game per input would cost more than
// the input): `make` builds it at start-up and anew every `every` inputs, so
// that state from old inputs does not pile up.
class LastingGame {
  public:
    LastingGame(int every, void (*make)()) : every_(every), make_(make) {}
    // LLVMFuzzerInitialize's work.
    int Start() {
        QuietAndFast();
        make_();
        return 0;
    }
    // Before each input.
    void Next() {
        if (++inputs_ % every_ == 0) make_();
    }

  private:
    int every_;
    void (*make_)();
    int inputs_ = 0;
};

}  // namespace fuzz_support
