#include "vargo/format/valuetext.h"

#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"

namespace vargo {

QString ValueToStr(const QVariant& value, const FormatSettings& settings)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble(), settings);
    case QMetaType::QDate:
        return DateToStr(value.toDate(), settings);
    case QMetaType::QDateTime:
        return DateTimeToStr(value.toDateTime(), settings);
    case QMetaType::QTime:
        return TimeToStr(value.toTime().msecsSinceStartOfDay() / 86400000.0, settings);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace vargo
