// The report engine on real CUPS queues: the pages arrive as the PDF file's
// pages; the print dialog's queue, range and copies print the same way; a raw
// queue and the other failures send nothing.
#include "cups_test.h"
#include "testsupport.h"

#include <vargo/report/pagepainter.h>
#include <vargo/report/reportviewer.h>

#include <QFileInfo>
#include <QPrinter>

using namespace reporttest;
using cupstest::RawListener;
using cupstest::TestQueue;

namespace {

class ReportOnQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        VARGO_REQUIRE_CUPS();
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("relatorio.pdf"));
        r.report.printToPdf(file);
        pages = cupstest::pdfPages(file);
        ASSERT_EQ(pages, 3);
    }
    // The file's pages, as sorted lines each.
    QList<QStringList> fileLines(const QList<int>& pageNumbers) const
    {
        QList<QStringList> out;
        for (int p : pageNumbers)
            out << cupstest::pdfPageLines(file, p);
        return out;
    }
    static QList<QStringList> printedLines(int jobId)
    {
        QList<QStringList> out;
        const QString printed = cupstest::capturedPdf(jobId);
        for (int p = 1; p <= cupstest::pdfPages(printed); ++p)
            out << cupstest::pdfPageLines(printed, p);
        return out;
    }
    QTemporaryDir dir;
    ListingReport r;
    QString file;
    int pages = 0;
};

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ReportError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST_F(ReportOnQueue, PagesArriveAsThePdfFilesPages)
{
    const struct {
        const char* pages;
        int copies;
        QList<int> expected; // the file's pages, in the order they must arrive
    } cases[] = {
        {"", 1, {1, 2, 3}}, {"2-3", 2, {2, 3, 2, 3}}, // copies collated
    };
    for (const auto& c : cases) {
        vargo::print::JobSettings settings;
        settings.queue = cupstest::PdfQueue;
        settings.copies = c.copies;
        if (*c.pages)
            settings.pages = vargo::print::parsePages(QString::fromLatin1(c.pages));
        const auto sent = r.report.printToQueue(settings);
        EXPECT_EQ(sent.pages, c.expected.size() / c.copies);
        ASSERT_EQ(cupstest::waitForJob(sent.jobId).state, vargo::print::JobState::Completed);
        EXPECT_EQ(printedLines(sent.jobId), fileLines(c.expected)) << "pages '" << c.pages << "'";
        EXPECT_EQ(r.report.lastPrintJob()->jobId, sent.jobId);
    }
}

// The preview's Print: the report's print dialog (here its stand-in) chooses
// a queue, the current page and copies; the viewer names the job.
TEST_F(ReportOnQueue, PrintDialogChoiceFromTheViewer)
{
    const TestQueue queue = TestQueue::pdf();
    ReportViewer viewer;
    viewer.setReport(&r.report);
    viewer.printToDevices();
    viewer.gotoPage(3);
    r.report.printDialog = [&](QPrinter& printer, int) {
        printer.setPrinterName(queue.name());
        printer.setPrintRange(QPrinter::CurrentPage);
        printer.setCopyCount(2);
        return printer.printerName() == queue.name();
    };
    ASSERT_TRUE(viewer.print());
    ASSERT_TRUE(r.report.lastPrintJob().has_value());
    const auto sent = *r.report.lastPrintJob();
    EXPECT_EQ(sent.queue, queue.name());
    EXPECT_EQ(viewer.statusText(),
              QStringLiteral("Trabalho %1 enviado para a impressora %2 (1 página(s))").arg(sent.jobId).arg(queue.name()));
    ASSERT_EQ(cupstest::waitForJob(sent.jobId).state, vargo::print::JobState::Completed);
    EXPECT_EQ(printedLines(sent.jobId), fileLines({3, 3}));
    EXPECT_TRUE(printedLines(sent.jobId).first().contains(QStringLiteral("Página 3 de %1").arg(pages)));
}

TEST_F(ReportOnQueue, FailuresNameTheReportAndQueueAndSendNothing)
{
    RawListener listener;
    const TestQueue raw = TestQueue::raw(listener.deviceUri());
    const TestQueue stopped = TestQueue::pdf();
    stopped.stop(QStringLiteral("toner acabou"));
    const struct {
        QString queue;
        const char* pages;
        QString said;
    } cases[] = {
        {raw.name(), "",
         QStringLiteral("report 'Relatorio': printer '%1' is a raw queue (its device gets documents "
                        "untouched), so it cannot print a report's pages; choose a queue with a "
                        "driver, nothing was sent")
             .arg(raw.name())},
        {stopped.name(), "",
         QStringLiteral("report 'Relatorio': printer '%1' is stopped, nothing was sent (CUPS: toner "
                        "acabou; reasons: paused)")
             .arg(stopped.name())},
        {cupstest::PdfQueue, "4-9", QStringLiteral("report 'Relatorio': pages 4-9: the document has %1 page(s)").arg(pages)},
    };
    for (const auto& c : cases) {
        vargo::print::JobSettings settings;
        settings.queue = c.queue;
        if (*c.pages)
            settings.pages = vargo::print::parsePages(QString::fromLatin1(c.pages));
        const QStringList before = cupstest::jobsOn(c.queue);
        EXPECT_EQ(errorOf([&] { r.report.printToQueue(settings); }), c.said);
        EXPECT_FALSE(r.report.lastPrintJob().has_value());
        EXPECT_EQ(cupstest::jobsOn(c.queue), before);
    }
    EXPECT_TRUE(listener.received().isEmpty());
}
