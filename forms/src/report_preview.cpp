#include "vargo/forms/report_preview.h"

namespace vargo::forms {
namespace {

ReportPreviewFactory& factory()
{
    static ReportPreviewFactory f;
    return f;
}

} // namespace

IReportPreview::~IReportPreview() = default;

void setReportPreviewFactory(ReportPreviewFactory f)
{
    factory() = std::move(f);
}

const ReportPreviewFactory& reportPreviewFactory()
{
    return factory();
}

} // namespace vargo::forms
