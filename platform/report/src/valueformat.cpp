#include <vargo/report/valueformat.h>

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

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

// The sections of a float pattern, split at ';' outside quotes (views into
// the pattern: nothing is copied).
struct Sections {
    QStringView part[3];
    int count = 0;
};

Sections sections(QStringView pattern)
{
    Sections out;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            if (out.count < 3)
                out.part[out.count] = pattern.mid(start, i - start);
            ++out.count;
            start = i + 1;
        }
    }
    if (out.count < 3)
        out.part[out.count] = pattern.mid(start);
    ++out.count;
    return out;
}

// One section of a float pattern applied to a non-negative value.
QString formatSection(double value, QStringView section)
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
    double scaled = std::round(value * std::pow(10.0, maxDec) * (1.0 + 4 * std::numeric_limits<double>::epsilon()));
    if (scaled == 0)
        scaled = 0; // no sign on a negative zero
    char buffer[400];
    std::string other;
    std::string_view digits;
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, scaled, std::chars_format::fixed, 0);
    if (std::isfinite(scaled) && written.ec == std::errc()) {
        digits = std::string_view(buffer, static_cast<size_t>(written.ptr - buffer));
    } else {
        other = QString::number(scaled, 'f', 0).toStdString(); // "inf", "nan": laid out as they are
        digits = other;
    }
    // Digits before and after the decimal point, the integer part padded or
    // emptied as the pattern says, trailing optional decimals dropped.
    const int total = static_cast<int>(digits.size());
    const int leadingZeros = std::max(0, maxDec + 1 - total);
    auto digitAt = [&](int i) { return i < leadingZeros ? '0' : digits[static_cast<size_t>(i - leadingZeros)]; };
    const int length = total + leadingZeros;
    const int intLength = length - maxDec;
    int decLength = maxDec;
    while (decLength > minDec && digitAt(intLength + decLength - 1) == '0')
        --decLength;
    int intFrom = 0; // skip the integer part's digits before this one
    if (intLength == 1 && digitAt(0) == '0' && minInt == 0)
        intFrom = 1;
    const int intDigits = intLength - intFrom;
    const int padding = std::max(0, minInt - intDigits);

    QString out;
    out.reserve(prefix.size() + suffix.size() + intDigits + padding + intDigits / 3 + decLength + 2);
    out += prefix;
    const int intTotal = intDigits + padding;
    int written16 = 0;
    auto putIntDigit = [&](char digit) {
        if (thousands && written16 > 0 && (intTotal - written16) % 3 == 0)
            out += kThousands;
        out += QLatin1Char(digit);
        ++written16;
    };
    for (int i = 0; i < padding; ++i)
        putIntDigit('0');
    for (int i = intFrom; i < intLength; ++i)
        putIntDigit(digitAt(i));
    if (decLength > 0) {
        out += kDecimal;
        for (int i = 0; i < decLength; ++i)
            out += QLatin1Char(digitAt(intLength + i));
    }
    if (intTotal == 0 && decLength == 0)
        out += u'0';
    out += suffix;
    return out;
}

QString formatNumber(double value, const QString& pattern)
{
    const Sections parts = sections(pattern);
    if (value == 0 && parts.count >= 3 && !parts.part[2].isEmpty())
        return formatSection(0, parts.part[2]);
    if (value < 0) {
        if (parts.count >= 2 && !parts.part[1].isEmpty())
            return formatSection(-value, parts.part[1]);
        const QString text = formatSection(-value, parts.part[0]);
        // A value that rounds to zero prints without a sign.
        const bool nonZero = std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
        return nonZero ? QStringLiteral("-") + text : text;
    }
    return formatSection(value, parts.part[0]);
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
