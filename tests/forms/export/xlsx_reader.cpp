#include "xlsx_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

const char* const kScript = R"PY(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows = []
    for row in ws.iter_rows():
        cells = []
        for c in row:
            v = c.value
            if v is None:
                cells.append({"k": "e"})
            elif isinstance(v, datetime.datetime):
                cells.append({"k": "d", "v": v.isoformat(), "f": c.number_format})
            elif isinstance(v, (int, float)) and not isinstance(v, bool):
                cells.append({"k": "n", "v": v, "f": c.number_format})
            else:
                cells.append({"k": "t", "v": str(v)})
        rows.append(cells)
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    out.append({"name": ws.title, "rows": rows, "widths": widths})
print(json.dumps(out))
)PY";

} // namespace

XlsxBook readXlsx(const QString& path)
{
    XlsxBook book;
    QProcess p;
    // The system interpreter, where python3-openpyxl is installed.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kScript), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        book.error = QString::fromUtf8(p.readAllStandardError());
        if (book.error.isEmpty())
            book.error = QStringLiteral("the reader did not finish");
        return book;
    }
    const QJsonArray sheets = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const auto& sv : sheets) {
        const QJsonObject so = sv.toObject();
        XlsxSheet sheet;
        sheet.name = so.value("name").toString();
        for (const auto& rv : so.value("rows").toArray()) {
            QVector<XlsxCell> row;
            for (const auto& cv : rv.toArray()) {
                const QJsonObject co = cv.toObject();
                XlsxCell cell;
                const QString k = co.value("k").toString();
                cell.format = co.value("f").toString();
                if (k == "n") {
                    cell.kind = XlsxCell::Kind::Number;
                    cell.number = co.value("v").toDouble();
                } else if (k == "t") {
                    cell.kind = XlsxCell::Kind::Text;
                    cell.text = co.value("v").toString();
                } else if (k == "d") {
                    cell.kind = XlsxCell::Kind::Date;
                    cell.text = co.value("v").toString();
                }
                row.push_back(cell);
            }
            sheet.rows.push_back(row);
        }
        const QJsonObject w = so.value("widths").toObject();
        for (auto it = w.begin(); it != w.end(); ++it)
            sheet.widths.insert(it.key(), it.value().toDouble());
        book.sheets.push_back(sheet);
    }
    return book;
}
