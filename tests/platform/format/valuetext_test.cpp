// Field values as text (the form the delimited line writer puts in files).
#include "vargo/format/valuetext.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using vargo::FormatSettings;
using vargo::ValueToStr;

TEST(ValueToStr, EachKindOfValue)
{
    const FormatSettings br = FormatSettings::brazilian();
    struct Case {
        const char* name;
        QVariant value;
        QString expected;
    };
    const Case cases[] = {
        {"Invalid", QVariant(), QString()},
        {"NullDouble", QVariant(QMetaType::fromType<double>()), QString()},
        {"NullString", QVariant(QMetaType::fromType<QString>()), QString()},
        {"Double", QVariant(1234.5), u"1234,5"_qs},
        {"DoubleNoise", QVariant(0.1 + 0.2), u"0,3"_qs},
        {"Integer", QVariant(42), u"42"_qs},
        {"LongLong", QVariant(qlonglong(-9000000000LL)), u"-9000000000"_qs},
        {"Date", QVariant(QDate(2024, 2, 29)), u"29/02/2024"_qs},
        {"DateTimeMidnight", QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0))), u"29/02/2024"_qs},
        {"DateTime", QVariant(QDateTime(QDate(2024, 2, 29), QTime(10, 20, 30))), u"29/02/2024 10:20:30"_qs},
        {"Time", QVariant(QTime(10, 20, 30)), u"10:20:30"_qs},
        {"TextKeepsBlanks", QVariant(u" a;b "_qs), u" a;b "_qs},
        {"Bool", QVariant(true), u"True"_qs},
        {"Bytes", QVariant(QByteArray("abc")), u"abc"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueToStr(c.value, br), c.expected) << c.name;
}

} // namespace
