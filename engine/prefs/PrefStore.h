#pragma once
// Persistent key-value preference store: integer, float and string entries by key.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Builds without threads (the web build without pthreads) cannot run the store's
// worker: there the store always works in the pump mode below.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define LANES_PREFS_NO_THREADS 1
#endif

namespace eng {

enum class PrefType { Missing, Int, Float, String };

using PrefValue = std::variant<int, float, std::string>;

struct PrefEntry {
    std::string key;
    PrefValue value;
    PrefType type() const { return static_cast<PrefType>(value.index() + 1); }
};

const char* PrefTypeName(PrefType t);  // "int" | "float" | "string" | "missing"

// Whether writes reach the disk, and if not, why, in the player's words.
struct PrefStatus {
    bool saving = true;
    std::string notice;  // empty while saving
};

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

    // The writes made inside `f` (on this thread) land together: a kill at any
    // moment leaves all of them or none. When the call returns they are one
    // committed SQLite transaction (true); false when the disk cannot take them
    // now (they stay pending, in memory, and are written when it can). Reads
    // inside `f` see its writes. Batches nest; the outermost one commits.
    template <class F>
    bool Batch(F&& f) {
        struct End {
            PrefStore* s;
            bool done = false;
            ~End() {
                if (!done) s->EndBatch();
            }
        } end{this};
        BeginBatch();
        f();
        end.done = true;
        return EndBatch();
    }

    // Commits everything pending now; false when it stays pending.
    virtual bool Flush() { return true; }
    // The game goes to the background, where it may be ended without a word: everything
    // pending is committed and folded into the store file itself, so that the file alone
    // (a backup, another program) holds every save. The same happens on closing and after
    // a minute without writes.
    virtual void Settle() { Flush(); }
    // Without a worker (PrefWorker::Pump) the worker's work, when it is due: commit
    // what is pending a moment after it was written, fold the WAL back, try a folder
    // that failed again. Cheap when nothing is due: the game session calls it after
    // every frame. Does nothing when a worker thread does this work.
    virtual void Pump() {}

    virtual PrefStatus Status() { return {}; }
    // Changes whenever Status() changes, so a screen can poll it for free.
    virtual std::uint32_t StatusSerial() { return 0; }

  protected:
    virtual void BeginBatch() {}
    virtual bool EndBatch() { return true; }
};

// In-memory store for tests that do not care about persistence.
std::unique_ptr<PrefStore> MakeMemoryPrefStore();

// Who commits the writes to the file. Every write is durable against a kill of the
// process when it returns either way: it is appended to a small log first.
enum class PrefWorker {
    Thread,  // a thread of the store's own commits and checkpoints; no frame waits
    Pump,    // nothing runs unless Pump() (or Flush, a batch, closing) is called
};

struct PrefStoreOptions {
    std::function<void(const std::string&)> onError;  // error lines
    // The store's clock for what it does after a while (tests step it); none: the
    // steady clock.
    std::function<std::chrono::steady_clock::time_point()> now;
#ifdef LANES_PREFS_NO_THREADS
    PrefWorker worker = PrefWorker::Pump;  // Thread is taken as Pump in this build
#else
    PrefWorker worker = PrefWorker::Thread;
#endif
};

// SQLite-backed store at `file` (created with its folder when missing). Never
// nullptr: whatever goes wrong, the game gets a store.
// - A file that is not a readable store is moved aside next to itself as
//   "<name>.unreadable-YYYYMMDD-HHMMSS" (with its companions), one error line goes
//   to `onError`, and the store starts empty.
// - A folder or file that cannot be written (read-only, full disk) gives a store
//   that keeps its saves in memory, says why once (onError and Status()), and
//   writes them when the folder can be written again.
// - A folder or file that vanishes while the game runs is noticed within a few
//   seconds, said as for an unwritable one, and made again with everything in it.
// - Only one store owns a folder (the folder and a lock file beside the store are
//   locked). Another one reads the saves and keeps its own changes in memory; when
//   the owner ends, it takes the saves over and writes its changes.
// - A file of a newer schema is read and left untouched; the store plays without
//   saving and says why.
std::unique_ptr<PrefStore> OpenSqlitePrefStore(const std::filesystem::path& file,
                                               PrefStoreOptions options);
std::unique_ptr<PrefStore> OpenSqlitePrefStore(
    const std::filesystem::path& file, const std::function<void(const std::string&)>& onError);

// The desktop's per-user data folder for the game:
// $XDG_DATA_HOME/endless-lanes/, else $HOME/.local/share/endless-lanes/.
std::filesystem::path DefaultDataFolder();

// File name of the store inside a data folder.
inline constexpr const char* kPrefFileName = "prefs.sqlite";

}  // namespace eng
