#pragma once
// Persistent key-value preference store: integer, float and string entries by key.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

enum class PrefType { Missing, Int, Float, String };

using PrefValue = std::variant<int, float, std::string>;

struct PrefEntry {
    std::string key;
    PrefValue value;
    PrefType type() const { return static_cast<PrefType>(value.index() + 1); }
};

const char* PrefTypeName(PrefType t);  // "int" | "float" | "string" | "missing"

// Reads: a missing key yields the default; an entry of another type yields the
// requested type's zero (0, 0.0f, ""), never the default.
// Writes are durable when the call returns: a process killed at any moment
// afterwards keeps the write, and the file is never left unreadable.
class PrefStore {
  public:
    virtual ~PrefStore() = default;

    virtual int GetInt(std::string_view key, int def = 0) = 0;
    virtual float GetFloat(std::string_view key, float def = 0.0f) = 0;
    virtual std::string GetString(std::string_view key, std::string_view def = "") = 0;
    virtual void SetInt(std::string_view key, int v) = 0;
    virtual void SetFloat(std::string_view key, float v) = 0;
    virtual void SetString(std::string_view key, std::string_view v) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual PrefType TypeOf(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Every entry, ordered by key.
    virtual std::vector<PrefEntry> All() = 0;
};

// In-memory store for tests that do not care about persistence.
std::unique_ptr<PrefStore> MakeMemoryPrefStore();

// SQLite-backed store at `file` (created with its folder when missing).
// A file that is not a readable store is moved aside next to itself as
// "<name>.unreadable-YYYYMMDD-HHMMSS" (with its -wal/-shm companions), one
// error line goes to `onError`, and the store starts empty. Returns nullptr
// only when even an empty store cannot be created (error reported likewise).
std::unique_ptr<PrefStore> OpenSqlitePrefStore(
    const std::filesystem::path& file, const std::function<void(const std::string&)>& onError);

// The desktop's per-user data folder for the game:
// $XDG_DATA_HOME/endless-lanes/, else $HOME/.local/share/endless-lanes/.
std::filesystem::path DefaultDataFolder();

// File name of the store inside a data folder.
inline constexpr const char* kPrefFileName = "prefs.sqlite";

}  // namespace eng
