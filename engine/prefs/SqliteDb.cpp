#include "engine/prefs/SqliteDb.h"

namespace eng::prefs_detail {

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

int SqliteOpen(const std::filesystem::path& file, int flags, Db* out, const char* uriParams) {
    sqlite3* raw = nullptr;
    const std::string name =
        uriParams ? std::string("file:") + file.string() + "?" + uriParams : file.string();
    const int rc =
        sqlite3_open_v2(name.c_str(), &raw,
                        flags | SQLITE_OPEN_NOMUTEX | (uriParams ? SQLITE_OPEN_URI : 0), nullptr);
    out->reset(raw);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, 2000);
    }
    return rc;
}

int Prepare(sqlite3* db, const char* sql, Stmt* out) {
    sqlite3_stmt* raw = nullptr;
    // Not marked persistent: a persistent statement takes its working memory
    // from the heap on every run, an ordinary one from the connection's
    // lookaside room.
    const int rc = sqlite3_prepare_v3(db, sql, -1, 0, &raw, nullptr);
    out->reset(raw);
    return rc;
}

int Step(sqlite3_stmt* s) {
    ResetOnExit reset(s);
    const int rc = sqlite3_step(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryText(sqlite3* db, const char* sql, std::string* out) {
    Stmt s;
    int rc = Prepare(db, sql, &s);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    out->clear();
    if (rc == SQLITE_ROW) *out = ColumnText(s.get(), 0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool IsUnreadable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace eng::prefs_detail
