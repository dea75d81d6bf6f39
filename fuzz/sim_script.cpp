// Arbitrary bytes as a lanes-sim script: every line is carried out or
// refused with an error line, on one game that lives across inputs (a new
// game per input would cost more than the lines). An input runs a few frames
// at most, so that every input stays short.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "app/SimDriver.h"
#include "fuzz/FuzzSupport.h"

namespace {

class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

NullBuffer g_null;
std::ostream g_out(&g_null);
std::unique_ptr<SimDriver> g_sim;

void Restart() {
    g_sim.reset();
    SimOptions o;
    o.now = eng::LocalDateTime{2026, 12, 23, 9, 0, 0};
    o.host = "VIVO";
    o.testBlocks = {"Empty"};
    o.recordLimit = 64;
    g_sim = std::make_unique<SimDriver>(o, g_out);
    std::string error;
    if (!g_sim->Start(error)) std::abort();
}

fuzz_support::LastingGame g_game{2000, Restart};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return g_game.Start();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_game.Next();
    g_sim->LimitFrames(3);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(in, line))
        if (!g_sim->RunLine(line)) break;
    return 0;
}
