#include "vargo/format/datetime.h"

#include <cmath>

namespace vargo {

namespace {

constexpr qint64 kMSecsPerDay = 86400000;

QDate dayZero()
{
    return QDate(1899, 12, 30);
}

QString valueText(double value)
{
    return QString::number(value, 'g', 17);
}

struct Decoded {
    QDate date;
    qint64 msOfDay = 0;

    int hour() const { return static_cast<int>(msOfDay / 3600000); }
    int minute() const { return static_cast<int>(msOfDay / 60000 % 60); }
    int second() const { return static_cast<int>(msOfDay / 1000 % 60); }
    int msec() const { return static_cast<int>(msOfDay % 1000); }
};

Decoded decode(TDateTime value)
{
    if (!(value >= kMinDateTime && value < kMaxDateTime))
        throw EConvertError(QStringLiteral("%1 is not a valid date-time value").arg(valueText(value)));
    double whole = 0;
    const double fraction = std::modf(value, &whole);
    auto days = static_cast<qint64>(whole);
    qint64 ms = std::llround(std::fabs(fraction) * static_cast<double>(kMSecsPerDay));
    // A fraction a hair below a whole day rounds to the next midnight.
    if (ms >= kMSecsPerDay) {
        ms -= kMSecsPerDay;
        days += 1;
    }
    return Decoded{dayZero().addDays(days), ms};
}

TDateTime compose(qint64 days, qint64 msOfDay)
{
    const double time = static_cast<double>(msOfDay) / static_cast<double>(kMSecsPerDay);
    const auto d = static_cast<double>(days);
    return days < 0 ? d - time : d + time;
}

QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

bool startsWithCi(QStringView text, qsizetype at, QStringView what)
{
    return text.mid(at).startsWith(what, Qt::CaseInsensitive);
}

class DateWriter {
public:
    DateWriter(const Decoded& value, const FormatSettings& settings) : m_value(value), m_settings(settings) { }

    QString run(QStringView mask)
    {
        write(mask, 0);
        return m_out;
    }

private:
    static bool hasAmPm(QStringView mask)
    {
        return mask.contains(u"am/pm", Qt::CaseInsensitive) || mask.contains(u"a/p", Qt::CaseInsensitive)
            || mask.contains(u"ampm", Qt::CaseInsensitive);
    }

    QString name(const QStringList& names, int index) const
    {
        return index >= 0 && index < names.size() ? names.at(index) : QString();
    }

    // depth bounds the nesting of masks inside masks (c, ddddd, t ...) so that
    // settings whose masks name themselves cannot recurse without end.
    void write(QStringView mask, int depth)
    {
        if (depth > 2)
            return;
        const QDate& date = m_value.date;
        for (qsizetype i = 0; i < mask.size();) {
            const QChar c = mask[i];
            const QChar u = c.toUpper();
            if (c == u'"' || c == u'\'') {
                qsizetype close = mask.indexOf(c, i + 1);
                if (close < 0)
                    close = mask.size();
                m_out += mask.mid(i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            int run = 1;
            if (QStringView(u"DMYHNSZT").contains(u)) {
                while (i + run < mask.size() && mask[i + run].toUpper() == u)
                    ++run;
            }
            switch (u.unicode()) {
            case 'D':
                if (run == 1)
                    m_out += QString::number(date.day());
                else if (run == 2)
                    m_out += pad(date.day(), 2);
                else if (run == 3)
                    m_out += name(m_settings.shortDayNames, date.dayOfWeek() % 7);
                else if (run == 4)
                    m_out += name(m_settings.longDayNames, date.dayOfWeek() % 7);
                else if (run == 5)
                    write(m_settings.shortDateFormat, depth + 1);
                else
                    write(m_settings.longDateFormat, depth + 1);
                m_last = u'D';
                break;
            case 'M':
                if (m_last == u'H' && run <= 2)
                    m_out += run == 1 ? QString::number(m_value.minute()) : pad(m_value.minute(), 2);
                else if (run == 1)
                    m_out += QString::number(date.month());
                else if (run == 2)
                    m_out += pad(date.month(), 2);
                else if (run == 3)
                    m_out += name(m_settings.shortMonthNames, date.month() - 1);
                else
                    m_out += name(m_settings.longMonthNames, date.month() - 1);
                m_last = u'M';
                break;
            case 'Y':
                m_out += run <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
                m_last = u'Y';
                break;
            case 'H': {
                int hour = m_value.hour();
                if (hasAmPm(mask)) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                m_out += run == 1 ? QString::number(hour) : pad(hour, 2);
                m_last = u'H';
                break;
            }
            case 'N':
                m_out += run == 1 ? QString::number(m_value.minute()) : pad(m_value.minute(), 2);
                m_last = u'N';
                break;
            case 'S':
                m_out += run == 1 ? QString::number(m_value.second()) : pad(m_value.second(), 2);
                m_last = u'S';
                break;
            case 'Z':
                m_out += run < 3 ? QString::number(m_value.msec()) : pad(m_value.msec(), 3);
                m_last = u'Z';
                break;
            case 'T':
                write(run == 1 ? m_settings.shortTimeFormat : m_settings.longTimeFormat, depth + 1);
                m_last = u'T';
                break;
            case 'C':
                write(m_settings.shortDateFormat, depth + 1);
                if (m_value.msOfDay != 0) {
                    m_out += u' ';
                    write(m_settings.longTimeFormat, depth + 1);
                }
                m_last = u'C';
                break;
            case 'A': {
                const bool pm = m_value.hour() >= 12;
                if (startsWithCi(mask, i, u"am/pm")) {
                    m_out += pm ? mask.mid(i + 3, 2) : mask.mid(i, 2);
                    run = 5;
                } else if (startsWithCi(mask, i, u"a/p")) {
                    m_out += pm ? mask[i + 2] : mask[i];
                    run = 3;
                } else if (startsWithCi(mask, i, u"ampm")) {
                    m_out += pm ? m_settings.timePMString : m_settings.timeAMString;
                    run = 4;
                } else {
                    m_out += c;
                }
                break;
            }
            case '/':
                m_out += m_settings.dateSeparator;
                break;
            case ':':
                m_out += m_settings.timeSeparator;
                break;
            default:
                m_out += c;
                break;
            }
            i += run;
        }
    }

    const Decoded& m_value;
    const FormatSettings& m_settings;
    QString m_out;
    QChar m_last;
};

} // namespace

TDateTime toTDateTime(const QDate& date)
{
    if (!date.isValid() || date < QDate(1, 1, 1) || date > QDate(9999, 12, 31))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(date.toString(Qt::ISODate)));
    return compose(dayZero().daysTo(date), 0);
}

TDateTime toTDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date-time").arg(dateTime.toString(Qt::ISODate)));
    const QDate date = dateTime.date();
    if (date < QDate(1, 1, 1) || date > QDate(9999, 12, 31))
        throw EConvertError(QStringLiteral("'%1' is not a valid date-time").arg(dateTime.toString(Qt::ISODate)));
    return compose(dayZero().daysTo(date), dateTime.time().msecsSinceStartOfDay());
}

QDate toQDate(TDateTime value)
{
    return decode(value).date;
}

QDateTime toQDateTime(TDateTime value)
{
    const Decoded d = decode(value);
    return QDateTime(d.date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(d.msOfDay)));
}

QString FormatDateTime(const QString& mask, TDateTime value, const FormatSettings& settings)
{
    const Decoded decoded = decode(value);
    return DateWriter(decoded, settings).run(mask);
}

QString FormatDateTime(const QString& mask, const QDateTime& value, const FormatSettings& settings)
{
    if (!value.isValid())
        return QString();
    return FormatDateTime(mask, toTDateTime(value), settings);
}

QString FormatDateTime(const QString& mask, const QVariant& value, const FormatSettings& settings)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return FormatDateTime(mask, toTDateTime(value.toDate()), settings);
    case QMetaType::QDateTime:
        return FormatDateTime(mask, value.toDateTime(), settings);
    case QMetaType::QTime:
        return FormatDateTime(mask, value.toTime().msecsSinceStartOfDay() / static_cast<double>(kMSecsPerDay), settings);
    case QMetaType::QString:
        throw EConvertError(QStringLiteral("'%1' is not a valid date-time").arg(value.toString()));
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Date)")
                                .arg(QString::fromLatin1(value.typeName())));
    return FormatDateTime(mask, number, settings);
}

QString DateToStr(TDateTime value, const FormatSettings& settings)
{
    return FormatDateTime(settings.shortDateFormat, value, settings);
}

QString DateToStr(const QDate& value, const FormatSettings& settings)
{
    return value.isValid() ? DateToStr(toTDateTime(value), settings) : QString();
}

QString DateTimeToStr(TDateTime value, const FormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

QString DateTimeToStr(const QDateTime& value, const FormatSettings& settings)
{
    return value.isValid() ? DateTimeToStr(toTDateTime(value), settings) : QString();
}

QString TimeToStr(TDateTime value, const FormatSettings& settings)
{
    return FormatDateTime(settings.longTimeFormat, value, settings);
}

} // namespace vargo
