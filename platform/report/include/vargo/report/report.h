#pragma once

#include <vargo/print/printqueue.h>
#include <vargo/report/band.h>
#include <vargo/report/components.h>
#include <vargo/report/document.h>
#include <vargo/report/pagesetup.h>
#include <vargo/report/reporterror.h>
#include <vargo/report/textmetrics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace vargo::report {

class DataPipeline;

// Where print() sends the pages.
enum class DeviceType { Screen, Printer, PDFFile };

// Receives the pages of a run on the screen device (the page viewer).
class ScreenDevice {
public:
    virtual ~ScreenDevice();
    virtual void receiveDocument(std::shared_ptr<const Document> document) = 0;
    // The attached report is being destroyed: forget it.
    virtual void reportDestroyed(Report* report) = 0;
};

// A banded report over a data pipeline. Bands are added as needed; a report
// without a pipeline prints its detail band once.
//
// A run: report beforePrint; page header (and column header) of page 1, which
// already see the first row; title; per row the headers of the groups that
// start, the detail, then the footers of the groups that end (the pipeline is
// stepped back so footers see the last row of their group); summary; the page
// footer of each page as the page is closed; report afterPrint. Page number
// and page count are filled in when the pages are drawn.
class Report {
public:
    explicit Report(QString name = {});
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& name() const { return m_name; }

    PageSetup pageSetup;

    DataPipeline* pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline* pipeline) { m_pipeline = pipeline; } // not owned

    // The band of a kind (not group bands), created on first use with the given height.
    Band& band(BandKind kind, const QString& name = {}, double height = 0);
    Band* findBand(BandKind kind) const;
    Band& title(const QString& name = {}, double height = 0) { return band(BandKind::Title, name, height); }
    Band& pageHeader(const QString& name = {}, double height = 0) { return band(BandKind::PageHeader, name, height); }
    Band& columnHeader(const QString& name = {}, double height = 0) { return band(BandKind::ColumnHeader, name, height); }
    Band& detail(const QString& name = {}, double height = 0) { return band(BandKind::Detail, name, height); }
    Band& columnFooter(const QString& name = {}, double height = 0) { return band(BandKind::ColumnFooter, name, height); }
    Band& pageFooter(const QString& name = {}, double height = 0) { return band(BandKind::PageFooter, name, height); }
    Band& summary(const QString& name = {}, double height = 0) { return band(BandKind::Summary, name, height); }

    // Groups nest in the order they are added, outermost first.
    Group& addGroup(const QString& name, const QString& field);
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }
    Group* group(const QString& name) const;

    // A component of this report or its sub-reports, by name; nullptr if none.
    Component* findComponent(const QString& name) const;
    template <class T> T* find(const QString& name) const { return dynamic_cast<T*>(findComponent(name)); }

    // Report events: beforePrint at the start of every run (before the first
    // band), afterPrint when the last page is done.
    std::function<void()> beforePrint;
    std::function<void()> afterPrint;

    // Formats values of components with a display format (or any value when
    // no pattern is set). Defaults to defaultFormatValue().
    ValueFormatter formatter;
    // Text measuring for memos and clipping; defaults to the installed fonts.
    std::shared_ptr<TextMetrics> textMetrics;

    // Device settings, kept after a run.
    DeviceType deviceType = DeviceType::Screen;
    QString outputFileName; // PDFFile
    bool showPrintDialog = true; // Printer
    // Stands in for the print dialog: receives the configured printer and the
    // page count, may change the printer (page range, copies, output file) and
    // returns false to cancel. When empty, the platform's print dialog shows.
    std::function<bool(QPrinter& printer, int pageCount)> printDialog;

    // Lays the report out: runs the events and returns the pages. Needs no
    // widget; uses the installed fonts unless textMetrics is set.
    std::shared_ptr<Document> generate();

    // Generates and sends the pages to the device chosen by deviceType.
    // Screen needs an attached screen device (the page viewer). Returns false
    // when the user cancelled the print dialog.
    bool print();
    // The Printer device: the print dialog (or printDialog), then the pages
    // into the file the dialog chose, or as a job on the CUPS queue it chose
    // with its page range and copies (printDocumentToQueue).
    bool printToPrinter(int currentPage = 1);
    void printToPdf(const QString& fileName);
    // Generates and prints the pages on a CUPS queue without a dialog.
    print::SubmittedJob printToQueue(const print::JobSettings& settings);
    // The last job a print queue accepted from this report; empty before one,
    // and after a print that went into a file or was cancelled.
    const std::optional<print::SubmittedJob>& lastPrintJob() const { return m_lastPrintJob; }

    ScreenDevice* screenDevice() const { return m_screen; }
    void setScreenDevice(ScreenDevice* device) { m_screen = device; }

    // The last document generated (null before the first run).
    std::shared_ptr<const Document> lastDocument() const { return m_last; }

private:
    QString m_name;
    DataPipeline* m_pipeline = nullptr;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Group>> m_groups;
    ScreenDevice* m_screen = nullptr;
    std::shared_ptr<const Document> m_last;
    std::optional<print::SubmittedJob> m_lastPrintJob;
    bool m_running = false;
};

} // namespace vargo::report
