#include "vargo/print/printqueue.h"

#include <QCoreApplication>

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace vargo::print {

namespace {

// CUPS names a queue without a driver so (the scheduler sets it for every
// queue that has neither a PPD nor a remote printer behind it).
constexpr char RawMakeAndModel[] = "Local Raw Printer";

QString label(const QString& queue)
{
    return queue.isEmpty() ? QStringLiteral("the default printer") : QStringLiteral("printer '%1'").arg(queue);
}

QString cupsReason()
{
    const char* text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("no reason given");
}

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// A connection of our own to the scheduler, so a failed request cannot leave
// a shared one half-way through a document.
Http connectScheduler(const QString& what)
{
    errno = 0;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http) {
        const QString why = errno ? QString::fromLocal8Bit(std::strerror(errno)) : cupsReason();
        throw PrintError(QStringLiteral("cannot print on %1: the CUPS scheduler at %2 cannot be reached (%3)")
                             .arg(what, schedulerName(), why));
    }
    return Http(http);
}

QString option(const cups_dest_t* dest, const char* name)
{
    return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
}

// printer-state-message is not among what cupsGetNamedDest asks for: it is
// the reason an operator gave when stopping or rejecting, asked for here.
QString stateMessage(http_t* http, const QString& printerUri)
{
    if (printerUri.isEmpty())
        return {};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
    const Ipp response(cupsDoRequest(http, request, "/"));
    if (!response)
        return {};
    ipp_attribute_t* attr = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT);
    return attr ? QString::fromUtf8(ippGetString(attr, 0, nullptr)).trimmed() : QString();
}

QString stateReasonText(const QueueInfo& q)
{
    QStringList parts;
    if (!q.stateMessage.isEmpty())
        parts << q.stateMessage;
    if (!q.stateReasons.isEmpty())
        parts << QStringLiteral("reasons: %1").arg(q.stateReasons.join(QStringLiteral(", ")));
    return parts.isEmpty() ? QStringLiteral("no reason given") : parts.join(QStringLiteral("; "));
}

} // namespace

QString sentText(const SubmittedJob& job)
{
    return QCoreApplication::translate("vargo::print", "Trabalho %1 enviado para a impressora %2 (%3 página(s))")
        .arg(job.jobId)
        .arg(job.queue)
        .arg(job.pages);
}

QString schedulerName()
{
    return QString::fromUtf8(cupsServer());
}

QueueInfo findQueue(const QString& name)
{
    const QString what = label(name);
    const Http http = connectScheduler(what);
    const QByteArray utf8 = name.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(http.get(), name.isEmpty() ? nullptr : utf8.constData(), nullptr);
    if (!dest) {
        const ipp_status_t status = cupsLastError();
        const QString why = cupsReason();
        if (name.isEmpty())
            throw PrintError(QStringLiteral("no default printer is set on the CUPS scheduler at %1 (CUPS: %2)")
                                 .arg(schedulerName(), why));
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            throw PrintError(QStringLiteral("printer '%1' does not exist on the CUPS scheduler at %2 (CUPS: %3)")
                                 .arg(name, schedulerName(), why));
        throw PrintError(QStringLiteral("cannot look up printer '%1' on the CUPS scheduler at %2 (CUPS: %3)")
                             .arg(name, schedulerName(), why));
    }
    QueueInfo q;
    q.name = QString::fromUtf8(dest->name);
    q.makeAndModel = option(dest, "printer-make-and-model");
    q.deviceUri = option(dest, "device-uri");
    q.raw = q.makeAndModel == QLatin1String(RawMakeAndModel);
    bool ok = false;
    const int state = option(dest, "printer-state").toInt(&ok);
    q.state = ok ? state : 3;
    q.accepting = option(dest, "printer-is-accepting-jobs") != QLatin1String("false");
    for (const QString& r : option(dest, "printer-state-reasons").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (r.trimmed() != QLatin1String("none"))
            q.stateReasons << r.trimmed();
    const QString uri = option(dest, "printer-uri-supported");
    cupsFreeDests(1, dest);
    if (q.stopped() || !q.accepting)
        q.stateMessage = stateMessage(http.get(), uri);
    return q;
}

QueueInfo readyQueue(const QString& name)
{
    QueueInfo q = findQueue(name);
    if (q.stopped())
        throw PrintError(
            QStringLiteral("printer '%1' is stopped, nothing was sent (CUPS: %2)").arg(q.name, stateReasonText(q)));
    return q;
}

SubmittedJob submit(const QueueInfo& queue, const QByteArray& document, const char* format, const JobSettings& settings,
                    int pages)
{
    const QString what = label(queue.name);
    const Http http = connectScheduler(what);
    const QByteArray name = queue.name.toUtf8();
    const QByteArray title = (settings.title.isEmpty() ? QStringLiteral("vargo") : settings.title).toUtf8();

    int numOptions = 0;
    cups_option_t* options = nullptr;
    numOptions = cupsAddOption("copies", QByteArray::number(settings.copies).constData(), numOptions, &options);
    if (settings.copies > 1)
        numOptions = cupsAddOption("collate", settings.collate ? "true" : "false", numOptions, &options);
    const int jobId = cupsCreateJob(http.get(), name.constData(), title.constData(), numOptions, options);
    cupsFreeOptions(numOptions, options);
    if (jobId <= 0)
        throw PrintError(
            QStringLiteral("printer '%1' refused the job, nothing was sent (CUPS: %2)").arg(queue.name, cupsReason()));

    // From here on the job exists: any failure cancels it before reporting.
    auto fail = [&](const QString& step) {
        const QString why = cupsReason();
        QString cancelled = QStringLiteral("the job was cancelled");
        try {
            const Http other = connectScheduler(what);
            if (cupsCancelJob2(other.get(), name.constData(), jobId, 0) > IPP_STATUS_OK_CONFLICTING)
                cancelled = QStringLiteral("cancelling the job failed too: %1").arg(cupsReason());
        } catch (const PrintError& e) {
            cancelled = QStringLiteral("cancelling the job failed too: %1").arg(e.message());
        }
        throw PrintError(QStringLiteral("printer '%1': %2 of job %3 failed, %4 (CUPS: %5)")
                             .arg(queue.name, step, QString::number(jobId), cancelled, why));
    };
    if (cupsStartDocument(http.get(), name.constData(), jobId, title.constData(), format, 1) != HTTP_STATUS_CONTINUE)
        fail(QStringLiteral("starting the document"));
    constexpr qsizetype Chunk = 64 * 1024;
    for (qsizetype at = 0; at < document.size(); at += Chunk) {
        const qsizetype length = std::min(Chunk, document.size() - at);
        if (cupsWriteRequestData(http.get(), document.constData() + at, static_cast<size_t>(length)) != HTTP_STATUS_CONTINUE)
            fail(QStringLiteral("sending the document"));
    }
    if (cupsFinishDocument(http.get(), name.constData()) > IPP_STATUS_OK_CONFLICTING)
        fail(QStringLiteral("finishing the document"));

    SubmittedJob job;
    job.queue = queue.name;
    job.jobId = jobId;
    job.raw = std::strcmp(format, RawFormat) == 0;
    job.pages = pages;
    job.copies = settings.copies;
    return job;
}

std::vector<int> selectPages(const QPageRanges& ranges, int pageCount)
{
    std::vector<int> pages;
    if (ranges.isEmpty()) {
        for (int p = 0; p < pageCount; ++p)
            pages.push_back(p);
        return pages;
    }
    if (ranges.firstPage() < 1 || ranges.lastPage() > pageCount)
        throw PrintError(QStringLiteral("pages %1: the document has %2 page(s)").arg(ranges.toString()).arg(pageCount));
    for (const QPageRanges::Range& r : ranges.toRangeList())
        for (int p = r.from; p <= r.to; ++p)
            pages.push_back(p - 1);
    return pages;
}

QPageRanges parsePages(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool valid = !trimmed.isEmpty();
    for (QChar c : trimmed)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'-' && c != u',' && c != u' ')
            valid = false;
    QPageRanges ranges;
    if (valid)
        ranges = QPageRanges::fromString(trimmed);
    if (ranges.isEmpty())
        throw PrintError(QStringLiteral("'%1' is not a page selection (pages like 3, 2-5 or 1,3-4)").arg(text));
    return ranges;
}

JobStatus jobStatus(int jobId)
{
    const Http http = connectScheduler(QStringLiteral("job %1").arg(jobId));
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", jobId);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const Ipp response(cupsDoRequest(http.get(), request, "/"));
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        throw PrintError(QStringLiteral("cannot read the state of job %1 on the CUPS scheduler at %2 (CUPS: %3)")
                             .arg(QString::number(jobId), schedulerName(), cupsReason()));
    JobStatus status;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM))
        status.state = static_cast<JobState>(std::clamp(ippGetInteger(a, 0), 3, 9));
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(a); ++i)
            status.reasons << QString::fromUtf8(ippGetString(a, i, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-printer-state-message", IPP_TAG_TEXT))
        status.printerMessage = QString::fromUtf8(ippGetString(a, 0, nullptr));
    return status;
}

QString jobStateName(JobState state)
{
    switch (state) {
    case JobState::Pending:
        return QStringLiteral("pending");
    case JobState::Held:
        return QStringLiteral("held");
    case JobState::Processing:
        return QStringLiteral("processing");
    case JobState::Stopped:
        return QStringLiteral("stopped");
    case JobState::Canceled:
        return QStringLiteral("canceled");
    case JobState::Aborted:
        return QStringLiteral("aborted");
    case JobState::Completed:
        return QStringLiteral("completed");
    }
    return QStringLiteral("unknown");
}

} // namespace vargo::print
