/*
 * Builds the SQL of a commission report, its deductions sub-report and two exports as lists of
 * lines, and fills in the parameters of the report and the sub-report. Two base texts feed
 * everything: the main data text serves the report, its variant without summary columns and the
 * first export, while the deductions text serves the sub-report and the second export. The exports
 * nest their base text unchanged, so whatever parameters it names are still there to bind. Nothing
 * is cached; each call splits its text afresh and returns a list the caller may alter.
 */
#include "vargo/commission/statements.h"

#include "statements_p.h"
#include "vargo/db/query.h"

#include <cmath>

namespace vargo::commission {

namespace {

// Drops blank lines only at the end, so "a\n\nb\n\n" gives "a", "", "b". Indentation and inner
// blank lines stay, which is why code that looks for a given line has to trim it first. A text of
// nothing but blanks gives an empty list.
QStringList linesOf(const char* text)
{
    QStringList lines = QString::fromUtf8(text).split(u'\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

// Wraps a whole statement as the inline view TMP under the export's column
// list (positions 1 to 20 of a record).
QStringList wrapped(const QString& columns, const char* inner)
{
    QStringList lines = columns.split(u'\n');
    lines << QStringLiteral("FROM (");
    lines << linesOf(inner);
    // The closing parenthesis has a line of its own, so a line comment ending the inner text could
    // not swallow it.
    lines << QStringLiteral(") tmp");
    return lines;
}

} // namespace

QStringList sqlRelatorio()
{
    return linesOf(detail::mainDataText());
}

QStringList sqlRelatorioSemResumo()
{
    // The outer DISTINCT goes with ROW_NUMBER: it removed nothing because the
    // row number made every row distinct, and without it would merge equal
    // lines of one order.
    QStringList lines = sqlRelatorio();
    // Counts replacements so that a change in the wording of the main text is noticed. Lines are
    // compared trimmed, but spacing inside them must match exactly, including the two blanks after
    // the leading comma.
    int trocadas = 0;
    for (QString& line : lines) {
        const QString t = line.trimmed();
        if (t == QLatin1String("SELECT DISTINCT V.*")) {
            line = QStringLiteral("SELECT V.*");
            ++trocadas;
        } else if (t.startsWith(QLatin1String(",  SUM(V.VALOR_COMISSAO) OVER(")) && t.endsWith(QLatin1String(" RESUMO_VLR_COMISSAO"))) {
            // NULL under the same alias keeps the column's name and position in the result, so
            // code that reads the row by either still finds it.
            line = QStringLiteral("    ,  NULL RESUMO_VLR_COMISSAO");
            ++trocadas;
        } else if (t.startsWith(QLatin1String(",  ROW_NUMBER() OVER(")) && t.endsWith(QLatin1String(" SEQUENCIAL_RESUMO"))) {
            line = QStringLiteral("    ,  NULL SEQUENCIAL_RESUMO");
            ++trocadas;
        }
    }
    // All three or none: without the row number the DISTINCT must go too.
    Q_ASSERT(trocadas == 3);
    // With assertions compiled out, a count other than 3 lands here. The list may then be half
    // changed, so it is dropped and the full statement is built again.
    return trocadas == 3 ? lines : sqlRelatorio();
}

QStringList sqlSubRelatorio()
{
    return linesOf(detail::deductionsText());
}

QStringList sqlExportacaoComissoes()
{
    // The select list must keep the same 20 names in the same order as the deductions export.
    // Positions 18 to 20 have no source here and get 0, 0 and a single space.
    return wrapped(QStringLiteral("SELECT TMP.DATA_FATURAMENTO\n"
                                  "     , TMP.NUMERO_PEDIDO\n"
                                  "     , TMP.VALOR_NOTA\n"
                                  "     , TMP.CODIGO_CLIENTE\n"
                                  "     , TMP.RAZAO_SOCIAL_CLIENTE\n"
                                  "     , TMP.CODIGO_PRODUTO\n"
                                  "     , TMP.DESCRICAO_PRODUTO\n"
                                  "     , TMP.QUANTIDADE_PESO\n"
                                  "     , TMP.VALOR_UNITARIO_LIQUIDO\n"
                                  "     , TMP.VALOR_UNITARIO_TABELA\n"
                                  "     , TMP.VALOR_TOTAL\n"
                                  "     , TMP.COMISSAO\n"
                                  "     , TMP.NUMERO_TITULO\n"
                                  "     , TMP.VALOR_TITULO\n"
                                  "     , TMP.DATA_BAIXA\n"
                                  "     , TMP.PERC\n"
                                  "     , TMP.VALOR_COMISSAO\n"
                                  "     , 0 VALOR_DESCONTO\n"
                                  "     , 0 VALOR_DEVOLUCAO\n"
                                  "     , ' ' DATA_DEVOLUCAO"),
                   detail::mainDataText());
}

QStringList sqlExportacaoAbatimentos()
{
    // Here positions 18 to 20 carry the data: the inner VALOR_COMISSAO comes out as
    // VALOR_DESCONTO, VALOR_BASE as VALOR_DEVOLUCAO and DATA_BAIXA as DATA_DEVOLUCAO. Position 17,
    // itself called VALOR_COMISSAO, is a single space, as are the other columns without a source;
    // they are not NULL.
    return wrapped(QStringLiteral("SELECT TMP.DATA_FATURAMENTO\n"
                                  "     , TMP.NUMERO_PEDIDO\n"
                                  "     , ' ' VALOR_NOTA\n"
                                  "     , TMP.CODIGO_CLIENTE\n"
                                  "     , TMP.RAZAO_SOCIAL_CLIENTE\n"
                                  "     , ' ' CODIGO_PRODUTO\n"
                                  "     , ' ' DESCRICAO_PRODUTO\n"
                                  "     , ' ' QUANTIDADE_PESO\n"
                                  "     , ' ' VALOR_UNITARIO_LIQUIDO\n"
                                  "     , ' ' VALOR_UNITARIO_TABELA\n"
                                  "     , ' ' VALOR_TOTAL\n"
                                  "     , TMP.COMISSAO\n"
                                  "     , TMP.NUMERO_TITULO\n"
                                  "     , ' ' VALOR_TITULO\n"
                                  "     , ' ' DATA_BAIXA\n"
                                  "     , ' ' PERC\n"
                                  "     , ' ' VALOR_COMISSAO\n"
                                  "     , TMP.VALOR_COMISSAO VALOR_DESCONTO\n"
                                  "     , TMP.VALOR_BASE VALOR_DEVOLUCAO\n"
                                  "     , TMP.DATA_BAIXA DATA_DEVOLUCAO"),
                   detail::deductionsText());
}

// Parameter names differ from those of the sub-report (EMPRESA against CODIGO_EMPRESA, DATA_INI
// against DATA_INICIAL), so the two binders are not interchangeable.
void bindRelatorio(db::Query& query, const FiltrosComissao& f)
{
    query.paramByName(QStringLiteral("EMPRESA")).setAsFloat(f.empresa);
    query.paramByName(QStringLiteral("AGENTE")).setAsFloat(f.agente);
    query.paramByName(QStringLiteral("DATA_INI")).setAsDate(f.dataInicial);
    query.paramByName(QStringLiteral("DATA_FIM")).setAsDate(f.dataFinal);
    query.paramByName(QStringLiteral("COMISSAO")).setAsFloat(f.comissao);
    query.paramByName(QStringLiteral("ID_EQUIPE_VENDA")).setAsFloat(f.idEquipeVenda);
    query.paramByName(QStringLiteral("AGRUPAMENTO")).setAsInteger(f.agrupamento);
}

// The agent comes from its own argument and f.agente is not read, so one filter can serve for
// several agents in turn. The flag changes only how the two dates are bound.
void bindSubRelatorio(db::Query& query, double codigoRepresentante, const FiltrosComissao& f, bool datasComoDataHora)
{
    // The agent's code is a whole number and the statement only compares it
    // with the orders' agent column: bound as such, a server compares the
    // column as it is and reaches the agent's orders by its index (as a
    // decimal it converts every order's code first).
    db::Param& agente = query.paramByName(QStringLiteral("CODIGO_REPRESENTANTE"));
    const double inteiro = std::trunc(codigoRepresentante);
    // The limit lies just under 2^53 (about 9.007e15), below which a double holds every whole
    // number exactly and the cast to qint64 cannot overflow. So 1234.0 is bound as the integer
    // 1234, while 12.5, NaN and infinity go on to the float branch.
    if (inteiro == codigoRepresentante && std::fabs(inteiro) < 9.0e15)
        agente.setAsInteger(static_cast<qint64>(inteiro));
    else
        agente.setAsFloat(codigoRepresentante);
    if (datasComoDataHora) {
        query.paramByName(QStringLiteral("DATA_INICIAL")).setAsDateTime(f.dataInicial);
        query.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(f.dataFinal);
    } else {
        query.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(f.dataInicial);
        query.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(f.dataFinal);
    }
    query.paramByName(QStringLiteral("COMISSAO")).setAsFloat(f.comissao);
    query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(f.empresa);
}

} // namespace vargo::commission
