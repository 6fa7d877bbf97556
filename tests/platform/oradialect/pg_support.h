#pragma once
// The PostgreSQL side of the dialect tests: a database of its own on the
// test run's server (pg_test.h) holding the ora runtime, where Oracle
// statements run through the translator's PostgreSQL writer with libpq.
// Values come back rendered as support.h renders SQLite's: NULL as "NULL",
// numbers in their shortest decimal form, dates as days since 1899-12-30.

#include "support.h"

#include "pg_test.h"

#include <memory>
#include <string>
#include <vector>

namespace oratest {

class PgDb {
public:
    // Creates the database, installs the ora runtime, then runs fixture.
    explicit PgDb(const std::string& fixture = {});
    ~PgDb();
    PgDb(const PgDb&) = delete;
    PgDb& operator=(const PgDb&) = delete;

    void exec(const std::string& sql);
    // Translates Oracle SQL for PostgreSQL, runs every resulting statement
    // and returns the rows of the last one.
    Rows oracle(const std::string& oracleSql, const Binds& binds = {});
    // Runs one PostgreSQL statement as it stands.
    Rows sql(const std::string& pgSql, const Binds& binds = {});
    const std::vector<std::string>& columns() const { return m_columns; }
    // What the server said besides rows and errors (notices, warnings)
    // since the fixture was loaded.
    const std::vector<std::string>& notices() const { return m_notices; }

    PGconn* handle() const { return m_conn; }
    vargo::ora::Translator& translator() { return m_translator; }

private:
    Rows run(const std::string& sql, const std::vector<std::string>& names, const Binds& binds);
    std::unique_ptr<pgtest::TestDatabase> m_db;
    PGconn* m_conn = nullptr;
    vargo::ora::Translator m_translator{vargo::ora::Target::PostgreSQL};
    std::vector<std::string> m_columns;
    std::vector<std::string> m_notices;
};

// Timestamp text ("2024-02-29 13:05:09") of days since 1899-12-30, and back.
std::string timestampText(double days);
double daysOfTimestamp(const std::string& text);

} // namespace oratest
