#pragma once
// Where the commission window shows a report on screen. The library's
// preview window (registered with vargo::forms::setReportPreviewFactory) is
// used when there is one; until then the report engine's page viewer runs in a
// plain modal dialog. Callers go through this one function only.
class QWidget;

namespace vargo::report {
class Report;
}

namespace vargo::commission {

/// Generates the pages of `report` (device already set to Screen), then shows
/// them modally; returns when the preview closes. An exception of the run
/// (an error, a cancel) leaves before any window shows.
void ExibeRelatorioNaTela(QWidget* owner, report::Report& report);

} // namespace vargo::commission
