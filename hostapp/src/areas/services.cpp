// Host jobs and menu entries of this area.
#include "areas.h"

std::vector<Job> servicesJobs()
{
    return {};
}

void servicesMenu(QMenu*, HostSession&, QWidget*) {}

void servicesDemo(JobContext&, const QString&, QStringList&) {}
