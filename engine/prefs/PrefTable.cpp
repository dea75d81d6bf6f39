#include "engine/prefs/PrefTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace eng::prefs_detail {
namespace {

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

// WAL pages before a checkpoint (4 KiB each), and the size the WAL is cut back to.
constexpr int kCheckpointPages = 256;
constexpr const char* kJournalLimit = "PRAGMA journal_size_limit=1048576";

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

// Byte `at` of the file (0 when it cannot be read).
int HeaderByte(const fs::path& file, std::size_t at) {
    const std::string head = ReadFile(file).substr(0, 100);
    return at < head.size() ? static_cast<unsigned char>(head[at]) : 0;
}

}  // namespace

std::string SqliteCause(int rc, int err) {
    if ((rc & 0xff) == SQLITE_READONLY) return "the save file is read-only";
    if (err != 0) return PlainCause(err);
    if ((rc & 0xff) == SQLITE_FULL) return PlainCause(ENOSPC);
    return PlainCause(0);
}

int ReadRows(sqlite3* db, std::vector<Row>* rows) {
    Stmt all;
    int rc = Prepare(db, kAllSql, &all);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        Row row;
        row.value = ReadValue(all.get(), &row.bad);
        row.key = ColumnText(all.get(), 4);
        rows->push_back(std::move(row));
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::uint64_t FoldedSeq(sqlite3* db) {
    std::string folded;
    if (QueryText(db, kLogSeqSql, &folded) != SQLITE_OK) return 0;
    return std::strtoull(folded.c_str(), nullptr, 10);
}

int OpenReadOnly(const fs::path& file, Db* out) {
    std::string check;
    int rc = SqliteOpen(file, SQLITE_OPEN_READONLY, out);
    if (rc == SQLITE_OK) rc = QueryText(out->get(), "SELECT count(*) FROM sqlite_master", &check);
    // A read-only folder cannot hold the WAL's shared index; read the file as it stands.
    if (rc != SQLITE_OK) rc = SqliteOpen(file, SQLITE_OPEN_READONLY, out, "immutable=1");
    return rc;
}

PrefTable::OpenOutcome PrefTable::Fail(int rc) {
    OpenOutcome o{IsUnreadable(rc) ? OpenResult::Unreadable : OpenResult::Failed,
                  db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc)};
    o.cause = SqliteCause(rc, db_ ? sqlite3_system_errno(db_.get()) : 0);
    return o;
}

int PrefTable::PrepareAll() {
    sqlite3* db = db_.get();
    int rc = Prepare(db, kPutSql, &put_);
    if (rc == SQLITE_OK) rc = Prepare(db, kDeleteSql, &del_);
    if (rc == SQLITE_OK) rc = Prepare(db, kDeleteAllSql, &delAll_);
    if (rc == SQLITE_OK) rc = Prepare(db, kAllSql, &all_);
    return rc;
}

void PrefTable::Close() {
    put_.reset();
    del_.reset();
    delAll_.reset();
    all_.reset();
    setSeq_.reset();
    begin_.reset();
    commit_.reset();
    db_.reset();
}

PrefTable::OpenOutcome PrefTable::Open() {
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

    // Opening reads nothing; this reads every page and checks every row against the
    // table's order and constraints, so damage shows up here (a few milliseconds for a
    // save of a few hundred entries).
    std::string check;
    if ((rc = QueryLines(db, "PRAGMA integrity_check", 3, &check)) != SQLITE_OK) return Fail(rc);
    if (check != "ok") return {OpenResult::Unreadable, check};
    if (sqlite3_db_readonly(db, "main") == 1) {
        // A file and folder that can be written, opened for reading only: the header's
        // version for writing is damaged (it reads, so its entries can be kept).
        const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
        if (access(file_.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK) == 0)
            return {OpenResult::Unreadable,
                    "its header is damaged: it asks to be only read (version " +
                        std::to_string(HeaderByte(file_, 18)) + ")"};
        return {OpenResult::Failed, file_.string() + " opens only for reading",
                SqliteCause(SQLITE_READONLY, 0)};
    }

    // Everything up to here only read. A file holding anything must already have a usable
    // prefs table; preparing our statements checks it without touching foreign data.
    std::string objects;
    if ((rc = QueryText(db, "SELECT count(*) FROM sqlite_master", &objects)) != SQLITE_OK)
        return Fail(rc);
    const bool fresh = objects == "0";
    std::string version;
    if ((rc = QueryText(db, "PRAGMA user_version", &version)) != SQLITE_OK) return Fail(rc);
    version_ = std::atoi(version.c_str());
    if (version_ > kSchemaVersion)
        return {OpenResult::Newer, "its schema is version " + version + ", this build knows " +
                                       std::to_string(kSchemaVersion)};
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
    sqlite3_wal_hook(db, &PrefTable::OnWalCommit, this);
    if ((rc = sqlite3_exec(
             db,
             fresh ? (std::string(kCreateTable) + "; " + kCreateLogTable).c_str() : kCreateLogTable,
             nullptr, nullptr, nullptr)) != SQLITE_OK)
        return Fail(rc);
    if (fresh && (rc = PrepareAll()) != SQLITE_OK) return Fail(rc);
    if ((rc = Prepare(db, kSetLogSeqSql, &setSeq_)) != SQLITE_OK) {
        OpenOutcome o = Fail(rc);
        if ((rc & 0xff) == SQLITE_ERROR) {
            o.result = OpenResult::Unreadable;
            o.reason = "its write-log table prefs_log is damaged: " + o.reason;
        }
        return o;
    }
    if ((rc = Prepare(db, "BEGIN IMMEDIATE", &begin_)) != SQLITE_OK) return Fail(rc);
    if ((rc = Prepare(db, "COMMIT", &commit_)) != SQLITE_OK) return Fail(rc);
    if (version_ < kSchemaVersion) {
        const std::string mark = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
        if ((rc = sqlite3_exec(db, mark.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
            return Fail(rc);
        version_ = kSchemaVersion;
    }
    struct stat st {};
    if (stat(file_.c_str(), &st) == 0) {
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {OpenResult::Ok, {}};
}

bool PrefTable::Commit(bool clear, const std::vector<Staged>& staged, std::size_t count,
                       std::uint64_t upTo, Trouble* trouble) {
    // Kept statements: a commit parses no SQL, so it allocates nothing.
    int rc = Step(begin_.get());
    if (rc == SQLITE_OK && clear) rc = Step(delAll_.get());
    for (std::size_t n = 0; n < count && rc == SQLITE_OK; ++n) rc = Write(staged[n]);
    if (rc == SQLITE_OK) {
        ResetOnExit reset(setSeq_.get());
        rc = sqlite3_bind_int64(setSeq_.get(), 1, static_cast<sqlite3_int64>(upTo));
        if (rc == SQLITE_OK) rc = Step(setSeq_.get());
    }
    if (rc == SQLITE_OK) rc = Step(commit_.get());
    if (rc == SQLITE_OK) return true;

    const int err = sqlite3_system_errno(db_.get());
    const std::string why = sqlite3_errmsg(db_.get());
    if (!sqlite3_get_autocommit(db_.get()))
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    *trouble = {SqliteCause(rc, err), "cannot save " + std::to_string(count) + " changes: " + why};
    return false;
}

int PrefTable::Write(const Staged& st) {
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
                if (!std::isnan(st.f)) rc = sqlite3_bind_double(s, 4, static_cast<double>(st.f));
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

void PrefTable::Checkpoint() {
    // Folding the WAL back into the file (with its fsyncs) happens here, off the game
    // thread when there is a worker, on this connection: it has read the file, so it
    // knows the WAL. Once folded, the next commit starts the WAL over, cut back to the
    // size limit.
    if (!db_ || walPages_ < kCheckpointPages) return;
    int logPages = 0, done = 0;
    if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages,
                                  &done) == SQLITE_OK &&
        done == logPages)
        walPages_ = 0;
}

bool PrefTable::Fold() {
    if (!db_) return false;
    int logPages = 0, done = 0;
    if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logPages,
                                  &done) != SQLITE_OK)
        return false;
    walPages_ = 0;
    return true;
}

bool PrefTable::Vanished() const {
    struct stat st {};
    if (stat(file_.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
    return st.st_dev != dev_ || st.st_ino != ino_;
}

int PrefTable::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
    static_cast<PrefTable*>(self)->walPages_ = pages;
    return SQLITE_OK;
}

}  // namespace eng::prefs_detail
