#include "vargo/format/formatsettings.h"

namespace vargo {

namespace {

QStringList localeMonthNames(const QLocale& locale, QLocale::FormatType type)
{
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names << locale.monthName(m, type);
    return names;
}

QStringList localeDayNames(const QLocale& locale, QLocale::FormatType type)
{
    // Qt numbers Monday 1 .. Sunday 7; the names are kept Sunday first.
    QStringList names;
    names << locale.dayName(7, type);
    for (int d = 1; d <= 6; ++d)
        names << locale.dayName(d, type);
    return names;
}

// Turns a Qt date mask ("dd/MM/yyyy") into the mask language used here
// ("dd/mm/yyyy"): month letters are lower case, minutes never occur in a date.
QString fromQtDateMask(const QString& qtMask)
{
    QString out = qtMask;
    out.replace(u'M', u'm');
    return out;
}

QString fromQtTimeMask(const QString& qtMask)
{
    QString out;
    out.reserve(qtMask.size());
    for (QChar c : qtMask) {
        if (c == u'm')
            out += u'n';
        else if (c == u'H')
            out += u'h';
        else
            out += c;
    }
    return out;
}

QChar firstChar(const QString& s)
{
    return s.isEmpty() ? QChar() : s.at(0);
}

} // namespace

FormatSettings FormatSettings::brazilian()
{
    FormatSettings s;
    s.shortMonthNames = {u"jan"_qs, u"fev"_qs, u"mar"_qs, u"abr"_qs, u"mai"_qs, u"jun"_qs,
                         u"jul"_qs, u"ago"_qs, u"set"_qs, u"out"_qs, u"nov"_qs, u"dez"_qs};
    s.longMonthNames = {u"janeiro"_qs, u"fevereiro"_qs, u"março"_qs,    u"abril"_qs,   u"maio"_qs,     u"junho"_qs,
                        u"julho"_qs,   u"agosto"_qs,    u"setembro"_qs, u"outubro"_qs, u"novembro"_qs, u"dezembro"_qs};
    s.shortDayNames = {u"dom"_qs, u"seg"_qs, u"ter"_qs, u"qua"_qs, u"qui"_qs, u"sex"_qs, u"sáb"_qs};
    s.longDayNames = {u"domingo"_qs,      u"segunda-feira"_qs, u"terça-feira"_qs, u"quarta-feira"_qs,
                      u"quinta-feira"_qs, u"sexta-feira"_qs,   u"sábado"_qs};
    return s;
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return brazilian();
    FormatSettings s = brazilian();
    s.decimalSeparator = firstChar(locale.decimalPoint());
    s.thousandSeparator = firstChar(locale.groupSeparator());
    if (s.decimalSeparator.isNull())
        s.decimalSeparator = u',';
    if (s.thousandSeparator == s.decimalSeparator)
        s.thousandSeparator = QChar();
    s.shortDateFormat = fromQtDateMask(locale.dateFormat(QLocale::ShortFormat));
    s.longDateFormat = fromQtDateMask(locale.dateFormat(QLocale::LongFormat));
    s.shortTimeFormat = fromQtTimeMask(locale.timeFormat(QLocale::ShortFormat));
    // Qt's long time format carries the zone name; hours, minutes and seconds
    // are what the routines of this library mean by the long time form.
    s.longTimeFormat = s.shortTimeFormat.contains(u's') ? s.shortTimeFormat : s.shortTimeFormat + s.timeSeparator + u"ss"_qs;
    s.timeAMString = locale.amText();
    s.timePMString = locale.pmText();
    s.shortMonthNames = localeMonthNames(locale, QLocale::ShortFormat);
    s.longMonthNames = localeMonthNames(locale, QLocale::LongFormat);
    s.shortDayNames = localeDayNames(locale, QLocale::ShortFormat);
    s.longDayNames = localeDayNames(locale, QLocale::LongFormat);
    // The date separator is the first non-letter of the short date mask.
    for (QChar c : s.shortDateFormat) {
        if (!c.isLetter()) {
            s.dateSeparator = c;
            break;
        }
    }
    return s;
}

FormatSettings FormatSettings::fromUserLocale()
{
    return fromLocale(QLocale::system());
}

FormatSettings& libraryFormatSettings()
{
    static FormatSettings settings = FormatSettings::fromUserLocale();
    return settings;
}

} // namespace vargo
