#pragma once
// A world over in-memory services for engine and game tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/HostBridge.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"

namespace testing_support {

// Collects every log line while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines;  // errors start with "error: "
    bool Contains(const std::string& s) const;
    size_t Count(const std::string& s) const;

  private:
    eng::Log::Sink previousTap_, previousSink_;
};

struct TestWorld {
    std::unique_ptr<eng::PrefStore> prefs = eng::MakeMemoryPrefStore();
    eng::ManualClock clock{eng::LocalDateTime{2026, 12, 23, 9, 0, 0}};
    eng::ScriptedHost host{"VIVO"};
    std::unique_ptr<eng::World> world;

    TestWorld();
    ~TestWorld();
    void Frames(int n, float dt = 1.0f / 60.0f);
    void Seconds(float s, float dt = 1.0f / 60.0f);
};

}  // namespace testing_support
