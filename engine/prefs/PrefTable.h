#pragma once
// The store's SQLite file: its tables, opening and checking it, reading its rows, and
// committing staged changes in one transaction. Not locked: the store's database lock
// is held for every call.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/PrefCache.h"
#include "engine/prefs/SaveFolder.h"
#include "engine/prefs/SqliteDb.h"

namespace eng::prefs_detail {

// A cause in the player's words for a failed SQLite call.
std::string SqliteCause(int rc, int err);

// A row as read: its value by the read rule (none for a type this build does not
// know) and, when that changed what was stored, what was there.
struct Row {
    std::string key;
    std::optional<PrefValue> value;
    std::string bad;
};

// Every row of the prefs table of `db`, in key order; SQLITE_OK when all were read.
int ReadRows(sqlite3* db, std::vector<Row>* rows);
// The number of the last write-log record the table holds.
std::uint64_t FoldedSeq(sqlite3* db);
// Opens a file that cannot be written, to read what it holds.
int OpenReadOnly(const fs::path& file, Db* out);

// The schema this build writes, kept in the file's user_version. A file of the first
// schema (before there was a version) reads as 0 and is marked when it is opened.
inline constexpr int kSchemaVersion = 1;

class PrefTable {
  public:
    // Newer: a file of a later schema, opened for nothing but reading.
    enum class OpenResult { Ok, Unreadable, Failed, Newer };
    struct OpenOutcome {
        OpenResult result;
        std::string reason;
        std::string cause = PlainCause(0);  // for a failure
    };

    explicit PrefTable(fs::path file) : file_(std::move(file)) {}

    // Opens, checks and readies the file (creating it when missing).
    OpenOutcome Open();
    void Close();
    bool open() const { return static_cast<bool>(db_); }
    sqlite3* db() const { return db_.get(); }

    // One transaction: everything deleted first when `clear`, then the staged changes,
    // then the log record number `upTo`. On failure nothing of it landed and `trouble`
    // says why.
    bool Commit(bool clear, const std::vector<Staged>& staged, std::size_t count,
                std::uint64_t upTo, Trouble* trouble);
    // Folds the WAL back into the file once it has grown.
    void Checkpoint();
    // Folds the whole WAL back into the file and empties it: the file alone then holds
    // every commit. False when it could not be done now.
    bool Fold();
    // The file opened is no longer at its path (deleted, or its folder was).
    bool Vanished() const;
    // The schema version of the file opened last (the newer one, for Newer).
    int version() const { return version_; }

  private:
    OpenOutcome Fail(int rc);
    int PrepareAll();
    int Write(const Staged& st);
    static int OnWalCommit(void* self, sqlite3*, const char*, int pages);

    fs::path file_;
    Db db_;  // declared before the statements so they are finalized first
    Stmt put_, del_, delAll_, all_, setSeq_, begin_, commit_;
    int walPages_ = 0;  // pages in the WAL after the last commit
    int version_ = 0;
    // The file opened, to tell when its path leads elsewhere.
    unsigned long long dev_ = 0, ino_ = 0;
};

}  // namespace eng::prefs_detail
