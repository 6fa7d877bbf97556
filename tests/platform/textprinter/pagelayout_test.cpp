// Physical layout: where each character lands on paper, in 1/1020 inch.
#include "vargo/textprinter/pagelayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vargo::textprinter;

namespace {

struct Piece {
    int line;
    int x;
    int cellWidth;
    std::string text;
    bool operator==(const Piece&) const = default;
};

void PrintTo(const Piece& p, std::ostream* os)
{
    *os << "{line " << p.line << " x " << p.x << " w " << p.cellWidth << " '" << p.text << "'}";
}

struct LayoutCase {
    const char* name;
    int defaultCpi;
    int columns;
    std::function<void(PrintJob&)> run;
    std::vector<Piece> expected;
};

constexpr int Inch = UnitsPerInch;

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<LayoutCase>& layoutCases()
{
    static const std::vector<LayoutCase> cases = {
        // Column 11 at 10 cpi is one inch from the left edge.
        {"DefaultPitchColumnsAreOneCellApart",
         10,
         80,
         [](PrintJob& j) { j.print(1, 11, u"AB"); },
         {{1, Inch, Inch / 10, "AB"}}},
        // Ten condensed characters take 10/17 inch; at the default 10 cpi they'd take one inch.
        {"CondensedTextIsNarrowerThanDefaultColumns",
         10,
         80,
         [](PrintJob& j) { j.print(2, 1, u"0123456789", Pitch17); },
         {{2, 0, Inch / 17, "0123456789"}}},
        {"ExpandedTextIsTwiceAsWide",
         20,
         170,
         [](PrintJob& j) { j.print(3, 21, u"NF", Expanded); },
         {{3, Inch, 2 * Inch / 20, "NF"}}},
        {"ExpandedTakesItsOwnPitchWhenNamed",
         20,
         170,
         [](PrintJob& j) { j.print(3, 1, u"NF", Expanded | Pitch12); },
         {{3, 0, 2 * Inch / 12, "NF"}}},
        // A later request hides exactly the cells it covers.
        {"LaterRequestHidesCellsItCovers",
         10,
         80,
         [](PrintJob& j) {
             j.print(4, 1, u"ABCDEFGH");
             j.print(4, 3, u"xy");
         },
         {{4, 0, Inch / 10, "AB"}, {4, 2 * Inch / 10, Inch / 10, "xy"}, {4, 4 * Inch / 10, Inch / 10, "EFGH"}}},
        // A 12 cpi character over 20 cpi text hides the narrow cell it covers and
        // the next one, which it covers only in part.
        {"WiderLaterCharacterHidesPartlyCoveredCells",
         20,
         170,
         [](PrintJob& j) {
             j.print(5, 1, u"abcdef");
             j.print(5, 2, u"W", Pitch12);
         },
         {{5, 0, Inch / 20, "a"}, {5, Inch / 20, Inch / 12, "W"}, {5, 3 * Inch / 20, Inch / 20, "def"}}},
        {"TextPastTheRightEdgeIsCut",
         10,
         5,
         [](PrintJob& j) { j.print(6, 4, u"0123456789"); },
         {{6, 3 * Inch / 10, Inch / 10, "01"}}},
        // Condensed characters are narrower, so more of them fit before the edge.
        {"CondensedTextFitsMoreBeforeTheEdge",
         10,
         5,
         [](PrintJob& j) { j.print(6, 4, u"0123456789", Pitch20); },
         {{6, 3 * Inch / 10, Inch / 20, "0123"}}},
        // Continuous paper: a line below the form's last one is printed all the same.
        {"LinesBelowThePageAreLaidOut",
         10,
         80,
         [](PrintJob& j) { j.print(13, 1, u"below"); },
         {{13, 0, Inch / 10, "below"}}},
        {"ControlCharactersPrintAsSpaces",
         10,
         80,
         [](PrintJob& j) {
             j.print(7, 1,
                     u"A\x1B"
                     u"E\r\nB");
         },
         {{7, 0, Inch / 10, "A E  B"}}},
        {"LinesComeOutInOrder",
         10,
         80,
         [](PrintJob& j) {
             j.print(9, 5, u"late");
             j.print(1, 9, u"right");
             j.print(1, 1, u"left");
         },
         {{1, 0, Inch / 10, "left"}, {1, 8 * Inch / 10, Inch / 10, "right"}, {9, 4 * Inch / 10, Inch / 10, "late"}}},
    };
    return cases;
}

class TextPrinterLayoutTest : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(TextPrinterLayoutTest, PlacesCharactersAtTrueGeometry)
{
    const LayoutCase& c = GetParam();
    PageGeometry g;
    g.lines = 10;
    g.columns = c.columns;
    g.defaultCpi = c.defaultCpi;
    PrintJob job(g);
    c.run(job);
    std::vector<Piece> got;
    for (const Fragment& f : layoutPage(job, 0))
        got.push_back({f.line, f.x, f.cellWidth, f.text.toStdString()});
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(TextPrinter, TextPrinterLayoutTest, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
