/*
 * Steps a world over an in-memory store and a manual clock, and records log lines through the
 * process-wide log hooks. A capture puts back the hooks it found, so nested captures must end in
 * reverse order.
 */
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ProcessStatic.h"

namespace testing_support {

LogCapture::LogCapture() {
    previousTap_ = eng::Log::SetTap([this](eng::LogLevel level, std::string_view line) {
        lines.push_back((level == eng::LogLevel::Error ? "error: " : "") + std::string(line));
    });
    previousSink_ = eng::Log::SetSink(nullptr);
}

LogCapture::~LogCapture() {
    eng::Log::SetTap(std::move(previousTap_));
    eng::Log::SetSink(std::move(previousSink_));
}

bool LogCapture::Contains(const std::string& s) const {
    return Count(s) > 0;
}
size_t LogCapture::Count(const std::string& s) const {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), s));
}

TestWorld::TestWorld() {
    eng::ProcessStatics::ResetAll();
    eng::Log::SetEnabled(true);
    world = std::make_unique<eng::World>(eng::Services{prefs.get(), &clock, &host});
}

TestWorld::~TestWorld() {
    world.reset();
}

void TestWorld::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        // The step runs before the clock moves, so the first frame sees the starting time.
        world->Step(dt);
        clock.Advance(dt);
    }
}

void TestWorld::Seconds(float s, float dt) {
    // The small subtraction absorbs float error: a quotient of 60.00001 gives 60 frames, not 61.
    Frames(static_cast<int>(std::ceil(s / dt - 1e-4f)), dt);
}

}  // namespace testing_support
