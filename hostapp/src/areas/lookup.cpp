// Host jobs and menu entries of this area.
#include "areas.h"

std::vector<Job> lookupJobs()
{
    return {};
}

void lookupMenu(QMenu*, HostSession&, QWidget*) {}

void lookupDemo(JobContext&, const QString&, QStringList&) {}
