#pragma once
// Runs the host program as a user runs it from a shell, on the offscreen
// platform with no display, as the user VARGO unless `env` says otherwise.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct HostRun {
    int exitCode;
    QString out;
    QString err;
};

inline HostRun runHost(const QStringList& args, const std::vector<std::pair<QString, QString>>& env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("VARGO_USER_NAME", "VARGO");
    e.remove("VARGO_CONFIG");
    e.remove("DISPLAY");
    e.remove("VARGO_DEFAULT_COMPANY");
    for (const auto& [name, value] : env)
        e.insert(name, value);
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(VARGO_HOST_PATH), args);
    if (!p.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timed out")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
