#pragma once
// Small owners and helpers over the SQLite C interface, shared by the parts of the store.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace eng::prefs_detail {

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

int BindText(sqlite3_stmt* s, int index, std::string_view text);
std::string ColumnText(sqlite3_stmt* s, int col);

// `file` as a SQLite URI ("file:" and the path, escaped).
std::string FileUri(const std::filesystem::path& file);
// Opens `file` with `flags`. `uriParams` (such as "immutable=1") opens it as a URI
// with those parameters.
int SqliteOpen(const std::filesystem::path& file, int flags, Db* out,
               const char* uriParams = nullptr);
int Prepare(sqlite3* db, const char* sql, Stmt* out);
// Runs a statement that returns no rows; SQLITE_OK when it is done.
int Step(sqlite3_stmt* s);
// First column of the first row of a fixed statement, as text.
int QueryText(sqlite3* db, const char* sql, std::string* out);
// The first column of the first `most` rows, joined by "; ".
int QueryLines(sqlite3* db, const char* sql, int most, std::string* out);

// The file is not a database, or a damaged one.
bool IsUnreadable(int rc);

}  // namespace eng::prefs_detail
