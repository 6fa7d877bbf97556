#include "vargo/format/numbers.h"

#include "decimal_p.h"
#include "general_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace vargo {

namespace {

using detail::Decimal;

// Values whose integer part needs more digits than this leave the pattern
// language and print in the general number text.
constexpr int kMaxFixedIntegerDigits = 18;
// Significant digits available to the scientific form.
constexpr int kMaxScientificDigits = 18;
// Exponent digits a pattern can ask for.
constexpr int kMaxExponentDigits = 4;

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool isExponentAt(QStringView sec, qsizetype i)
{
    const QChar c = sec[i];
    return (c == u'E' || c == u'e') && i + 1 < sec.size() && (sec[i + 1] == u'+' || sec[i + 1] == u'-');
}

// Index of the closing quote matching the quote at `open`, or the section's end.
qsizetype closingQuote(QStringView sec, qsizetype open)
{
    const qsizetype close = sec.indexOf(sec[open], open + 1);
    return close < 0 ? sec.size() : close;
}

// Splits a pattern into at most three sections at ";" outside quotes; text
// after a third ";" is ignored.
int splitSections(QStringView pattern, QStringView (&out)[3])
{
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (isQuote(c)) {
            i = closingQuote(pattern, i);
        } else if (c == u';') {
            out[count++] = pattern.mid(start, i - start);
            start = i + 1;
            if (count == 3)
                return count;
        }
    }
    out[count++] = pattern.mid(start);
    return count;
}

struct SectionInfo {
    int digitCount = 0; // "0" and "#" placeholders (exponent digits excluded)
    int decimalIndex = -1; // placeholders before the decimal point
    int firstZero = INT_MAX; // placeholder index of the first "0"
    int lastZero = 0; // placeholder count up to and including the last "0"
    bool thousands = false;
    bool scientific = false;

    int minIntegerDigits() const { return firstZero < decimalIndex ? decimalIndex - firstZero : 0; }
    int minDecimals() const { return std::max(0, lastZero - decimalIndex); }
    int maxDecimals() const { return digitCount - decimalIndex; }
};

SectionInfo scanSection(QStringView sec)
{
    SectionInfo info;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (isQuote(c)) {
            i = closingQuote(sec, i);
        } else if (c == u'#') {
            ++info.digitCount;
        } else if (c == u'0') {
            info.firstZero = std::min(info.firstZero, info.digitCount);
            ++info.digitCount;
            info.lastZero = info.digitCount;
        } else if (c == u'.') {
            if (info.decimalIndex < 0)
                info.decimalIndex = info.digitCount;
        } else if (c == u',') {
            if (info.decimalIndex < 0)
                info.thousands = true;
        } else if (isExponentAt(sec, i)) {
            info.scientific = true;
            ++i; // the sign
            while (i + 1 < sec.size() && sec[i + 1] == u'0')
                ++i;
        }
    }
    if (info.decimalIndex < 0)
        info.decimalIndex = info.digitCount;
    return info;
}

struct Digits {
    std::string integer; // integer digits without leading zeros ("" for 0)
    std::string fraction; // decimal digits without trailing zeros
    int exponent = 0; // shown exponent of the scientific form
};

class SectionWriter {
public:
    SectionWriter(QStringView sec, const SectionInfo& info, const Digits& digits, const FormatSettings& settings)
        : m_sec(sec), m_info(info), m_digits(digits), m_settings(settings)
    {
    }

    QString write(bool minus)
    {
        const int intLen = static_cast<int>(m_digits.integer.size());
        const int fracShown = std::max(static_cast<int>(m_digits.fraction.size()), m_info.minDecimals());
        m_out.reserve(m_sec.size() + intLen + intLen / 3 + fracShown + 2);
        if (minus)
            m_out += u'-';
        int k = 0; // placeholders seen so far
        bool pointSeen = false;
        for (qsizetype i = 0; i < m_sec.size(); ++i) {
            const QChar c = m_sec[i];
            if (isQuote(c)) {
                const qsizetype close = closingQuote(m_sec, i);
                m_out += m_sec.mid(i + 1, close - i - 1);
                i = close;
            } else if (c == u'#' || c == u'0') {
                placeholder(k++);
            } else if (c == u'.') {
                if (!pointSeen) {
                    pointSeen = true;
                    // No integer placeholder before the point: the integer
                    // digits go in front of it.
                    if (m_info.decimalIndex == 0)
                        for (int j = 0; j < intLen; ++j)
                            putIntegerDigit(intLen - j, m_digits.integer[static_cast<size_t>(j)]);
                    if (fracShown > 0)
                        m_out += m_settings.decimalSeparator;
                }
            } else if (c == u',') {
                // Only switches grouping on (see scanSection).
            } else if (isExponentAt(m_sec, i)) {
                m_out += c;
                const bool alwaysSigned = m_sec[i + 1] == u'+';
                if (m_digits.exponent < 0)
                    m_out += u'-';
                else if (alwaysSigned)
                    m_out += u'+';
                ++i;
                int zeros = 0;
                while (i + 1 < m_sec.size() && m_sec[i + 1] == u'0') {
                    ++zeros;
                    ++i;
                }
                const QString exp = QString::number(std::abs(m_digits.exponent));
                const int width = std::min(zeros, kMaxExponentDigits);
                if (exp.size() < width)
                    m_out += QString(width - exp.size(), u'0');
                m_out += exp;
            } else {
                m_out += c;
            }
        }
        return m_out;
    }

private:
    void putIntegerDigit(int place, char digit)
    {
        m_out += QLatin1Char(digit);
        if (m_info.thousands && place > 1 && (place - 1) % 3 == 0 && !m_settings.thousandSeparator.isNull())
            m_out += m_settings.thousandSeparator;
    }

    void placeholder(int k)
    {
        const int intLen = static_cast<int>(m_digits.integer.size());
        if (k < m_info.decimalIndex) {
            const int place = m_info.decimalIndex - k; // 1 = units, 2 = tens, ...
            // Digits beyond the pattern's integer placeholders go at the first one.
            if (k == 0)
                for (int j = 0; j < intLen - place; ++j)
                    putIntegerDigit(intLen - j, m_digits.integer[static_cast<size_t>(j)]);
            if (place <= intLen)
                putIntegerDigit(place, m_digits.integer[static_cast<size_t>(intLen - place)]);
            else if (place <= m_info.minIntegerDigits())
                putIntegerDigit(place, '0');
        } else {
            const int q = k - m_info.decimalIndex; // 0 = first decimal
            if (q < static_cast<int>(m_digits.fraction.size()))
                m_out += QLatin1Char(m_digits.fraction[static_cast<size_t>(q)]);
            else if (q < m_info.minDecimals())
                m_out += u'0';
        }
    }

    QStringView m_sec;
    const SectionInfo& m_info;
    const Digits& m_digits;
    const FormatSettings& m_settings;
    QString m_out;
};

} // namespace

QString FormatFloat(const QString& pattern, double value, const FormatSettings& settings)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    QStringView sections[3];
    const int count = splitSections(pattern, sections);
    // The section is chosen by the value as given, before rounding: a small
    // negative value that rounds to zero still takes the negative section.
    int index = 0;
    if (value == 0 && count >= 3 && !sections[2].isEmpty())
        index = 2;
    else if (value < 0 && count >= 2 && !sections[1].isEmpty())
        index = 1;
    const QStringView sec = sections[index];
    if (sec.isEmpty())
        return detail::generalFloatText(value, 15, settings);

    const SectionInfo info = scanSection(sec);
    Decimal d = detail::toDecimal(value);
    Digits digits;
    if (info.scientific) {
        detail::roundToSignificant(d, std::clamp(info.digitCount, 1, kMaxScientificDigits));
        if (!d.isZero()) {
            const auto intCount = static_cast<size_t>(info.decimalIndex);
            digits.exponent = d.exponent - info.decimalIndex;
            digits.integer = d.digits.substr(0, std::min(intCount, d.digits.size()));
            digits.integer.resize(intCount, '0');
            if (d.digits.size() > intCount)
                digits.fraction = d.digits.substr(intCount);
        }
    } else {
        if (d.exponent > kMaxFixedIntegerDigits)
            return detail::generalFloatText(value, 15, settings);
        detail::roundToDecimals(d, info.maxDecimals());
        if (d.exponent > 0) {
            const auto intCount = static_cast<size_t>(d.exponent);
            digits.integer = d.digits.substr(0, std::min(intCount, d.digits.size()));
            digits.integer.resize(intCount, '0');
            if (d.digits.size() > intCount)
                digits.fraction = d.digits.substr(intCount);
        } else if (!d.isZero()) {
            digits.fraction = std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
        }
    }
    // The minus sign belongs to the first section only (the others print the
    // absolute value). A negative value that rounds to zero prints without a
    // sign ("0,00" for -0.001 with "0.00"): the decimal conversion of the
    // original run time gives an unsigned zero once the value rounds away
    // entirely, and a "-0,00" on an invoice or a report is not a meaningful
    // amount. Pattern sections that print "-" themselves still do so.
    const bool minus = index == 0 && value < 0 && !d.isZero();
    return SectionWriter(sec, info, digits, settings).write(minus);
}

QString FormatFloat(const QString& pattern, std::optional<double> value, const FormatSettings& settings)
{
    return value ? FormatFloat(pattern, *value, settings) : QString();
}

QString FormatFloat(const QString& pattern, const QVariant& value, const FormatSettings& settings)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QString)
        return FormatFloat(pattern, StrToFloat(value.toString(), settings), settings);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Double)")
                                .arg(QString::fromLatin1(value.typeName())));
    return FormatFloat(pattern, number, settings);
}

} // namespace vargo
