#pragma once
// Runs the host program as a user runs it from a shell, on the offscreen
// platform with no display, as the user VARGO unless `env` says otherwise.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

struct HostRun {
    int exitCode;
    QString out;
    QString err;
};

/// The environment a host program runs in for the tests: offscreen, no
/// display, user VARGO, no installation settings of the machine's user.
inline QProcessEnvironment hostEnvironment(const std::vector<std::pair<QString, QString>>& env = {})
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("VARGO_USER_NAME", "VARGO");
    e.remove("VARGO_CONFIG");
    e.remove("DISPLAY");
    e.remove("VARGO_DEFAULT_COMPANY");
    e.remove("VARGO_DB");
    for (const auto& [name, value] : env)
        e.insert(name, value);
    return e;
}

inline HostRun finished(QProcess& p)
{
    if (!p.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timed out")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline HostRun runHost(const QStringList& args, const std::vector<std::pair<QString, QString>>& env = {})
{
    QProcess p;
    p.setProcessEnvironment(hostEnvironment(env));
    p.start(QStringLiteral(VARGO_HOST_PATH), args);
    return finished(p);
}

/// A suite whose tests share one scale-1 demo database in a temporary folder.
class DemoDatabaseSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        db = dir->filePath("demo.db");
        const HostRun r = runHost({"demo-db", "--scale", "1", "--output", db});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static inline QTemporaryDir* dir = nullptr;
    static inline QString db;
};
