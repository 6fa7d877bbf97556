// Output devices: PDF file (read back with pdftotext) and printer (printed to
// a PDF file through the print dialog hook), with the installed fonts.
#include "testsupport.h"
#include "report_p.h"

#include <vargo/report/pagepainter.h>
#include <vargo/report/reporterror.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace reporttest;

namespace {

// Returns the text of a PDF, with pdftotext writing to standard output ("-") and -layout keeping
// the printed arrangement. A form feed ends each page, which the callers use to count and split
// pages.
QString pdfText(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // The wait also returns false when the program could not be started. The tests then get this
    // sentence instead of page text, so their text checks fail and those that print the text show
    // why.
    if (!process.waitForFinished(30000))
        return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Prints the listing to a PDF through the device properties and reads it back. The accented
// phrases are found only if the text was written as characters pdftotext can map back, not as
// drawn shapes.
TEST(ReportPdf, TextStaysTextAndDevicePropertiesAreKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ListingReport r;
    const QString file = dir.filePath(QStringLiteral("rel.pdf"));
    r.report.deviceType = DeviceType::PDFFile;
    r.report.outputFileName = file;
    r.report.showPrintDialog = false;
    ASSERT_TRUE(r.report.print());
    const int pages = r.report.lastDocument()->pageCount();
    ASSERT_GE(pages, 3);

    const QString text = pdfText(file);
    // One form feed per page, so the count equals the page count of the laid out document. Only
    // the first 400 characters go into a failure message.
    EXPECT_EQ(text.count(u'\f'), pages) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    EXPECT_TRUE(text.contains(QStringLiteral("Conta contábil 150 sem lançamento de contrapartida")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página 2 de %1").arg(pages)));
    // Nothing else was left in the folder (the temporary file was renamed).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("rel.pdf")});

    // Printing works from these properties but must leave them as the caller set them, so that the
    // same report can be printed again.
    EXPECT_EQ(r.report.deviceType, DeviceType::PDFFile);
    EXPECT_EQ(r.report.outputFileName, file);
    // With VARGO_REPORT_GRAB_DIR set, the PDF is kept for viewing, since the temporary folder goes
    // away with the test. QFile::copy does not overwrite, so an earlier report.pdf there stays.
    const QByteArray keep = qgetenv("VARGO_REPORT_GRAB_DIR");
    if (!keep.isEmpty())
        QFile::copy(file, QString::fromLocal8Bit(keep) + QStringLiteral("/report.pdf"));
    EXPECT_FALSE(r.report.showPrintDialog);
}

// A report of many pages keeps only its first pages in memory; the rest are
// read back from its temporary file when drawn. The PDF has every row once and
// in order, "Página N de M" right on the first and the last page, and every
// event ran once per band printed.
TEST(ReportPdf, ManyPagesDrawnFromTheTemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared before the report, which is given its address, so it is destroyed after the report.
    MemoryTable table{QStringLiteral("linhas"), {QStringLiteral("N")}};
    const int rows = 1200;
    // Numbers are padded to four digits, so row 7 is "linha-0007". With no blank inside, each row
    // comes back from the PDF as a single word.
    for (int i = 1; i <= rows; ++i)
        table.appendRow({QStringLiteral("linha-%1").arg(i, 4, 10, QLatin1Char('0'))});
    Report report(QStringLiteral("muitas"));
    report.setPipeline(&table);
    // The beforePrint handlers below capture these by reference and count one run per band.
    int headers = 0, details = 0, footers = 0;
    Band& header = report.pageHeader(QStringLiteral("header"), 10);
    header.addLabel(QStringLiteral("t"), QStringLiteral("Cabeçalho"), 0, 0, 60, 5);
    header.beforePrint = [&] { ++headers; };
    Band& detail = report.detail(QStringLiteral("detail"), 5);
    detail.addField(QStringLiteral("n"), QStringLiteral("N"), 0, 0, 60, 4);
    detail.beforePrint = [&] { ++details; };
    Band& footer = report.pageFooter(QStringLiteral("footer"), 6);
    auto* pageNo = footer.add<SystemText>(QStringLiteral("pagina"));
    pageNo->what = SystemText::What::PageNofM;
    pageNo->setGeometry(0, 0, 80, 4);
    footer.beforePrint = [&] { ++footers; };

    const QString file = dir.filePath(QStringLiteral("muitas.pdf"));
    report.printToPdf(file);
    auto doc = report.lastDocument();
    const int pages = doc->pageCount();
    // More than twice the pages kept in memory, so that the middle page looked at below is surely
    // a spooled one: pages / 2 is then at least kPagesInMemory, past the indexes of the first
    // pages kept.
    ASSERT_GT(pages, 2 * Document::kPagesInMemory);
    EXPECT_EQ(doc->spooledPages(), pages - Document::kPagesInMemory - 1) << "all but the first and the last";
    EXPECT_EQ(headers, pages);
    EXPECT_EQ(footers, pages);
    // A row that does not fit and moves to the next page must not run its event a second time, or
    // this count would exceed 1200.
    EXPECT_EQ(details, rows);

    // The form feed after the last page would leave an empty part at the end; skipping empty parts
    // drops it.
    const QStringList pdfPages = pdfText(file).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pdfPages.size(), pages);
    EXPECT_TRUE(pdfPages.first().contains(QStringLiteral("Página 1 de %1").arg(pages)));
    // One arg() call fills both %1 places, so with 24 pages the text looked for is "Página 24 de
    // 24".
    EXPECT_TRUE(pdfPages.last().contains(QStringLiteral("Página %1 de %1").arg(pages))) << pdfPages.last().toStdString();
    QStringList seen;
    for (const QString& page : pdfPages) {
        for (const QString& word : page.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (word.startsWith(QStringLiteral("linha-")))
                seen << word;
        }
    }
    // Stops the test here on a wrong count, as the loop below indexes seen up to rows - 1.
    ASSERT_EQ(seen.size(), rows);
    for (int i = 0; i < rows; ++i)
        ASSERT_EQ(seen[i], QStringLiteral("linha-%1").arg(i + 1, 4, 10, QLatin1Char('0')));
    // A page read back is the page laid out: the texts of a spooled page.
    const int middle = pages / 2;
    // pageTexts takes an index from zero while the printed number starts at one: with 24 pages,
    // index 12 reads "Página 13 de 24". The footer's text is the last one on the page.
    EXPECT_EQ(doc->pageTexts(middle).last(), QStringLiteral("Página %1 de %2").arg(middle + 1).arg(pages));
}

// pdfinfo gives the page size in points, 72 to the inch: A4 is 210 mm / 25.4 * 72 = 595 by 842,
// Letter 8.5 * 72 = 612 by 792. Landscape must swap the two sides of the page itself.
TEST(ReportPdf, PaperSizeAndOrientation)
{
    struct Case {
        const char* name;
        PageSetup::Paper paper;
        PageSetup::Orientation orientation;
        const char* pdfinfoSize;
    };
    const Case cases[] = {
        {"A4 portrait", PageSetup::Paper::A4, PageSetup::Orientation::Portrait, "595 x 842 pts (A4)"},
        {"A4 landscape", PageSetup::Paper::A4, PageSetup::Orientation::Landscape, "842 x 595 pts (A4)"},
        {"Letter portrait", PageSetup::Paper::Letter, PageSetup::Orientation::Portrait, "612 x 792 pts (letter)"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report(QStringLiteral("paper"));
        report.pageSetup.paper = c.paper;
        report.pageSetup.orientation = c.orientation;
        report.detail(QStringLiteral("detail"), 5).addLabel(QStringLiteral("l"), QStringLiteral("x"), 0, 0, 5, 5);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        report.printToPdf(file);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QString::fromLatin1(c.pdfinfoSize))) << out.toStdString();
    }
}

// Each case must raise a ReportError whose message mentions its own cause. The folder is checked
// after all of them, so a leftover from any case shows.
TEST(ReportPdf, FailuresRaiseAndLeaveNoPartialFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QString file;
        bool breakLayout;
        const char* mention;
    };
    const QString existing = dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Not a PDF, so any write to the file during the failed print would show in the comparison
        // at the end.
        f.write("previous content");
    }
    const Case cases[] = {
        {"folder does not exist", dir.filePath(QStringLiteral("missing/rel.pdf")), false, "missing/rel.pdf"},
        {"no file name", QString(), false, "no output file name"},
        {"layout error keeps the old file", existing, true, "NOPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListingReport r;
        // A field the listing's data does not have makes the layout fail, with a valid output name
        // already set.
        if (c.breakLayout)
            r.report.detail().addField(QStringLiteral("bad"), QStringLiteral("NOPE"), 0, 0, 5, 5);
        r.report.deviceType = DeviceType::PDFFile;
        r.report.outputFileName = c.file;
        try {
            r.report.print();
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mention))) << e.message().toStdString();
        }
    }
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous content"));
    // AllEntries takes in folders too, so creating "missing" on the way would also be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("old.pdf")});
}

// The PDF file is written like every other output: an earlier file's mode is
// kept, a link is followed to the file it names (and stays a link), a full
// device is written in place and its failure named.
TEST(ReportPdf, KeepsTheModeFollowsLinksAndNamesAFullDevice)
{
    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("earnings.pdf"));
    {
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous content");
    }
    // An unusual mode on purpose: a new file put in its place would, with a common umask, come out
    // as 0644.
    ASSERT_EQ(::chmod(QFile::encodeName(earlier).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("latest.pdf"));
    // The target is relative, so it is resolved against the link's folder and not the current
    // directory of the process.
    ASSERT_EQ(::symlink("earnings.pdf", QFile::encodeName(link).constData()), 0);
    ListingReport r;
    r.report.printToPdf(link);
    struct stat st { };
    // lstat looks at the link itself. Renaming a finished file over the link would have left a
    // regular file here.
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(QFile::encodeName(earlier).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(pdfText(earlier).contains(QStringLiteral("Página 1 de"))) << pdfText(earlier).toStdString();

    const QString full = dir.filePath(QStringLiteral("full"));
    // On Linux this device number is the one of /dev/full, where every write fails with ENOSPC.
    // Making a node needs privileges, so without them only the rest of the test is skipped; the
    // checks above have already run.
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    try {
        r.report.printToPdf(full);
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("No space left on device"))) << e.message().toStdString();
    }
    // The node must still be a device: a rename onto it would have replaced it with a regular
    // file.
    ASSERT_EQ(::lstat(QFile::encodeName(full).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // The three entries are earnings.pdf, latest.pdf and full. System is needed for the device
    // node to be listed, and Hidden brings out a leftover temporary file whose name starts with a
    // dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

TEST(ReportPrinter, PrintDialogChoosesPagesAndCancelRunsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    ListingReport r;
    r.report.deviceType = DeviceType::Printer;
    // Starts at a value no page count can have, so the 0 expected below also proves that the hook
    // was called.
    int offeredPages = -1;
    // Takes the place of the dialog: it sends the printer's output to a PDF file, so no real
    // printer is needed, and returning true accepts.
    r.report.printDialog = [&](QPrinter& printer, int pageCount) {
        offeredPages = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        // Pages count from one and both ends are included, so 2 to 3 gives the two form feeds
        // expected below.
        printer.setFromTo(2, 3);
        return true;
    };
    ASSERT_TRUE(r.report.print());
    EXPECT_EQ(offeredPages, 0); // nothing generated before the first run
    const int pages = r.report.lastDocument()->pageCount();
    const QString text = pdfText(file);
    EXPECT_EQ(text.count(u'\f'), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("Página 1 de")));
    // The total is that of the whole document, not of the two pages printed: the range chooses
    // what is drawn, not what is laid out.
    EXPECT_TRUE(text.contains(QStringLiteral("Página 2 de %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("Página 3 de %1").arg(pages)));
    EXPECT_EQ(r.beforePrintRuns, 1);

    // A hook that returns false is a cancel, which print() reports by returning false and not by
    // raising.
    r.report.printDialog = [](QPrinter&, int) { return false; };
    EXPECT_FALSE(r.report.print());
    EXPECT_EQ(r.beforePrintRuns, 1); // cancelled before the run: no event ran
    EXPECT_EQ(r.report.deviceType, DeviceType::Printer);
}

TEST(ReportScreen, ScreenDeviceNeedsAViewer)
{
    ListingReport r;
    r.report.deviceType = DeviceType::Screen;
    try {
        r.report.print();
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Relatorio")));
    }
    // The error must come before the run starts, so no event has been called.
    EXPECT_EQ(r.beforePrintRuns, 0);
}

// Texts are drawn from layouts kept per font and text; what reaches the
// device is what QPainter::drawText draws in the box: aligned in it, clipped
// to it only when too wide, blanks for tabs, a text drawn again from its kept
// layout in another box, page numbers filled in.
TEST(ReportPaint, TextsDrawAsDrawTextDrawsThem)
{
    Document doc;
    doc.pageSize = QSizeF(120, 60);
    FontStyle bold;
    bold.bold = true;
    bold.pointSize = 8;
    // Primitive::index picks from this list: 0 is the default style, 1 the bold one of 8 points.
    doc.fonts = {FontStyle{}, bold};
    struct Case {
        const char* text;
        int font;
        std::uint8_t align; // 0 left, 1 centre, 2 right
        QRectF box;
        std::uint8_t flags = 0;
    };
    // The same text comes back in different boxes so that a position kept along with a layout
    // would show: "1.234,56" ends at 95 the first time and at 110 the second, and the wide text is
    // cut left, right and centred.
    const Case cases[] = {
        {"Total do Agente", 1, 0, QRectF(2, 2, 60, 5)},
        {"1.234,56", 0, 2, QRectF(70, 2, 25, 5)},
        {"Centro", 0, 1, QRectF(2, 9, 40, 5)},
        {"Um texto bem mais largo que a sua caixa", 0, 0, QRectF(2, 16, 20, 5)},
        {"Um texto bem mais largo que a sua caixa", 0, 2, QRectF(40, 16, 20, 5)},
        {"Um texto bem mais largo que a sua caixa", 0, 1, QRectF(70, 16, 20, 5)},
        {"1.234,56", 0, 2, QRectF(70, 23, 40, 5)}, // drawn again, from the kept layout
        {"Alto", 0, 0, QRectF(2, 23, 20, 1.5)}, // lower than a line: clipped
        {"com\ttabulação", 0, 0, QRectF(2, 30, 50, 5)},
        {"A & B", 1, 2, QRectF(60, 30, 40, 5)},
        {"Página \xee\x80\x80 de \xee\x80\x81", 0, 2, QRectF(60, 40, 50, 5), Primitive::PageTokens},
        {"  espaços  ", 0, 2, QRectF(60, 47, 30, 5)},
    };
    Page& page = doc.addPage();
    for (const Case& c : cases) {
        Primitive p;
        p.kind = Primitive::Kind::Text;
        p.index = c.font;
        p.align = c.align;
        p.rect = c.box;
        p.flags = c.flags;
        p.text = QString::fromUtf8(c.text);
        page.items.push_back(p);
    }

    const double pixelsPerMm = 8;
    // Both drawings must start from equal pixels, and a new QImage holds undefined ones, hence the
    // fill. The size is 120 * 8 by 60 * 8, or 960 by 480 pixels.
    auto canvas = [&] {
        QImage image(QSize(120, 60) * pixelsPerMm, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    };
    QImage drawn = canvas();
    {
        // The inner scope ends the painter before the image is compared.
        QPainter painter(&drawn);
        painter.scale(pixelsPerMm, pixelsPerMm);
        paintPage(painter, doc, 0);
    }
    QImage expected = canvas();
    {
        QPainter painter(&expected);
        painter.scale(pixelsPerMm, pixelsPerMm);
        // Fonts and boxes are in dots here, so this scale undoes the factor kDotsPerMm applied to
        // the boxes: a left edge at 2 mm still lands on pixel 16.
        painter.scale(1.0 / kDotsPerMm, 1.0 / kDotsPerMm);
        for (const Case& c : cases) {
            painter.setFont(qtFontFor(doc.fonts[static_cast<size_t>(c.font)]));
            painter.setPen(doc.fonts[static_cast<size_t>(c.font)].color);
            const QRectF box(c.box.topLeft() * kDotsPerMm, c.box.size() * kDotsPerMm);
            const Qt::Alignment align = c.align == 2 ? Qt::AlignRight : c.align == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
            QString text = QString::fromUtf8(c.text);
            // The document has one page, so number and count are both 1.
            text.replace(Document::PageNumberToken, QStringLiteral("1"))
                .replace(Document::PageCountToken, QStringLiteral("1"));
            // TextSingleLine turns the tab into a blank, and without TextShowMnemonic the
            // ampersand is drawn as it is.
            painter.drawText(box, align | Qt::AlignTop | Qt::TextSingleLine, text);
        }
    }
    // The comparison is exact, pixel by pixel; a shift by a fraction of a pixel can already make
    // it fail.
    if (drawn != expected) {
        const QByteArray keep = qgetenv("VARGO_REPORT_GRAB_DIR");
        if (!keep.isEmpty()) {
            drawn.save(QString::fromLocal8Bit(keep) + QStringLiteral("/texts-drawn.png"));
            expected.save(QString::fromLocal8Bit(keep) + QStringLiteral("/texts-expected.png"));
        }
        FAIL() << "the page differs from drawText's drawing (VARGO_REPORT_GRAB_DIR keeps both)";
    }
}

} // namespace

// The page file past the file-size limit ("ulimit -f"): the report fails
// naming its temporary file and the system's reason, not "Unknown error".
TEST(ReportPdf, PageFilePastTheFileSizeLimitNamesTheFileAndTheReason)
{
    struct rlimit saved { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, the "File
    // too large" expected in the message.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit low = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the limit back
    // to its saved value without privileges.
    low.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    QString message;
    {
        Document doc;
        doc.title = QStringLiteral("grande");
        try {
            // 200 pages of 4000 characters are 800,000 characters, far past the limit of 262,144
            // bytes, so the error comes in the middle of the loop.
            for (int i = 0; i < 200; ++i) {
                Primitive text;
                text.text = QString(4000, QLatin1Char('x'));
                doc.addPage().items.push_back(text);
            }
        } catch (const ReportError& e) {
            message = e.message();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // Checked only after the limit and the signal handler are back, since both hold for the whole
    // process and would affect later tests. If nothing was raised, the message is empty and both
    // checks fail.
    EXPECT_TRUE(message.contains(QStringLiteral("File too large"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral(".pages"))) << message.toStdString();
}
