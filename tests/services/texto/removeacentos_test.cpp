// The folding table of RemoveAcentos, entry by entry, and what it leaves alone.
#include "vargo/services/texto.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using vargo::services::RemoveAcentos;

struct FoldRange {
    char16_t first;
    char16_t last;
    char16_t to;
};

// The table as the system defines it, written as ranges.
const FoldRange kTable[] = {
    {0x0022, 0x0022, u' '}, {0x0027, 0x0027, u' '}, {0x00A3, 0x00A4, u' '}, {0x00A9, 0x00A9, u' '}, {0x00AC, 0x00AC, u' '},
    {0x00B1, 0x00B1, u' '}, {0x00B6, 0x00B6, u' '}, {0x00BC, 0x00BF, u' '}, {0x00DE, 0x00DE, u' '}, {0x00F7, 0x00F7, u' '},
    {0x00FE, 0x00FE, u' '}, {0x201D, 0x201D, u' '}, {0x2020, 0x2021, u' '}, {0x00B2, 0x00B2, u'2'}, {0x00B3, 0x00B3, u'3'},
    {0x00C0, 0x00C6, u'A'}, {0x00A6, 0x00A6, u'a'}, {0x00AA, 0x00AA, u'a'}, {0x00E0, 0x00E6, u'a'}, {0x00DF, 0x00DF, u'b'},
    {0x00C7, 0x00C7, u'C'}, {0x00A2, 0x00A2, u'c'}, {0x00E7, 0x00E7, u'c'}, {0x00D0, 0x00D0, u'D'}, {0x00C8, 0x00CB, u'E'},
    {0x00E8, 0x00EB, u'e'}, {0x0192, 0x0192, u'f'}, {0x00A1, 0x00A1, u'I'}, {0x00CC, 0x00CF, u'I'}, {0x00EC, 0x00EF, u'i'},
    {0x00D1, 0x00D1, u'N'}, {0x00F1, 0x00F1, u'n'}, {0x00D2, 0x00D6, u'O'}, {0x00D8, 0x00D8, u'O'}, {0x00A7, 0x00A7, u'o'},
    {0x00B0, 0x00B0, u'o'}, {0x00BA, 0x00BA, u'o'}, {0x00F2, 0x00F6, u'o'}, {0x00F8, 0x00F8, u'o'}, {0x0152, 0x0152, u'R'},
    {0x0153, 0x0153, u'S'}, {0x0160, 0x0160, u'S'}, {0x00D9, 0x00DB, u'U'}, {0x00B5, 0x00B5, u'u'}, {0x00F9, 0x00FB, u'u'},
    {0x00DD, 0x00DD, u'Y'}, {0x0178, 0x0178, u'Y'}, {0x00A5, 0x00A5, u'y'}, {0x00FD, 0x00FD, u'y'}, {0x00FF, 0x00FF, u'y'},
    {0x017D, 0x017D, u'Z'}, {0x017E, 0x017E, u'z'},
};

TEST(TextoRemoveAcentos, EveryTableEntryFoldsToItsCharacter)
{
    int count = 0;
    for (const FoldRange& r : kTable) {
        for (char32_t c = r.first; c <= r.last; ++c) {
            ++count;
            const QString in(QChar(static_cast<char16_t>(c)));
            EXPECT_EQ(RemoveAcentos(in), QString(QChar(r.to))) << "U+" << std::hex << static_cast<unsigned>(c);
        }
    }
    EXPECT_EQ(count, 93);
}

TEST(TextoRemoveAcentos, EverythingElseInTheFirstPlanesIsKept)
{
    std::set<char16_t> folded;
    for (const FoldRange& r : kTable)
        for (char32_t c = r.first; c <= r.last; ++c)
            folded.insert(static_cast<char16_t>(c));
    // Every code unit of Latin-1, Latin Extended-A/B and General Punctuation
    // not in the table comes out as it went in.
    const std::pair<char16_t, char16_t> spans[] = {{0x0000, 0x024F}, {0x2000, 0x206F}};
    for (const auto& [first, last] : spans) {
        for (char32_t c = first; c <= last; ++c) {
            if (folded.count(static_cast<char16_t>(c)))
                continue;
            const QString in(QChar(static_cast<char16_t>(c)));
            EXPECT_EQ(RemoveAcentos(in), in) << "U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(TextoRemoveAcentos, Words)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"Portuguese", u"Ação São João"_qs, u"Acao Sao Joao"_qs},
        {"UmlautUNotFolded", u"Müller"_qs, u"Müller"_qs},
        {"DoubleQuoteToBlank", u"12\"x"_qs, u"12 x"_qs},
        {"ApostropheToBlank", u"D'Ávila"_qs, u"D Avila"_qs},
        {"ListedExceptionsKept", u"Ü ü × ¨ « ® ´ » š “"_qs, u"Ü ü × ¨ « ® ´ » š “"_qs},
        {"OddOnesAsTheTableSays", u"Œœß"_qs, u"RSb"_qs},
        {"SurrogatePairKept", u"a😀b"_qs, u"a😀b"_qs},
        {"Empty", QString(), QString()},
        {"Degree", u"10°C nº 5"_qs, u"10oC no 5"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveAcentos(c.text), c.expected) << c.name;
}

} // namespace
