// Layout and event behaviour of the report engine, on small pages with fixed
// text metrics (see testsupport.h).
#include "testsupport.h"

#include <vargo/report/valueformat.h>

#include <gtest/gtest.h>

#include <map>

using namespace reporttest;

namespace {

// Fills column N with row1 to rowN, counted from 1; zero rows gives a table that has its column
// but no data. The caller owns the table and hands the report only a raw pointer, so it must keep
// the result alive until generate() has returned.
std::unique_ptr<MemoryTable> numbered(int rows)
{
    auto table = std::make_unique<MemoryTable>(QStringLiteral("numbers"), QStringList{QStringLiteral("N")});
    for (int i = 1; i <= rows; ++i)
        table->appendRow({QStringLiteral("row%1").arg(i)});
    return table;
}

// Checks the page breaks and the page total together: each case predicts a page count, and from
// that the footer text, the lowest body edge and the page of each row all follow.
TEST(ReportPaging, RowsPerPageAndPageNofM)
{
    struct Case {
        const char* name;
        int rows;
        double detailHeight;
        int pages;
    };
    // The body is 70 mm, so seven 10 mm rows fill it exactly and the eighth opens page 2. 25 rows
    // split as 7 + 7 + 7 + 4. Fifty rows of zero height use no room and must stay on one page.
    const Case cases[] = {
        {"one page", 7, 10, 1},           {"row that just misses", 8, 10, 2},
        {"four pages", 25, 10, 4},        {"no rows still prints a page", 0, 10, 1},
        {"zero-height detail", 50, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report(QStringLiteral("paging"));
        smallPage(report);
        pageFooter(report);
        auto table = numbered(c.rows);
        report.setPipeline(table.get());
        Band& detail = report.detail(QStringLiteral("detail"), c.detailHeight);
        // The zero-height case gets no field, so its rows leave no text behind; the row check at
        // the end of the loop is skipped for the same reason.
        if (c.detailHeight > 0)
            detail.addField(QStringLiteral("n"), QStringLiteral("N"), 0, 0, 40, 4);
        auto doc = report.generate();
        ASSERT_EQ(doc->pageCount(), c.pages);
        for (int p = 0; p < doc->pageCount(); ++p) {
            // The total in the footer is known only once the last page exists, so finding it on
            // page 1 proves that it is filled in after the layout. Page indexes start at 0 and
            // printed numbers at 1, hence p + 1.
            EXPECT_TRUE(doc->pageTexts(p).contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(c.pages)));
            // 80 mm is where the page footer begins; the small tolerance absorbs floating-point
            // rounding when a band ends exactly there.
            EXPECT_LE(bodyBottom(*doc, p), 80.0 + 1e-6) << "page " << p;
        }
        if (c.detailHeight > 0) {
            // Seven rows per page turn into a zero-based page by integer division: row7 gives 6 /
            // 7 = 0, row8 gives 7 / 7 = 1 and row25 gives 24 / 7 = 3.
            for (int i = 1; i <= c.rows; ++i)
                EXPECT_EQ(pageOf(*doc, QStringLiteral("row%1").arg(i)), (i - 1) / 7) << "row " << i;
        }
    }
}

// A grouped report with page header, reprinted and kept-together groups and
// a summary; counts every event.
TEST(ReportPaging, MarginsLargerThanThePageStillEnd)
{
    // A band that can never fit must not make the engine ask for a new page forever. The run has
    // to end, with one row on each page and no row lost or repeated.
    Report report(QStringLiteral("margins"));
    smallPage(report);
    // Together the margins take 110 mm, more than the page is high, even before the footer claims
    // its own space.
    report.pageSetup.marginTop = 60;
    report.pageSetup.marginBottom = 50;
    pageFooter(report);
    auto table = numbered(5);
    report.setPipeline(table.get());
    report.detail(QStringLiteral("detail"), 10).addField(QStringLiteral("n"), QStringLiteral("N"), 0, 0, 40, 4);
    auto doc = report.generate();
    // No room for a body: each row overflows a page of its own, once.
    EXPECT_EQ(doc->pageCount(), 5);
    const QString all = pagesOf(*doc).join(u'|');
    // Counting by substring works only because there are fewer than ten rows: with a row10, the
    // search for row1 would match twice.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(all.count(QStringLiteral("row%1").arg(i)), 1);
}

// Counts how often the hooks of each band run in a layout that moves groups and repeats a header.
// Measuring a group before it is placed, or reprinting its header, must not run the hooks again.
TEST(ReportEvents, EachEventRunsOncePerPrintedBand)
{
    Report report(QStringLiteral("events"));
    smallPage(report);
    pageFooter(report);
    MemoryTable table(QStringLiteral("t"), {QStringLiteral("G"), QStringLiteral("N")});
    // Nineteen rows in four groups. The group of 9 needs 72 mm for its 8 mm rows alone, while the
    // page header leaves 65 mm of the 70 mm body, so it has to break even though it is to be kept
    // together.
    const int sizes[] = {3, 9, 2, 5};
    int rows = 0;
    // The r numbers run on across the groups, which makes each row's text unique. After the loop,
    // rows holds the total of 19 that the checks below compare with.
    for (int g = 0; g < 4; ++g) {
        for (int i = 0; i < sizes[g]; ++i)
            table.appendRow({QStringLiteral("G%1").arg(g), QStringLiteral("r%1").arg(++rows)});
    }
    report.setPipeline(&table);
    std::map<QString, int> before, after, generate;
    // Attaches the three counters to a band. The name is copied into each lambda, while the maps
    // are held by reference and so have to live through every generate() call.
    auto hook = [&](Band& band) {
        band.beforePrint = [&, name = band.name()] { ++before[name]; };
        band.beforeGenerate = [&, name = band.name()] { ++generate[name]; };
        band.afterPrint = [&, name = band.name()] { ++after[name]; };
    };
    int reportBefore = 0, reportAfter = 0;
    report.beforePrint = [&] { ++reportBefore; };
    report.afterPrint = [&] { ++reportAfter; };
    hook(report.pageHeader(QStringLiteral("header"), 5));
    // The page footer was made by the pageFooter helper, so it is looked up by kind. Its counts
    // are expected under the name "footer", which ties this test to the name the helper gives the
    // band.
    hook(*report.findBand(BandKind::PageFooter));
    hook(report.title(QStringLiteral("title"), 5));
    hook(report.summary(QStringLiteral("summary"), 5));
    Group& group = report.addGroup(QStringLiteral("g"), QStringLiteral("G"));
    group.keepTogether = true;
    // Makes the header of the 9-row group print again on its second page, which is the situation
    // that could make header events run too often.
    group.reprintHeaderOnSubsequentPages = true;
    group.header().height = 5;
    group.header().addField(QStringLiteral("gh"), QStringLiteral("G"), 0, 0, 40, 4);
    group.footer().height = 5;
    hook(group.header());
    hook(group.footer());
    Band& detail = report.detail(QStringLiteral("detail"), 8);
    detail.addField(QStringLiteral("n"), QStringLiteral("N"), 0, 0, 40, 4);
    hook(detail);

    auto doc = report.generate();
    ASSERT_GE(doc->pageCount(), 3);
    EXPECT_EQ(reportBefore, 1);
    EXPECT_EQ(reportAfter, 1);
    // Page header and footer run once per page. The group header is expected 4 times, once per
    // group, although it is printed more often than that: a reprint does not run the events again.
    // The names gHeader and gFooter come from the group name g.
    const std::map<QString, int> expected = {
        {QStringLiteral("header"), doc->pageCount()},
        {QStringLiteral("footer"), doc->pageCount()},
        {QStringLiteral("title"), 1},
        {QStringLiteral("summary"), 1},
        {QStringLiteral("gHeader"), 4},
        {QStringLiteral("gFooter"), 4},
        {QStringLiteral("detail"), rows},
    };
    // All three hooks must reach the same count, so a band that is prepared but never finished, or
    // prepared twice, shows up as a difference between the maps.
    for (const auto& [name, count] : expected) {
        EXPECT_EQ(before[name], count) << name.toStdString();
        EXPECT_EQ(generate[name], count) << name.toStdString();
        EXPECT_EQ(after[name], count) << name.toStdString();
    }
    // Every row is printed once; the 9-row group is longer than a page and
    // gets its header repeated on the next page.
    const QString all = pagesOf(*doc).join(u'|');
    // The word boundaries keep r1 from also matching r10 to r19.
    for (int i = 1; i <= rows; ++i)
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("\\br%1\\b").arg(i))), 1) << i;
    EXPECT_GE(all.count(QStringLiteral("G1")), 2);

    // A second run starts from scratch and runs everything once more.
    report.generate();
    // The counters are not cleared between the runs, so the second one adds another 19 to the
    // first 19. Rows remembered from the first run, or a table not rewound to its start, would
    // change the sum.
    EXPECT_EQ(after[QStringLiteral("detail")], 2 * rows);
}

// Runs the same six rows through sums and counts with different reset points. A calc in a group
// footer shows its value when the group ends, one in the page footer when the page ends.
TEST(ReportCalc, RunningSumsAndCountsResetWhereAsked)
{
    struct Case {
        const char* name;
        Calc::Function function;
        ResetPoint reset;
        // Chooses the band that holds the calc: the page footer when true, the group footer when
        // false.
        bool inPageFooter;
        double detailHeight;
        QStringList expected;
    };
    // The groups hold 1, 2, 3, then 4, 5, then 6. Reset per group, the sums are 6, 9 and 6;
    // without a reset they run on as 6, 15 and 21. With 15 mm rows page 1 takes 1 + 2 + 3 + 4 = 10
    // and page 2 takes 5 + 6 = 11.
    const Case cases[] = {
        {"sum per group", Calc::Function::Sum, ResetPoint::Group, false, 10, {"S=6", "S=9", "S=6"}},
        {"count per group", Calc::Function::Count, ResetPoint::Group, false, 10, {"S=3", "S=2", "S=1"}},
        {"running sum over the report", Calc::Function::Sum, ResetPoint::Report, false, 10, {"S=6", "S=15", "S=21"}},
        // 4 rows of 15 mm per page.
        {"sum per page", Calc::Function::Sum, ResetPoint::Page, true, 15, {"S=10", "S=11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report(QStringLiteral("calc"));
        smallPage(report);
        MemoryTable table(QStringLiteral("t"), {QStringLiteral("G"), QStringLiteral("V")});
        const std::pair<const char*, double> rows[] = {{"A", 1}, {"A", 2}, {"A", 3}, {"B", 4}, {"B", 5}, {"C", 6}};
        for (const auto& [g, v] : rows)
            table.appendRow({QString::fromLatin1(g), v});
        report.setPipeline(&table);
        // The page footer exists in every case, even when it holds no calc, so the body keeps the
        // same 70 mm throughout.
        Band& footer = report.pageFooter(QStringLiteral("footer"), 10);
        Group& group = report.addGroup(QStringLiteral("g"), QStringLiteral("G"));
        // In the page case the group footer takes no height, so only the rows count against the
        // body: four need 60 mm, and a fifth would need 75 mm.
        group.footer().height = c.inPageFooter ? 0 : 5;
        report.detail(QStringLiteral("detail"), c.detailHeight);
        Band& host = c.inPageFooter ? footer : group.footer();
        auto* calc = host.add<Calc>(QStringLiteral("sum"));
        calc->field = QStringLiteral("V");
        calc->function = c.function;
        calc->reset = c.reset;
        // Set in every case, although only the per-group cases ask for it. The report sum running
        // on to 15 and 21 shows that naming a group does not by itself cause a reset.
        calc->resetGroup = &group;
        // The quoted part of the pattern is printed as it stands, followed by a whole number. The
        // S= prefix is what the loop below uses to pick the calc results out of the page texts.
        calc->displayFormat = QStringLiteral("\"S=\"0");
        calc->setGeometry(0, 0, 40, 4);
        auto doc = report.generate();
        // Collects the results in page order and then in print order, so the comparison also
        // catches a value that is missing, printed twice or out of place.
        QStringList seen;
        for (const QString& page : pagesOf(*doc)) {
            for (const QString& text : page.split(u'|')) {
                if (text.startsWith(QStringLiteral("S=")))
                    seen << text;
            }
        }
        EXPECT_EQ(seen, c.expected);
    }
}

// Compares a group that may split with one that may not, and checks on the same pages that
// suppressed values, page totals and the lower body limit still hold after a group has been moved.
TEST(ReportGroups, KeepTogetherMovesAGroupThatWouldSplit)
{
    struct Case {
        const char* name;
        bool keepTogether;
        int rowsOfB;
        // Zero-based page index, as returned by pageOf.
        int pageOfHeaderB;
    };
    // Page body: 70 mm. Group A: header + 4 rows = 50 mm.
    const Case cases[] = {
        {"split without keep-together", false, 3, 0},
        {"moved with keep-together", true, 3, 1},
        // Longer than a page: it still starts on a new page rather than leave
        // its header at the foot of page 1, then breaks normally.
        {"longer than a page: starts a page, then breaks", true, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report(QStringLiteral("keep"));
        smallPage(report);
        pageFooter(report);
        MemoryTable table(QStringLiteral("t"), {QStringLiteral("G"), QStringLiteral("K"), QStringLiteral("N")});
        for (int i = 1; i <= 4; ++i)
            table.appendRow({QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("a%1").arg(i)});
        for (int i = 1; i <= c.rowsOfB; ++i)
            table.appendRow({QStringLiteral("B"), QStringLiteral("K"), QStringLiteral("b%1").arg(i)});
        report.setPipeline(&table);
        Group& group = report.addGroup(QStringLiteral("g"), QStringLiteral("G"));
        group.keepTogether = c.keepTogether;
        group.header().height = 10;
        group.header().addLabel(QStringLiteral("h"), QStringLiteral("H"), 0, 0, 10, 4);
        // Prints the group value, and the text B is how the check below locates this header; the
        // detail rows use lower-case letters, so they do not get in the way.
        group.header().addField(QStringLiteral("hg"), QStringLiteral("G"), 10, 0, 10, 4);
        Band& detail = report.detail(QStringLiteral("detail"), 10);
        detail.addField(QStringLiteral("n"), QStringLiteral("N"), 0, 0, 20, 4);
        // The same value on every row, never reset by a group: printed once
        // per page, at the first row of the page.
        FieldText* k = detail.addField(QStringLiteral("k"), QStringLiteral("K"), 30, 0, 10, 4);
        // No reset group is set, so the change from A to B does not bring the value back: in the
        // split case page 0 holds rows of both groups and still shows one K. A moved group,
        // however, has to show it again on the page it lands on.
        k->suppressRepeatedValues = true;
        auto doc = report.generate();
        EXPECT_EQ(pageOf(*doc, QStringLiteral("B")), c.pageOfHeaderB);
        // Only the three-row group can be whole on its new page. The eight-row group fills page 1
        // with its header and six rows and carries b7 and b8 over to page 2.
        if (c.keepTogether && c.rowsOfB == 3) {
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(pageOf(*doc, QStringLiteral("b%1").arg(i)), 1);
            EXPECT_EQ(doc->pageCount(), 2);
        }
        for (int p = 0; p < doc->pageCount(); ++p) {
            // Here count() compares whole list entries, so only a text that is exactly K is
            // counted.
            EXPECT_EQ(doc->pageTexts(p).count(QStringLiteral("K")), 1) << "page " << p;
            EXPECT_TRUE(doc->pageTexts(p).contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(doc->pageCount())));
            EXPECT_LE(bodyBottom(*doc, p), 80.0 + 1e-6);
        }
    }
}

// Nests two groups that both ask for a new page. Checks that the first group does not push the
// title onto a page of its own, that two groups changing at once cause one break, and that the
// outer header returns on pages opened by the inner group.
TEST(ReportGroups, NewPagePerGroupAndReprintedHeader)
{
    Report report(QStringLiteral("newpage"));
    smallPage(report);
    MemoryTable table(QStringLiteral("t"), {QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("N")});
    // Team X: agents 1 (2 rows) and 2 (9 rows, longer than a page); team Y: agent 3.
    int n = 0;
    for (int i = 0; i < 2; ++i)
        table.appendRow({QStringLiteral("X"), 1, QStringLiteral("n%1").arg(++n)});
    for (int i = 0; i < 9; ++i)
        table.appendRow({QStringLiteral("X"), 2, QStringLiteral("n%1").arg(++n)});
    table.appendRow({QStringLiteral("Y"), 3, QStringLiteral("n%1").arg(++n)});
    report.setPipeline(&table);
    report.title(QStringLiteral("title"), 10).addLabel(QStringLiteral("t"), QStringLiteral("Title"), 0, 0, 40, 4);
    Group& team = report.addGroup(QStringLiteral("team"), QStringLiteral("T"));
    Group& agent = report.addGroup(QStringLiteral("agent"), QStringLiteral("A"));
    // The agent header takes 5 mm but has no component, so it leaves no text in the page strings
    // compared below; it only reduces the room for rows.
    for (Group* g : {&team, &agent}) {
        g->newPage = true;
        g->header().height = 5;
    }
    team.reprintHeaderOnSubsequentPages = true;
    // Counts only real starts of a team. Team X is printed on three pages, yet the total at the
    // end is 2, one for X and one for Y, because reprints do not run beforePrint.
    int teamHeaders = 0;
    team.header().beforePrint = [&] { ++teamHeaders; };
    // The prefix separates a printed team header from other texts. The second argument is the
    // display pattern, which this formatter ignores.
    team.header().addField(QStringLiteral("th"), QStringLiteral("T"), 0, 0, 20, 4)->formatter
        = [](const QVariant& v, const QString&) { return QStringLiteral("team ") + v.toString(); };
    report.detail(QStringLiteral("detail"), 10).addField(QStringLiteral("n"), QStringLiteral("N"), 0, 0, 20, 4);
    auto doc = report.generate();
    const QStringList pages = pagesOf(*doc);
    // The size is asserted before the list is indexed, since reading pages[3] of a shorter list
    // would be out of range.
    ASSERT_EQ(pages.size(), 4) << pages.join(QStringLiteral(" // ")).toStdString();
    EXPECT_EQ(pages[0], QStringLiteral("Title|team X|n1|n2")); // first group: no break before it
    EXPECT_TRUE(pages[1].startsWith(QStringLiteral("team X|n3"))); // agent 2: new page, team reprinted
    EXPECT_TRUE(pages[2].startsWith(QStringLiteral("team X|n"))); // agent 2 continues: team reprinted
    EXPECT_EQ(pages[3], QStringLiteral("team Y|n12")); // team and agent break together: one page break
    EXPECT_EQ(teamHeaders, 2);
}

// Follows a memo that grows with its text through the three outcomes: it fits, it moves whole, or
// it has to be split. In each of them no word may be lost, repeated or printed over the footer,
// and the label below must stay attached to the memo's end.
TEST(ReportStretch, MemoBandsGrowAndNeverReachTheFooter)
{
    struct Case {
        const char* name;
        int longWords; // words of the last row; 4 words (5 chars each) fill one 40 mm line
        int pageOfLastRowStart;
    };
    // Seven short rows use 56 of 70 mm and leave 14. Four words make one 4 mm line, 8 mm with the
    // label, and fit. Twenty words make five lines, 24 mm with the label, and move to page 1. 120
    // words make thirty lines, 120 mm, which no single page can hold.
    const Case cases[] = {
        {"fits after the short rows", 4, 0},
        {"stretched band moves to the next page", 20, 1},
        {"taller than a page: split over pages", 120, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report(QStringLiteral("stretch"));
        smallPage(report);
        pageFooter(report);
        MemoryTable table(QStringLiteral("t"), {QStringLiteral("TEXT")});
        for (int i = 1; i <= 7; ++i) // 7 rows of 8 mm (memo line + label below it)
            table.appendRow({QStringLiteral("s%1").arg(i)});
        QStringList words;
        // Padding to three digits gives every word the same width, so each full line holds exactly
        // four words and the line breaks can be predicted.
        for (int i = 0; i < c.longWords; ++i)
            words << QStringLiteral("w%1").arg(i, 3, 10, QChar(u'0'));
        table.appendRow({words.join(u' ')});
        report.setPipeline(&table);
        // The band is designed 4 mm high although its label ends at 8 mm. The printed band must
        // grow to hold the label, which is why even a one-line row takes 8 mm.
        Band& detail = report.detail(QStringLiteral("detail"), 4);
        auto* memo = detail.add<Memo>(QStringLiteral("memo"));
        memo->field = QStringLiteral("TEXT");
        memo->setGeometry(0, 0, 40, 4);
        // Its top equals the memo's designed bottom edge, so it counts as lying below the memo and
        // has to move down by as much as the memo grows.
        auto* below = detail.addLabel(QStringLiteral("end"), QStringLiteral("end"), 50, 4, 10, 4);
        (void)below;
        auto doc = report.generate();
        // Each memo line is a text of its own, so the first four words form a complete entry, and
        // its page is where the long row starts.
        EXPECT_EQ(pageOf(*doc, QStringLiteral("w000 w001 w002 w003")), c.pageOfLastRowStart);
        // Every word printed once and in order, never over the footer.
        QStringList printed;
        // Puts the words together again from the printed lines. The w prefix leaves out the short
        // rows, the label and the page footer; comparing with the source list then checks number
        // and order at once.
        for (const QString& page : pagesOf(*doc)) {
            for (const QString& line : page.split(u'|')) {
                if (line.startsWith(u'w'))
                    printed << line.split(u' ');
            }
        }
        EXPECT_EQ(printed, words);
        for (int p = 0; p < doc->pageCount(); ++p)
            EXPECT_LE(bodyBottom(*doc, p), 80.0 + 1e-6) << "page " << p;
        // The label under the memo follows the memo's last line.
        const int lastPage = doc->pageCount() - 1;
        // Takes the lowest edge of any word and the last label seen on the final page. When the
        // long row shares its page with short rows there are several labels, and the later
        // assignment wins, which is the one of the long row. A top of -1 means that no label was
        // found, and the check fails.
        double lastWordBottom = 0, endTop = -1;
        const Page last = doc->page(lastPage);
        for (const Primitive& item : last.items) {
            if (item.text.startsWith(u'w'))
                lastWordBottom = std::max(lastWordBottom, item.rect.bottom());
            if (item.text == QStringLiteral("end"))
                endTop = item.rect.top();
        }
        EXPECT_NEAR(endTop, lastWordBottom, 1e-6);
    }
}

// Lets events and sub-reports feed each other during a single run. Detail rows collect lines for a
// later sub-report, the footer refills another one just before it prints, and a sub-report's own
// summary sets a value that the footer prints afterwards.
TEST(ReportSubReport, FooterSubReportsPrintRowsThatEventsCollected)
{
    Report report(QStringLiteral("Relatorio"));
    smallPage(report);
    report.pageSetup.customHeight = 400; // one page: this test is about order
    MemoryTable main(QStringLiteral("PP_Relatorio"), {QStringLiteral("AGENTE"), QStringLiteral("V")});
    main.appendRow({QStringLiteral("A"), QStringLiteral("v1")});
    main.appendRow({QStringLiteral("A"), QStringLiteral("v2")});
    main.appendRow({QStringLiteral("B"), QStringLiteral("v3")});
    // Agent B has no entry on purpose, so its footer meets an empty deductions table.
    const std::map<QString, QStringList> deductions
        = {{QStringLiteral("A"), {QStringLiteral("dA1"), QStringLiteral("dA2")}}};
    MemoryTable sub(QStringLiteral("pp_SubRelatorio"), {QStringLiteral("D")});
    MemoryTable resumo(QStringLiteral("ppResumo"), {QStringLiteral("R")});
    report.setPipeline(&main);

    Group& agent = report.addGroup(QStringLiteral("agente"), QStringLiteral("AGENTE"));
    Band& detail = report.detail(QStringLiteral("ppDetailBand3"), 5);
    detail.addField(QStringLiteral("v"), QStringLiteral("V"), 0, 0, 20, 4);
    // Runs while the main table still stands on the row just printed, so the value belongs to that
    // row. The collected rows wait in resumo until the agent footer prints them.
    detail.afterPrint = [&] { resumo.appendRow({QStringLiteral("r-") + main.value(QStringLiteral("V")).toString()}); };

    Band& footer = agent.footer();
    footer.height = 40;
    footer.addField(QStringLiteral("total"), QStringLiteral("AGENTE"), 0, 0, 20, 4)->formatter
        = [](const QVariant& v, const QString&) { return QStringLiteral("Total ") + v.toString(); };
    QStringList footerAgents;
    // Must run before the sub-reports inside the footer start reading. The main table has to stand
    // on the last row of the finished group here: if it had already moved on, the first footer
    // would load B's deductions instead of A's.
    footer.beforePrint = [&] {
        // Reopen the deductions for the agent whose footer prints.
        const QString who = main.value(QStringLiteral("AGENTE")).toString();
        footerAgents << who;
        sub.clear();
        const auto it = deductions.find(who);
        if (it != deductions.end())
            for (const QString& d : it->second)
                sub.appendRow({d});
    };
    // The component provides the inner report, and its bands are set up through that reference.
    // Its rows are printed inside the footer, so their number decides how far the components below
    // are pushed down.
    auto* deductionsSub = footer.add<SubReport>(QStringLiteral("subDeducoes"));
    deductionsSub->setGeometry(5, 5, 60, 10);
    Report& ded = deductionsSub->report();
    ded.setPipeline(&sub);
    ded.title(QStringLiteral("dedTitle"), 5).addLabel(QStringLiteral("abat"), QStringLiteral("Abatimentos"), 0, 0, 40, 4);
    ded.detail(QStringLiteral("ppDetailBand1"), 5).addField(QStringLiteral("d"), QStringLiteral("D"), 0, 0, 20, 4);

    // Placed below the deductions and printed after them; the expected text depends on this
    // vertical order.
    auto* resumoSub = footer.add<SubReport>(QStringLiteral("subResumo"));
    resumoSub->setGeometry(5, 20, 60, 10);
    Report& res = resumoSub->report();
    res.setPipeline(&resumo);
    res.title(QStringLiteral("resTitle"), 5).addLabel(QStringLiteral("resumo"), QStringLiteral("Resumo"), 0, 0, 40, 4);
    res.detail(QStringLiteral("resDetail"), 5).addField(QStringLiteral("r"), QStringLiteral("R"), 0, 0, 20, 4);
    Band& resSummary = res.summary(QStringLiteral("ppSummaryBand3"), 5);
    // No field is named, so this counts rows rather than values. It starts again each time the
    // sub-report runs, giving 2 for agent A and 1 for agent B.
    auto* count = resSummary.add<Calc>(QStringLiteral("resCount"));
    count->function = Calc::Function::Count;
    count->displayFormat = QStringLiteral("\"count \"0");
    count->setGeometry(0, 0, 30, 4);
    // Has no value yet when the footer starts. It sits below the second sub-report, so it is laid
    // out after that summary has assigned the number; placed higher up it would show an old value.
    auto* net = footer.add<Variable>(QStringLiteral("net"));
    net->setGeometry(0, 32, 30, 4);
    net->formatter = [](const QVariant& v, const QString&) { return QStringLiteral("net ") + v.toString(); };
    // The order of the two steps matters: the row count has to be read before the table is
    // cleared, or the footer would print net 0 for every agent. Without the clear, B would list
    // A's rows again and count 3.
    resSummary.afterPrint = [&] {
        net->value = resumo.rowCount();
        resumo.clear(); // each agent's summary starts empty
    };

    auto doc = report.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(footerAgents, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The second part has no Abatimentos line: a sub-report whose table is empty prints nothing at
    // all, not even its title.
    EXPECT_EQ(doc->pageTexts(0).join(u' '),
              QStringLiteral("v1 v2 Total A Abatimentos dA1 dA2 Resumo r-v1 r-v2 count 2 net 2 "
                             "v3 Total B Resumo r-v3 count 1 net 1"));
    // Positions: the sub-report rows are indented by the sub-report's left edge.
    const Page first = doc->page(0);
    for (const Primitive& p : first.items) {
        if (p.text == QStringLiteral("dA1")) {
            // 10 mm is the page's left margin and 5 mm the left edge of the sub-report; the field
            // itself starts at 0 within its band.
            EXPECT_DOUBLE_EQ(p.rect.left(), 10.0 + 5.0);
        }
    }
}

// A repeated value must come back in two situations, when the reset group changes and when a page
// starts, even though the value itself never changes in this data.
TEST(ReportFields, RepeatedValuesSuppressedWithinGroupAndReprintedOnNewPage)
{
    Report report(QStringLiteral("suppress"));
    smallPage(report);
    MemoryTable table(QStringLiteral("t"), {QStringLiteral("PEDIDO"), QStringLiteral("CLIENTE"), QStringLiteral("N")});
    // Order 1: 3 rows of the same customer; order 2 (same customer) on rows 4-10.
    for (int i = 1; i <= 10; ++i)
        table.appendRow({i <= 3 ? 1 : 2, QStringLiteral("Cli"), QStringLiteral("n%1").arg(i)});
    report.setPipeline(&table);
    Group& order = report.addGroup(QStringLiteral("pedido"), QStringLiteral("PEDIDO"));
    Band& detail = report.detail(QStringLiteral("detail"), 10);
    detail.addField(QStringLiteral("n"), QStringLiteral("N"), 0, 0, 20, 4);
    FieldText* client = detail.addField(QStringLiteral("cli"), QStringLiteral("CLIENTE"), 30, 0, 20, 4);
    client->suppressRepeatedValues = true;
    // Without this link the customer would be printed at n1 and n9 only, and order 2 would begin
    // without a name.
    client->suppressResetGroup = &order;
    auto doc = report.generate();
    // 8 rows of 10 mm on the 80 mm body: n9 starts page 2.
    const QStringList pages = pagesOf(*doc);
    ASSERT_EQ(pages.size(), 2);
    // Cli returns at n4, the first row of order 2, and again at n9 because page 2 starts there,
    // although n9 belongs to the same order as n8.
    EXPECT_EQ(pages[0], QStringLiteral("n1|Cli|n2|n3|n4|Cli|n5|n6|n7|n8"));
    EXPECT_EQ(pages[1], QStringLiteral("n9|Cli|n10"));
}

// Checks that visibility set by an event applies to the row being printed, and that an image
// component without a picture adds nothing to the page. The same report is then run again with a
// valid picture.
TEST(ReportComponents, EventsHideComponentsAndBadPicturesLeaveImagesEmpty)
{
    Report report(QStringLiteral("hide"));
    smallPage(report);
    auto table = numbered(4);
    report.setPipeline(table.get());
    Band& header = report.pageHeader(QStringLiteral("header"), 20);
    auto* logo = header.add<Image>(QStringLiteral("logo"));
    logo->setGeometry(0, 0, 20, 10);
    // Bytes that cannot be decoded are reported by the return value, not by an exception, and the
    // component is left with a null image.
    EXPECT_FALSE(logo->setPicture(QVariant(QByteArray("not an image"))));
    EXPECT_TRUE(logo->image.isNull());
    Band& detail = report.detail(QStringLiteral("detail"), 5);
    FieldText* n = detail.addField(QStringLiteral("n"), QStringLiteral("N"), 0, 0, 20, 4);
    // Assigned for every row, not only to hide row2: the component keeps its flag from one row to
    // the next, so setting it to false alone would hide row3 and row4 as well.
    detail.beforePrint = [&] { n->visible = table->value(QStringLiteral("N")).toString() != QStringLiteral("row2"); };
    auto doc = report.generate();
    EXPECT_EQ(doc->pageTexts(0).join(u'|'), QStringLiteral("row1|row3|row4"));
    const Page page0 = doc->page(0);
    for (const Primitive& p : page0.items)
        EXPECT_NE(p.kind, Primitive::Kind::Image);

    QImage picture(8, 8, QImage::Format_RGB32);
    // A new QImage of a given size has undefined pixels until it is filled.
    picture.fill(Qt::red);
    EXPECT_TRUE(logo->setPicture(picture));
    doc = report.generate();
    int images = 0;
    const Page withPicture = doc->page(0);
    // Four 5 mm rows stay on one page, so the page header, and the logo with it, is printed
    // exactly once.
    for (const Primitive& p : withPicture.items)
        images += p.kind == Primitive::Kind::Image;
    EXPECT_EQ(images, 1);
}

// A wrong setup must end in a ReportError whose text tells where to look. Each case breaks one
// thing in an otherwise working report and lists the names the message has to contain.
TEST(ReportErrors, MissingFieldNamesReportBandComponentAndField)
{
    struct Case {
        const char* name;
        // Called after both pipelines are set and before generate(), so a case can add bands or
        // replace a pipeline.
        std::function<void(Report&, Report&)> build; // main report, sub-report
        QStringList mentions;
    };
    const Case cases[] = {
        {"detail field",
         [](Report& r, Report&) {
             // PP_Relatorio is among the expected names, so the message also has to say which
             // table lacks the column.
             r.detail(QStringLiteral("ppDetailBand3"), 5)
                 .addField(QStringLiteral("ppDBText7"), QStringLiteral("NOPE"), 0, 0, 5, 5);
         },
         {"Relatorio", "ppDetailBand3", "ppDBText7", "NOPE", "PP_Relatorio"}},
        {"group footer sum",
         [](Report& r, Report&) {
             // The group's own column A does exist, which leaves the calc's field as the only
             // missing one. The band name agenteFooter is built from the group name.
             auto* c
                 = r.addGroup(QStringLiteral("agente"), QStringLiteral("A")).footer().add<Calc>(QStringLiteral("ppDBCalc1"));
             c->field = QStringLiteral("VALOR");
         },
         {"Relatorio", "agenteFooter", "ppDBCalc1", "VALOR"}},
        {"group field",
         [](Report& r, Report&) { r.addGroup(QStringLiteral("equipe"), QStringLiteral("EQUIPE")); },
         {"Relatorio", "equipe", "EQUIPE"}},
        {"sub-report field",
         [](Report&, Report& s) {
             // The message must carry the name of the sub-report component, which tells the inner
             // report apart from the main one.
             s.detail(QStringLiteral("ppDetailBand1"), 5)
                 .addField(QStringLiteral("ppDBText30"), QStringLiteral("TIPO"), 0, 0, 5, 5);
         },
         {"subDeducoes", "ppDetailBand1", "ppDBText30", "TIPO", "pp_SubRelatorio"}},
        {"sum reset by no group",
         [](Report& r, Report&) {
             // Called without arguments, summary() returns the band that the loop has already
             // created. Asking for a group reset while leaving resetGroup unset is the mistake
             // under test, so the message names the reset group rather than a column.
             auto* c = r.summary().add<Calc>(QStringLiteral("ppDBCalc2"));
             c->reset = ResetPoint::Group;
         },
         {"Relatorio", "summary", "ppDBCalc2", "reset group"}},
        {"sub-report over the main pipeline",
         [](Report& r, Report& s) { s.setPipeline(r.pipeline()); },
         {"Relatorio", "summary", "subDeducoes", "PP_Relatorio"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report(QStringLiteral("Relatorio"));
        smallPage(report);
        MemoryTable table(QStringLiteral("PP_Relatorio"), {QStringLiteral("A")});
        table.appendRow({1});
        MemoryTable subTable(QStringLiteral("pp_SubRelatorio"), {QStringLiteral("X")});
        subTable.appendRow({1});
        report.setPipeline(&table);
        auto* sub = report.summary(QStringLiteral("summary"), 5).add<SubReport>(QStringLiteral("subDeducoes"));
        sub->report().setPipeline(&subTable);
        c.build(report, sub->report());
        // Reaching the line after generate() means that the mistake went unnoticed, so it is
        // recorded as a failure instead of letting the test pass without a single check.
        try {
            report.generate();
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            // Each name is checked by itself, which leaves the wording and order of the message
            // free to change.
            for (const QString& m : c.mentions)
                EXPECT_TRUE(e.message().contains(m)) << e.message().toStdString() << " lacks " << m.toStdString();
        }
    }
}

// Pins the order of the framing bands: the column header comes before the title on page 1, and the
// column footer closes the column on every page, including the last, where the summary comes
// before it.
TEST(ReportBands, TitleColumnHeaderAndFooterFrameEveryPage)
{
    Report report(QStringLiteral("columns"));
    smallPage(report);
    pageFooter(report);
    auto table = numbered(12);
    report.setPipeline(table.get());
    report.title(QStringLiteral("title"), 10).addLabel(QStringLiteral("t"), QStringLiteral("TITLE"), 0, 0, 20, 4);
    report.columnHeader(QStringLiteral("colHeader"), 5).addLabel(QStringLiteral("ch"), QStringLiteral("CH"), 0, 0, 20, 4);
    report.columnFooter(QStringLiteral("colFooter"), 5).addLabel(QStringLiteral("cf"), QStringLiteral("CF"), 0, 0, 20, 4);
    report.summary(QStringLiteral("summary"), 5).addLabel(QStringLiteral("s"), QStringLiteral("END"), 0, 0, 20, 4);
    report.detail(QStringLiteral("detail"), 10).addField(QStringLiteral("n"), QStringLiteral("N"), 0, 0, 20, 4);
    auto doc = report.generate();
    // Body 10..80 less 5 mm of column footer: column header (5) + title (10)
    // + 5 rows on page 1, then 6 rows per page.
    const QStringList pages = pagesOf(*doc);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0], QStringLiteral("CH|TITLE|row1|row2|row3|row4|row5|CF|Página 1 de 3"));
    EXPECT_EQ(pages[1], QStringLiteral("CH|row6|row7|row8|row9|row10|row11|CF|Página 2 de 3"));
    EXPECT_EQ(pages[2], QStringLiteral("CH|row12|END|CF|Página 3 de 3"));
    // The column footer follows the last band of the page.
    const Page page2 = doc->page(2);
    for (const Primitive& p : page2.items) {
        if (p.text == QStringLiteral("CF")) {
            // The terms are the top margin, the column header, row12 and the summary: 30 mm, far
            // above the lower end of the body.
            EXPECT_DOUBLE_EQ(p.rect.top(), 10.0 + 5 + 10 + 5);
        }
    }
}

// Covers values that do not come straight from a field: a calculated variable, the print date, a
// header field read before any detail is printed, and a frame that follows the height of its band.
TEST(ReportComponents, VariablesSystemValuesAndStretchingShapes)
{
    Report report(QStringLiteral("vars"));
    smallPage(report);
    MemoryTable table(QStringLiteral("t"), {QStringLiteral("TEXT")});
    table.appendRow({QStringLiteral("a")});
    table.appendRow({QStringLiteral("b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b")}); // 3 lines of 40 mm
    report.setPipeline(&table);
    Band& detail = report.detail(QStringLiteral("detail"), 6);
    auto* memo = detail.add<Memo>(QStringLiteral("memo"));
    memo->field = QStringLiteral("TEXT");
    memo->setGeometry(0, 0, 40, 4);
    auto* frame = detail.add<Shape>(QStringLiteral("frame"));
    frame->setGeometry(0, 0, 80, 6);
    // The frame takes the height the band has after the memo has grown, not its designed 6 mm.
    frame->stretchWithBand = true;
    auto* counter = detail.add<Variable>(QStringLiteral("counter"));
    counter->setGeometry(50, 0, 20, 4);
    // The variable gets its own value by reference and keeps it between rows. An unset QVariant
    // converts to 0, so the rows print 1 and 2; a second call for the same row would skip a
    // number.
    counter->onCalc = [](QVariant& v) { v = v.toInt() + 1; };
    Band& header = report.pageHeader(QStringLiteral("header"), 5);
    auto* printed = header.add<SystemText>(QStringLiteral("when"));
    printed->what = SystemText::What::PrintDate;
    printed->setGeometry(0, 0, 30, 4);
    header.addField(QStringLiteral("first"), QStringLiteral("TEXT"), 40, 0, 10, 4); // the first row already
    auto doc = report.generate();
    const QStringList texts = doc->pageTexts(0);
    // Compares with the time stored in the document rather than the current date, so a run that
    // passes midnight still agrees.
    EXPECT_EQ(texts.first(), doc->printDateTime.date().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(texts.at(1), QStringLiteral("a"));
    EXPECT_TRUE(texts.contains(QStringLiteral("1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2")));
    std::vector<double> frameHeights;
    const Page page0 = doc->page(0);
    for (const Primitive& p : page0.items) {
        if (p.kind == Primitive::Kind::Rect)
            frameHeights.push_back(p.rect.height());
    }
    // The first row's single line is lower than the band, which stays at 6 mm. The second row's
    // three lines of 4 mm end at 12 mm, and the band ends there too: the 2 mm designed below the
    // memo are not added.
    EXPECT_EQ(frameHeights, (std::vector<double>{6.0, 12.0}));
}

// A page total must count the rows that are finally printed on the page. Rows of a group that is
// tried there and then moved belong to the next page's total.
TEST(ReportCalc, PageSumsFollowAGroupMovedByKeepTogether)
{
    Report report(QStringLiteral("movedsum"));
    smallPage(report);
    MemoryTable table(QStringLiteral("t"), {QStringLiteral("G"), QStringLiteral("V")});
    for (int i = 0; i < 5; ++i)
        table.appendRow({QStringLiteral("A"), 1});
    for (int i = 0; i < 3; ++i)
        table.appendRow({QStringLiteral("B"), 10});
    report.setPipeline(&table);
    // Prints after the body of its page is settled, which is when the calc has to hold the sum of
    // that page alone.
    Band& footer = report.pageFooter(QStringLiteral("footer"), 10);
    auto* sum = footer.add<Calc>(QStringLiteral("pageSum"));
    // The function is left at its default, which adds the values up, as the expected totals show.
    sum->field = QStringLiteral("V");
    sum->reset = ResetPoint::Page;
    sum->displayFormat = QStringLiteral("\"S=\"0");
    sum->setGeometry(0, 0, 40, 4);
    Group& group = report.addGroup(QStringLiteral("g"), QStringLiteral("G"));
    // B needs 30 mm and finds 20. Counting two of its rows before the move would give 5 + 10 + 10
    // = 25 on page 1; the right totals are 5 and 30.
    group.keepTogether = true;
    report.detail(QStringLiteral("detail"), 10);
    // A: 5 rows (50 mm); B would split after its second row: it moves whole.
    auto doc = report.generate();
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_TRUE(doc->pageTexts(0).contains(QStringLiteral("S=5")));
    EXPECT_TRUE(doc->pageTexts(1).contains(QStringLiteral("S=30")));
}

// A run cannot be started while the same report is already running. The refusal has to pass out
// through the outer run as a ReportError and leave the report able to run again.
TEST(ReportErrors, GeneratingFromInsideARunIsRefused)
{
    Report report(QStringLiteral("Relatorio"));
    smallPage(report);
    // There is no pipeline here, yet the detail must print once, since this hook is the only thing
    // that can cause the expected error.
    report.detail(QStringLiteral("detail"), 5).beforePrint = [&] { report.generate(); };
    try {
        report.generate();
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Relatorio")));
    }
    // The hook has to go first, or the next run would be refused for the same reason. Without
    // arguments, detail() returns the existing band.
    report.detail().beforePrint = nullptr;
    EXPECT_EQ(report.generate()->pageCount(), 1); // usable again after the failure
}

// The shape of the commission report: team / agent / order groups, order
// lines repeated per receivable, a deductions sub-report re-filled by the
// agent footer and a summary sub-report over rows the detail events collect.
TEST(ReportScenario, CommissionLikeReport)
{
    Report report(QStringLiteral("Relatorio"));
    smallPage(report);
    report.pageSetup.customHeight = 150; // body: 10..130 less a 10 mm footer
    pageFooter(report);
    MemoryTable main(QStringLiteral("PP_Relatorio"),
                     {QStringLiteral("EQUIPE"), QStringLiteral("AGENTE"), QStringLiteral("PEDIDO"), QStringLiteral("CTRL"),
                      QStringLiteral("PRODUTO"), QStringLiteral("TITULO"), QStringLiteral("VALOR_COMISSAO"),
                      QStringLiteral("SEQ")});
    struct Row {
        const char* team;
        int agent;
        int order;
        const char* ctrl;
        const char* product;
        const char* title;
        double value;
        int seq;
    };
    // Agent 10 sums to 10 + 5 + 5 = 20, but only its first row has SEQ 1 and reaches the summary
    // table, so the two amounts are meant to differ.
    const Row rows[] = {
        {"T1", 10, 1, "1-A", "pA", "t1", 10, 1}, {"T1", 10, 2, "2-B", "pB", "t2", 5, 0},
        {"T1", 10, 2, "2-B", "pB", "t3", 5, 0}, // same order line, second receivable
        {"T1", 20, 3, "3-C", "pC", "t4", 7, 1},  {"T2", 30, 4, "4-D", "pD", "t5", 3, 1},
    };
    for (const Row& r : rows)
        main.appendRow({QString::fromLatin1(r.team), r.agent, r.order, QString::fromLatin1(r.ctrl),
                        QString::fromLatin1(r.product), QString::fromLatin1(r.title), r.value, r.seq});
    report.setPipeline(&main);
    MemoryTable deductions(QStringLiteral("pp_SubRelatorio"),
                           {QStringLiteral("TIPO"), QStringLiteral("VALOR_COMISSAO"), QStringLiteral("ID")});
    // Captured by reference in the footer hook below, so the new contents assigned before the
    // second run are picked up without setting up the report again.
    std::vector<std::pair<QString, double>> deductionsOf10
        = {{QStringLiteral("Devolução"), 4.0}, {QStringLiteral("Devolução"), 2.0}};
    int footerRuns = 0;
    MemoryTable resumo(QStringLiteral("ppResumo"), {QStringLiteral("DESCRICAO"), QStringLiteral("VALOR_COMISSAO_REAL")});

    Group& team = report.addGroup(QStringLiteral("equipe"), QStringLiteral("EQUIPE"));
    Group& agent = report.addGroup(QStringLiteral("agente"), QStringLiteral("AGENTE"));
    Group& order = report.addGroup(QStringLiteral("pedido"), QStringLiteral("PEDIDO"));
    // When team and agent change together, as between agents 20 and 30, both ask for a break and
    // one page is opened.
    team.newPage = agent.newPage = true;
    team.reprintHeaderOnSubsequentPages = true;
    team.header().height = 5;
    team.header().addField(QStringLiteral("eq"), QStringLiteral("EQUIPE"), 0, 0, 20, 4);
    agent.header().height = 5;
    agent.header().addField(QStringLiteral("ag"), QStringLiteral("AGENTE"), 0, 0, 20, 4)->formatter
        = [](const QVariant& v, const QString&) { return QStringLiteral("Agente ") + v.toString(); };

    Band& detail = report.detail(QStringLiteral("ppDetailBand3"), 5);
    FieldText* pedido = detail.addField(QStringLiteral("pedido"), QStringLiteral("PEDIDO"), 0, 0, 8, 4);
    // The order number is suppressed by comparing values, with a reset at each order. The product
    // next to it is hidden by an event instead, because it depends on another column, CTRL.
    pedido->suppressRepeatedValues = true;
    pedido->suppressResetGroup = &order;
    FieldText* produto = detail.addField(QStringLiteral("produto"), QStringLiteral("PRODUTO"), 10, 0, 8, 4);
    detail.addField(QStringLiteral("titulo"), QStringLiteral("TITULO"), 20, 0, 8, 4);
    QString lastCtrl;
    // Hides the product on the second receivable of an order line: t3 has the same 2-B as t2.
    // lastCtrl lives outside the report and is not reset by generate(); the second run still
    // prints its first product because 1-A differs from the 4-D left by the last row.
    detail.beforePrint = [&] {
        const QString ctrl = main.value(QStringLiteral("CTRL")).toString();
        produto->visible = ctrl != lastCtrl;
        lastCtrl = ctrl;
    };
    // Only rows with SEQ 1 are collected, so agent 10 adds a single commission of 10 although
    // three rows are printed.
    detail.afterPrint = [&] {
        if (main.value(QStringLiteral("SEQ")).toInt() == 1)
            resumo.appendRow({QStringLiteral("Comissão"), main.value(QStringLiteral("VALOR_COMISSAO"))});
    };

    Band& footer = agent.footer();
    footer.height = 30;
    auto* agentSum = footer.add<Calc>(QStringLiteral("somaAgente"));
    agentSum->field = QStringLiteral("VALOR_COMISSAO");
    agentSum->reset = ResetPoint::Group;
    agentSum->resetGroup = &agent;
    agentSum->displayFormat = QStringLiteral("\"soma \"0");
    agentSum->setGeometry(0, 0, 30, 4);
    // Refills the deductions before the sub-report below reads them; agents other than 10 get an
    // empty table. The ids start at x1 because the row count is read before the row is appended.
    footer.beforePrint = [&] {
        ++footerRuns;
        deductions.clear();
        if (main.value(QStringLiteral("AGENTE")).toInt() == 10) {
            for (const auto& [kind, value] : deductionsOf10)
                deductions.appendRow({kind, value, QStringLiteral("x%1").arg(deductions.rowCount() + 1)});
        }
    };
    auto* dedSub = footer.add<SubReport>(QStringLiteral("subDeducoes"));
    dedSub->setGeometry(5, 5, 80, 10);
    Report& ded = dedSub->report();
    ded.setPipeline(&deductions);
    ded.title(QStringLiteral("dedTitle"), 5).addLabel(QStringLiteral("abat"), QStringLiteral("Abatimentos"), 0, 0, 40, 4);
    Group& tipo = ded.addGroup(QStringLiteral("tipo"), QStringLiteral("TIPO"));
    // Keeps all deductions of one kind on one page, which the second run checks with kinds of 50
    // and 70 mm.
    tipo.keepTogether = true;
    Band& dedDetail = ded.detail(QStringLiteral("ppDetailBand1"), 5);
    dedDetail.addField(QStringLiteral("dv"), QStringLiteral("VALOR_COMISSAO"), 0, 0, 20, 4)->displayFormat
        = QStringLiteral("\"-\"0.#");
    dedDetail.addField(QStringLiteral("id"), QStringLiteral("ID"), 25, 0, 10, 4);
    // Adds each deduction to the summary table with its sign turned, so that the later sum is
    // already the net amount. This works only because this sub-report is printed completely before
    // the one that reads resumo.
    dedDetail.afterPrint = [&] {
        resumo.appendRow({QStringLiteral("Descontos"), -deductions.value(QStringLiteral("VALOR_COMISSAO")).toDouble()});
    };
    // Its designed top is the bottom edge of the deductions sub-report, so it moves down as that
    // one grows and starts only after the last deduction.
    auto* resSub = footer.add<SubReport>(QStringLiteral("subResumo"));
    resSub->setGeometry(5, 15, 80, 10);
    Report& res = resSub->report();
    res.setPipeline(&resumo);
    res.detail(QStringLiteral("resDetail"), 5).addField(QStringLiteral("rd"), QStringLiteral("DESCRICAO"), 0, 0, 40, 4);
    Band& resSummary = res.summary(QStringLiteral("ppSummaryBand3"), 5);
    // Adds up what both events collected: for agent 10 that is 10 - 4 - 2 = 4.
    auto* net = resSummary.add<Calc>(QStringLiteral("liquido"));
    net->field = QStringLiteral("VALOR_COMISSAO_REAL");
    net->displayFormat = QStringLiteral("\"liquido \"0");
    net->setGeometry(0, 0, 40, 4);
    // Empties the table once the net amount is printed; otherwise agent 20 would start with the
    // rows of agent 10. It also leaves no rows behind for the next run.
    resSummary.afterPrint = [&] { resumo.clear(); };

    auto doc = report.generate();
    const QStringList pages = pagesOf(*doc);
    ASSERT_EQ(pages.size(), 3) << pages.join(QStringLiteral(" // ")).toStdString();
    // After t2 come neither the order number nor the product for t3. Agents 20 and 30 have no
    // Abatimentos line below, since their deductions table is empty.
    EXPECT_EQ(pages[0],
              QStringLiteral("T1|Agente 10|1|pA|t1|2|pB|t2|t3|soma 20|Abatimentos|-4|x1|-2|x2|"
                             "Comissão|Descontos|Descontos|liquido 4|Página 1 de 3"));
    EXPECT_EQ(pages[1], QStringLiteral("T1|Agente 20|3|pC|t4|soma 7|Comissão|liquido 7|Página 2 de 3"));
    EXPECT_EQ(pages[2], QStringLiteral("T2|Agente 30|4|pD|t5|soma 3|Comissão|liquido 3|Página 3 de 3"));
    EXPECT_EQ(resumo.rowCount(), 0);
    EXPECT_EQ(footerRuns, 3);

    // Second run, agent 10 with 24 deductions in two kinds: the sub-reports
    // run over several pages under the reprinted team header, and each kind
    // of deduction stays on one page.
    deductionsOf10.clear();
    // The 24 deductions of 0.25 add up to 6, the same as 4 + 2 before, so the net amount is still
    // 4 and can be searched for by the same text.
    for (int i = 0; i < 10; ++i)
        deductionsOf10.emplace_back(QStringLiteral("Bonificação"), 0.25);
    for (int i = 0; i < 14; ++i)
        deductionsOf10.emplace_back(QStringLiteral("Devolução"), 0.25);
    doc = report.generate();
    // The counter is not cleared, so three agent footers in each run give 6. A footer that now
    // spans several pages must still run its event only once.
    EXPECT_EQ(footerRuns, 6);
    const int agent20 = pageOf(*doc, QStringLiteral("Agente 20"));
    ASSERT_GE(agent20, 2);
    for (int p = 0; p < doc->pageCount(); ++p) {
        EXPECT_LE(bodyBottom(*doc, p), 130.0 + 1e-6) << "page " << p;
        // Pages from the second one up to the start of agent 20 all belong to team T1, so each has
        // to open with the team header, even where only sub-report rows of the footer continue.
        if (p > 0 && p <= agent20) {
            EXPECT_EQ(doc->pageTexts(p).first(), p < doc->pageCount() - 1 ? QStringLiteral("T1") : QStringLiteral("T2"))
                << p;
        }
    }
    // Ids x1 to x10 are the first kind and x11 to x24 the second. Comparing the first and last id
    // of a kind is enough, because rows are printed in order.
    EXPECT_EQ(pageOf(*doc, QStringLiteral("x1")), pageOf(*doc, QStringLiteral("x10")));
    EXPECT_EQ(pageOf(*doc, QStringLiteral("x11")), pageOf(*doc, QStringLiteral("x24")));
    // The net amount is the last thing printed for agent 10, so it must be on the page just before
    // agent 20, with no blank page between them.
    EXPECT_EQ(pageOf(*doc, QStringLiteral("liquido 4")), agent20 - 1)
        << pagesOf(*doc).join(QStringLiteral(" // ")).toStdString();
    const QString all = pagesOf(*doc).join(u'|');
    // Rows split over several pages are neither lost nor repeated: one Descontos per deduction,
    // and one net line for each of the three agents.
    EXPECT_EQ(all.count(QStringLiteral("Descontos")), 24);
    EXPECT_EQ(all.count(QStringLiteral("liquido")), 3);
}

// Fixes the text the default formatter gives for numbers, dates and values without a pattern.
// Numbers use a decimal comma and a dot between thousands, whatever signs the pattern itself is
// written with.
TEST(ReportFormat, DefaultFormatterFollowsFloatAndDatePatterns)
{
    struct Case {
        QVariant value;
        const char* pattern;
        const char* expected;
    };
    // With two sections a negative value uses the second and loses its own sign, so -1234.5 gives
    // 1.234,50 D, and zero uses the first. The percent sign is plain text and does not multiply by
    // 100. A value that rounds to zero shows no minus. In dates mm is the month and nn the
    // minutes. An invalid value gives an empty text even with a number pattern.
    const Case cases[] = {
        {1234567.891, "#,0.00", "1.234.567,89"},
        {1234567.891, "###,###,##0.00", "1.234.567,89"},
        {-1234.5, "#,0.00;-#,0.00", "-1.234,50"},
        {1234.5, "#,0.00 \"C\";#,0.00 \"D\"", "1.234,50 C"},
        {-1234.5, "#,0.00 \"C\";#,0.00 \"D\"", "1.234,50 D"},
        {0.0, "#,0.00 \"C\";#,0.00 \"D\"", "0,00 C"},
        {12.5, "##0.00%", "12,50%"},
        {1.2345, "#,0.000;-#,0.000", "1,235"},
        {-0.001, "#,0.00", "0,00"},
        {42, "", "42"},
        {2.5, "", "2,5"},
        {QDate(2025, 3, 1), "dd/mm/yyyy", "01/03/2025"},
        {QDateTime(QDate(2025, 11, 5), QTime(14, 7)), "dd/mm/yyyy hh:nn", "05/11/2025 14:07"},
        {QDate(2025, 3, 1), "", "01/03/2025"},
        {QVariant(), "#,0.00", ""},
        {QStringLiteral("texto"), "", "texto"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultFormatValue(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value.toString().toStdString();
}

// Describes the table as the other tests rely on it: how the current row moves, where it stops at
// either end, and which mistakes return a result and which throw.
TEST(ReportPipeline, MemoryTableWalksFindsAndStepsBack)
{
    MemoryTable t(QStringLiteral("Q_Resumo"), {QStringLiteral("TIPO"), QStringLiteral("COMISSAO")});
    // On an empty table first() fails and the table counts as being at its end at once, so a loop
    // that tests either of them does not run.
    EXPECT_FALSE(t.first());
    EXPECT_TRUE(t.eof());
    t.appendRow({QStringLiteral("C"), 1.5});
    t.appendRow({QStringLiteral("D"), 2.0});
    // All given columns have to match, and column names ignore case. The result is the zero-based
    // row index, and the search works before any current row has been chosen.
    EXPECT_EQ(t.find({QStringLiteral("tipo"), QStringLiteral("COMISSAO")}, {QStringLiteral("D"), 2.0}), 1);
    EXPECT_EQ(t.find({QStringLiteral("TIPO")}, {QStringLiteral("X")}), -1);
    ASSERT_TRUE(t.first());
    EXPECT_EQ(t.value(QStringLiteral("tipo")).toString(), QStringLiteral("C"));
    EXPECT_TRUE(t.next());
    // The failed step moves past the last row instead of staying on it, which is why a single
    // prior() afterwards lands on row D again and not on C.
    EXPECT_FALSE(t.next());
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.prior());
    EXPECT_EQ(t.value(QStringLiteral("TIPO")).toString(), QStringLiteral("D"));
    // Reading an unknown column gives an invalid value without an error, whereas writing to one
    // throws, as the checks below show.
    EXPECT_FALSE(t.value(QStringLiteral("NOPE")).isValid());
    // Three values for two columns are refused rather than cut off; a row index beyond the two
    // existing rows is refused as well instead of extending the table.
    EXPECT_THROW(t.appendRow({1, 2, 3}), ReportError);
    EXPECT_THROW(t.setCell(5, QStringLiteral("TIPO"), 1), ReportError);
    EXPECT_THROW(t.setCell(0, QStringLiteral("NOPE"), 1), ReportError);
}

} // namespace
