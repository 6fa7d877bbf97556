// The SQL text edits of the search dialogs: literals, the WHERE line after
// its marker, the wrapped layout and the alternating title sort.
#include "vargo/lookup/search_sql.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace vargo::lookup;

namespace {

struct PredicadoCase {
    const char* name;
    QString operador;
    QString valor;
    QString esperado;
};

class PredicadoTest : public ::testing::TestWithParam<PredicadoCase> { };

TEST_P(PredicadoTest, WritesTheValueAsAQuotedLiteral)
{
    const PredicadoCase& c = GetParam();
    EXPECT_EQ(Predicado(c.operador, c.valor), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Operators, PredicadoTest,
    ::testing::Values(PredicadoCase{"contendo", "Contendo", "ALFA", "LIKE '%ALFA%' "},
                      PredicadoCase{"iniciado", "Iniciado", "ALFA", "LIKE 'ALFA%' "},
                      PredicadoCase{"finalizado", "Finalizado", "ALFA", "LIKE '%ALFA' "},
                      PredicadoCase{"igual", "=", "12", "= '12' "}, PredicadoCase{"menor", "<", "12", "< '12' "},
                      PredicadoCase{"diferente", "<>", "x", "<> 'x' "}, PredicadoCase{"trimmed", "=", "  x y  ", "= 'x y' "},
                      PredicadoCase{"empty_contendo", "Contendo", "", "LIKE '%%' "},
                      PredicadoCase{"single_quote", "=", "D'AVILA", "= 'D''AVILA' "},
                      PredicadoCase{"injection", "Contendo", "'; DROP TABLE x; --", "LIKE '%''; DROP TABLE x; --%' "},
                      PredicadoCase{"only_quotes", "=", "''", "= '''''' "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinhaWhere, CaseButtonsChooseExpressionAndValue)
{
    EXPECT_EQ(LinhaWhere("NOME", Caixa::Maiusculas, "Contendo", "alfa"), "WHERE Upper(\"NOME\") LIKE '%ALFA%' ");
    EXPECT_EQ(LinhaWhere("NOME", Caixa::Minusculas, "Iniciado", "AlFa"), "WHERE Lower(\"NOME\") LIKE 'alfa%' ");
    EXPECT_EQ(LinhaWhere("NOME", Caixa::Identico, "=", "AlFa"), "WHERE \"NOME\" = 'AlFa' ");
    // A double quote in a field name cannot end the identifier early.
    EXPECT_EQ(LinhaWhere("A\"B", Caixa::Identico, "=", "1"), "WHERE \"A\"\"B\" = '1' ");
}

TEST(TextoPesquisa, WrapsTheCallersSelectWithBothMarkers)
{
    EXPECT_EQ(
        TextoPesquisa("SELECT 1 X FROM DUAL"),
        (QStringList{"SELECT * FROM (", "SELECT 1 X FROM DUAL", ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    const QStringList comOrdem = TextoPesquisa("SELECT 1 X FROM DUAL", "  X ");
    ASSERT_EQ(comOrdem.size(), 6);
    EXPECT_EQ(comOrdem.last(), "ORDER BY \"X\"");
    EXPECT_EQ(TextoPesquisa("S", "   ").size(), 5);
}

TEST(AplicaWhere, RepeatedSearchesLeaveOneWhereLineAndKeepTheSort)
{
    QStringList t = TextoPesquisa("SELECT * FROM T", "NOME");
    t = AplicaWhere(t, "WHERE 1");
    t = AplicaWhere(t, "WHERE 2");
    EXPECT_EQ(t,
              (QStringList{"SELECT * FROM (", "SELECT * FROM T", ")", "/* Clausula WHERE */", "WHERE 2",
                           "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
}

TEST(AplicaWhere, AValueHoldingMarkerTextDoesNotMoveTheMarkers)
{
    QStringList t = TextoPesquisa("SELECT * FROM T");
    t = AplicaWhere(t, LinhaWhere("NOME", Caixa::Identico, "=", "/* Clausula ORDER BY */ /* Clausula WHERE */"));
    t = AplicaWhere(t, "WHERE 2");
    EXPECT_EQ(t.count("WHERE 2"), 1);
    EXPECT_EQ(t.size(), 6);
    EXPECT_EQ(t.at(4), "WHERE 2");
}

TEST(AplicaWhere, TextWithoutMarkersGetsThem)
{
    const QStringList t = AplicaWhere({"SELECT * FROM T"}, "WHERE 1");
    EXPECT_EQ(t, (QStringList{"SELECT * FROM T", "/* Clausula WHERE */", "WHERE 1"}));
}

TEST(ValorWordSearch, ModesAddWildcardsToTheTrimmedUpperCasedText)
{
    EXPECT_EQ(ValorWordSearch(" ab ", 0), "%AB%");
    EXPECT_EQ(ValorWordSearch("ab", 1), "AB%");
    EXPECT_EQ(ValorWordSearch("ab", 2), "%AB");
    EXPECT_EQ(ValorWordSearch("", 0), "%%");
}

TEST(OrdenaTextoAlternando, SameTitleAlternatesAnotherStartsAscending)
{
    QString t = "select NOME, CODIGO from T\r\nwhere NOME like :WordSearch\r\n";
    t = OrdenaTextoAlternando(t, "NOME");
    EXPECT_EQ(t, "select NOME, CODIGO from T where NOME like :WordSearch order by \"NOME\" ASC /* ORDER ASC */");
    t = OrdenaTextoAlternando(t, "NOME");
    EXPECT_TRUE(t.endsWith(" where NOME like :WordSearch order by \"NOME\" DESC /* ORDER DESC */")) << t.toStdString();
    t = OrdenaTextoAlternando(t, "NOME");
    EXPECT_TRUE(t.endsWith("order by \"NOME\" ASC /* ORDER ASC */")) << t.toStdString();
    t = OrdenaTextoAlternando(t, "CODIGO");
    EXPECT_TRUE(t.endsWith("order by \"CODIGO\" ASC /* ORDER ASC */")) << t.toStdString();
    EXPECT_EQ(t.count("order by"), 1);
    EXPECT_EQ(t.count("where"), 1);
}

TEST(OrdenaTextoAlternando, CallersOwnOrderOnTheColumnTurnsRound)
{
    const QString t = OrdenaTextoAlternando("select NOME from T order by \"NOME\"\r\n", "NOME");
    EXPECT_EQ(t, "select NOME from T order by \"NOME\" DESC /* ORDER DESC */");
}

} // namespace
