#pragma once

#include <QSizeF>
#include <QString>

namespace vargo::report {

// Paper and margins, in millimetres.
struct PageSetup {
    enum class Paper { A4, Letter, Custom };
    enum class Orientation { Portrait, Landscape };

    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
    double customWidth = 210.0; // with Paper::Custom, portrait width
    double customHeight = 297.0; // with Paper::Custom, portrait height
    double marginTop = 6.35, marginBottom = 6.35, marginLeft = 6.35, marginRight = 6.35;
    QString printerName = QStringLiteral("Default");
    QString binName = QStringLiteral("Default");

    // Size of the page as printed (landscape swaps the sides).
    QSizeF pageSize() const;
};

} // namespace vargo::report
