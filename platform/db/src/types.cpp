#include "vargo/db/types.h"

#include <cmath>

namespace vargo::db {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

DatabaseError::DatabaseError(const QString& message, int nativeCode, Kind kind)
    : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode), m_kind(kind)
{
}

DateTime toDateTime(const QDate& d)
{
    return static_cast<double>(kEpoch.daysTo(d));
}

DateTime toDateTime(const QDateTime& dt)
{
    const QTime t = dt.time();
    return toDateTime(dt.date()) + t.msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime fromDateTime(DateTime value)
{
    // Negative values before the epoch keep the Delphi rule: the integral part
    // is the day, the absolute fraction the time of day.
    const double day = std::trunc(value);
    const double frac = std::fabs(value - day);
    qint64 ms = std::llround(frac * kMsPerDay);
    QDate date = kEpoch.addDays(static_cast<qint64>(day));
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

} // namespace vargo::db
