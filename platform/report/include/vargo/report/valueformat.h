#pragma once

#include <QString>
#include <QVariant>

namespace vargo::report {

// The engine's own formatting of values for display formats, used until a
// report is given another formatter. Numbers follow float patterns such as
// "#,0.00", "###,###,##0.00", "#,0.00;-#,0.00", "##0.00%" and
// `#,0.00 "C";#,0.00 "D"` with "." for thousands and "," for decimals; dates
// follow "dd/mm/yyyy", "hh:nn" and the like. Without a pattern numbers print
// in general form with a decimal comma and dates as dd/mm/yyyy (with the time
// when it is not midnight).
QString defaultFormatValue(const QVariant& value, const QString& displayFormat);

} // namespace vargo::report
