#pragma once

#include "vargo/oradialect/runtime.h"
#include "vargo/oradialect/translator.h"

#include <sqlite3.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace oratest {

// A date bound as a date: days since 1899-12-30 (SQLite takes the number,
// PostgreSQL a timestamp).
struct Day {
    double days;
};
using Value = std::variant<std::monostate, long long, double, std::string, Day>;
using Binds = std::vector<std::pair<std::string, Value>>;
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Days since 1899-12-30 of a calendar date (the stored form of dates).
double days(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0);

// An in-memory SQLite connection with the Oracle runtime installed. Values
// read back are rendered as text: NULL as "NULL", numbers in their shortest
// decimal form without a trailing ".0".
class Db {
public:
    Db();
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs SQLite statements as they stand (fixture set-up).
    void exec(const std::string& sqliteSql);
    // Translates Oracle SQL, runs every resulting statement in order and
    // returns the rows of the last one; columns() gives its column names.
    Rows oracle(const std::string& oracleSql, const Binds& binds = {});
    // Runs one SQLite statement as it stands.
    Rows sqlite(const std::string& sqliteSql, const Binds& binds = {});
    const std::vector<std::string>& columns() const { return m_columns; }

    sqlite3* handle() const { return m_db; }
    vargo::ora::Translator& translator() { return m_translator; }
    vargo::ora::SessionState& state() { return m_state; }

private:
    Rows run(const std::string& sql, const Binds& binds);
    sqlite3* m_db = nullptr;
    vargo::ora::SessionState m_state;
    vargo::ora::Translator m_translator;
    std::vector<std::string> m_columns;
};

std::string render(const Rows& rows);

} // namespace oratest
