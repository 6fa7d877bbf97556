// The CUPS layer on a real scheduler: queues found and told apart, documents
// sent whole, failures named with the queue and CUPS's reason, and nothing
// left printing after a failure.
#include "cups_test.h"
#include "qt_print.h"

#include "vargo/print/printqueue.h"

#include <cups/cups.h>

#include <QFileInfo>

using namespace vargo::print;
using cupstest::RawListener;
using cupstest::TestQueue;

namespace {

QString failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const PrintError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

QList<int> pagesOf(const std::vector<int>& v)
{
    return QList<int>(v.begin(), v.end());
}

} // namespace

TEST(PageSelection, ReadsWhatIsTyped)
{
    const struct {
        const char* text;
        QList<int> pages; // 1-based; empty: refused
    } cases[] = {
        {"3", {3}},       {"2-5", {2, 3, 4, 5}}, {"1,3-4", {1, 3, 4}}, {"4,1", {1, 4}}, {"", {}},
        {"a", {}},        {"2-x", {}},           {"1;2", {}},          {"0", {}},       {"5-2", {}},
        {"\xd9\xa3", {}}, // ARABIC-INDIC DIGIT THREE
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        if (c.pages.isEmpty()) {
            const QString error = failureOf([&] { parsePages(text); });
            EXPECT_TRUE(error.contains(QStringLiteral("'%1' is not a page selection").arg(text)))
                << c.text << ": " << error.toStdString();
            continue;
        }
        QList<int> got;
        for (int p : selectPages(parsePages(text), 9))
            got << p + 1;
        EXPECT_EQ(got, c.pages) << c.text;
    }
}

TEST(PageSelection, StaysInsideTheDocument)
{
    EXPECT_EQ(pagesOf(selectPages({}, 3)), (QList<int>{0, 1, 2}));
    EXPECT_EQ(pagesOf(selectPages(parsePages(QStringLiteral("2-3")), 3)), (QList<int>{1, 2}));
    // Part of a range past the end prints nothing rather than what is there.
    EXPECT_EQ(failureOf([] { selectPages(parsePages(QStringLiteral("3-4")), 3); }),
              QStringLiteral("pages 3-4: the document has 3 page(s)"));
}

class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override { VARGO_REQUIRE_CUPS(); }
};

TEST_F(PrintQueue, FindsQueuesAndTellsRawFromDriven)
{
    RawListener listener;
    const TestQueue raw = TestQueue::raw(listener.deviceUri());
    const QueueInfo r = findQueue(raw.name());
    EXPECT_EQ(r.name, raw.name());
    EXPECT_TRUE(r.raw) << r.makeAndModel.toStdString();
    EXPECT_EQ(r.deviceUri, listener.deviceUri());
    EXPECT_FALSE(r.stopped());

    const QueueInfo pdf = findQueue(cupstest::PdfQueue);
    EXPECT_FALSE(pdf.raw);
    EXPECT_EQ(pdf.makeAndModel, QStringLiteral("Generic PDF Printer"));
    // No name: CUPS's default destination.
    EXPECT_EQ(findQueue(QString()).name, cupstest::PdfQueue);
}

TEST_F(PrintQueue, RawQueueGetsTheBytesUntouched)
{
    RawListener listener;
    const TestQueue queue = TestQueue::raw(listener.deviceUri());
    QByteArray document("\x1b@\x1bt\x01"
                        "A\xa0\x87\r\n\x0c",
                        11);
    for (int b = 0; b < 256; ++b)
        document += static_cast<char>(b);
    JobSettings settings;
    settings.queue = queue.name();
    settings.copies = 2;
    const SubmittedJob job = submit(readyQueue(queue.name()), document, RawFormat, settings, 1);
    EXPECT_GT(job.jobId, 0);
    EXPECT_EQ(job.queue, queue.name());
    EXPECT_TRUE(job.raw);
    EXPECT_EQ(cupstest::waitForJob(job.jobId).state, JobState::Completed);
    // Each copy is the document again, every byte as it was.
    EXPECT_EQ(listener.received(), document + document);
}

// Every way a print can fail says which queue and why, and leaves nothing to
// print: no job waiting, no byte at the printer.
TEST_F(PrintQueue, FailuresNameTheQueueAndCupsReasonAndSendNothing)
{
    RawListener listener;
    const TestQueue stopped = TestQueue::raw(listener.deviceUri());
    stopped.stop(QStringLiteral("paper jam in tray 2"));
    const TestQueue rejecting = TestQueue::raw(listener.deviceUri());
    rejecting.reject(QStringLiteral("printer being replaced"));
    const TestQueue driven = TestQueue::pdf();
    const QByteArray document("\x1b@text\x0c");
    const struct {
        QString queue;
        QString format;
        int copies;
        QStringList said;
    } cases[] = {
        {QStringLiteral("vargo-no-such-queue"),
         QString::fromLatin1(RawFormat),
         1,
         {QStringLiteral("printer 'vargo-no-such-queue' does not exist on the CUPS scheduler at ") + cupstest::socketPath(),
          QStringLiteral("(CUPS: The printer or class does not exist.)")}},
        {stopped.name(),
         QString::fromLatin1(RawFormat),
         1,
         {QStringLiteral("printer '%1' is stopped, nothing was sent").arg(stopped.name()),
          QStringLiteral("paper jam in tray 2"), QStringLiteral("paused")}},
        {rejecting.name(),
         QString::fromLatin1(RawFormat),
         1,
         {QStringLiteral("printer '%1' refused the job, nothing was sent").arg(rejecting.name()),
          QStringLiteral("is not accepting jobs")}},
        {driven.name(),
         QString::fromLatin1(RawFormat),
         10000,
         {QStringLiteral("printer '%1' refused the job").arg(driven.name()), QStringLiteral("copies")}},
        // Accepted, then the document is refused: the job is cancelled.
        {driven.name(),
         QStringLiteral("application/x-vargo-unknown"),
         1,
         {QStringLiteral("printer '%1': finishing the document of job").arg(driven.name()),
          QStringLiteral("the job was cancelled"), QStringLiteral("application/x-vargo-unknown")}},
    };
    for (const auto& c : cases) {
        const QString error = failureOf([&] {
            JobSettings settings;
            settings.queue = c.queue;
            settings.copies = c.copies;
            submit(readyQueue(c.queue), document, c.format.toLatin1().constData(), settings, 1);
        });
        for (const QString& s : c.said)
            EXPECT_TRUE(error.contains(s))
                << c.queue.toStdString() << ": '" << s.toStdString() << "' not in: " << error.toStdString();
    }
    EXPECT_TRUE(cupstest::jobsOn(stopped.name()).isEmpty());
    EXPECT_TRUE(cupstest::jobsOn(rejecting.name()).isEmpty());
    const QStringList cancelled = cupstest::jobsOn(driven.name());
    ASSERT_EQ(cancelled.size(), 1);
    EXPECT_EQ(cupstest::waitForJob(cancelled.first().toInt()).state, JobState::Canceled);
    EXPECT_FALSE(QFileInfo::exists(cupstest::capturedPdf(cancelled.first().toInt())));
    EXPECT_TRUE(listener.received().isEmpty());
}

TEST_F(PrintQueue, UnreachableSchedulerIsNamed)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("cups.sock"));
    cupsSetServer(missing.toLocal8Bit().constData());
    const QString error = failureOf([] { findQueue(QStringLiteral("vargo-pdf")); });
    const QString byDefault = failureOf([] { findQueue(QString()); });
    cupsSetServer(nullptr); // back to CUPS_SERVER
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot print on printer 'vargo-pdf': the CUPS scheduler at %1 cannot be "
                                                "reached (")
                                     .arg(missing)))
        << error.toStdString();
    EXPECT_TRUE(
        byDefault.startsWith(QStringLiteral("cannot print on the default printer: the CUPS scheduler at %1").arg(missing)))
        << byDefault.toStdString();
    EXPECT_EQ(findQueue(QString()).name, cupstest::PdfQueue);
}
