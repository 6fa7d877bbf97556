// Date-time values (days since 30/12/1899) and their text, Brazilian settings.
#include "vargo/format/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vargo;

const FormatSettings kBr = FormatSettings::brazilian();

// 29/02/2024 is day 45351 (01/01/2024 is 45292).
constexpr double kLeapDay = 45351.0;
constexpr double kMinute = 1.0 / 1440.0;

TEST(TDateTimeConversion, KnownDays)
{
    EXPECT_EQ(toTDateTime(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(toTDateTime(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(toTDateTime(QDate(2000, 1, 1)), 36526.0);
    EXPECT_EQ(toTDateTime(QDate(2024, 1, 1)), 45292.0);
    EXPECT_EQ(toTDateTime(QDate(2024, 2, 29)), kLeapDay);
    EXPECT_EQ(toQDate(kLeapDay), QDate(2024, 2, 29));
    EXPECT_EQ(toQDate(kLeapDay + 0.99), QDate(2024, 2, 29));
}

TEST(TDateTimeConversion, TimeOfDayAndNegativeDays)
{
    EXPECT_EQ(toTDateTime(QDateTime(QDate(2024, 2, 29), QTime(12, 0))), kLeapDay + 0.5);
    EXPECT_EQ(toQDateTime(kLeapDay + 0.75), QDateTime(QDate(2024, 2, 29), QTime(18, 0)));
    // Before day 0 the integer part counts back, the fraction forward.
    EXPECT_EQ(toQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(toTDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(toQDateTime(-0.5), QDateTime(QDate(1899, 12, 30), QTime(12, 0)));
}

TEST(TDateTimeConversion, RoundTripsToTheMillisecond)
{
    const QDateTime dts[] = {
        QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1850, 6, 15), QTime(7, 30, 15, 250)),
    };
    for (const QDateTime& dt : dts)
        EXPECT_EQ(toQDateTime(toTDateTime(dt)), dt) << dt.toString(Qt::ISODateWithMs).toStdString();
}

TEST(TDateTimeConversion, BadValuesRaiseConvertError)
{
    EXPECT_THROW(toQDate(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    EXPECT_THROW(toQDate(3e6), EConvertError);
    EXPECT_THROW(toQDate(-700000), EConvertError);
    EXPECT_THROW(DateToStr(1e300, kBr), EConvertError);
    EXPECT_THROW(toTDateTime(QDate()), EConvertError);
    EXPECT_THROW(toTDateTime(QDate(10000, 1, 1)), EConvertError);
    try {
        toQDate(3e6);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), u"3000000 is not a valid date-time value"_qs);
    }
}

struct MaskCase {
    const char* name;
    const char* mask;
    double value;
    const char* expected;
};

class FormatDateTimeTable : public ::testing::TestWithParam<MaskCase> { };

TEST_P(FormatDateTimeTable, PrintsExpectedText)
{
    const MaskCase& c = GetParam();
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.mask), c.value, kBr).toStdString(), c.expected);
}

const double kNoonFive = kLeapDay + 0.5 + 5 * kMinute; // 29/02/2024 12:05:00

const MaskCase kMaskCases[] = {
    {"ShortDate", "dd/mm/yyyy", kNoonFive, "29/02/2024"},
    {"PrintStamp", "dd/mm/yyyy hh:nn", kNoonFive, "29/02/2024 12:05"},
    {"UpperCaseTime", "HH:MM:SS", kNoonFive, "12:05:00"},
    {"MinutesAfterHour", "hh:mm", kNoonFive, "12:05"},
    {"MonthAfterDay", "hh dd/mm", kNoonFive, "12 29/02"},
    {"TwoDigitYear", "dd/mm/yy", kNoonFive, "29/02/24"},
    {"FileNameDate", "ddmmyyyy", kLeapDay, "29022024"},
    {"Unpadded", "d/m/yyyy h:n:s", toTDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "5/3/2024 7:8:9"},
    {"Milliseconds", "ss.zzz", toTDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 45))), "09.045"},
    {"MonthNames", "mmm mmmm", kLeapDay, "fev fevereiro"},
    {"DayNames", "ddd dddd", kLeapDay, "qui quinta-feira"},
    {"SundayName", "dddd", toTDateTime(QDate(2024, 3, 3)), "domingo"},
    {"ShortDateToken", "ddddd", kLeapDay, "29/02/2024"},
    {"CTokenMidnight", "c", kLeapDay, "29/02/2024"},
    {"CTokenWithTime", "c", kNoonFive, "29/02/2024 12:05:00"},
    {"TimeTokens", "t|tt", kNoonFive, "12:05|12:05:00"},
    {"AmPmAfternoon", "h:nn am/pm", kLeapDay + 13 * 60 * kMinute + 5 * kMinute, "1:05 pm"},
    {"AmPmMidnight", "hh:nn AM/PM", kLeapDay + 30 * kMinute, "12:30 AM"},
    {"AP", "h a/p", kLeapDay + 0.75, "6 p"},
    {"Quoted", "'Data:' dd \"de\" mmmm", kLeapDay, "Data: 29 de fevereiro"},
    {"RoundsIntoNextDay", "dd/mm/yyyy hh:nn:ss", kLeapDay + 0.99999999999, "01/03/2024 00:00:00"},
    {"DayZero", "dd/mm/yyyy", 0, "30/12/1899"},
};

INSTANTIATE_TEST_SUITE_P(FormatDateTimeMasks, FormatDateTimeTable, ::testing::ValuesIn(kMaskCases),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST(FormatDateTime, SeparatorsComeFromTheSettings)
{
    FormatSettings de = kBr;
    de.dateSeparator = u'.';
    de.timeSeparator = u'-';
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy hh:nn"_qs, kNoonFive, de), u"29.02.2024 12-05"_qs);
}

TEST(DateTimeText, ShortForms)
{
    EXPECT_EQ(DateToStr(kNoonFive, kBr), u"29/02/2024"_qs);
    EXPECT_EQ(DateToStr(QDate(2024, 2, 29), kBr), u"29/02/2024"_qs);
    EXPECT_EQ(DateToStr(QDate(), kBr), QString());
    EXPECT_EQ(TimeToStr(0.75, kBr), u"18:00:00"_qs);
    EXPECT_EQ(TimeToStr(kNoonFive, kBr), u"12:05:00"_qs);
    EXPECT_EQ(DateTimeToStr(kLeapDay, kBr), u"29/02/2024"_qs);
    EXPECT_EQ(DateTimeToStr(kLeapDay + 0.5, kBr), u"29/02/2024 12:00:00"_qs);
    // One millisecond after midnight is a time of day.
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0, 1)), kBr), u"29/02/2024 00:00:00"_qs);
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 2, 29), QTime(0, 0)), kBr), u"29/02/2024"_qs);
    EXPECT_EQ(DateTimeToStr(QDateTime(), kBr), QString());
}

TEST(DateTimeText, VariantsPrintNullAsEmpty)
{
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy"_qs, QVariant(), kBr), QString());
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy"_qs, QVariant(QMetaType::fromType<QDate>()), kBr), QString());
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy"_qs, QVariant(QDate(2024, 2, 29)), kBr), u"29/02/2024"_qs);
    EXPECT_EQ(FormatDateTime(u"hh:nn"_qs, QVariant(QDateTime(QDate(2024, 2, 29), QTime(8, 9))), kBr), u"08:09"_qs);
    EXPECT_EQ(FormatDateTime(u"hh:nn"_qs, QVariant(QTime(8, 9)), kBr), u"08:09"_qs);
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy"_qs, QVariant(kLeapDay), kBr), u"29/02/2024"_qs);
    EXPECT_THROW(FormatDateTime(u"dd/mm/yyyy"_qs, QVariant(u"29/02/2024"_qs), kBr), EConvertError);
}

TEST(FormatSettingsTest, LocaleSettings)
{
    const FormatSettings c = FormatSettings::fromLocale(QLocale::c());
    EXPECT_EQ(c.decimalSeparator, u',');
    EXPECT_EQ(c.thousandSeparator, u'.');
    EXPECT_EQ(c.shortDateFormat, u"dd/mm/yyyy"_qs);

    const FormatSettings us = FormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSeparator, u'.');
    EXPECT_EQ(us.thousandSeparator, u',');
    EXPECT_EQ(FormatDateTime(us.shortDateFormat, kLeapDay, us), u"2/29/24"_qs);

    const FormatSettings br = FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(br.decimalSeparator, u',');
    EXPECT_EQ(br.thousandSeparator, u'.');
    EXPECT_EQ(FormatDateTime(br.shortDateFormat, kLeapDay, br), u"29/02/2024"_qs);
    EXPECT_EQ(FormatDateTime(br.longTimeFormat, kNoonFive, br), u"12:05:00"_qs);
}

} // namespace
