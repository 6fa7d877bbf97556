// Host jobs and menu entries of this area.
#include "areas.h"

std::vector<Job> commissionJobs()
{
    return {};
}

void commissionMenu(QMenu*, HostSession&, QWidget*) {}

void commissionDemo(JobContext&, const QString&, QStringList&) {}
