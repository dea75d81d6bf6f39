/*
 * Gives preference types their text names and works out the per-user data folder from the
 * environment, without creating it.
 */
#include "engine/prefs/PrefStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace eng {

const char* PrefTypeName(PrefType t) {
    switch (t) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
        case PrefType::Missing:
            break;
    }
    return "missing";
}

std::filesystem::path DefaultDataFolder() {
    constexpr const char* kGameFolder = "endless-lanes";
    // An empty variable counts as unset, the same rule the HOME check below follows.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / kGameFolder;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        // Launched without HOME (some desktop launchers, services): ask the user database.
        const passwd* pw = getpwuid(getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    // With no home found anywhere the base is empty, and the result is the relative path
    // .local/share/endless-lanes.
    std::filesystem::path base =
        home != nullptr ? std::filesystem::path(home) : std::filesystem::path();
    return base / ".local" / "share" / kGameFolder;
}

}  // namespace eng
