// Arbitrary host messages: "OBJECT\nMETHOD\nTEXT" as a phone host would
// deliver them (fewer lines: the text goes to the advert bridge's reward
// answer), handled at the next frame of one game that lives across inputs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/GameSession.h"
#include "engine/core/Clock.h"
#include "engine/core/HostBridge.h"
#include "engine/prefs/PrefStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::unique_ptr<eng::PrefStore> g_store;
eng::ManualClock g_clock{eng::LocalDateTime{2026, 12, 23, 9, 0, 0}};
eng::ScriptedHost g_host{"VIVO"};
std::unique_ptr<GameSession> g_session;

void Restart() {
    g_session.reset();
    g_store = eng::MakeMemoryPrefStore();
    g_session = std::make_unique<GameSession>(eng::Services{g_store.get(), &g_clock, &g_host}, 1);
    g_session->Frame(1.0f / 60);
}

fuzz_support::LastingGame g_game{5000, Restart};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return g_game.Start();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_game.Next();
    std::string s(reinterpret_cast<const char*>(data), size);
    std::string object = "AdEmpty", method = "ReceiveRewardFromAndroid", text = s;
    const size_t a = s.find('\n');
    const size_t b = a == std::string::npos ? a : s.find('\n', a + 1);
    if (b != std::string::npos) {
        object = s.substr(0, a);
        method = s.substr(a + 1, b - a - 1);
        text = s.substr(b + 1);
    }
    g_session->world().PostMessage(object, method, text);
    g_session->Frame(1.0f / 60);
    return 0;
}
