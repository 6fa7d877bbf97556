// Routines written in place of their call on the server: which calls the
// writer opens up and the text it writes for them.
#include "vargo/oradialect/translator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// $1 twice: each occurrence gets the argument.
const char* const kBody
    = R"((SELECT "Q"."V" FROM "S"."T" "Q" WHERE "Q"."K" = $1 AND ("Q"."L" IS NULL OR "Q"."L" = $2) AND $1 > 0))";

std::string translated(vargo::ora::Target target, const std::string& sql)
{
    vargo::ora::Translator t(target);
    t.setInlineRoutines({{"s.pkg.f", kBody}});
    return t.translate(sql).statements.at(0);
}

TEST(InlineRoutines, ArgumentsThatReadTheSameTwiceOpenTheCall)
{
    struct Case {
        const char* name;
        const char* oracle;
        const char* expected; // nullptr: the call stays
    };
    const Case cases[] = {
        {"qualified column and number", "SELECT S.PKG.F(A.X, 7) P FROM A",
         R"(SELECT ((SELECT "Q"."V" FROM "S"."T" "Q" WHERE "Q"."K" = ("A"."X") AND ("Q"."L" IS NULL OR "Q"."L" = (7)) AND ("A"."X") > 0)) AS "P" FROM "A")"},
        {"bind variables keep their numbers", "SELECT S.PKG.F(:B, :A) P FROM DUAL WHERE :A = 1",
         R"(SELECT ((SELECT "Q"."V" FROM "S"."T" "Q" WHERE "Q"."K" = ($1) AND ("Q"."L" IS NULL OR "Q"."L" = ($2)) AND ($1) > 0)) AS "P" WHERE ($2 = 1))"},
        {"text and NULL", "SELECT S.PKG.F('1', NULL) P FROM DUAL",
         R"(SELECT ((SELECT "Q"."V" FROM "S"."T" "Q" WHERE "Q"."K" = ('1') AND ("Q"."L" IS NULL OR "Q"."L" = (NULL)) AND ('1') > 0)) AS "P")"},
        {"unqualified column could name the body's table", "SELECT S.PKG.F(X, 7) FROM A", nullptr},
        {"qualifier the body uses as alias", "SELECT S.PKG.F(Q.X, 7) FROM A Q", nullptr},
        {"expression evaluated twice", "SELECT S.PKG.F(A.X + 1, 7) FROM A", nullptr},
        {"function argument", "SELECT S.PKG.F(NVL(A.X, 0), 7) FROM A", nullptr},
        {"other routine", "SELECT S.PKG.G(A.X, 7) FROM A", nullptr},
    };
    for (const Case& c : cases) {
        const std::string sql = translated(vargo::ora::Target::PostgreSQL, c.oracle);
        if (c.expected)
            EXPECT_EQ(sql, c.expected) << c.name;
        else
            EXPECT_NE(sql.find("\"S\".\"PKG__"), std::string::npos) << c.name << ": " << sql;
    }
}

TEST(InlineRoutines, TheEmbeddedEngineKeepsTheCall)
{
    const std::string sql = translated(vargo::ora::Target::SQLite, "SELECT S.PKG.F(A.X, 7) FROM A");
    EXPECT_NE(sql.find("S__PKG__F("), std::string::npos) << sql;
    EXPECT_EQ(sql.find("\"Q\""), std::string::npos) << sql;
}

} // namespace
