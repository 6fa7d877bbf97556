#pragma once
// A small table on the embedded engine with the values the export rules
// tell apart, and a row source of any column types for the cases the
// database layer has no type for (small integer, currency).

#include "../../support/engine_db.h"
#include "../../support/qt_print.h"

#include "vargo/forms/report_export.h"

#include <QFile>
#include <QTemporaryDir>

namespace exportfix {

using namespace vargo::forms::exporta;

inline void createTable(EngineDb& db)
{
    db.connection().execNative(
        "CREATE TABLE EXPORTA (CODIGO INTEGER, NOME VARCHAR2(40), NOME_FANTASIA VARCHAR2(40), VALOR NUMBER(12,2), "
        "DATA DATE, TEXTO VARCHAR2(40));"
        // 45966 = 05/11/2025; 45966.4375 = 05/11/2025 10:30
        "INSERT INTO EXPORTA VALUES (1, 'ALFA', 'Alfa Carnes', 12.5, 45966, '00123');"
        "INSERT INTO EXPORTA VALUES (2, 'BETA', 'Beta Frios', 1234.75, 45966.4375, '05/11/2025');"
        "INSERT INTO EXPORTA VALUES (3, 'GAMA', NULL, NULL, NULL, '05/11/2025 10:30:00');"
        "INSERT INTO EXPORTA VALUES (4, 'DELTA', 'Delta;Ltda', -3, 45967, 'A;B');");
}

inline const char* kSelect = "select codigo, nome, nome_fantasia, valor, data, texto from exporta order by codigo";

/// Rows given as texts with a type per column.
class TableSource : public RowSource {
public:
    TableSource(std::vector<Column> cols, std::vector<QStringList> rows) : m_cols(std::move(cols)), m_rows(std::move(rows))
    {
    }
    const std::vector<Column>& columns() const override { return m_cols; }
    bool atEnd() const override { return m_at >= m_rows.size(); }
    void next() override { ++m_at; }
    bool isNull(int c) const override { return m_rows[m_at][c].isNull(); }
    double asFloat(int c) const override { return m_rows[m_at][c].toDouble(); }
    qint64 asInteger(int c) const override { return m_rows[m_at][c].toLongLong(); }
    double asDateTime(int c) const override { return m_rows[m_at][c].toDouble(); }
    QString text(int c) const override { return m_rows[m_at][c]; }
    QString displayText(int c) const override
    {
        // Currency shows as grids show it.
        if (m_cols[c].type == ColumnType::Currency)
            return QStringLiteral("R$ ") + m_rows[m_at][c];
        return m_rows[m_at][c];
    }

private:
    std::vector<Column> m_cols;
    std::vector<QStringList> m_rows;
    size_t m_at = 0;
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace exportfix
