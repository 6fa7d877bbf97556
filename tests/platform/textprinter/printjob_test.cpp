// Page model: which requests are kept, where, and with which attributes.
#include "vargo/textprinter/printjob.h"
#include "vargo/textprinter/textprintererror.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vargo::textprinter;

namespace {

struct Stored {
    int page;
    int line;
    int column;
    std::u16string text;
    AttributeSet attributes;
    bool operator==(const Stored&) const = default;
};

std::vector<Stored> stored(const PrintJob& job)
{
    std::vector<Stored> out;
    for (int p = 0; p < job.pageCount(); ++p)
        for (const PrintRequest& r : job.requests(p))
            out.push_back({p, r.line, r.column, job.text(r).toString().toStdU16String(), r.attributes});
    return out;
}

void PrintTo(const Stored& s, std::ostream* os)
{
    *os << "{page " << s.page << ", " << s.line << "," << s.column << " '" << QString::fromStdU16String(s.text).toStdString()
        << "' attrs " << s.attributes << "}";
}

struct ModelCase {
    const char* name;
    PageGeometry geometry;
    std::function<void(PrintJob&)> run;
    int pages;
    std::vector<Stored> expected;
};

PageGeometry geometry(int lines, int columns, int cpi, AttributeSet style = 0)
{
    PageGeometry g;
    g.lines = lines;
    g.columns = columns;
    g.defaultCpi = cpi;
    g.defaultStyle = style;
    return g;
}

void PrintTo(const ModelCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<ModelCase>& modelCases()
{
    static const std::vector<ModelCase> cases = {
        {"PlainRequestTakesDefaultPitchAndStyle",
         geometry(72, 170, 20, Bold),
         [](PrintJob& j) { j.print(1, 1, u"NOTA"); },
         1,
         {{0, 1, 1, u"NOTA", Pitch20 | Bold}}},
        {"PositionsOutsideTheGridAreDropped",
         geometry(72, 170, 20),
         [](PrintJob& j) {
             j.print(0, 5, u"line 0");
             j.print(1000, 5, u"line 1000");
             j.print(-3, 5, u"negative line");
             j.print(5, 0, u"column 0");
             j.print(5, 171, u"column 171");
             j.print(5, 170, u"X");
             j.print(999, 1, u"last line");
         },
         1,
         {{0, 5, 170, u"X", Pitch20}, {0, 999, 1, u"last line", Pitch20}}},
        {"EmptyTextPrintsNothing",
         geometry(72, 170, 20),
         [](PrintJob& j) {
             j.print(3, 3, u"");
             j.print(3, 3, u"", Bold);
         },
         1,
         {}},
        {"SetWithoutPitchTakesDefaultPitchAndStyle",
         geometry(72, 170, 20, Underline),
         [](PrintJob& j) { j.print(2, 10, u"EXP", Expanded); },
         1,
         {{0, 2, 10, u"EXP", Expanded | Pitch20 | Underline}}},
        {"SetWithPitchKeepsOwnPitchWithoutDefaultStyle",
         geometry(72, 170, 20, Underline),
         [](PrintJob& j) {
             j.print(2, 10, u"twelve", Pitch12);
             j.print(3, 10, u"condensed", Pitch17 | Bold);
             j.print(4, 10, u"fifteen", Pitch15 | Italic);
             j.print(5, 10, u"ten", Pitch10);
         },
         1,
         {{0, 2, 10, u"twelve", Pitch12},
          {0, 3, 10, u"condensed", Pitch17 | Bold},
          {0, 4, 10, u"fifteen", Pitch15 | Italic},
          {0, 5, 10, u"ten", Pitch10}}},
        {"SeveralPitchesTakeTheWidest",
         geometry(72, 170, 20),
         [](PrintJob& j) { j.print(1, 1, u"A", Pitch20 | Pitch12 | Pitch17); },
         1,
         {{0, 1, 1, u"A", Pitch12}}},
        {"UnknownBitsAreIgnored",
         geometry(72, 170, 10),
         [](PrintJob& j) { j.print(1, 1, u"A", 0x8000 | 512 | Bold); },
         1,
         {{0, 1, 1, u"A", Bold | Pitch10}}},
        {"OverlappingRequestsAreAllKeptInOrder",
         geometry(72, 170, 20),
         [](PrintJob& j) {
             j.print(7, 1, u"AAAAAA");
             j.print(7, 3, u"bb");
         },
         1,
         {{0, 7, 1, u"AAAAAA", Pitch20}, {0, 7, 3, u"bb", Pitch20}}},
        {"NewPageMovesLaterRequestsToTheNextPage",
         geometry(72, 170, 20),
         [](PrintJob& j) {
             j.print(1, 1, u"one");
             j.newPage();
             j.print(1, 1, u"two");
             j.newPage();
         },
         3,
         {{0, 1, 1, u"one", Pitch20}, {1, 1, 1, u"two", Pitch20}}},
        {"TextWiderThanThePageIsKeptWhole",
         geometry(10, 5, 10),
         [](PrintJob& j) { j.print(1, 4, u"0123456789"); },
         1,
         {{0, 1, 4, u"0123456789", Pitch10}}},
    };
    return cases;
}

class TextPrinterModel : public ::testing::TestWithParam<ModelCase> { };

TEST_P(TextPrinterModel, StoresWhatPrints)
{
    const ModelCase& c = GetParam();
    PrintJob job(c.geometry);
    c.run(job);
    EXPECT_EQ(job.pageCount(), c.pages);
    EXPECT_EQ(stored(job), c.expected);
}

INSTANTIATE_TEST_SUITE_P(TextPrinter, TextPrinterModel, ::testing::ValuesIn(modelCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextPrinterModelTest, PrintReportsWhetherTheRequestWasKept)
{
    PrintJob job;
    EXPECT_TRUE(job.print(1, 1, u"x"));
    EXPECT_FALSE(job.print(1, 171, u"x"));
    EXPECT_FALSE(job.print(1, 1, u""));
}

// Continuous paper: a page runs on down to its lowest kept request; requests
// that were dropped do not lengthen it, and each page counts on its own.
TEST(TextPrinterModelTest, PageLineCountRunsOnToTheLowestRequest)
{
    PrintJob job(geometry(10, 20, 10));
    job.print(5, 1, u"inside"); // page 0: the form's 10 lines
    job.newPage();
    job.print(14, 1, u"below"); // page 1: runs on to line 14
    job.print(3, 1, u"above");
    job.print(1000, 1, u"dropped line");
    job.print(20, 21, u"dropped column");
    job.print(30, 1, u"");
    job.newPage();
    job.print(999, 20, u"X"); // page 2: the last accepted line
    job.newPage(); // page 3: nothing printed
    EXPECT_EQ(job.lineCount(0), 10);
    EXPECT_EQ(job.lineCount(1), 14);
    EXPECT_EQ(job.lineCount(2), 999);
    EXPECT_EQ(job.lineCount(3), 10);
    EXPECT_EQ(job.lineCount(4), 0) << "no such page";
}

TEST(TextPrinterModelTest, BadGeometryIsRefusedWithItsPropertyName)
{
    struct Bad {
        const char* property;
        PageGeometry geometry;
    };
    PageGeometry lpp;
    lpp.linesPerInch = 7;
    PageGeometry cpi;
    cpi.defaultCpi = 11;
    PageGeometry lines;
    lines.lines = 0;
    PageGeometry columns;
    columns.columns = 1000;
    PageGeometry style;
    style.defaultStyle = Pitch10;
    for (const Bad& b : {Bad{"TamanhoQteLPP", lpp}, Bad{"FonteTamanhoPadrao", cpi}, Bad{"TamanhoQteLinhas", lines},
                         Bad{"TamanhoQteColunas", columns}, Bad{"FonteEstiloPadrao", style}}) {
        try {
            PrintJob job(b.geometry);
            ADD_FAILURE() << b.property << " accepted";
        } catch (const TextPrinterError& e) {
            EXPECT_NE(std::string(e.what()).find(b.property), std::string::npos) << e.what();
        }
    }
}

// A thousand invoices of three pages with sixty requests each must stay small.
TEST(TextPrinterModelTest, StorageStaysCompact)
{
    PrintJob job;
    const QString text = QStringLiteral("PRODUTO DESCRICAO 1234");
    for (int page = 0; page < 3000; ++page) {
        if (page > 0)
            job.newPage();
        for (int i = 0; i < 60; ++i)
            job.print(1 + i, 1 + i, text, Pitch17);
    }
    EXPECT_EQ(job.requestCount(), 180000u);
    // 16 bytes a request plus 2 bytes a character, with vector growth slack.
    EXPECT_LT(job.memoryUsage(), 40u * 1024 * 1024);
}

} // namespace
