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

std::string FileUri(const std::filesystem::path& file) {
    // Every byte but the plain ones is escaped: a '?', '#' or '%' in a folder's name
    // would otherwise end the path or start an escape.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '-' || c == '_';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

int SqliteOpen(const std::filesystem::path& file, int flags, Db* out, const char* uriParams) {
    sqlite3* raw = nullptr;
    // A plain path is taken as it is; a URI carries its parameters after the escaped path.
    const std::string name = uriParams ? FileUri(file) + "?" + uriParams : file.string();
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

int QueryLines(sqlite3* db, const char* sql, int most, std::string* out) {
    Stmt s;
    int rc = Prepare(db, sql, &s);
    if (rc != SQLITE_OK) return rc;
    out->clear();
    for (int n = 0; n < most && (rc = sqlite3_step(s.get())) == SQLITE_ROW; ++n) {
        if (n > 0) *out += "; ";
        *out += ColumnText(s.get(), 0);
    }
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool IsUnreadable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace eng::prefs_detail
