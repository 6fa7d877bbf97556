#include "vargo/lookup/search_sql.h"

namespace vargo::lookup {

QString LiteralSql(const QString& valor)
{
    QString s = valor;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString IdentificadorSql(const QString& nome)
{
    QString s = nome;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString Predicado(const QString& operador, const QString& valor)
{
    const QString v = valor.trimmed();
    const QString pct = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + LiteralSql(pct + v + pct) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + LiteralSql(v + pct) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + LiteralSql(pct + v) + QLatin1Char(' ');
    return operador + QLatin1Char(' ') + LiteralSql(v) + QLatin1Char(' ');
}

QString LinhaWhere(const QString& coluna, Caixa caixa, const QString& operador, const QString& texto)
{
    const QString nome = IdentificadorSql(coluna);
    QString expressao;
    QString valor;
    switch (caixa) {
    case Caixa::Maiusculas:
        expressao = QStringLiteral("Upper(%1)").arg(nome);
        valor = texto.toUpper();
        break;
    case Caixa::Minusculas:
        expressao = QStringLiteral("Lower(%1)").arg(nome);
        valor = texto.toLower();
        break;
    case Caixa::Identico:
        expressao = nome;
        valor = texto;
        break;
    }
    return QStringLiteral("WHERE ") + expressao + QLatin1Char(' ') + Predicado(operador, valor);
}

int UltimaMarca(const QStringList& linhas, const QString& marca)
{
    for (int i = static_cast<int>(linhas.size()) - 1; i >= 0; --i)
        if (linhas.at(i).trimmed() == marca)
            return i;
    return -1;
}

QStringList AplicaWhere(const QStringList& linhas, const QString& linhaWhere)
{
    QStringList out = linhas;
    int iWhere = UltimaMarca(out, kMarcaWhere);
    const int iOrder = UltimaMarca(out, kMarcaOrderBy);
    if (iWhere < 0) {
        // A text without its WHERE marker gets one before the ORDER BY
        // marker (or at the end), so the result is still one statement.
        iWhere = iOrder >= 0 ? iOrder : static_cast<int>(out.size());
    } else if (iOrder > iWhere) {
        out.erase(out.begin() + iWhere, out.begin() + iOrder);
    } else {
        // No ORDER BY marker after it: what follows the marker is all ours.
        out.erase(out.begin() + iWhere, out.end());
    }
    out.insert(iWhere, kMarcaWhere);
    out.insert(iWhere + 1, linhaWhere);
    return out;
}

QStringList TextoPesquisa(const QString& sql, const QString& campoOrdem)
{
    QStringList out{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), kMarcaWhere, kMarcaOrderBy};
    const QString campo = campoOrdem.trimmed();
    if (!campo.isEmpty())
        out << QStringLiteral("ORDER BY ") + IdentificadorSql(campo);
    return out;
}

QString ValorWordSearch(const QString& texto, int modo)
{
    const QString t = texto.toUpper().trimmed();
    switch (modo) {
    case 1:
        return t + QLatin1Char('%');
    case 2:
        return QLatin1Char('%') + t;
    default:
        return QLatin1Char('%') + t + QLatin1Char('%');
    }
}

namespace {

QString semQuebraFinal(QString s)
{
    while (s.endsWith(QLatin1Char('\n')) || s.endsWith(QLatin1Char('\r')))
        s.chop(1);
    return s;
}

} // namespace

QString OrdenaTextoAlternando(const QString& texto, const QString& campo)
{
    const QString minusculo = texto.toLower();
    const qsizetype iWhere = minusculo.indexOf(QLatin1String("where"));
    const qsizetype iOrder = minusculo.indexOf(QLatin1String("order by"));

    QString base = texto;
    if (iWhere >= 0)
        base = texto.left(iWhere);
    else if (iOrder >= 0)
        base = texto.left(iOrder);

    QString condicao;
    if (iWhere >= 0) {
        const qsizetype inicio = iWhere + 6;
        condicao = iOrder > iWhere ? texto.mid(inicio, iOrder - inicio) : semQuebraFinal(texto.mid(inicio));
    }
    QString ordemAntiga;
    if (iOrder >= 0)
        ordemAntiga = semQuebraFinal(texto.mid(iOrder + 9)).trimmed();

    QString novo = base;
    while (!novo.isEmpty() && novo.back().isSpace())
        novo.chop(1);
    if (!condicao.trimmed().isEmpty())
        novo += QStringLiteral(" where ") + condicao.trimmed();

    const QString nome = IdentificadorSql(campo);
    const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
    const QString desc = QStringLiteral(" DESC /* ORDER DESC */");
    // A text the caller already ordered by exactly this column counts as
    // ascending, so the first click turns it round instead of dropping the
    // ORDER BY and leaving the rows in no defined order.
    const bool ascendente = texto.contains(QStringLiteral(" order by ") + nome + asc) || ordemAntiga == nome;
    novo += QStringLiteral(" order by ") + nome + (ascendente ? desc : asc);
    return novo;
}

} // namespace vargo::lookup
