#pragma once

#include "vargo/format/econverterror.h"
#include "vargo/format/formatsettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace vargo {

// A date-time as the system stores it: days since 30 December 1899 (day 0);
// the fraction is the time of day (0.5 = noon). For days before day 0 the
// integer part counts back and the fraction still counts forward from that
// day's midnight: -1.25 is 29 December 1899 06:00.
using TDateTime = double;

// First and last day the conversions accept: 0001-01-01 and 9999-12-31.
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0; // exclusive

// Conversions to and from Qt. Values outside the range above, NaN, and invalid
// Qt dates raise EConvertError naming the value. Times are rounded to the millisecond.
TDateTime toTDateTime(const QDate& date);
TDateTime toTDateTime(const QDateTime& dateTime); // its local date and time of day
QDate toQDate(TDateTime value);
QDateTime toQDateTime(TDateTime value); // local time

// Formats a date-time with a mask. Letters are case-insensitive:
//   d dd (day), ddd dddd (day name), ddddd (short date mask), dddddd (long date mask);
//   m mm (month, or minutes right after an h/hh), mmm mmmm (month name);
//   yy yyyy (year); h hh (hour; 12-hour clock when the mask has am/pm, a/p or ampm);
//   n nn (minutes); s ss (seconds); z zzz (milliseconds);
//   t (short time mask), tt (long time mask);
//   c (short date mask, then a blank and the long time mask when the time is not midnight);
//   am/pm, a/p (written in the mask's letter case), ampm (the settings' AM/PM texts);
//   "/" the date separator, ":" the time separator;
//   text in double or single quotes, and any other character, as it stands.
QString FormatDateTime(const QString& mask, TDateTime value, const FormatSettings& settings = libraryFormatSettings());
QString FormatDateTime(const QString& mask, const QDateTime& value,
                       const FormatSettings& settings = libraryFormatSettings());

// The short date form ("dd/mm/yyyy").
QString DateToStr(TDateTime value, const FormatSettings& settings = libraryFormatSettings());
QString DateToStr(const QDate& value, const FormatSettings& settings = libraryFormatSettings());
// The short date form, followed by a blank and the long time form ("hh:nn:ss")
// only when the time of day is not midnight.
QString DateTimeToStr(TDateTime value, const FormatSettings& settings = libraryFormatSettings());
QString DateTimeToStr(const QDateTime& value, const FormatSettings& settings = libraryFormatSettings());
// The long time form ("hh:nn:ss").
QString TimeToStr(TDateTime value, const FormatSettings& settings = libraryFormatSettings());

// Null (invalid or null QVariant, invalid QDate/QDateTime) prints as empty text.
// A QDate is that day at midnight, a QDateTime its local date and time, a QTime
// a time of day on day 0, a number a TDateTime; text raises EConvertError.
QString FormatDateTime(const QString& mask, const QVariant& value, const FormatSettings& settings = libraryFormatSettings());

} // namespace vargo
