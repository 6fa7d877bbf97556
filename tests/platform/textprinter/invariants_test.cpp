// Properties that must hold for any job: random jobs (fixed seeds) through the
// layout and the plain text output.
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/pagelayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace vargo::textprinter;

namespace {

PrintJob randomJob(std::mt19937& rng, bool defaultPitchOnly)
{
    const int cpis[] = {10, 12, 15, 17, 20};
    const AttributeSet pitches[] = {0, Pitch10, Pitch12, Pitch15, Pitch17, Pitch20};
    PageGeometry g;
    g.lines = std::uniform_int_distribution(1, 30)(rng);
    g.columns = std::uniform_int_distribution(1, 60)(rng);
    g.linesPerInch = rng() % 2 ? 6 : 8;
    g.defaultCpi = cpis[rng() % 5];
    PrintJob job(g);
    const int requests = std::uniform_int_distribution(0, 80)(rng);
    for (int i = 0; i < requests; ++i) {
        if (rng() % 25 == 0)
            job.newPage();
        QString text;
        const int length = std::uniform_int_distribution(0, 25)(rng);
        for (int k = 0; k < length; ++k)
            text += QChar(char16_t(rng() % 6 == 0 ? u' ' : u'A' + rng() % 26));
        const int line = std::uniform_int_distribution(-2, g.lines + 3)(rng);
        const int column = std::uniform_int_distribution(-2, g.columns + 3)(rng);
        AttributeSet a = static_cast<AttributeSet>(rng() % 8); // bold, italic, underline
        if (!defaultPitchOnly) {
            a |= pitches[rng() % 6];
            if (rng() % 4 == 0)
                a |= Expanded;
        }
        job.print(line, column, text, a);
    }
    return job;
}

// A page runs on past the form's last line down to its lowest request, never
// further: the random jobs print up to three lines below the form.
TEST(TextPrinterInvariantsTest, LaidOutCharactersNeverOverlapAndStayOnThePage)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        const PrintJob job = randomJob(rng, false);
        const PageGeometry& g = job.geometry();
        for (int page = 0; page < job.pageCount(); ++page) {
            const std::vector<Fragment> fragments = layoutPage(job, page);
            for (std::size_t i = 0; i < fragments.size(); ++i) {
                const Fragment& f = fragments[i];
                ASSERT_GE(f.line, 1) << "seed " << seed;
                ASSERT_LE(f.line, job.lineCount(page)) << "seed " << seed;
                ASSERT_FALSE(f.text.isEmpty()) << "seed " << seed;
                ASSERT_GE(f.x, 0) << "seed " << seed;
                ASSERT_LT(f.x + (f.text.size() - 1) * f.cellWidth, gridWidth(g)) << "seed " << seed;
                if (i + 1 < fragments.size() && fragments[i + 1].line == f.line) {
                    ASSERT_LE(f.x + f.text.size() * f.cellWidth, fragments[i + 1].x) << "seed " << seed;
                }
                if (i + 1 < fragments.size()) {
                    ASSERT_LE(f.line, fragments[i + 1].line) << "seed " << seed;
                }
            }
        }
    }
}

TEST(TextPrinterInvariantsTest, PlainTextHasTheFixedShapeOfThePages)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        const PrintJob job = randomJob(rng, false);
        const QStringList pages = renderPlainText(job).split(QLatin1Char('\f'));
        ASSERT_EQ(pages.size(), job.pageCount()) << "seed " << seed;
        for (int p = 0; p < job.pageCount(); ++p) {
            const QString& page = pages[p];
            int lowest = 0;
            for (const PrintRequest& r : job.requests(p))
                lowest = std::max<int>(lowest, r.line);
            ASSERT_EQ(page.count(QLatin1Char('\n')), std::max(job.geometry().lines, lowest)) << "seed " << seed;
            ASSERT_TRUE(page.endsWith(QLatin1Char('\n'))) << "seed " << seed;
            for (const QString& line : page.split(QLatin1Char('\n'))) {
                ASSERT_LE(line.size(), job.geometry().columns) << "seed " << seed;
                ASSERT_FALSE(line.endsWith(QLatin1Char(' '))) << "seed " << seed;
            }
        }
    }
}

// With every request at the default pitch a paper cell is a column, so the
// physical layout and the plain text must agree character for character.
TEST(TextPrinterInvariantsTest, LayoutAgreesWithPlainTextAtTheDefaultPitch)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        const PrintJob job = randomJob(rng, true);
        QString fromLayout;
        for (int page = 0; page < job.pageCount(); ++page) {
            std::vector<QString> lines(static_cast<std::size_t>(job.lineCount(page)));
            for (const Fragment& f : layoutPage(job, page)) {
                QString& l = lines[static_cast<std::size_t>(f.line - 1)];
                const int column = f.x / f.cellWidth;
                if (l.size() < column + f.text.size())
                    l.resize(column + f.text.size(), QLatin1Char(' '));
                l.replace(column, f.text.size(), f.text);
            }
            if (page > 0)
                fromLayout += QLatin1Char('\f');
            for (const QString& l : lines) {
                QString t = l;
                while (t.endsWith(QLatin1Char(' ')))
                    t.chop(1);
                fromLayout += t + QLatin1Char('\n');
            }
        }
        ASSERT_EQ(fromLayout.toStdString(), renderPlainText(job).toStdString()) << "seed " << seed;
    }
}

} // namespace
