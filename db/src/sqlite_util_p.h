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
    Statement(sqlite3* db, std::string_view sql) : m_db(db), m_sql(sql)
    {
        if (sqlite3_prepare_v2(db, m_sql.c_str(), int(m_sql.size()), &m_st, nullptr) != SQLITE_OK)
            fail(db, "SQLite prepare", m_sql);
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int i, int64_t v) { check(sqlite3_bind_int64(m_st, i, v)); }
    void bind(int i, int v) { check(sqlite3_bind_int64(m_st, i, v)); }
    void bind(int i, double v) { check(sqlite3_bind_double(m_st, i, v)); }
    void bindNull(int i) { check(sqlite3_bind_null(m_st, i)); }
    // A null pointer binds SQL NULL.
    void bindText(int i, const char* v)
    {
        check(v ? sqlite3_bind_text(m_st, i, v, -1, SQLITE_TRANSIENT) : sqlite3_bind_null(m_st, i));
    }
    void bindText(int i, const std::string& v)
    {
        check(sqlite3_bind_text(m_st, i, v.data(), int(v.size()), SQLITE_TRANSIENT));
    }
    void bindBlob(int i, const void* p, int n) { check(sqlite3_bind_blob(m_st, i, p, n, SQLITE_TRANSIENT)); }

    // Steps once; true while a row is available.
    bool step()
    {
        int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_db, "SQLite step", m_sql);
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
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    sqlite3_stmt* handle() const { return m_st; }
    int64_t int64(int col) const { return sqlite3_column_int64(m_st, col); }
    double real(int col) const { return sqlite3_column_double(m_st, col); }
    bool isNull(int col) const { return sqlite3_column_type(m_st, col) == SQLITE_NULL; }
    std::string text(int col) const
    {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(m_st, col))) : std::string();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(m_db, "SQLite bind", m_sql);
    }
    sqlite3* m_db;
    std::string m_sql;
    sqlite3_stmt* m_st = nullptr;
};

} // namespace vargo::dbserver::detail
