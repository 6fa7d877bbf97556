// Every statement the library runs translates, and the SQLite text prepares
// on a schema that has the tables and columns the statements name.
#include "library_statements.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace oratest;

namespace {

const std::vector<std::string> kRoutines = {"VARGO.PKG_VARGO.GET_EMPRESA"};

TEST(OraLibraryStatements, AllTranslate)
{
    const auto sections = libraryStatements();
    ASSERT_GE(sections.size(), 25u);
    vargo::ora::Translator t;
    t.setRoutines(kRoutines);
    for (const auto& [name, sql] : sections) {
        SCOPED_TRACE(name);
        try {
            const auto& r = t.translate(sql);
            EXPECT_FALSE(r.statements.empty());
            for (const std::string& s : r.statements)
                EXPECT_FALSE(s.empty());
        } catch (const vargo::ora::TranslateError& e) {
            ADD_FAILURE() << e.what() << "\n" << sql.substr(size_t(std::max(0, e.position() - 40)), 120);
        }
    }
}

TEST(OraLibraryStatements, DeductionsAssembleToTheBenchmarkTextAndTranslate)
{
    const std::string sql = assembleDeductions();
    EXPECT_EQ(sql, readDataFile("deductions_full.sql"));
    vargo::ora::Translator t;
    const auto& r = t.translate(sql);
    ASSERT_EQ(r.statements.size(), 1u);
    // ROWNUM of the T, T3 and T5 blocks is numbered in an inline view each.
    size_t count = 0;
    for (size_t i = r.statements[0].find("ROW_NUMBER() OVER ()"); i != std::string::npos;
         i = r.statements[0].find("ROW_NUMBER() OVER ()", i + 1))
        ++count;
    EXPECT_EQ(count, 3u);
}

TEST(OraLibraryStatements, PrepareOnTheFixtureSchema)
{
    Db db;
    db.exec(readDataFile("fixture_schema.sql"));
    registerRoutines(db.handle());
    db.translator().setRoutines(kRoutines);
    const auto sections = libraryStatements();
    for (const auto& [name, sql] : sections) {
        SCOPED_TRACE(name);
        for (const std::string& s : db.translator().translate(sql).statements) {
            sqlite3_stmt* st = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db.handle(), s.c_str(), -1, &st, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db.handle()) << "\n"
                << s;
            sqlite3_finalize(st);
        }
    }
}

} // namespace
