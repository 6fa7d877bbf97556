#pragma once
// Print queues of the CUPS scheduler: finding a queue, sending it one finished
// document as a job, following the job. The text printer and the report
// engine print through this; neither talks to CUPS on its own.
//
// The scheduler is the one libcups picks: CUPS_SERVER (a host[:port] or the
// path of a local socket), else ~/.cups/client.conf, else the local one.

#include <QByteArray>
#include <QPageRanges>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace vargo::print {

// Every failure of a print: the message names the queue (or "the default
// printer") and gives CUPS's own reason.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) { }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Document formats sent to a queue.
inline constexpr char RawFormat[] = "application/vnd.cups-raw"; // bytes for the device, untouched
inline constexpr char PdfFormat[] = "application/pdf"; // pages, for the queue's driver

// What a print dialog or the command line chose for one job.
struct JobSettings {
    QString queue; // empty: CUPS's default destination
    int copies = 1; // passed to CUPS as it is (CUPS checks its range)
    bool collate = true; // with several copies: 1,2,3,1,2,3 rather than 1,1,2,2,3,3
    QPageRanges pages; // 1-based page numbers; empty: every page
    QString title; // the job's name in the queue
};

// A queue as the scheduler describes it.
struct QueueInfo {
    QString name;
    QString makeAndModel;
    QString deviceUri;
    // A raw queue has no driver: CUPS hands every document to the device as
    // it is (a dot-matrix printer, a JetDirect socket:// device). Any other
    // queue renders the pages it gets with its driver.
    bool raw = false;
    int state = 3; // IPP printer-state: 3 idle, 4 printing, 5 stopped
    bool accepting = true; // printer-is-accepting-jobs
    QString stateMessage; // printer-state-message (the reason an operator gave)
    QStringList stateReasons; // printer-state-reasons, without "none"

    bool stopped() const { return state == 5; }
};

// A job the scheduler accepted.
struct SubmittedJob {
    QString queue;
    int jobId = 0;
    bool raw = false; // sent as raw bytes (else as PDF pages)
    int pages = 0; // pages in the document sent, one copy
    int copies = 1;
};

// The line a window shows for an accepted job (the users' language).
QString sentText(const SubmittedJob& job);

// The scheduler libcups talks to, as it names it (a host or a socket path).
QString schedulerName();

// Looks a queue up; an empty name asks for CUPS's default destination.
// Throws PrintError when the scheduler cannot be reached, the queue does not
// exist or no default destination is set.
QueueInfo findQueue(const QString& name);

// As findQueue, and refuses a queue that cannot print now: a stopped queue
// (its jobs would wait) throws PrintError with the operator's reason.
QueueInfo readyQueue(const QString& name);

// Sends `document` (complete, of MIME type `format`) to `queue` as one job
// with the settings' title, copies and collation; the page selection is the
// caller's to apply before. When the scheduler refuses the job or any part
// of the upload, a job already created is cancelled and purged, so nothing of
// it prints, and PrintError says why.
SubmittedJob submit(const QueueInfo& queue, const QByteArray& document, const char* format, const JobSettings& settings,
                    int pages);

// The 0-based indexes of the pages `ranges` selects in a document of
// `pageCount` pages, ascending; every page when `ranges` is empty. Throws
// PrintError when a range reaches past the document (nothing is printed
// then, rather than part of what was asked).
std::vector<int> selectPages(const QPageRanges& ranges, int pageCount);

// Parses a page selection as typed: "3", "2-5", "1,3-4". Throws PrintError
// naming the text when it is not one.
QPageRanges parsePages(const QString& text);

// ---- Following a job

enum class JobState { Pending = 3, Held = 4, Processing = 5, Stopped = 6, Canceled = 7, Aborted = 8, Completed = 9 };

struct JobStatus {
    JobState state = JobState::Pending;
    QStringList reasons; // job-state-reasons
    QString printerMessage; // job-printer-state-message (what the backend last said)

    bool finished() const { return state >= JobState::Canceled; }
};

// The state of job `jobId` on the scheduler. Throws PrintError.
JobStatus jobStatus(int jobId);

QString jobStateName(JobState state);

} // namespace vargo::print
