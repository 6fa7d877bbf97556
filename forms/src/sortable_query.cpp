#include "vargo/forms/sortable_query.h"

namespace vargo::forms {

ISortableQuery::~ISortableQuery() = default;

QStringList OrdenaSqlPorCampo(const QStringList& sql, const QString& campo)
{
    static const QString kOrderBy = QStringLiteral("/* Clausula ORDER BY */");
    static const QString kWhere = QStringLiteral("/* Clausula WHERE */");

    qsizetype marker = -1;
    for (qsizetype i = 0; i < sql.size(); ++i)
        if (sql.at(i).contains(kOrderBy))
            marker = i;

    QStringList out = sql;
    // Index 0 stands for "not found", as the routine this replaces tested
    // the position with "> 0"; such a text is treated as unmarked.
    if (marker > 0)
        out.erase(out.begin() + marker, out.end());
    else
        out << kWhere;
    QString quoted = campo;
    quoted.replace(u'"', QStringLiteral("\"\""));
    out << kOrderBy << QStringLiteral("ORDER BY \"%1\"").arg(quoted);
    return out;
}

} // namespace vargo::forms
