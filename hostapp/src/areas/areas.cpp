#include "areas.h"

#include <QMenu>

std::vector<Job> areaJobs()
{
    std::vector<Job> all;
    for (auto part : {mirrorJobs, commissionJobs, lookupJobs, servicesJobs, contractsJobs, usersJobs})
        for (Job& j : part())
            all.push_back(std::move(j));
    return all;
}

void areaMenus(QMenu* menu, HostSession& session, QWidget* parent)
{
    for (auto part : {mirrorMenu, commissionMenu, lookupMenu, servicesMenu, contractsMenu}) {
        const int before = static_cast<int>(menu->actions().size());
        part(menu, session, parent);
        if (menu->actions().size() > before)
            menu->addSeparator();
    }
}

void areaDemos(JobContext& context, const QString& outputDir, QStringList& written)
{
    for (auto part : {mirrorDemo, commissionDemo, lookupDemo, servicesDemo, contractsDemo})
        part(context, outputDir, written);
}
