#pragma once
// Each area of the host (mirrors, commission report, look-ups, contracts...)
// contributes its command-line jobs and its menu entries here. An area's
// file defines its two functions; this header is the only place that lists
// the areas.

#include "jobs.h"

#include <functional>
#include <vector>

class QMenu;
class QWidget;
class HostSession;

#define VARGO_HOST_AREA(area)                                                                                               \
    std::vector<Job> area##Jobs();                                                                                          \
    void area##Menu(QMenu* menu, HostSession& session, QWidget* parent);                                                    \
    void area##Demo(JobContext& context, const QString& outputDir, QStringList& written);

VARGO_HOST_AREA(mirror)
VARGO_HOST_AREA(commission)
VARGO_HOST_AREA(lookup)
VARGO_HOST_AREA(services)
VARGO_HOST_AREA(contracts)
VARGO_HOST_AREA(users)

#undef VARGO_HOST_AREA

/// Every area's jobs, in menu order.
std::vector<Job> areaJobs();
/// The demo job's part of every area: headless runs on the open session
/// that write files into `outputDir` and append their paths to `written`.
void areaDemos(JobContext& context, const QString& outputDir, QStringList& written);
/// One output of the demo: runs `make` (an exit code; an exception is a
/// failure too) and appends `path` to `written`, or to `context.failed` with
/// the reason, after naming it on standard error. The demo goes on with its
/// other outputs either way.
void demoOutput(JobContext& context, QStringList& written, const QString& path, const std::function<int()>& make);
/// Adds every area's menu entries to `menu`, in the same order.
void areaMenus(QMenu* menu, HostSession& session, QWidget* parent);
