#include <vargo/report/pagepainter.h>
#include <vargo/report/reporterror.h>

namespace vargo::report {

print::SubmittedJob printDocumentToQueue(const Document& document, const print::JobSettings& settings)
{
    try {
        const print::QueueInfo queue = print::readyQueue(settings.queue);
        if (queue.raw)
            throw print::PrintError(
                QStringLiteral("printer '%1' is a raw queue (its device gets documents untouched), so it cannot print "
                               "a report's pages; choose a queue with a driver, nothing was sent")
                    .arg(queue.name));
        const std::vector<int> pages = print::selectPages(settings.pages, document.pageCount());
        if (pages.empty())
            throw print::PrintError(QStringLiteral("the report has no pages, nothing was sent"));
        return print::submit(queue, renderPdf(document, pages), print::PdfFormat, settings, static_cast<int>(pages.size()));
    } catch (const print::PrintError& e) {
        throw ReportError(QStringLiteral("report '%1': %2").arg(document.title, e.message()));
    }
}

} // namespace vargo::report
