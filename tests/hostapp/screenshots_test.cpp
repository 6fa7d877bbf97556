// vargo-host screenshots: every window in each language as a PNG file, run
// as a user runs it (offscreen, no display).

#include "host_run.h"

#include <QDir>
#include <QImage>
#include <QSet>

namespace {

class Screenshots : public DemoDatabaseSuite { };

// Distinct colours of an image, counted up to `enough`.
int colours(const QImage& image, int enough)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            seen.insert(image.pixel(x, y));
            if (seen.size() >= enough)
                return enough;
        }
    return int(seen.size());
}

TEST_F(Screenshots, EveryWindowInEachLanguageIsAPictureOfIt)
{
    QTemporaryDir out;
    const QString shots = out.filePath("screens");
    const HostRun r = runHost({"--db", db, "screenshots", "--output-dir", shots});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const char* windows[]
        = {"main-window", "mirror-window", "mirror-preview", "commission-window", "report-preview", "search-5",
           "search-2",    "search-global", "search-report",  "export-dialog",     "error-window",   "inconsistency-window",
           "numeric-edit"};
    QStringList expected;
    for (const char* w : windows)
        for (const char* l : {"pt", "es", "en"})
            expected << QStringLiteral("%1-%2.png").arg(QLatin1String(w), QLatin1String(l));
    expected.sort();
    EXPECT_EQ(QDir(shots).entryList(QDir::Files, QDir::Name), expected) << r.out.toStdString();
    for (const QString& name : expected) {
        const QImage image(QDir(shots).filePath(name));
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_GE(image.width(), 300) << name.toStdString();
        EXPECT_GE(image.height(), 80) << name.toStdString();
        EXPECT_LE(image.width(), 4000) << name.toStdString();
        // A window with its controls and texts, not one flat colour.
        EXPECT_GE(colours(image, 12), 12) << name.toStdString() << " looks blank";
    }
    // The languages show: the commission window's texts differ.
    EXPECT_NE(QImage(QDir(shots).filePath("commission-window-pt.png")),
              QImage(QDir(shots).filePath("commission-window-en.png")));
    EXPECT_TRUE(r.out.contains("39 screenshot(s)")) << r.out.toStdString();
}

TEST_F(Screenshots, NeedsAFolder)
{
    const HostRun r = runHost({"--db", db, "screenshots"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--output-dir")) << r.err.toStdString();
}

} // namespace
