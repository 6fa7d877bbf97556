// The host program printing on CUPS queues from the command line, on the
// tests' private scheduler: a mirror on a raw queue is the .prn file byte for
// byte, a mirror or a report on a driven queue arrives as the PDF file's
// pages, and every failure exits non-zero naming the queue and CUPS's reason
// with nothing sent.

#include "cups_test.h"
#include "host_run.h"

#include <QRegularExpression>

using cupstest::RawListener;
using cupstest::TestQueue;

namespace {

// A test gets its reference by running the host with --output, then runs it again with --printer
// and compares what the queue delivered with that file. jobOf links the two halves: it takes the
// job id from the host's own output, and expectPages waits for that job before it reads the
// captured pages.
class HostPrint : public DemoDatabaseSuite {
protected:
    void SetUp() override { VARGO_REQUIRE_CUPS(); }

    // The invoices are fixed, so a mirror here is two pages long, which the page selections in the
    // tests count on. `how` goes last and carries the destination and its options.
    static HostRun mirror(const QStringList& how, const std::vector<std::pair<QString, QString>>& env = {})
    {
        return runHost(QStringList{"--db", db, "mirror", "--layout", "palmeno", "--invoices", "1,3"} + how, env);
    }
    // A period of a hundred years, so the report does not hinge on the exact dates of the demo
    // data.
    static HostRun commission(const QStringList& how)
    {
        return runHost(QStringList{"--db", db, "commission", "--from", "01/01/2000", "--to", "31/12/2099"} + how);
    }
    // The job id the host reported, with the queue.
    static int jobOf(const HostRun& r, const QString& queue)
    {
        // The queue name must be free of spaces, and the space after the digits makes sure the
        // whole number is taken: "Printed on vargo-pdf: CUPS job 12 " gives "vargo-pdf" and 12.
        static const QRegularExpression re(QStringLiteral("Printed on (\\S+): CUPS job (\\d+) "));
        const auto m = re.match(r.out);
        // EXPECT and not ASSERT, because gtest's ASSERT macros cannot be used in a function that
        // returns a value. Without a match the captures are empty and the id returned is 0.
        EXPECT_TRUE(m.hasMatch()) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(m.captured(1), queue);
        return m.captured(2).toInt();
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // An unreadable file gives a marker instead of an empty array, which would otherwise
        // compare equal to a job that delivered no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // A page's lines with the time of printing (dd/mm/yyyy hh:mm) blanked:
    // the file and the printed job are two runs, a minute may turn between.
    static QStringList pageLines(const QString& pdf, int page)
    {
        static const QRegularExpression when(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
        QStringList lines = cupstest::pdfPageLines(pdf, page);
        for (QString& line : lines)
            line.replace(when, QStringLiteral("<printed at>"));
        // Sorting leaves the order of the extracted lines out of the comparison. Repeated lines
        // are kept, so a missing or doubled line still shows, but text that only moved on the page
        // does not.
        lines.sort();
        return lines;
    }
    // Each page of the captured job against the file's pages `expected`.
    static void expectPages(int jobId, const QString& file, const QList<int>& expected, const char* what)
    {
        // The job must be complete before its captured PDF is read. A failed ASSERT leaves only
        // this helper; the calling test carries on with its next statement.
        ASSERT_EQ(cupstest::waitForJob(jobId).state, vargo::print::JobState::Completed) << what;
        const QString printed = cupstest::capturedPdf(jobId);
        ASSERT_EQ(cupstest::pdfPages(printed), expected.size()) << what;
        // `expected` holds page numbers of the file, counted from 1, in the order they should come
        // out of the printer. With {1, 2, 1, 2}, the third printed page is compared with page 1 of
        // the file.
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(pageLines(printed, i + 1), pageLines(file, expected[i])) << what << ", page " << i + 1;
    }
};

} // namespace

TEST_F(HostPrint, MirrorOnARawQueueIsThePrnFileByteForByte)
{
    const QString prn = dir->filePath("espelho.prn");
    ASSERT_EQ(mirror({"--output", prn}).exitCode, 0);
    const QByteArray file = readFile(prn);
    // Two copies are expected as the file's bytes twice in a row, with nothing before, between or
    // after them.
    const struct {
        QStringList options;
        QByteArray expected;
    } cases[] = {
        {{}, file},
        {{"--copies", "2"}, file + file},
    };
    for (const auto& c : cases) {
        // A listener and a queue for each case, so that received() holds the bytes of this case
        // alone.
        RawListener listener;
        const TestQueue queue = TestQueue::raw(listener.deviceUri());
        const HostRun r = mirror(QStringList{"--printer", queue.name()} + c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(
            r.out.contains(QStringLiteral("2 invoice(s), layout Palmeno. Printed on %1: CUPS job ").arg(queue.name())))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String("raw ESC/P"))) << r.out.toStdString();
        // Waiting for the job comes before received() is read; otherwise some of the bytes could
        // still be on their way.
        EXPECT_EQ(cupstest::waitForJob(jobOf(r, queue.name())).state, vargo::print::JobState::Completed);
        EXPECT_EQ(listener.received(), c.expected) << c.options.join(u' ').toStdString();
    }
}

TEST_F(HostPrint, MirrorOnADrivenQueueArrivesAsThePdfFilesPages)
{
    const QString pdf = dir->filePath("espelho.pdf");
    ASSERT_EQ(mirror({"--output", pdf}).exitCode, 0);
    // --printer without a queue: CUPS's default destination.
    const HostRun all = mirror({"--printer"});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // The queue passed to jobOf checks the default too: the command line named none, so the host
    // itself must have reported this one.
    expectPages(jobOf(all, cupstest::PdfQueue), pdf, {1, 2}, "every page");
    const HostRun second = mirror({"--printer", cupstest::PdfQueue, "--pages", "2"});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    // The job must hold a single page, equal to page 2 of the file.
    expectPages(jobOf(second, cupstest::PdfQueue), pdf, {2}, "--pages 2");
}

TEST_F(HostPrint, CommissionReportArrivesAsThePdfFilesPages)
{
    const QString pdf = dir->filePath("comissoes.pdf");
    ASSERT_EQ(commission({"--synthetic", "--output", pdf}).exitCode, 0);
    const int pages = cupstest::pdfPages(pdf);
    // The selection 1-2 further down needs at least two pages; a shorter report would make it fail
    // for another reason.
    ASSERT_GE(pages, 2);
    QList<int> every;
    for (int p = 1; p <= pages; ++p)
        every << p;
    const HostRun r = commission({"--synthetic", "--printer", cupstest::PdfQueue});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Report of %1 page(s). Printed on vargo-pdf: CUPS job ").arg(pages)))
        << r.out.toStdString();
    expectPages(jobOf(r, cupstest::PdfQueue), pdf, every, "every page");
    const HostRun some = commission({"--synthetic", "--printer", cupstest::PdfQueue, "--pages", "1-2", "--copies", "2"});
    ASSERT_EQ(some.exitCode, 0) << some.err.toStdString();
    // Copies come out as whole sets, 1, 2, 1, 2, and not as 1, 1, 2, 2.
    expectPages(jobOf(some, cupstest::PdfQueue), pdf, {1, 2, 1, 2}, "--pages 1-2 --copies 2");
}

TEST_F(HostPrint, FailuresExitNonZeroNamingTheQueueAndSendNothing)
{
    // The three queues share one listener, so a byte sent through whichever of them ends up in the
    // same received().
    RawListener listener;
    const TestQueue raw = TestQueue::raw(listener.deviceUri());
    const TestQueue stopped = TestQueue::raw(listener.deviceUri());
    // The reason given here must come back word for word, accents included, in the message
    // expected for the stopped queue.
    stopped.stop(QStringLiteral("cabeça de impressão quente"));
    const TestQueue rejecting = TestQueue::raw(listener.deviceUri());
    rejecting.reject(QStringLiteral("em manutenção"));
    QTemporaryDir nowhere;
    // Nothing creates this file in the new folder, so a scheduler address pointing to it cannot be
    // reached.
    const QString missingSocket = nowhere.filePath("cups.sock");
    const QString mirrorNot = QStringLiteral("vargo-host: error: mirror not printed: text printer: ");
    const struct {
        const char* name;
        bool report;
        QStringList options;
        std::vector<std::pair<QString, QString>> env;
        // In this table 1 means the command was understood but the printing failed, and 2 means
        // the command line itself was refused.
        int exitCode;
        // Searched for as a part of standard error, so an entry may stop early, as those ending in
        // "(CUPS: " do where the rest is CUPS's own wording.
        QString said;
    } cases[] = {
        {"no such queue",
         false,
         {"--printer", "vargo-sem-fila"},
         {},
         1,
         mirrorNot
             + QStringLiteral("printer 'vargo-sem-fila' does not exist on the CUPS scheduler at %1 (CUPS: The "
                              "printer or class does not exist.)")
                   .arg(cupstest::socketPath())},
        {"stopped queue",
         false,
         {"--printer", stopped.name()},
         {},
         1,
         mirrorNot
             + QStringLiteral("printer '%1' is stopped, nothing was sent (CUPS: cabeça de impressão quente; "
                              "reasons: paused)")
                   .arg(stopped.name())},
        {"queue refusing jobs",
         false,
         {"--printer", rejecting.name()},
         {},
         1,
         mirrorNot + QStringLiteral("printer '%1' refused the job, nothing was sent (CUPS: ").arg(rejecting.name())},
        {"copies CUPS refuses",
         false,
         {"--printer", raw.name(), "--copies", "10000"},
         {},
         1,
         mirrorNot + QStringLiteral("printer '%1' refused the job, nothing was sent (CUPS: ").arg(raw.name())},
        {"scheduler out of reach",
         false,
         {"--printer", raw.name()},
         {{"CUPS_SERVER", missingSocket}},
         1,
         mirrorNot
             + QStringLiteral("cannot print on printer '%1': the CUPS scheduler at %2 cannot be reached (")
                   .arg(raw.name(), missingSocket)},
        {"pages past the end",
         false,
         {"--printer", raw.name(), "--pages", "2-3"},
         {},
         1,
         mirrorNot + QStringLiteral("pages 2-3: the document has 2 page(s)")},
        {"report on a raw queue",
         true,
         {"--printer", raw.name()},
         {},
         1,
         QStringLiteral("vargo-host: error: report 'Relatorio': printer '%1' is a raw queue").arg(raw.name())},
        {"no copies",
         false,
         {"--printer", raw.name(), "--copies", "0"},
         {},
         2,
         QStringLiteral("vargo-host: --copies needs a number of copies from 1, got 0")},
        {"not a page selection",
         false,
         {"--printer", raw.name(), "--pages", "2-x"},
         {},
         2,
         QStringLiteral("vargo-host: --pages: '2-x' is not a page selection")},
        {"copies without a printer",
         false,
         {"--output", dir->filePath("x.prn"), "--copies", "2"},
         {},
         2,
         QStringLiteral("vargo-host: --copies and --pages go with --printer")},
        {"a printer and a file",
         false,
         {"--printer", raw.name(), "--output", dir->filePath("x.prn")},
         {},
         2,
         QStringLiteral("vargo-host: mirror needs --layout NAME --invoices N1,N2,... and either --output FILE or "
                        "--printer [QUEUE]")},
    };
    for (const auto& c : cases) {
        // commission() takes no environment, so a case with `report` set must leave `env` empty or
        // it would be ignored.
        const HostRun r = c.report ? commission(c.options) : mirror(c.options, c.env);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.said))
            << c.name << ": expected '" << c.said.toStdString() << "' in: " << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QLatin1String("Printed on"))) << c.name;
    }
    // A job waiting on the stopped queue would not reach the listener, so the queues are asked as
    // well as the listener.
    for (const TestQueue* q : {&raw, &stopped, &rejecting})
        EXPECT_TRUE(cupstest::jobsOn(q->name()).isEmpty()) << q->name().toStdString();
    EXPECT_TRUE(listener.received().isEmpty());
    // Two of the refused command lines name this file; neither may leave it behind.
    EXPECT_FALSE(QFile::exists(dir->filePath("x.prn")));
}
