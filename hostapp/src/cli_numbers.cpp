#include "cli_numbers.h"

#include <limits>
#include <stdexcept>

bool isAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

qint64 asciiWholeNumber(const QString& text, const QString& option)
{
    constexpr qsizetype kMaxDigits = 15;
    if (!isAsciiDigits(text) || text.size() > kMaxDigits)
        throw std::invalid_argument(QStringLiteral("%1 takes a whole number of at most %2 digits 0-9, got '%3'")
                                        .arg(option)
                                        .arg(kMaxDigits)
                                        .arg(text)
                                        .toStdString());
    qint64 v = 0;
    for (const QChar ch : text)
        v = v * 10 + (ch.unicode() - u'0');
    return v;
}

int asciiCode(const QString& text, const QString& option)
{
    const qint64 v = asciiWholeNumber(text, option);
    if (v > std::numeric_limits<int>::max())
        throw std::invalid_argument(QStringLiteral("%1: '%2' is not a code (too large)").arg(option, text).toStdString());
    return int(v);
}
