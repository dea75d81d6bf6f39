#pragma once
// Small helpers shared by the game tests.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/MenuManager.h"

// Readable names in failure messages.
inline void PrintTo(ScreenState s, std::ostream* os) {
    *os << GameStateName(s);
}
inline void PrintTo(MenuManager::Mode m, std::ostream* os) {
    *os << (m == MenuManager::Mode::Objects ? "Objects" : "Prefabs");
}

namespace game_testing {

// The entry under `key` in its stored type; nothing when the key is missing.
inline std::optional<eng::PrefValue> Entry(eng::PrefStore& store, std::string_view key) {
    switch (store.TypeOf(key)) {
        case eng::PrefType::Int:
            return store.GetInt(key);
        case eng::PrefType::Float:
            return store.GetFloat(key);
        case eng::PrefType::String:
            return store.GetString(key);
        case eng::PrefType::Missing:
            break;
    }
    return std::nullopt;
}

// Writes straight into the store, as another session or a tool would.
inline void Put(eng::PrefStore& store, std::string_view key, const eng::PrefValue& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int>)
                store.SetInt(key, x);
            else if constexpr (std::is_same_v<T, float>)
                store.SetFloat(key, x);
            else
                store.SetString(key, x);
        },
        v);
}

// A scene object with a tag and one component; `setup` runs before it wakes,
// which happens when this returns.
template <class T, class Setup = void (*)(T&)>
T* Spawn(
    eng::World& w, const char* name, const char* tag = "Untagged", Setup setup = [](T&) {}) {
    eng::World::BuildScope scope(w);
    eng::GameObject& o = w.CreateObject(name);
    o.tag = tag;
    T* c = o.AddComponent<T>();
    setup(*c);
    return c;
}

}  // namespace game_testing
