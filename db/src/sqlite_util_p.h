#pragma once
// Small RAII helpers over the SQLite C API, private to the dbserver module.
// Every failure throws std::runtime_error with SQLite's message and the
// statement text (shortened) so a log names what failed.

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vargo::dbserver::detail {

inline std::string shortSql(std::string_view sql)
{
    std::string s(sql.substr(0, 120));
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return sql.size() > 120 ? s + "..." : s;
}

[[noreturn]] inline void fail(sqlite3* db, std::string_view what, std::string_view sql)
{
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection")
                             + " [in: " + shortSql(sql) + "]");
}

inline void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error("SQLite: " + msg + " [in: " + shortSql(sql) + "]");
    }
}

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) : db_(db), sql_(sql)
    {
        if (sqlite3_prepare_v2(db, sql_.c_str(), int(sql_.size()), &st_, nullptr) != SQLITE_OK)
            fail(db, "SQLite prepare", sql_);
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int i, int64_t v) { check(sqlite3_bind_int64(st_, i, v)); }
    void bind(int i, int v) { check(sqlite3_bind_int64(st_, i, v)); }
    void bind(int i, double v) { check(sqlite3_bind_double(st_, i, v)); }
    void bindNull(int i) { check(sqlite3_bind_null(st_, i)); }
    // A null pointer binds SQL NULL.
    void bindText(int i, const char* v)
    {
        check(v ? sqlite3_bind_text(st_, i, v, -1, SQLITE_TRANSIENT) : sqlite3_bind_null(st_, i));
    }
    void bindText(int i, const std::string& v)
    {
        check(sqlite3_bind_text(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT));
    }
    void bindBlob(int i, const void* p, int n) { check(sqlite3_bind_blob(st_, i, p, n, SQLITE_TRANSIENT)); }

    // Steps once; true while a row is available.
    bool step()
    {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(db_, "SQLite step", sql_);
    }
    // Runs a statement that returns no rows, then resets it for reuse.
    void run()
    {
        while (step()) {
        }
        reset();
    }
    void reset()
    {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    sqlite3_stmt* handle() const { return st_; }
    int64_t int64(int col) const { return sqlite3_column_int64(st_, col); }
    double real(int col) const { return sqlite3_column_double(st_, col); }
    bool isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
    std::string text(int col) const
    {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(st_, col))) : std::string();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(db_, "SQLite bind", sql_);
    }
    sqlite3* db_;
    std::string sql_;
    sqlite3_stmt* st_ = nullptr;
};

} // namespace vargo::dbserver::detail
