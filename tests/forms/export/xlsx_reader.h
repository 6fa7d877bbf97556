#pragma once
// Reads a workbook back with a real reader (python3-openpyxl) so the tests
// check what a spreadsheet program sees, not what the writer meant.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct XlsxCell {
    enum class Kind { Empty, Number, Text, Date } kind = Kind::Empty;
    double number = 0;
    QString text; // Text; for Date the ISO date-time
    QString format; // the cell's number format
};

struct XlsxSheet {
    QString name;
    QVector<QVector<XlsxCell>> rows; // every row up to the last used one
    QMap<QString, double> widths; // column letter → width, where set
};

struct XlsxBook {
    QVector<XlsxSheet> sheets;
    QString error; // the reader's failure, empty when it read the file
};

XlsxBook readXlsx(const QString& path);
