#pragma once
// What TF_Print_Form5::Preview needs of the report preview window: a fresh
// window per preview that runs modally on a report. The preview window's
// module registers the factory; the base windows do not depend on it.

#include <functional>
#include <memory>

namespace vargo::report {
class Report;
}

namespace vargo::forms {

class IReportPreview {
public:
    virtual ~IReportPreview();
    // Shows the report modally; returns when the window closes.
    virtual void Execute(vargo::report::Report* Report) = 0;
    // Shows the pages of the report's last run (Report::lastDocument)
    // without running it again: a caller that has generated the pages under
    // its own progress display. A report never run is run as by Execute.
    virtual void ExecuteLastRun(vargo::report::Report* Report) { Execute(Report); }
};

using ReportPreviewFactory = std::function<std::unique_ptr<IReportPreview>()>;

// Registers how Preview creates its window (F_Preview); an empty function
// unregisters. One per process, like the global windows of the library.
void setReportPreviewFactory(ReportPreviewFactory factory);
const ReportPreviewFactory& reportPreviewFactory();

} // namespace vargo::forms
