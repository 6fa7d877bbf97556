#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace vargo {

// Separators, date/time masks and names used when numbers and dates become text.
// Masks use the float/date pattern language of FormatFloat/FormatDateTime
// ("dd/mm/yyyy", "hh:nn:ss"), not Qt's.
struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.'; // a null QChar means: no grouping character
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longDateFormat = QStringLiteral("dddd, d 'de' mmmm 'de' yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QStringList shortMonthNames; // 12 entries, January first
    QStringList longMonthNames; // 12 entries
    QStringList shortDayNames; // 7 entries, Sunday first
    QStringList longDayNames; // 7 entries, Sunday first

    // Brazilian Portuguese: "," decimals, "." thousands, "dd/mm/yyyy".
    static FormatSettings brazilian();

    // The settings of a locale. The C/POSIX locale carries no user choice, so
    // it yields the Brazilian settings, the system's home locale.
    static FormatSettings fromLocale(const QLocale& locale);

    // fromLocale(QLocale::system()).
    static FormatSettings fromUserLocale();
};

// The library's own format settings: the ones every routine uses when no
// settings are passed. Initialised on first use from the user's locale; the
// library's start-up sets its short date format to "dd/mm/yyyy". The host's
// own settings are not this object.
FormatSettings& libraryFormatSettings();

} // namespace vargo
