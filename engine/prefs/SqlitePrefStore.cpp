#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#ifndef LANES_PREFS_NO_THREADS
#include <condition_variable>
#include <thread>
#endif

#include "engine/prefs/PrefLog.h"
#include "engine/prefs/PrefRead.h"
#include "engine/prefs/PrefStore.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using ErrorSink = std::function<void(const std::string&)>;
using Clock = std::chrono::steady_clock;

// One row per key. `type` holds the PrefType number and says which value column is
// meaningful. fvalue holds REAL values but declares no type: REAL affinity would write -0.0
// as the integer 0. A float row with a NULL fvalue is NaN, which SQLite cannot store.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "ivalue INTEGER, fvalue, svalue TEXT) WITHOUT ROWID";
// The number of the last write-log record the table holds.
constexpr const char* kCreateLogTable =
    "CREATE TABLE IF NOT EXISTS prefs_log (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "seq INTEGER NOT NULL)";

constexpr const char* kPutSql =
    "INSERT INTO prefs (key, type, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, ivalue = excluded.ivalue, "
    "fvalue = excluded.fvalue, svalue = excluded.svalue";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kAllSql = "SELECT type, ivalue, fvalue, svalue, key FROM prefs ORDER BY key";
constexpr const char* kLogSeqSql = "SELECT seq FROM prefs_log WHERE id = 1";
constexpr const char* kSetLogSeqSql =
    "INSERT INTO prefs_log (id, seq) VALUES (1, ?1) ON CONFLICT (id) DO UPDATE SET seq = ?1";

// The log is folded into the table this soon after a write, or after this many writes.
[[maybe_unused]] constexpr auto kCommitDelay = std::chrono::milliseconds(250);
[[maybe_unused]] constexpr int kCommitEvery = 256;
// A folder that could not be written is tried again this often.
constexpr auto kRetryEvery = std::chrono::seconds(2);
// WAL pages before a checkpoint (4 KiB each), and the size the WAL is cut back to.
constexpr int kCheckpointPages = 256;
constexpr const char* kJournalLimit = "PRAGMA journal_size_limit=1048576";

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
    ~ResetOnExit() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

  private:
    sqlite3_stmt* s_;
};

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            Reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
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

// A stored value that the read rule turns into something else, for the one line that says so.
struct BadValue {
    std::string key;
    std::string what;
};

// Value of the row the statement is on; columns 0..3 are type, ivalue, fvalue, svalue.
// Values outside their type (a 64-bit integer, a double beyond float, text in a number
// column) read as the type's zero; rows of a type this build does not know read as missing.
// Either way `bad` says what was there; the row itself is left as it is.
std::optional<PrefValue> ReadValue(sqlite3_stmt* s, std::string* bad) {
    const sqlite3_int64 type = sqlite3_column_int64(s, 0);
    const int colType[] = {0, sqlite3_column_type(s, 1), sqlite3_column_type(s, 2),
                           sqlite3_column_type(s, 3)};
    switch (type) {
        case static_cast<int>(PrefType::Int): {
            if (colType[1] == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(s, 1);
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                    return PrefValue(static_cast<int>(v));
                *bad = "int " + std::to_string(v) + ", beyond 32 bits";
            } else {
                *bad = "int entry holding " + ColumnText(s, 1).substr(0, 40);
            }
            return PrefValue(0);
        }
        case static_cast<int>(PrefType::Float): {
            if (colType[2] == SQLITE_NULL)
                return PrefValue(std::numeric_limits<float>::quiet_NaN());
            if (colType[2] == SQLITE_FLOAT || colType[2] == SQLITE_INTEGER) {
                const double d = sqlite3_column_double(s, 2);
                if (std::isinf(d) || std::fabs(d) <= std::numeric_limits<float>::max())
                    return PrefValue(static_cast<float>(d));
                *bad = "float " + std::to_string(d) + ", beyond the float range";
            } else {
                *bad = "float entry holding " + ColumnText(s, 2).substr(0, 40);
            }
            return PrefValue(0.0f);
        }
        case static_cast<int>(PrefType::String):
            if (colType[3] == SQLITE_TEXT) return PrefValue(ColumnText(s, 3));
            *bad = "string entry holding no text";
            return PrefValue(std::string());
        default:
            *bad = "unknown type " + std::to_string(type) + ", reads as missing";
            return std::nullopt;
    }
}

bool IsUnreadable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// Why a folder cannot take the saves, in the player's words, from the system's error.
std::string PlainCause(int err) {
    switch (err) {
        case EROFS:
            return "the save folder is on a read-only disk";
        case EACCES:
        case EPERM:
            return "the save folder is read-only";
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "the disk is full";
        case ENOTDIR:
        case EEXIST:
            return "the save folder's path is taken by a file";
        case EISDIR:
            return "the save file's name is taken by a folder";
        case 0:
            return "the save folder cannot be written";
        default:
            return std::string("the save folder cannot be written (") + std::strerror(err) + ")";
    }
}

std::string SqliteCause(int rc, int err) {
    if ((rc & 0xff) == SQLITE_READONLY) return "the save file is read-only";
    if (err != 0) return PlainCause(err);
    if ((rc & 0xff) == SQLITE_FULL) return PlainCause(ENOSPC);
    return PlainCause(0);
}

// A cause, and the detail for the log line.
struct Trouble {
    std::string cause;
    std::string detail;
    bool operator==(const Trouble&) const = default;
};

class SqlitePrefStore final : public PrefStore {
  public:
    SqlitePrefStore(fs::path file, PrefStoreOptions options)
        : file_(std::move(file)), onError_(std::move(options.onError)) {
#ifndef LANES_PREFS_NO_THREADS
        threaded_ = options.worker == PrefWorker::Thread;
#endif
        logPaths_[0] = WithSuffix(file_, "-log1");
        logPaths_[1] = WithSuffix(file_, "-log2");
        // Room for a session's changes up front, so that steady play allocates nothing
        // on either thread: buffers are reused from write to write and commit to commit.
        constexpr std::size_t kRoom = 128;
        dirty_.reserve(kRoom);
        batchKeys_.reserve(kRoom);
        staged_.resize(kRoom);
        for (Staged& st : staged_) st.key.reserve(48);
        log_.Reserve(4096);
    }

    ~SqlitePrefStore() override {
        StopWorker();
        std::lock_guard db(dbMu_);
        Commit();
        DeliverMessages();
    }

    // First open; after it the store is usable whatever happened.
    void Start() {
        {
            std::lock_guard db(dbMu_);
            Attach(true);
        }
        DeliverMessages();
#ifndef LANES_PREFS_NO_THREADS
        if (threaded_) worker_ = std::thread([this] { WorkerLoop(); });
#endif
    }

    int GetInt(std::string_view key, int def) override {
        return Get(key, def);
    }
    float GetFloat(std::string_view key, float def) override {
        return Get(key, def);
    }
    std::string GetString(std::string_view key, std::string_view def) override {
        return Get(key, std::string(def));
    }

    void SetInt(std::string_view key, int v) override {
        Set(key, preflog::Op::Int, v);
    }
    void SetFloat(std::string_view key, float v) override {
        Set(key, preflog::Op::Float, v);
    }
    void SetString(std::string_view key, std::string_view v) override {
        Set(key, preflog::Op::String, v);
    }
    void DeleteKey(std::string_view key) override {
        Set(key, preflog::Op::Delete, 0);
    }

    void DeleteAll() override {
        {
            std::lock_guard lock(mu_);
            cache_.clear();
            dirty_.clear();
            batchKeys_.clear();
            clearPending_ = true;
            if (batchDepth_ > 0) {
                batchClear_ = true;
            } else {
                log_.Begin(++seq_);
                log_.Add(preflog::Op::Clear, {}, nullptr);
                log_.Finish();
                AppendLog();
            }
        }
        AfterWrite();
    }

    bool HasKey(std::string_view key) override {
        return TypeOf(key) != PrefType::Missing;
    }

    PrefType TypeOf(std::string_view key) override {
        std::lock_guard lock(mu_);
        auto it = cache_.find(key);
        return it != cache_.end() && it->second.present
                   ? static_cast<PrefType>(it->second.value.index() + 1)
                   : PrefType::Missing;
    }

    std::vector<PrefEntry> All() override {
        std::lock_guard lock(mu_);
        std::vector<PrefEntry> out;
        out.reserve(cache_.size());
        for (const auto& [key, slot] : cache_)
            if (slot.present) out.push_back({key, slot.value});
        return out;
    }

    // An explicit flush also tries a folder that failed again at once.
    bool Flush() override {
        bool ok;
        {
            std::lock_guard db(dbMu_);
            if (!db_ && Unwritable()) Attach(false);
            ok = Commit();
        }
        DeliverMessages();
        return ok;
    }

    // With a worker there is nothing to do here; without one, the worker's work when it
    // is due: a commit a moment after the first pending write (or after a full group), a
    // try at a folder that failed, a checkpoint. Cheap when nothing is due, so a front end
    // may call it every frame.
    void Pump() override {
        DeliverMessages();
        if (threaded_) return;
        {
            std::lock_guard lock(mu_);
            const auto now = Clock::now();
            const bool due = (!dirty_.empty() || clearPending_) &&
                             (now - firstPending_ >= kCommitDelay ||
                              dirty_.size() >= static_cast<std::size_t>(kCommitEvery));
            const bool retry = mode_ == Mode::Unwritable && now >= nextRetry_;
            if (!due && !retry) return;
        }
        {
            std::lock_guard db(dbMu_);
            Work();
        }
        DeliverMessages();
    }

    PrefStatus Status() override {
        DeliverMessages();
        std::lock_guard lock(mu_);
        return status_;
    }
    std::uint32_t StatusSerial() override {
        DeliverMessages();
        return statusSerial_.load(std::memory_order_acquire);
    }

  protected:
    void BeginBatch() override {
        std::lock_guard lock(mu_);
        ++batchDepth_;
    }

    // The batch goes to the write log as one record (all or none), then into the table in
    // one transaction before the call returns.
    bool EndBatch() override {
        bool logged = false;
        {
            std::lock_guard lock(mu_);
            if (--batchDepth_ > 0) return true;
            if (batchClear_ || !batchKeys_.empty()) {
                log_.Begin(++seq_);
                if (batchClear_) log_.Add(preflog::Op::Clear, {}, nullptr);
                for (auto it : batchKeys_) {
                    it->second.inBatch = false;
                    AddToLog(it->first, it->second);
                }
                log_.Finish();
                logged = AppendLog();
            }
            batchKeys_.clear();
            batchClear_ = false;
        }
        const bool committed = Flush();
        return committed || logged;
    }

  private:
    struct Slot {
        PrefValue value;
        bool present = true;   // false: deleted, the delete not committed yet
        bool dirty = false;    // changed since the last commit
        bool inBatch = false;  // written by the open batch
    };
    using Cache = std::map<std::string, Slot, std::less<>>;

    // A change copied out for a commit; kept between commits so that its strings
    // keep their buffers.
    struct Staged {
        std::string key;
        bool present = true;
        PrefType type = PrefType::Int;
        int i = 0;
        float f = 0;
        std::string s;
    };

    enum class Mode { Saving, Unwritable, NotOwner };
    bool Unwritable() {
        std::lock_guard lock(mu_);
        return mode_ == Mode::Unwritable;
    }

    template <class T>
    T Get(std::string_view key, T def) {
        DeliverMessages();
        std::lock_guard lock(mu_);
        auto it = cache_.find(key);
        return prefs_detail::ValueOr(
            it != cache_.end() && it->second.present ? &it->second.value : nullptr, std::move(def));
    }

    template <class T>
    void Set(std::string_view key, preflog::Op op, T v) {
        {
            std::lock_guard lock(mu_);
            auto it = cache_.find(key);
            if (it == cache_.end()) {
                if (op == preflog::Op::Delete) return;  // the cache holds every stored key
                it = cache_.emplace(std::string(key), Slot{}).first;
            }
            Slot& slot = it->second;
            slot.present = op != preflog::Op::Delete;
            if constexpr (std::is_same_v<T, std::string_view>) {
                if (std::string* s = std::get_if<std::string>(&slot.value))
                    s->assign(v.data() != nullptr ? v.data() : "", v.size());
                else
                    slot.value = std::string(v);
            } else if (slot.present) {
                slot.value = v;
            }
            if (!slot.dirty) {
                if (dirty_.empty()) firstPending_ = Clock::now();
                slot.dirty = true;
                dirty_.push_back(it);
            }
            if (batchDepth_ > 0) {
                if (!slot.inBatch) {
                    slot.inBatch = true;
                    batchKeys_.push_back(it);
                }
            } else {
                log_.Begin(++seq_);
                AddToLog(it->first, slot);
                log_.Finish();
                AppendLog();
            }
        }
        AfterWrite();
    }

    void AddToLog(std::string_view key, const Slot& slot) {
        if (!slot.present) return log_.Add(preflog::Op::Delete, key, nullptr);
        static constexpr preflog::Op kOps[] = {preflog::Op::Int, preflog::Op::Float,
                                               preflog::Op::String};
        log_.Add(kOps[slot.value.index()], key, &slot.value);
    }

    // Appends the record in log_ to the active log file (mu_ held). False when it is not
    // durable: no log here, or the write failed (the change stays pending in memory).
    bool AppendLog() {
        const std::string& bytes = log_.bytes();
        bool ok = false;
        if (mode_ != Mode::NotOwner && logFd_[active_]) {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n =
                    write(logFd_[active_].get(), bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ok = done == bytes.size();
            if (ok) {
                logLastSeq_[active_] = seq_;
                logBytes_[active_] += bytes.size();
            } else {
                const int err = errno;
                // A part written stays as a torn tail, which a reader skips; cut it off so
                // that later records stay readable.
                if (done > 0)
                    (void)ftruncate(logFd_[active_].get(), static_cast<off_t>(logBytes_[active_]));
                NoteTroubleLocked({PlainCause(err), "cannot append to " +
                                                        logPaths_[active_].string() + ": " +
                                                        std::strerror(err)});
            }
        }
        log_.Clear();
        return ok;
    }

    void AfterWrite() {
        DeliverMessages();
#ifndef LANES_PREFS_NO_THREADS
        if (!threaded_) return;
        // The worker wakes for the first write after a commit and for a full group.
        const int n = ++writesSinceWake_;
        if (n == 1 || n == kCommitEvery) {
            std::lock_guard lock(wakeMu_);
            wake_.notify_one();
        }
#endif
    }

    // --- Commits (dbMu_ held) ---------------------------------------------------------------

    // Writes every pending change to the table in one transaction. False when they stay
    // pending (no writable file now, or the commit failed).
    bool Commit() {
        std::uint64_t upTo = 0;
        bool clear = false;
        std::size_t count = 0;
        {
            std::lock_guard lock(mu_);
            if (mode_ == Mode::NotOwner || !db_) return dirty_.empty() && !clearPending_;
            if (dirty_.empty() && !clearPending_) return true;
            // Half a batch never reaches the table; the batch commits when it ends.
            if (batchDepth_ > 0) return false;
            clear = clearPending_;
            clearPending_ = false;
            for (auto it : dirty_) {
                if (count == staged_.size()) staged_.emplace_back();
                Staged& st = staged_[count++];
                const Slot& slot = it->second;
                st.key.assign(it->first);
                st.present = slot.present;
                st.type = static_cast<PrefType>(slot.value.index() + 1);
                if (const int* i = std::get_if<int>(&slot.value)) st.i = *i;
                if (const float* f = std::get_if<float>(&slot.value)) st.f = *f;
                if (const std::string* s = std::get_if<std::string>(&slot.value)) st.s.assign(*s);
                it->second.dirty = false;
            }
            dirty_.clear();
            upTo = seq_;
            // Later writes go to the other log file, so that this one can be emptied once
            // the table holds everything in it.
            if (logBytes_[active_] > 0) active_ ^= 1;
        }

        // Kept statements: a commit parses no SQL, so it allocates nothing.
        int rc = Step(begin_.get());
        if (rc == SQLITE_OK && clear) rc = Step(delAll_.get());
        for (std::size_t n = 0; n < count && rc == SQLITE_OK; ++n) rc = Write(staged_[n]);
        if (rc == SQLITE_OK) {
            ResetOnExit reset(setSeq_.get());
            rc = sqlite3_bind_int64(setSeq_.get(), 1, static_cast<sqlite3_int64>(upTo));
            if (rc == SQLITE_OK) rc = Step(setSeq_.get());
        }
        if (rc == SQLITE_OK) rc = Step(commit_.get());

        std::lock_guard lock(mu_);
        if (rc != SQLITE_OK) {
            const int err = sqlite3_system_errno(db_.get());
            const std::string why = sqlite3_errmsg(db_.get());
            if (!sqlite3_get_autocommit(db_.get()))
                sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            // Everything stays pending: the cache holds the newest value of each key.
            if (clear) clearPending_ = true;
            for (std::size_t n = 0; n < count; ++n) {
                auto it = cache_.find(staged_[n].key);
                if (it != cache_.end() && !it->second.dirty) {
                    it->second.dirty = true;
                    dirty_.push_back(it);
                }
            }
            NoteTroubleLocked({SqliteCause(rc, err),
                               "cannot save " + std::to_string(count) + " changes: " + why});
            return false;
        }
        for (std::size_t n = 0; n < count; ++n) {
            if (staged_[n].present) continue;
            auto it = cache_.find(staged_[n].key);
            if (it != cache_.end() && !it->second.present && !it->second.dirty) cache_.erase(it);
        }
        for (int f = 0; f < 2; ++f) {
            if (logBytes_[f] > 0 && logLastSeq_[f] <= upTo && logFd_[f] &&
                ftruncate(logFd_[f].get(), 0) == 0)
                logBytes_[f] = 0;
        }
        NoteRecoveredLocked();
        return true;
    }

    static int Step(sqlite3_stmt* s) {
        ResetOnExit reset(s);
        const int rc = sqlite3_step(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int Write(const Staged& st) {
        if (!st.present) {
            ResetOnExit reset(del_.get());
            const int rc = BindText(del_.get(), 1, st.key);
            return rc == SQLITE_OK ? Step(del_.get()) : rc;
        }
        sqlite3_stmt* s = put_.get();
        ResetOnExit reset(s);
        int rc = BindText(s, 1, st.key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, static_cast<int>(st.type));
        if (rc == SQLITE_OK) {
            switch (st.type) {
                case PrefType::Int:
                    rc = sqlite3_bind_int(s, 3, st.i);
                    break;
                case PrefType::Float:
                    if (!std::isnan(st.f))
                        rc = sqlite3_bind_double(s, 4, static_cast<double>(st.f));
                    break;
                case PrefType::String:
                    rc = BindText(s, 5, st.s);
                    break;
                case PrefType::Missing:
                    break;
            }
        }
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // What the worker (or Pump) does: try a folder that failed again now and then, and
    // commit what is pending.
    void Work() {
        bool retry;
        {
            std::lock_guard lock(mu_);
            retry = mode_ == Mode::Unwritable && Clock::now() >= nextRetry_;
            if (retry) nextRetry_ = Clock::now() + kRetryEvery;
        }
        if (retry && !db_) Attach(false);
        Commit();
        // Folding the WAL back into the file (with its fsyncs) happens here, off the game
        // thread when there is a worker, on this connection: it has read the file, so it
        // knows the WAL. Once folded, the next commit starts the WAL over, cut back to the
        // size limit.
        if (db_ && walPages_ >= kCheckpointPages) {
            int logPages = 0, done = 0;
            if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages,
                                          &done) == SQLITE_OK &&
                done == logPages)
                walPages_ = 0;
        }
    }

    static int OnWalCommit(void* self, sqlite3*, const char*, int pages) {
        static_cast<SqlitePrefStore*>(self)->walPages_ = pages;
        return SQLITE_OK;
    }

    // --- Opening ----------------------------------------------------------------------------

    // Takes the folder and its file: lock, open, replay the log, read every entry into the
    // cache (keys the cache already has keep their values). On failure the store keeps
    // playing from memory and says why; on the first attempt it also reads what it can.
    void Attach(bool first);

    enum class OpenResult { Ok, Unreadable, Failed };
    struct OpenOutcome {
        OpenResult result;
        std::string reason;
        std::string cause = PlainCause(0);  // for a failure
    };
    OpenOutcome OpenDb();
    OpenOutcome Fail(int rc);
    bool MoveAsideAndReport(const std::string& reason);
    std::uint64_t LoadReadOnly();
    void LoadRows(sqlite3* db, bool report);
    std::uint64_t ReplayLogs(std::uint64_t folded, bool own);
    void CloseLogs() {
        std::lock_guard lock(mu_);
        for (Fd& fd : logFd_) fd.Reset();
    }
    std::uint64_t Folded(sqlite3* db);
    int Prepare(sqlite3* db, const char* sql, Stmt* out);
    int PrepareAll();
    int QueryText(sqlite3* db, const char* sql, std::string* out);

    // --- Status and messages ----------------------------------------------------------------

    void NoteTroubleLocked(const Trouble& t) {
        // Said once: the first trouble of a spell speaks, until the store saves again.
        if (mode_ != Mode::Saving) return;
        nextRetry_ = Clock::now() + kRetryEvery;
        mode_ = Mode::Unwritable;
        trouble_ = t;
        SetStatusLocked(false, "Progress is not being saved: " + t.cause +
                                   ".\nIt is kept while the game runs and saved when it can be.");
        QueueLocked("preference store " + file_.string() + ": cannot save (" + t.cause + "; " +
                    t.detail +
                    "); playing on with the saves in memory, written as soon as the folder "
                    "can be written");
    }

    void NoteRecoveredLocked() {
        if (mode_ != Mode::Unwritable || !db_) return;
        mode_ = Mode::Saving;
        trouble_ = {};
        SetStatusLocked(true, {});
        QueueLocked("preference store " + file_.string() + ": saving again");
    }

    void SetStatusLocked(bool saving, std::string notice) {
        status_.saving = saving;
        status_.notice = std::move(notice);
        statusSerial_.fetch_add(1, std::memory_order_release);
    }

    void QueueLocked(std::string line) {
        messages_.push_back(std::move(line));
        hasMessages_.store(true, std::memory_order_release);
    }

    // Error lines reach the sink on the thread that uses the store, never on the worker.
    void DeliverMessages() {
        if (!hasMessages_.load(std::memory_order_acquire)) return;
        std::vector<std::string> lines;
        {
            std::lock_guard lock(mu_);
            lines.swap(messages_);
            hasMessages_.store(false, std::memory_order_release);
        }
        if (onError_)
            for (const std::string& line : lines) onError_(line);
    }

    // --- Worker -----------------------------------------------------------------------------

#ifndef LANES_PREFS_NO_THREADS
    void WorkerLoop() {
        std::unique_lock lock(wakeMu_);
        while (!stopping_) {
            wake_.wait_for(lock, kRetryEvery, [this] { return stopping_ || writesSinceWake_ > 0; });
            if (stopping_) break;
            if (writesSinceWake_ > 0) {
                // Let the writes of the next moments join this commit.
                wake_.wait_for(lock, kCommitDelay,
                               [this] { return stopping_ || writesSinceWake_ >= kCommitEvery; });
            }
            writesSinceWake_ = 0;
            lock.unlock();
            {
                std::lock_guard db(dbMu_);
                Work();
            }
            lock.lock();
        }
    }

    void StopWorker() {
        if (!worker_.joinable()) return;
        {
            std::lock_guard lock(wakeMu_);
            stopping_ = true;
        }
        wake_.notify_one();
        worker_.join();
    }
#else
    void StopWorker() {}
#endif

    fs::path file_;
    ErrorSink onError_;
    [[maybe_unused]] bool threaded_ = false;  // always false without threads

    // dbMu_ before mu_ when both are taken. dbMu_: the connection and its statements.
    std::mutex dbMu_;
    Db db_;  // declared before the statements so they are finalized first
    Stmt put_, del_, delAll_, all_, setSeq_, begin_, commit_;
    std::vector<Staged> staged_;
    int walPages_ = 0;  // pages in the WAL after the last commit

    // mu_: the cache, the pending changes, the log files, the status.
    std::mutex mu_;
    Cache cache_;
    std::vector<Cache::iterator> dirty_;
    std::vector<Cache::iterator> batchKeys_;
    bool clearPending_ = false;
    bool batchClear_ = false;
    int batchDepth_ = 0;
    std::uint64_t seq_ = 0;
    preflog::Writer log_;
    fs::path logPaths_[2];
    Fd logFd_[2];
    std::uint64_t logLastSeq_[2] = {0, 0};
    std::uint64_t logBytes_[2] = {0, 0};
    int active_ = 0;
    Fd lockFd_;
    Mode mode_ = Mode::Saving;
    Trouble trouble_;
    Clock::time_point nextRetry_{};
    Clock::time_point firstPending_{};
    PrefStatus status_;
    std::atomic<std::uint32_t> statusSerial_{0};
    std::vector<std::string> messages_;
    std::atomic<bool> hasMessages_{false};

#ifndef LANES_PREFS_NO_THREADS
    std::thread worker_;
    std::mutex wakeMu_;
    std::condition_variable wake_;
    bool stopping_ = false;
#endif
    std::atomic<int> writesSinceWake_{0};
};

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

// Renames the given files to "<name>.unreadable-<local time>[-N]", one suffix for all of
// them. Returns the new name of the first file moved, or the error.
std::variant<fs::path, std::string> MoveAside(const std::vector<fs::path>& parts) {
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

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int SqliteOpen(const fs::path& file, int flags, Db* out, const char* vfsUri = nullptr) {
    sqlite3* raw = nullptr;
    const std::string name = vfsUri ? std::string("file:") + file.string() + vfsUri : file.string();
    const int rc = sqlite3_open_v2(
        name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX | (vfsUri ? SQLITE_OPEN_URI : 0), nullptr);
    out->reset(raw);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, 2000);
    }
    return rc;
}

int SqlitePrefStore::Prepare(sqlite3* db, const char* sql, Stmt* out) {
    sqlite3_stmt* raw = nullptr;
    // Not marked persistent: a persistent statement takes its working memory
    // from the heap on every run, an ordinary one from the connection's
    // lookaside room.
    const int rc = sqlite3_prepare_v3(db, sql, -1, 0, &raw, nullptr);
    out->reset(raw);
    return rc;
}

int SqlitePrefStore::PrepareAll() {
    sqlite3* db = db_.get();
    int rc = Prepare(db, kPutSql, &put_);
    if (rc == SQLITE_OK) rc = Prepare(db, kDeleteSql, &del_);
    if (rc == SQLITE_OK) rc = Prepare(db, kDeleteAllSql, &delAll_);
    if (rc == SQLITE_OK) rc = Prepare(db, kAllSql, &all_);
    return rc;
}

// First column of the first row of a fixed statement, as text.
int SqlitePrefStore::QueryText(sqlite3* db, const char* sql, std::string* out) {
    Stmt s;
    int rc = Prepare(db, sql, &s);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    out->clear();
    if (rc == SQLITE_ROW) *out = ColumnText(s.get(), 0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

SqlitePrefStore::OpenOutcome SqlitePrefStore::Fail(int rc) {
    OpenOutcome o{IsUnreadable(rc) ? OpenResult::Unreadable : OpenResult::Failed,
                  db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc)};
    o.cause = SqliteCause(rc, db_ ? sqlite3_system_errno(db_.get()) : 0);
    return o;
}

SqlitePrefStore::OpenOutcome SqlitePrefStore::OpenDb() {
    int rc = SqliteOpen(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db_);
    if (rc != SQLITE_OK) {
        OpenOutcome o = Fail(rc);
        db_.reset();
        return o;
    }
    sqlite3* db = db_.get();
    // Room made once for the small buffers statements build (records, keys),
    // so that a commit takes no memory from the heap.
    sqlite3_db_config(db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 2048, 128);
    // Until the file is known to be ours, closing it must not fold or remove its -wal.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Opening reads nothing; this reads every page, so damage shows up here.
    std::string check;
    if ((rc = QueryText(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return Fail(rc);
    if (check != "ok") return {OpenResult::Unreadable, check};
    if (sqlite3_db_readonly(db, "main") == 1)
        return {OpenResult::Failed, file_.string() + " opens only for reading",
                SqliteCause(SQLITE_READONLY, 0)};

    // Everything up to here only read. A file holding anything must already have a usable
    // prefs table; preparing our statements checks it without touching foreign data.
    std::string objects;
    if ((rc = QueryText(db, "SELECT count(*) FROM sqlite_master", &objects)) != SQLITE_OK)
        return Fail(rc);
    const bool fresh = objects == "0";
    if (!fresh && (rc = PrepareAll()) != SQLITE_OK) {
        OpenOutcome o = Fail(rc);
        if ((rc & 0xff) == SQLITE_ERROR) o.result = OpenResult::Unreadable;
        return o;
    }

    // NORMAL in WAL mode: a commit is in the log (the OS cache) when it returns, which
    // survives the process being killed; only a power cut can drop the last commits, and
    // never corrupts the file. Checkpoints run on this connection (it is the one that has
    // read the file, so it knows the WAL) after the commits that fill the log.
    std::string mode;
    if ((rc = QueryText(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return Fail(rc);
    if (mode != "wal") return {OpenResult::Failed, "cannot keep a write-ahead log (" + mode + ")"};
    const std::string pragmas =
        std::string("PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; ") + kJournalLimit;
    if ((rc = sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
        return Fail(rc);
    sqlite3_wal_hook(db, &SqlitePrefStore::OnWalCommit, this);
    if ((rc = sqlite3_exec(
             db,
             fresh ? (std::string(kCreateTable) + "; " + kCreateLogTable).c_str() : kCreateLogTable,
             nullptr, nullptr, nullptr)) != SQLITE_OK)
        return Fail(rc);
    if (fresh && (rc = PrepareAll()) != SQLITE_OK) return Fail(rc);
    if ((rc = Prepare(db, kSetLogSeqSql, &setSeq_)) != SQLITE_OK) return Fail(rc);
    if ((rc = Prepare(db, "BEGIN IMMEDIATE", &begin_)) != SQLITE_OK) return Fail(rc);
    if ((rc = Prepare(db, "COMMIT", &commit_)) != SQLITE_OK) return Fail(rc);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {OpenResult::Ok, {}};
}

// Reads every row into the cache; keys already there keep their (newer) values.
void SqlitePrefStore::LoadRows(sqlite3* db, bool report) {
    Stmt all;
    if (Prepare(db, kAllSql, &all) != SQLITE_OK) return;
    std::vector<BadValue> bad;
    std::string what;
    std::lock_guard lock(mu_);
    if (clearPending_) return;  // everything on file was deleted since
    int rc;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        what.clear();
        std::optional<PrefValue> v = ReadValue(all.get(), &what);
        std::string key = ColumnText(all.get(), 4);
        if (!what.empty()) bad.push_back({key, what});
        if (v && !cache_.contains(key)) cache_.emplace(std::move(key), Slot{std::move(*v)});
    }
    if (report && !bad.empty()) {
        std::string line = "preference store " + file_.string() + ": " +
                           std::to_string(bad.size()) +
                           (bad.size() == 1 ? " entry holds a value" : " entries hold values") +
                           " outside its type, read by the usual rule (zero of the type, or "
                           "missing) and left as stored:";
        for (std::size_t i = 0; i < bad.size() && i < 5; ++i)
            line += (i ? ", \"" : " \"") + bad[i].key + "\" (" + bad[i].what + ")";
        if (bad.size() > 5) line += ", ...";
        QueueLocked(line);
    }
}

// Applies the records of both log files newer than `folded` to the cache, as pending
// changes (the next commit writes them to the table). Returns the newest record number.
std::uint64_t SqlitePrefStore::ReplayLogs(std::uint64_t folded, bool own) {
    std::vector<preflog::Record> records;
    std::uint64_t newest = folded;
    for (int f = 0; f < 2; ++f) {
        const std::string bytes = ReadFile(logPaths_[f]);
        preflog::ParseResult parsed = preflog::Parse(bytes);
        if (parsed.goodBytes < bytes.size() && !parsed.torn) {
            // The good records are taken; the file, damage and all, goes aside when it is ours.
            std::string where = "left as it is";
            if (own) {
                auto moved = MoveAside({logPaths_[f]});
                if (const auto* to = std::get_if<fs::path>(&moved))
                    where = "moved aside to " + to->string();
            }
            std::lock_guard lock(mu_);
            QueueLocked("preference store " + file_.string() + ": the write log " +
                        logPaths_[f].string() + " is damaged after " +
                        std::to_string(parsed.records.size()) +
                        " whole records; they are taken, the rest is ignored, the file " + where);
        }
        for (preflog::Record& r : parsed.records)
            if (r.seq > folded) records.push_back(std::move(r));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.seq < b.seq; });
    std::lock_guard lock(mu_);
    for (const preflog::Record& r : records) {
        newest = std::max(newest, r.seq);
        for (const preflog::Change& c : r.changes) {
            if (c.op == preflog::Op::Clear) {
                cache_.clear();
                dirty_.clear();
                clearPending_ = true;
                continue;
            }
            auto it = cache_.find(c.key);
            if (it == cache_.end()) it = cache_.emplace(c.key, Slot{}).first;
            it->second.present = c.op != preflog::Op::Delete;
            if (it->second.present) it->second.value = c.value;
            if (!it->second.dirty) {
                it->second.dirty = true;
                dirty_.push_back(it);
            }
        }
    }
    return newest;
}

// Reads what a file that cannot be written holds, for playing on from memory. Returns
// the number of the last log record it holds.
std::uint64_t SqlitePrefStore::LoadReadOnly() {
    Db ro;
    std::string check;
    if (SqliteOpen(file_, SQLITE_OPEN_READONLY, &ro) != SQLITE_OK ||
        QueryText(ro.get(), "SELECT count(*) FROM sqlite_master", &check) != SQLITE_OK) {
        // A read-only folder cannot hold the WAL's shared index; read the file as it stands.
        if (SqliteOpen(file_, SQLITE_OPEN_READONLY, &ro, "?immutable=1") != SQLITE_OK) return 0;
    }
    LoadRows(ro.get(), true);
    return Folded(ro.get());
}

std::uint64_t SqlitePrefStore::Folded(sqlite3* db) {
    std::string folded;
    if (QueryText(db, kLogSeqSql, &folded) != SQLITE_OK) return 0;
    return std::strtoull(folded.c_str(), nullptr, 10);
}

bool SqlitePrefStore::MoveAsideAndReport(const std::string& reason) {
    const std::string name = "preference store " + file_.string();
    const std::string unreadable = name + " is not readable (" + reason + ")";
    std::vector<fs::path> parts = {file_, WithSuffix(file_, "-wal"), WithSuffix(file_, "-shm")};
    // Writes logged after the damage go with it; an empty log holds nothing to keep.
    for (const fs::path& log : logPaths_)
        if (SizeOrZero(log) > 0) parts.push_back(log);
    CloseLogs();
    auto moved = MoveAside(parts);
    std::lock_guard lock(mu_);
    if (const auto* err = std::get_if<std::string>(&moved)) {
        QueueLocked(unreadable + "; could not move it aside (" + *err +
                    "); left untouched, preferences will not be saved");
        return false;
    }
    QueueLocked(unreadable + "; moved aside to " + std::get<fs::path>(moved).string() +
                "; starting with an empty store");
    return true;
}

void SqlitePrefStore::Attach(bool first) {
    const auto fail = [&](Trouble t, bool readWhatIsThere) {
        {
            std::lock_guard lock(mu_);
            NoteTroubleLocked(t);
        }
        CloseLogs();
        db_.reset();
        if (first && readWhatIsThere) ReplayLogs(LoadReadOnly(), false);
    };

    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec)
        return fail({PlainCause(ec.value()),
                     "cannot create folder " + file_.parent_path().string() + ": " + ec.message()},
                    false);

    if (fs::is_directory(file_, ec))
        return fail({PlainCause(EISDIR), file_.string() + " is a folder"}, false);

    // One owner per folder: the lock goes with the process, however it ends.
    if (!lockFd_) {
        const fs::path lockPath = WithSuffix(file_, ".lock");
        Fd fd(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
        if (!fd) {
            const int err = errno;
            return fail(
                {PlainCause(err), "cannot create " + lockPath.string() + ": " + std::strerror(err)},
                true);
        }
        if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EWOULDBLOCK) {
                {
                    std::lock_guard lock(mu_);
                    mode_ = Mode::NotOwner;
                    SetStatusLocked(false,
                                    "Another copy of the game is using these saves:\nthis one "
                                    "plays without saving.");
                    QueueLocked("preference store " + file_.string() +
                                ": another process owns this save folder (" + lockPath.string() +
                                " is locked); playing on without saving, so that nothing of "
                                "its is overwritten");
                }
                ReplayLogs(LoadReadOnly(), false);
                return;
            }
            // No locks on this file system (some web and network folders): go on alone.
        }
        lockFd_ = std::move(fd);
    }

    const std::optional<std::string> visible = VisiblyUnreadable(file_);
    OpenOutcome o = visible ? OpenOutcome{OpenResult::Unreadable, *visible} : OpenDb();
    if (o.result == OpenResult::Unreadable) {
        db_.reset();  // closes the file before it is moved
        if (!MoveAsideAndReport(o.reason))
            return fail({"the save file cannot be read", o.reason}, false);
        o = OpenDb();
        if (o.result != OpenResult::Ok) {
            db_.reset();
            return fail({o.cause, "an empty store cannot be created: " + o.reason}, false);
        }
    }
    if (o.result == OpenResult::Failed) {
        db_.reset();
        return fail({o.cause, o.reason}, true);
    }

    // The table holds everything up to `folded`; the log files may hold newer writes.
    const std::uint64_t newest = ReplayLogs(Folded(db_.get()), true);
    LoadRows(db_.get(), first);
    std::array<Fd, 2> fds;
    for (std::size_t f = 0; f < 2; ++f)
        fds[f] = Fd(open(logPaths_[f].c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    {
        std::lock_guard lock(mu_);
        seq_ = std::max(seq_, newest);
        for (std::size_t f = 0; f < 2; ++f) {
            if (!fds[f] && onError_)
                QueueLocked("preference store " + file_.string() + ": cannot open " +
                            logPaths_[f].string() + " (" + std::strerror(errno) +
                            "); writes are saved a moment after they are made");
            logFd_[f] = std::move(fds[f]);
            logBytes_[f] = SizeOrZero(logPaths_[f]);
            logLastSeq_[f] = seq_;
        }
    }
    // Whatever came from the log is in the table before the game runs; after a failure
    // this is the commit that says the store saves again.
    Commit();
}

}  // namespace

std::unique_ptr<PrefStore> OpenSqlitePrefStore(const fs::path& file, PrefStoreOptions options) {
    auto store = std::make_unique<SqlitePrefStore>(file, std::move(options));
    store->Start();
    return store;
}

std::unique_ptr<PrefStore> OpenSqlitePrefStore(const fs::path& file, const ErrorSink& onError) {
    PrefStoreOptions options;
    options.onError = onError;
    return OpenSqlitePrefStore(file, std::move(options));
}

}  // namespace eng
