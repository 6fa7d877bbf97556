#include "areas.h"

#include "vargo/io/file_name.h"

#include <QMenu>
#include <exception>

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
    // A part that fails before its outputs (no company to print for) is a
    // failure of the demo too; the other parts still run.
    for (auto part : {mirrorDemo, commissionDemo, lookupDemo, servicesDemo, contractsDemo}) {
        try {
            part(context, outputDir, written);
        } catch (const std::exception& e) {
            const QString reason = QString::fromUtf8(e.what());
            context.err << "demo: " << reason << '\n';
            context.failed << reason;
        }
    }
}

void demoOutput(JobContext& context, QStringList& written, const QString& path, const std::function<int()>& make)
{
    QString reason;
    try {
        if (make() == 0) {
            written << path;
            return;
        }
        reason = QStringLiteral("see the message above");
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
        context.err << "demo: " << vargo::io::displayName(path) << ": " << reason << '\n';
    }
    context.err.flush();
    context.failed << vargo::io::displayName(path) + QStringLiteral(": ") + reason;
}
