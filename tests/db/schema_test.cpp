// Schema: every table.column the statements name exists with a declared type
// the database access layer reads as intended; creation is repeatable.

#include "db_test_util.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/oradialect/runtime.h"

#include <fstream>
#include <map>
#include <sstream>

using namespace vargo;
using dbtest::scalar;

namespace {

// How the database access layer reads a declared type.
std::string typeClass(std::string t)
{
    for (char& c : t)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (t.rfind("DATE", 0) == 0)
        return "DATE";
    if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos)
        return "TEXT";
    if (t == "BLOB")
        return "BLOB";
    if (t == "INTEGER")
        return "INTEGER";
    if (t.rfind("NUMBER", 0) == 0) {
        auto open = t.find('(');
        if (open == std::string::npos)
            return "REAL";
        auto comma = t.find(',', open);
        if (comma == std::string::npos)
            return "INTEGER";
        return std::stoi(t.substr(comma + 1)) == 0 ? "INTEGER" : "REAL";
    }
    return "OTHER(" + t + ")";
}

// table (SQLite name) -> column -> declared type. Views that call server
// routines compile only with the routines installed.
std::map<std::string, std::map<std::string, std::string>> columns(sqlite3* db)
{
    static ora::SessionState session;
    ora::installRuntime(db, &session);
    dbserver::installServerRoutines(db, {});
    std::map<std::string, std::map<std::string, std::string>> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT m.name, p.name, p.type FROM sqlite_schema m, pragma_table_info(m.name) p "
                       "WHERE m.type IN ('table','view')",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))]
           [reinterpret_cast<const char*>(sqlite3_column_text(st, 1))]
            = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    sqlite3_finalize(st);
    return out;
}

} // namespace

TEST(DbSchema, HasEveryExpectedColumnWithItsTypeClass)
{
    dbtest::TempDir dir;
    auto db = dbtest::open(dir.file("schema.db"));
    dbserver::createSchema(db.get());
    auto have = columns(db.get());

    std::ifstream in(VARGO_DB_EXPECTED_COLUMNS);
    ASSERT_TRUE(in) << "cannot read " << VARGO_DB_EXPECTED_COLUMNS;
    std::string line;
    int checked = 0, lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string qualified, wantType;
        words >> qualified >> wantType;
        auto lastDot = qualified.rfind('.');
        ASSERT_NE(lastDot, std::string::npos) << "line " << lineNo;
        std::string table = dbserver::sqliteName(qualified.substr(0, lastDot));
        std::string column = qualified.substr(lastDot + 1);
        auto t = have.find(table);
        if (t == have.end()) {
            ADD_FAILURE() << "line " << lineNo << ": no table or view " << table << " for " << qualified;
            continue;
        }
        auto c = t->second.find(column);
        if (c == t->second.end()) {
            ADD_FAILURE() << "line " << lineNo << ": no column " << column << " in " << table;
            continue;
        }
        if (!wantType.empty()) {
            EXPECT_EQ(typeClass(c->second), wantType) << qualified << " declared as " << c->second;
        }
        ++checked;
    }
    EXPECT_GT(checked, 250);
}

TEST(DbSchema, EveryColumnDeclaresAReadableType)
{
    dbtest::TempDir dir;
    auto db = dbtest::open(dir.file("types.db"));
    dbserver::createSchema(db.get());
    for (auto& [table, cols] : columns(db.get())) {
        if (table.rfind("sqlite_", 0) == 0)
            continue;
        for (auto& [col, type] : cols) {
            // Views inherit types from their tables; only tables are checked.
            if (type.empty())
                continue;
            std::string cls = typeClass(type);
            EXPECT_EQ(cls.rfind("OTHER", 0), std::string::npos) << table << "." << col << " " << type;
        }
    }
}

TEST(DbSchema, CreatingTwiceKeepsContentAndWordings)
{
    dbtest::TempDir dir;
    auto db = dbtest::open(dir.file("twice.db"));
    dbserver::createSchema(db.get());
    dbtest::exec(db.get(), "INSERT INTO VARGO__CLAUSULA_IN (NUMERO, CHAVE) VALUES (10, 1)");
    std::string wordings = scalar(db.get(), "SELECT COUNT(*) FROM VARGO__ERRO_MENSAGEM");
    dbserver::createSchema(db.get());
    EXPECT_EQ(scalar(db.get(), "SELECT COUNT(*) FROM VARGO__CLAUSULA_IN"), "1");
    EXPECT_EQ(scalar(db.get(), "SELECT COUNT(*) FROM VARGO__ERRO_MENSAGEM"), wordings);
    EXPECT_EQ(scalar(db.get(), "SELECT COUNT(*) FROM DUAL"), "1");
    EXPECT_NE(wordings, "0");
}

TEST(DbSchema, CreatesInsideACallersTransaction)
{
    dbtest::TempDir dir;
    auto db = dbtest::open(dir.file("tx.db"));
    dbtest::exec(db.get(), "BEGIN");
    dbserver::createSchema(db.get());
    dbtest::exec(db.get(), "ROLLBACK");
    EXPECT_EQ(scalar(db.get(), "SELECT COUNT(*) FROM sqlite_schema"), "0");
}

TEST(DbSchema, ConfigurationStartsEmptyAndDualHasOneRow)
{
    dbtest::TempDir dir;
    auto db = dbtest::open(dir.file("cfg.db"));
    dbserver::createSchema(db.get());
    EXPECT_EQ(scalar(db.get(), "SELECT calculo_faturamento FROM VARGO__CONFIG_VARGO"), "NO ROW");
    EXPECT_EQ(scalar(db.get(), "SELECT DUMMY FROM DUAL"), "X");
}

TEST(DbSchema, NullConnectionIsRefusedWithAMessage)
{
    try {
        dbserver::createSchema(nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("createSchema"), std::string::npos);
    }
}
