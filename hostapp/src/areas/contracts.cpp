// Host jobs and menu entries of this area.
#include "areas.h"

std::vector<Job> contractsJobs()
{
    return {};
}

void contractsMenu(QMenu*, HostSession&, QWidget*) {}

void contractsDemo(JobContext&, const QString&, QStringList&) {}
