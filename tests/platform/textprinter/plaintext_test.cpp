// Plain text output: one character per column, fixed line count, form feeds.
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/textprintererror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vargo::textprinter;

namespace {

struct TextCase {
    const char* name;
    int lines;
    int columns;
    std::function<void(PrintJob&)> run;
    const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<TextCase>& textCases()
{
    static const std::vector<TextCase> cases = {
        {"EmptyJobIsOnePageOfEmptyLines", 3, 10, [](PrintJob&) {}, "\n\n\n"},
        {"TextStartsAtItsColumn", 3, 10, [](PrintJob& j) { j.print(2, 4, u"abc"); }, "\n   abc\n\n"},
        {"TrailingBlanksAreTrimmed", 2, 10, [](PrintJob& j) { j.print(1, 1, u"ab   "); }, "ab\n\n"},
        // Pitch does not matter here: every character takes one column.
        {"EveryPitchTakesOneColumnPerCharacter", 3, 20,
         [](PrintJob& j) {
             j.print(1, 1, u"cond", Pitch17);
             j.print(1, 5, u"EX", Expanded);
             j.print(1, 7, u"ten", Pitch10 | Bold);
         },
         "condEXten\n\n\n"},
        {"LaterRequestsOverwriteEarlierCells", 1, 20,
         [](PrintJob& j) {
             j.print(1, 1, u"ABCDEFGH");
             j.print(1, 3, u"xy");
             j.print(1, 8, u"  ");
         },
         "ABxyEFG\n"},
        {"CharactersPastTheLastColumnAreCut", 1, 5, [](PrintJob& j) { j.print(1, 4, u"0123"); }, "   01\n"},
        // The page runs on down to its lowest line; the next page has its own length again.
        {"LinesBelowThePageFollowOnTheSamePage", 2, 10,
         [](PrintJob& j) {
             j.print(4, 2, u"kept");
             j.print(1, 1, u"top");
             j.newPage();
             j.print(1, 1, u"p2");
         },
         "top\n\n\n kept\n\fp2\n\n"},
        {"PagesAfterTheFirstStartWithFormFeed", 2, 10,
         [](PrintJob& j) {
             j.print(1, 1, u"p1");
             j.newPage();
             j.print(2, 2, u"p2");
             j.newPage();
         },
         "p1\n\n\f\n p2\n\f\n\n"},
        {"ControlCharactersBecomeBlanks", 1, 10,
         [](PrintJob& j) {
             j.print(1, 1,
                     u"a\fb\x1B"
                     u"c\n");
         },
         "a b c\n"},
        {"AccentsAreKept", 1, 20, [](PrintJob& j) { j.print(1, 1, u"AÇÚCAR São"); }, "AÇÚCAR São\n"},
    };
    return cases;
}

class TextPrinterPlainTextTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(TextPrinterPlainTextTest, RendersExactText)
{
    const TextCase& c = GetParam();
    PageGeometry g;
    g.lines = c.lines;
    g.columns = c.columns;
    g.defaultCpi = 10;
    PrintJob job(g);
    c.run(job);
    EXPECT_EQ(renderPlainText(job).toStdString(), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(TextPrinter, TextPrinterPlainTextTest, ::testing::ValuesIn(textCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextPrinterPlainTextFileTest, WritesUtf8AndReplacesAnOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mirror.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and longer file that must disappear entirely\n");
    }
    PageGeometry g;
    g.lines = 2;
    g.columns = 10;
    PrintJob job(g);
    job.print(1, 2, u"Sé");
    writePlainTextFile(job, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(" S\xC3\xA9\n\n"));
}

} // namespace
