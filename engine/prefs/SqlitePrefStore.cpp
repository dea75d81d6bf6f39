#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/prefs/PrefRead.h"
#include "engine/prefs/PrefStore.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using ErrorSink = std::function<void(const std::string&)>;

// One row per key. `type` holds the PrefType number and says which value column is
// meaningful. fvalue holds REAL values but declares no type: REAL affinity would write -0.0
// as the integer 0. A float row with a NULL fvalue is NaN, which SQLite cannot store.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "ivalue INTEGER, fvalue, svalue TEXT) WITHOUT ROWID";

constexpr const char* kGetSql = "SELECT type, ivalue, fvalue, svalue FROM prefs WHERE key = ?1";
constexpr const char* kPutSql =
    "INSERT INTO prefs (key, type, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, ivalue = excluded.ivalue, "
    "fvalue = excluded.fvalue, svalue = excluded.svalue";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kAllSql = "SELECT type, ivalue, fvalue, svalue, key FROM prefs ORDER BY key";

struct StmtCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// A statement left mid-result keeps a read snapshot open and holds back checkpoints,
// so every use ends with a reset.
class ResetOnExit {
  public:
    explicit ResetOnExit(sqlite3_stmt* s) : s_(s) {}
    ~ResetOnExit() { sqlite3_reset(s_); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

  private:
    sqlite3_stmt* s_;
};

int BindText(sqlite3_stmt* s, int index, std::string_view text) {
    // A null data pointer would bind SQL NULL; an empty view is still an empty string.
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(s, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* s, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return text != nullptr
               ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
               : std::string();
}

// Value of the row the statement is on; columns 0..3 are type, ivalue, fvalue, svalue.
// Rows of a type this build does not know read as missing.
std::optional<PrefValue> ReadValue(sqlite3_stmt* s) {
    switch (static_cast<PrefType>(sqlite3_column_int(s, 0))) {
        case PrefType::Int:
            return PrefValue(sqlite3_column_int(s, 1));
        case PrefType::Float:
            if (sqlite3_column_type(s, 2) == SQLITE_NULL) {
                return PrefValue(std::numeric_limits<float>::quiet_NaN());
            }
            return PrefValue(static_cast<float>(sqlite3_column_double(s, 2)));
        case PrefType::String:
            return PrefValue(ColumnText(s, 3));
        case PrefType::Missing:
            break;
    }
    return std::nullopt;
}

bool IsUnreadable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

enum class OpenResult { Ok, Unreadable, Failed };

struct OpenOutcome {
    OpenResult result;
    std::string reason;
};

class SqlitePrefStore final : public PrefStore {
  public:
    SqlitePrefStore(fs::path file, ErrorSink onError)
        : file_(std::move(file)), onError_(std::move(onError)) {}
    ~SqlitePrefStore() override { StopCheckpoints(); }

    // Folding the log back into the file takes milliseconds now and then;
    // a thread of its own does it so that no game frame waits for it.
    void StartCheckpoints() {
        if (sqlite3_exec(db_.get(), "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            return;  // keep the built-in checkpoints
        checkpointer_ = std::thread([this] { CheckpointLoop(); });
    }

    OpenOutcome Open();

    int GetInt(std::string_view key, int def) override { return Get(key, def); }
    float GetFloat(std::string_view key, float def) override { return Get(key, def); }
    std::string GetString(std::string_view key, std::string_view def) override {
        return Get(key, std::string(def));
    }

    void SetInt(std::string_view key, int v) override {
        Put(key, PrefType::Int, PrefValue(v),
            [v](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, v); });
    }
    void SetFloat(std::string_view key, float v) override {
        Put(key, PrefType::Float, PrefValue(v), [v](sqlite3_stmt* s) {
            return std::isnan(v) ? sqlite3_bind_null(s, 4)
                                 : sqlite3_bind_double(s, 4, static_cast<double>(v));
        });
    }
    void SetString(std::string_view key, std::string_view v) override {
        Put(key, PrefType::String, PrefValue(std::string(v)),
            [v](sqlite3_stmt* s) { return BindText(s, 5, v); });
    }

    bool HasKey(std::string_view key) override { return TypeOf(key) != PrefType::Missing; }

    PrefType TypeOf(std::string_view key) override {
        std::lock_guard lock(mu_);
        auto it = cache_.find(key);
        return it != cache_.end() ? static_cast<PrefType>(it->second.index() + 1)
                                  : PrefType::Missing;
    }

    void DeleteKey(std::string_view key) override {
        std::lock_guard lock(mu_);
        ResetOnExit reset(del_.get());
        int rc = BindText(del_.get(), 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(del_.get());
        if (rc != SQLITE_DONE) return Report("cannot delete", key);
        if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
    }

    void DeleteAll() override {
        std::lock_guard lock(mu_);
        ResetOnExit reset(delAll_.get());
        if (sqlite3_step(delAll_.get()) != SQLITE_DONE)
            return Report("cannot delete all entries", {});
        cache_.clear();
    }

    std::vector<PrefEntry> All() override {
        std::lock_guard lock(mu_);
        ResetOnExit reset(all_.get());
        std::vector<PrefEntry> out;
        int rc;
        while ((rc = sqlite3_step(all_.get())) == SQLITE_ROW) {
            if (auto v = ReadValue(all_.get())) out.push_back({ColumnText(all_.get(), 4), *v});
        }
        if (rc != SQLITE_DONE) Report("cannot list entries", {});
        return out;
    }

  private:
    // Reads come from memory: this store is the only writer of its file while
    // the game runs, and every write goes to the file before the cache.
    template <class T>
    T Get(std::string_view key, T def) {
        std::lock_guard lock(mu_);
        auto it = cache_.find(key);
        return prefs_detail::ValueOr(it != cache_.end() ? &it->second : nullptr, std::move(def));
    }

  public:
    // Fills the cache from the file (after a successful open).
    bool LoadCache() {
        std::lock_guard lock(mu_);
        ResetOnExit reset(all_.get());
        int rc;
        while ((rc = sqlite3_step(all_.get())) == SQLITE_ROW)
            if (auto v = ReadValue(all_.get()))
                cache_.insert_or_assign(ColumnText(all_.get(), 4), *v);
        return rc == SQLITE_DONE;
    }

  private:
    // Steps the lookup; the caller's ResetOnExit ends it.
    std::optional<PrefValue> Lookup(std::string_view key) {
        int rc = BindText(get_.get(), 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(get_.get());
        if (rc == SQLITE_ROW) return ReadValue(get_.get());
        if (rc != SQLITE_DONE) Report("cannot read", key);
        return std::nullopt;
    }

    // Autocommit: each statement is its own transaction, committed before step returns.
    template <class BindValue>
    void Put(std::string_view key, PrefType type, PrefValue value, BindValue bindValue) {
        std::lock_guard lock(mu_);
        sqlite3_stmt* s = put_.get();
        ResetOnExit reset(s);
        int rc = BindText(s, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, static_cast<int>(type));
        for (int col = 3; col <= 5 && rc == SQLITE_OK; ++col) rc = sqlite3_bind_null(s, col);
        if (rc == SQLITE_OK) rc = bindValue(s);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) return Report("cannot save", key);
        if (++writesSinceCheckpoint_ >= kCheckpointEvery) wake_.notify_one();
        // Only a write that reached the file shows in reads.
        if (auto it = cache_.find(key); it != cache_.end())
            it->second = std::move(value);
        else
            cache_.emplace(std::string(key), std::move(value));
    }

    void Report(const char* what, std::optional<std::string_view> key) {
        if (!onError_) return;
        std::string line = "preference store " + file_.string() + ": " + what;
        if (key) line += " \"" + std::string(*key) + "\"";
        line += " (" + std::string(sqlite3_errmsg(db_.get())) + ")";
        onError_(line);
    }

    int Prepare(const char* sql, Stmt* out) {
        sqlite3_stmt* raw = nullptr;
        const int rc =
            sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out->reset(raw);
        return rc;
    }

    int PrepareAll() {
        int rc = Prepare(kGetSql, &get_);
        if (rc == SQLITE_OK) rc = Prepare(kPutSql, &put_);
        if (rc == SQLITE_OK) rc = Prepare(kDeleteSql, &del_);
        if (rc == SQLITE_OK) rc = Prepare(kDeleteAllSql, &delAll_);
        if (rc == SQLITE_OK) rc = Prepare(kAllSql, &all_);
        return rc;
    }

    // First column of the first row of a fixed statement, as text.
    int QueryText(const char* sql, std::string* out) {
        Stmt s;
        int rc = Prepare(sql, &s);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(s.get());
        out->clear();
        if (rc == SQLITE_ROW) *out = ColumnText(s.get(), 0);
        return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    OpenOutcome Fail(int rc) {
        return {IsUnreadable(rc) ? OpenResult::Unreadable : OpenResult::Failed,
                db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc)};
    }

    fs::path file_;
    ErrorSink onError_;
    std::mutex mu_;
    Db db_;  // declared before the statements so they are finalized first
    Stmt get_, put_, del_, delAll_, all_;
    std::map<std::string, PrefValue, std::less<>> cache_;

    static constexpr int kCheckpointEvery = 256;  // writes
    std::thread checkpointer_;
    std::mutex wakeMu_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<int> writesSinceCheckpoint_{0};

    void CheckpointLoop() {
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(raw);
            return;
        }
        Db db(raw);
        sqlite3_busy_timeout(db.get(), 100);
        std::unique_lock lock(wakeMu_);
        while (!stopping_) {
            wake_.wait_for(lock, std::chrono::seconds(2), [this] {
                return stopping_ || writesSinceCheckpoint_.load() >= kCheckpointEvery;
            });
            if (writesSinceCheckpoint_.exchange(0) == 0 && !stopping_) continue;
            lock.unlock();
            // Passive: copies what it can without holding up the game's writes.
            sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                      nullptr);
            lock.lock();
        }
    }

    void StopCheckpoints() {
        if (!checkpointer_.joinable()) return;
        {
            std::lock_guard lock(wakeMu_);
            stopping_ = true;
        }
        wake_.notify_one();
        checkpointer_.join();
    }
};

OpenOutcome SqlitePrefStore::Open() {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file_.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) return Fail(rc);
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), 2000);
    // Until the file is known to be ours, closing it must not fold or remove its -wal.
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Opening reads nothing; this reads every page, so damage shows up here.
    std::string check;
    if ((rc = QueryText("PRAGMA quick_check", &check)) != SQLITE_OK) return Fail(rc);
    if (check != "ok") return {OpenResult::Unreadable, check};
    if (sqlite3_db_readonly(db_.get(), "main") == 1) {
        return {OpenResult::Failed, "the file is read-only"};
    }

    // Everything up to here only read. A file holding anything must already have a usable
    // prefs table; preparing our statements checks it without touching foreign data.
    std::string objects;
    if ((rc = QueryText("SELECT count(*) FROM sqlite_master", &objects)) != SQLITE_OK) {
        return Fail(rc);
    }
    const bool fresh = objects == "0";
    if (!fresh && (rc = PrepareAll()) != SQLITE_OK) {
        return {(rc & 0xff) == SQLITE_ERROR || IsUnreadable(rc) ? OpenResult::Unreadable
                                                                : OpenResult::Failed,
                sqlite3_errmsg(db_.get())};
    }

    // NORMAL in WAL mode: a commit is in the log (the OS cache) when the call returns, which
    // survives the process being killed; only a power cut can drop the last commits, and
    // never corrupts the file. FULL would add an fsync to every set.
    std::string mode;
    if ((rc = QueryText("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return Fail(rc);
    if ((rc = sqlite3_exec(db_.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return Fail(rc);
    }
    if (fresh) {
        if ((rc = sqlite3_exec(db_.get(), kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK) {
            return Fail(rc);
        }
        if ((rc = PrepareAll()) != SQLITE_OK) return Fail(rc);
    }
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (!LoadCache()) return {OpenResult::Unreadable, sqlite3_errmsg(db_.get())};
    return {OpenResult::Ok, {}};
}

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

bool Occupied(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::string LocalTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Renames the store and its companions to "<name>.unreadable-<local time>[-N]", one suffix
// for all of them. Returns the new name of the first file moved, or the error.
std::variant<fs::path, std::string> MoveAside(const fs::path& file) {
    const fs::path parts[] = {file, WithSuffix(file, "-wal"), WithSuffix(file, "-shm")};
    const std::string stamp = ".unreadable-" + LocalTimestamp();
    std::string suffix;
    for (int n = 1;; ++n) {
        if (n > 1000) return std::string("no free name to move it to");
        suffix = n == 1 ? stamp : stamp + "-" + std::to_string(n);
        bool free = true;
        for (const fs::path& p : parts) free = free && !Occupied(WithSuffix(p, suffix));
        if (free) break;
    }
    std::optional<fs::path> first;
    for (const fs::path& p : parts) {
        if (!Occupied(p)) continue;
        const fs::path target = WithSuffix(p, suffix);
        std::error_code ec;
        fs::rename(p, target, ec);
        if (ec) return "cannot rename " + p.string() + ": " + ec.message();
        if (!first) first = target;
    }
    if (!first) return std::string("the file vanished");
    return *first;
}

std::uintmax_t SizeOrZero(const fs::path& p) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

// Damage visible without SQLite. Handing such a file to SQLite would let it rewrite or
// drop the companions before it notices, and those are what gets moved aside.
std::optional<std::string> VisiblyUnreadable(const fs::path& file) {
    if (SizeOrZero(file) == 0) {
        // SQLite discards a log whose database is empty; that log may be all that is left.
        if (SizeOrZero(WithSuffix(file, "-wal")) > 0) {
            return "empty database file next to a non-empty -wal";
        }
        return std::nullopt;
    }
    constexpr std::string_view kMagic("SQLite format 3\0", 16);
    constexpr std::size_t kHeaderSize = 100;
    std::ifstream in(file, std::ios::binary);
    std::string header(kHeaderSize, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) return std::nullopt;  // not readable as a file at all: let SQLite say why
    if (!header.starts_with(kMagic)) return "file is not a database";
    if (got < kHeaderSize) return "file is shorter than a database header";
    return std::nullopt;
}

}  // namespace

std::unique_ptr<PrefStore> OpenSqlitePrefStore(const fs::path& file, const ErrorSink& onError) {
    const auto report = [&](const std::string& line) {
        if (onError) onError(line);
    };
    const std::string name = "preference store " + file.string();

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        report(name + " cannot be opened (cannot create folder " + file.parent_path().string() +
               ": " + ec.message() + ")");
        return nullptr;
    }

    auto store = std::make_unique<SqlitePrefStore>(file, onError);
    const std::optional<std::string> visible = VisiblyUnreadable(file);
    const OpenOutcome first =
        visible ? OpenOutcome{OpenResult::Unreadable, *visible} : store->Open();
    if (first.result == OpenResult::Ok) {
        store->StartCheckpoints();
        return store;
    }
    store.reset();  // closes the file before it is moved
    if (first.result == OpenResult::Failed) {
        report(name + " cannot be opened (" + first.reason + ")");
        return nullptr;
    }

    const std::string unreadable = name + " is not readable (" + first.reason + ")";
    auto moved = MoveAside(file);
    if (const auto* err = std::get_if<std::string>(&moved)) {
        report(unreadable + "; could not move it aside (" + *err +
               "); left untouched, preferences will not be saved");
        return nullptr;
    }
    const std::string movedTo = "; moved aside to " + std::get<fs::path>(moved).string();

    store = std::make_unique<SqlitePrefStore>(file, onError);
    if (const OpenOutcome fresh = store->Open(); fresh.result != OpenResult::Ok) {
        report(unreadable + movedTo + "; an empty store cannot be created either (" + fresh.reason +
               ")");
        return nullptr;
    }
    report(unreadable + movedTo + "; starting with an empty store");
    store->StartCheckpoints();
    return store;
}

}  // namespace eng
