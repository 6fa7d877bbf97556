#pragma once

#include <QColor>
#include <QString>

namespace vargo::report {

// Font of a printed text. Reports name "Arial"; the engine prints it with
// Liberation Sans, which has the same metrics.
struct FontStyle {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const FontStyle&) const = default;
};

// The installed family that stands for a family named by a report.
QString mappedFontFamily(const QString& family);

} // namespace vargo::report
