// Pads, trims, repetition, replacement and line joining.
#include "vargo/services/texto.h"

#include <gtest/gtest.h>

namespace {

using namespace vargo::services;

struct PadCase {
    const char* name;
    QString text;
    int width;
    QString left; // PreencheEsquerda
    QString right; // PreencheDireita
};

TEST(TextoPads, TableOfCases)
{
    const PadCase cases[] = {
        {"ShortValue", u"12"_qs, 5, u"   12"_qs, u"12   "_qs},
        {"LongerThanWidthNotCut", u"1234567"_qs, 5, u"1234567"_qs, u"1234567"_qs},
        {"LongerThanWidthTrimmed", u" 12345 "_qs, 5, u"12345"_qs, u"12345"_qs},
        // Pad measured on the untrimmed length: 6 - 4 = 2 blanks beside "ab".
        {"BlanksAtEndsShortenResult", u" ab "_qs, 6, u"  ab"_qs, u"ab  "_qs},
        {"ExactWidth", u"abcde"_qs, 5, u"abcde"_qs, u"abcde"_qs},
        {"Empty", QString(), 3, u"   "_qs, u"   "_qs},
        {"OnlyBlanks", u"   "_qs, 5, u"  "_qs, u"  "_qs},
        {"ZeroWidth", u"x"_qs, 0, u"x"_qs, u"x"_qs},
        {"NegativeWidth", u"x"_qs, -4, u"x"_qs, u"x"_qs},
        {"TabsAreNotSpaces", u"\tx"_qs, 4, u"  \tx"_qs, u"\tx  "_qs},
    };
    for (const PadCase& c : cases) {
        EXPECT_EQ(PreencheEsquerda(c.text, c.width), c.left) << c.name;
        EXPECT_EQ(PreencheDireita(c.text, c.width), c.right) << c.name;
    }
}

struct TrimCase {
    const char* name;
    QString text;
    QString both;
    QString left;
    QString right;
};

TEST(TextoTrims, TableOfCases)
{
    const TrimCase cases[] = {
        {"LeadingBlanks", u"   abc"_qs, u"abc"_qs, u"abc"_qs, u"   abc"_qs},
        {"OnlyBlanks", u"    "_qs, QString(), QString(), QString()},
        {"TrailingBlanks", u"abc  "_qs, u"abc"_qs, u"abc  "_qs, u"abc"_qs},
        {"InnerBlanksKept", u" a  b "_qs, u"a  b"_qs, u"a  b "_qs, u" a  b"_qs},
        {"TabsKept", u"\t a \t"_qs, u"\t a \t"_qs, u"\t a \t"_qs, u"\t a \t"_qs},
        {"NoBreakSpaceKept", u"\u00A0a "_qs, u"\u00A0a"_qs, u"\u00A0a "_qs, u"\u00A0a"_qs},
        {"Empty", QString(), QString(), QString(), QString()},
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(TiraEspacos(c.text), c.both) << c.name;
        EXPECT_EQ(TiraEspacosEsquerda(c.text), c.left) << c.name;
        EXPECT_EQ(TiraEspacosDireita(c.text), c.right) << c.name;
    }
}

TEST(TextoReplica, RepeatsOrGivesEmpty)
{
    EXPECT_EQ(Replica(u'-', 4), u"----"_qs);
    EXPECT_EQ(Replica(u'ç', 2), u"çç"_qs);
    EXPECT_EQ(Replica(u'x', 0), QString());
    EXPECT_EQ(Replica(u'x', -3), QString());
}

struct ReplaceCase {
    const char* name;
    QString text;
    QString search;
    QString replacement;
    QString expected;
};

TEST(TextoSubstituiTexto, TableOfCases)
{
    const ReplaceCase cases[] = {
        {"NonOverlapping", u"aaa"_qs, u"aa"_qs, u"b"_qs, u"ba"_qs},
        {"ReplacementNotSearchedAgain", u"xax"_qs, u"a"_qs, u"aa"_qs, u"xaax"_qs},
        {"RemoveLineFeeds", u"a\r\nb\nc"_qs, u"\n"_qs, QString(), u"a\rbc"_qs},
        {"EmptySearchFindsNothing", u"abc"_qs, QString(), u"z"_qs, u"abc"_qs},
        {"CaseSensitive", u"Aa"_qs, u"a"_qs, u"b"_qs, u"Ab"_qs},
        {"NotFound", u"abc"_qs, u"z"_qs, u"y"_qs, u"abc"_qs},
        {"WholeText", u"abc"_qs, u"abc"_qs, QString(), QString()},
        {"EmptyText", QString(), u"a"_qs, u"b"_qs, QString()},
    };
    for (const ReplaceCase& c : cases)
        EXPECT_EQ(SubstituiTexto(c.text, c.search, c.replacement), c.expected) << c.name;
}

struct JoinCase {
    const char* name;
    QString text;
    QString expected;
};

TEST(TextoJuntaLinhas, TableOfCases)
{
    const JoinCase cases[] = {
        {"TrimsEachLine", u"  x \r\ny"_qs, u"x y"_qs},
        {"LineFeedOnly", u"a\nb"_qs, u"a b"_qs},
        {"CarriageReturnOnly", u"a\rb"_qs, u"a b"_qs},
        {"EmptyLineAddsItsBlank", u"a\r\n\r\nb"_qs, u"a  b"_qs},
        {"LineFeedThenCarriageReturnIsTwoBreaks", u"a\n\rb"_qs, u"a  b"_qs},
        {"TrailingBreak", u"a\r\nb\r\n"_qs, u"a b"_qs},
        {"LeadingBreak", u"\r\na"_qs, u"a"_qs},
        {"TabsAndControlsTrimmed",
         u"\ta\t\r\n\x01"
         u"b"_qs,
         u"a b"_qs},
        {"SingleLine", u"  só uma  "_qs, u"só uma"_qs},
        {"Empty", QString(), QString()},
        {"OnlyBreaks", u"\r\n\r\n"_qs, QString()},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(JuntaLinhas(c.text), c.expected) << c.name;
}

TEST(TextoRoutines, LongTexts)
{
    // Long inputs come out whole (their speed is measured by the benchmark).
    const int n = 200'000;
    const QString blanks(n, u' ');
    const QString text = blanks + u"x"_qs + blanks;
    EXPECT_EQ(TiraEspacos(text), u"x"_qs);
    EXPECT_EQ(TiraEspacosEsquerda(text).size(), n + 1);
    EXPECT_EQ(TiraEspacosDireita(text).size(), n + 1);
    EXPECT_EQ(PreencheEsquerda(u"x"_qs, n).size(), n);
    EXPECT_EQ(Replica(u'a', n).size(), n);
    QString lines;
    for (int i = 0; i < n / 4; ++i)
        lines += u" a\r\n"_qs;
    EXPECT_EQ(JuntaLinhas(lines).size(), n / 2 - 1);
    EXPECT_EQ(SubstituiTexto(lines, u"\n"_qs, QString()).size(), n / 4 * 3);
    EXPECT_EQ(RemoveAcentos(Replica(u'ã', n)), Replica(u'a', n));
}

} // namespace
