#pragma once
// Printing tests run on the private CUPS scheduler of scripts/cups-test-scheduler
// (the CTest fixture vargo_cups starts it in VARGO_CUPS_TEST_DIR; VARGO_CUPS_DIR
// names another one). Its queue vargo-pdf, the default destination, renders
// every job to PDF with a real driver and keeps what reaches the device as
// capture/job-ID.pdf; raw queues are added by the tests, each on a listener
// of its own that keeps the bytes the scheduler's socket backend sends.
//
// A test starts with VARGO_REQUIRE_CUPS(): it fails when the scheduler does
// not answer, and skips (saying so) only when VARGO_NO_CUPS=1 is set.

#include "vargo/print/printqueue.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace cupstest {

inline QString schedulerDir()
{
    const QString env = qEnvironmentVariable("VARGO_CUPS_DIR");
    return env.isEmpty() ? QStringLiteral(VARGO_CUPS_TEST_DIR_DEFAULT) : env;
}

inline QString socketPath()
{
    return schedulerDir() + QStringLiteral("/cups.sock");
}

struct Ran {
    int exitCode = -1;
    QString output; // standard output and error together
};

// Runs a CUPS command with an argument list (no shell) on the private scheduler.
inline Ran run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, program + QStringLiteral(" did not finish")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// Points this process (libcups, Qt's CUPS support and every program started
// from here) at the private scheduler. Empty when it answers, else why not.
inline QString connectScheduler()
{
    qputenv("CUPS_SERVER", socketPath().toLocal8Bit());
    const Ran r = run(QStringLiteral("lpstat"), {QStringLiteral("-r")});
    if (r.exitCode == 0 && r.output.contains(QLatin1String("scheduler is running")))
        return {};
    return QStringLiteral("the private CUPS scheduler at %1 does not answer (%2); ctest starts it with the fixture "
                          "vargo_cups, by hand: scripts/cups-test-scheduler start %3")
        .arg(socketPath(), r.output.trimmed(), schedulerDir());
}

#define VARGO_REQUIRE_CUPS()                                                                                                \
    do {                                                                                                                    \
        const QString vargoCupsWhy = cupstest::connectScheduler();                                                          \
        if (!vargoCupsWhy.isEmpty()) {                                                                                      \
            if (qEnvironmentVariable("VARGO_NO_CUPS") == QLatin1String("1"))                                                \
                GTEST_SKIP() << "VARGO_NO_CUPS=1: " << vargoCupsWhy.toStdString();                                          \
            FAIL() << vargoCupsWhy.toStdString();                                                                           \
        }                                                                                                                   \
    } while (0)

// The queue the scheduler script adds: a PDF driver, captured into a folder.
inline const QString PdfQueue = QStringLiteral("vargo-pdf");

// A queue name of this process's own.
inline QString uniqueQueue(const char* what)
{
    static std::atomic<int> n{0};
    return QStringLiteral("vargo-%1-%2-%3").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid()).arg(++n);
}

// A TCP listener on 127.0.0.1 (a free port) that keeps every byte it is sent,
// as a JetDirect printer would print them. It reads on a thread of its own.
class RawListener {
public:
    RawListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 4) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
            return;
        }
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { loop(); });
    }
    ~RawListener()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    quint16 port() const { return m_port; }
    QString deviceUri() const { return QStringLiteral("socket://127.0.0.1:%1").arg(m_port); }
    QByteArray received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void loop()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                continue;
            QByteArray data;
            char buffer[65536];
            while (!m_stop) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 100) <= 0)
                    continue;
                const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                data.append(buffer, n);
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received += data;
            }
            ::close(c); // the backend waits for this before it reports the job done
        }
    }

    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_received;
    std::thread m_thread;
};

// A queue added for one test and deleted after it.
class TestQueue {
public:
    // A raw queue (no driver) whose device is `deviceUri`.
    static TestQueue raw(const QString& deviceUri)
    {
        TestQueue q(uniqueQueue("raw"));
        q.add({QStringLiteral("-v"), deviceUri, QStringLiteral("-m"), QStringLiteral("raw"), QStringLiteral("-E")});
        return q;
    }
    // A queue with the PDF driver, captured like vargo-pdf.
    static TestQueue pdf()
    {
        TestQueue q(uniqueQueue("pdf"));
        q.add({QStringLiteral("-v"), QStringLiteral("vargo-capture:%1/capture").arg(schedulerDir()), QStringLiteral("-P"),
               QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"), QStringLiteral("-E")});
        return q;
    }
    TestQueue(TestQueue&& other) noexcept : m_name(std::move(other.m_name)) { other.m_name.clear(); }
    TestQueue& operator=(TestQueue&&) = delete;
    ~TestQueue()
    {
        if (!m_name.isEmpty())
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name});
    }
    const QString& name() const { return m_name; }

    // As an operator does: cupsdisable -r REASON (jobs wait), cupsreject -r REASON (jobs refused).
    void stop(const QString& reason) const
    {
        expectOk(QStringLiteral("cupsdisable"), {QStringLiteral("-r"), reason, m_name});
    }
    void reject(const QString& reason) const
    {
        expectOk(QStringLiteral("cupsreject"), {QStringLiteral("-r"), reason, m_name});
    }

private:
    explicit TestQueue(QString name) : m_name(std::move(name)) { }
    void add(QStringList args) const
    {
        args.prepend(m_name);
        args.prepend(QStringLiteral("-p"));
        expectOk(QStringLiteral("lpadmin"), args);
    }
    static void expectOk(const QString& program, const QStringList& args)
    {
        const Ran r = run(program, args);
        EXPECT_EQ(r.exitCode, 0) << program.toStdString() << ' ' << args.join(u' ').toStdString() << ": "
                                 << r.output.toStdString();
    }
    QString m_name;
};

// Waits until the job is finished (completed, cancelled or aborted): at most
// two minutes, polling; the state it had last is returned.
inline vargo::print::JobStatus waitForJob(int jobId)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    vargo::print::JobStatus status;
    while (std::chrono::steady_clock::now() < deadline) {
        status = vargo::print::jobStatus(jobId);
        if (status.finished())
            return status;
        QThread::msleep(50);
    }
    ADD_FAILURE() << "job " << jobId << " still " << vargo::print::jobStateName(status.state).toStdString()
                  << " after two minutes: " << status.printerMessage.toStdString();
    return status;
}

// What reached the device of a PDF-driver queue for a job, after it completed.
inline QString capturedPdf(int jobId)
{
    return QStringLiteral("%1/capture/job-%2.pdf").arg(schedulerDir()).arg(jobId);
}

// Ids of every job the scheduler holds for `queue`, finished ones included.
inline QStringList jobsOn(const QString& queue)
{
    const Ran r = run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue});
    QStringList ids;
    for (const QString& line : r.output.split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(queue + u'-'))
            ids << line.section(u' ', 0, 0).mid(queue.size() + 1);
    return ids;
}

// ---- PDF read back with poppler

inline int pdfPages(const QString& path)
{
    const Ran r = run(QStringLiteral("pdfinfo"), {path});
    for (const QString& line : r.output.split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    ADD_FAILURE() << "pdfinfo " << path.toStdString() << ": " << r.output.toStdString();
    return -1;
}

// The text of page `page` (1-based) as sorted lines: a driver may rotate or
// scale a page onto its paper, which changes the order pdftotext reads the
// lines in but not the lines.
inline QStringList pdfPageLines(const QString& path, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path,
             QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (!line.trimmed().isEmpty() && line.trimmed() != QLatin1String("\f"))
            lines << line.trimmed().remove(u'\f');
    lines.sort();
    return lines;
}

} // namespace cupstest
