#pragma once
// Helpers shared by the database tests: a temporary directory per test and a
// connection that closes itself.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace vargo::dbtest {

// A fresh directory under the system temp dir, removed on destruction.
// Unique per process and instance, so parallel ctest runs do not collide.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        auto base = std::filesystem::temp_directory_path();
        for (int i = 0; i < 100; ++i) {
            m_path = base / ("vargo-db-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
            if (std::filesystem::create_directory(m_path))
                return;
        }
        throw std::runtime_error("cannot create a temporary directory");
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

using Db = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

inline Db open(const std::string& path)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db guard(db, sqlite3_close);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    return guard;
}

// Result of a one-value query as text ("NULL" for SQL NULL); an error gives
// "ERROR: " followed by SQLite's message.
inline std::string scalar(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::string msg = std::string("ERROR: ") + sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return msg;
    }
    int rc = sqlite3_step(st);
    std::string out;
    if (rc == SQLITE_ROW)
        out = sqlite3_column_type(st, 0) == SQLITE_NULL ? "NULL" : reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else if (rc == SQLITE_DONE)
        out = "NO ROW";
    else
        out = std::string("ERROR: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return out;
}

inline double number(sqlite3* db, const std::string& sql)
{
    std::string s = scalar(db, sql);
    if (s.rfind("ERROR", 0) == 0 || s == "NULL" || s == "NO ROW")
        throw std::runtime_error(sql + " -> " + s);
    return std::stod(s);
}

inline void exec(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(sql + " -> " + msg);
    }
}

} // namespace vargo::dbtest
