// Host jobs and menu entries of this area.
#include "areas.h"

std::vector<Job> mirrorJobs()
{
    return {};
}

void mirrorMenu(QMenu*, HostSession&, QWidget*) {}

void mirrorDemo(JobContext&, const QString&, QStringList&) {}
