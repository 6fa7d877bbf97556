// Grid re-sort: the SQL rewrite and the re-sort of a query.
#include "vargo/forms/sortable_query.h"

#include <gtest/gtest.h>

using vargo::forms::OrdenaSqlPorCampo;

namespace {

const QString W = QStringLiteral("/* Clausula WHERE */");
const QString O = QStringLiteral("/* Clausula ORDER BY */");

TEST(OrdenaSqlPorCampo, RewritesAfterTheLastMarker)
{
    struct Case {
        const char* name;
        QStringList sql;
        QString campo;
        QStringList expected;
    };
    const Case cases[] = {
        {"no markers: three lines appended",
         {"SELECT * FROM T", "WHERE A = 1"},
         "CODIGO",
         {"SELECT * FROM T", "WHERE A = 1", W, O, "ORDER BY \"CODIGO\""}},
        {"marker only on the first line counts as none",
         {O, "SELECT * FROM T"},
         "CODIGO",
         {O, "SELECT * FROM T", W, O, "ORDER BY \"CODIGO\""}},
        {"marker in the middle: it and what follows are replaced",
         {"SELECT * FROM T", W, "AND B = 2", O, "ORDER BY 1 DESC", "-- tail"},
         "NOME",
         {"SELECT * FROM T", W, "AND B = 2", O, "ORDER BY \"NOME\""}},
        {"two markers: the last one counts",
         {"SELECT * FROM (", "SELECT X FROM T", O, "ORDER BY X", ")", O, "ORDER BY \"X\""},
         "Y",
         {"SELECT * FROM (", "SELECT X FROM T", O, "ORDER BY X", ")", O, "ORDER BY \"Y\""}},
        {"marker inside a longer line",
         {"SELECT * FROM T", "  " + O + " -- keep"},
         "A",
         {"SELECT * FROM T", O, "ORDER BY \"A\""}},
        {"double quote inside the name is doubled",
         {"SELECT 1 \"a\"\"b\" FROM DUAL"},
         "a\"b",
         {"SELECT 1 \"a\"\"b\" FROM DUAL", W, O, "ORDER BY \"a\"\"b\""}},
        {"empty text", {}, "CODIGO", {W, O, "ORDER BY \"CODIGO\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrdenaSqlPorCampo(c.sql, c.campo), c.expected) << c.name;
}

TEST(OrdenaSqlPorCampo, SecondClickReplacesOnlyTheLastTwoLines)
{
    const QStringList base = {"SELECT * FROM T"};
    const QStringList once = OrdenaSqlPorCampo(base, "CODIGO");
    EXPECT_EQ(OrdenaSqlPorCampo(once, "CODIGO"), once);
    const QStringList other = OrdenaSqlPorCampo(once, "NOME");
    ASSERT_EQ(other.size(), once.size());
    EXPECT_EQ(other.mid(0, 3), once.mid(0, 3));
    EXPECT_EQ(other.last(), "ORDER BY \"NOME\"");
}

} // namespace
