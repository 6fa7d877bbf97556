#include <vargo/report/valueformat.h>

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vargo::report {

namespace {

constexpr QChar kThousands = u'.';
constexpr QChar kDecimal = u',';

bool isNumeric(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDateLike(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

// Splits a float pattern into its sections at ';' outside quotes.
QStringList sections(const QString& pattern)
{
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

// One section of a float pattern applied to a non-negative value.
QString formatSection(double value, const QString& section)
{
    QString prefix, suffix;
    int minInt = 0, minDec = 0, maxDec = 0;
    bool thousands = false, seenDigit = false, afterPoint = false, digitsDone = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? suffix : prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (seenDigit)
                digitsDone = true;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#';
        if (placeholder && !digitsDone) {
            seenDigit = true;
            if (afterPoint) {
                ++maxDec;
                if (c == u'0')
                    minDec = maxDec;
            } else if (c == u'0') {
                ++minInt;
            }
        } else if (c == u'.' && !digitsDone && !afterPoint) {
            afterPoint = true;
            seenDigit = true;
        } else if (c == u',' && !digitsDone && !afterPoint) {
            thousands = true;
        } else {
            if (seenDigit)
                digitsDone = true;
            (seenDigit ? suffix : prefix) += c;
        }
    }
    // Round half away from zero on the decimal value as written: 1.2345
    // with three decimals is 1.235 although its binary value is a bit lower.
    const double scaled = std::round(value * std::pow(10.0, maxDec) * (1.0 + 4 * std::numeric_limits<double>::epsilon()));
    QString digits = QString::number(scaled, 'f', 0);
    while (digits.size() <= maxDec)
        digits.prepend(u'0');
    QString intPart = digits.left(digits.size() - maxDec);
    QString decPart = digits.right(maxDec);
    while (decPart.size() > minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    if (intPart == QLatin1String("0") && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(u'0');
    if (thousands) {
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, kThousands);
    }
    QString number = intPart;
    if (!decPart.isEmpty())
        number += kDecimal + decPart;
    if (number.isEmpty())
        number = QStringLiteral("0");
    return prefix + number + suffix;
}

QString formatNumber(double value, const QString& pattern)
{
    const QStringList parts = sections(pattern);
    if (value == 0 && parts.size() >= 3 && !parts.at(2).isEmpty())
        return formatSection(0, parts.at(2));
    if (value < 0) {
        if (parts.size() >= 2 && !parts.at(1).isEmpty())
            return formatSection(-value, parts.at(1));
        const QString text = formatSection(-value, parts.at(0));
        // A value that rounds to zero prints without a sign.
        const bool nonZero = std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
        return nonZero ? QStringLiteral("-") + text : text;
    }
    return formatSection(value, parts.at(0));
}

QString formatDateTime(const QDateTime& dt, const QString& pattern)
{
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        int run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c)
            ++run;
        if (c == u'"' || c == u'\'') {
            const int end = pattern.indexOf(pattern.at(i), i + 1);
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        const QDate d = dt.date();
        const QTime t = dt.time();
        auto num = [](int v, int width) { return QString::number(v).rightJustified(width, u'0'); };
        if (c == u'd') {
            out += run >= 2 ? num(d.day(), 2) : QString::number(d.day());
        } else if (c == u'm') {
            if (lastWasHour)
                out += run >= 2 ? num(t.minute(), 2) : QString::number(t.minute());
            else
                out += run >= 2 ? num(d.month(), 2) : QString::number(d.month());
        } else if (c == u'y') {
            out += run >= 3 ? num(d.year(), 4) : num(d.year() % 100, 2);
        } else if (c == u'h') {
            out += run >= 2 ? num(t.hour(), 2) : QString::number(t.hour());
        } else if (c == u'n') {
            out += run >= 2 ? num(t.minute(), 2) : QString::number(t.minute());
        } else if (c == u's') {
            out += run >= 2 ? num(t.second(), 2) : QString::number(t.second());
        } else {
            out += pattern.mid(i, run);
        }
        if (c == u'h')
            lastWasHour = true;
        else if (c.isLetter())
            lastWasHour = false;
        i += run;
    }
    return out;
}

QDateTime toDateTime(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.metaType().id() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    return value.toDateTime();
}

} // namespace

QString defaultFormatValue(const QVariant& value, const QString& displayFormat)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isNumeric(value)) {
        if (!displayFormat.isEmpty())
            return formatNumber(value.toDouble(), displayFormat);
        if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
            QString text = QString::number(value.toDouble(), 'g', 15);
            return text.replace(u'.', kDecimal);
        }
        return value.toString();
    }
    if (isDateLike(value)) {
        const QDateTime dt = toDateTime(value);
        if (!displayFormat.isEmpty())
            return formatDateTime(dt, displayFormat);
        if (value.metaType().id() == QMetaType::QTime)
            return dt.time().toString(QStringLiteral("hh:mm:ss"));
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return value.toString();
}

} // namespace vargo::report
