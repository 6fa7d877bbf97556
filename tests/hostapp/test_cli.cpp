// The host program as a user runs it from a shell: exit codes, messages and
// the output of its jobs.

#include "../support/qt_print.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct HostRun {
    int exitCode;
    QString out;
    QString err;
};

HostRun host(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VARGO_USER_NAME", "VARGO");
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VARGO_HOST_PATH), args);
    if (!p.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timed out")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class HostCli : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        db = dir->filePath("demo.db");
        const HostRun r = host({"demo-db", "--scale", "1", "--output", db});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static QTemporaryDir* dir;
    static QString db;
};
QTemporaryDir* HostCli::dir = nullptr;
QString HostCli::db;

} // namespace

TEST_F(HostCli, HelpListsTheJobs)
{
    const HostRun r = host({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* job : {"sql", "demo-db", "demo", "wsdl"})
        EXPECT_TRUE(r.out.contains(QStringLiteral("  %1 ").arg(QLatin1String(job)))) << job;
}

TEST_F(HostCli, SqlPrintsAHeaderAndTheRowsThroughTheLibrary)
{
    const HostRun r = host({"--db", db, "sql", "select 1 as x from dual"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "X\n1\n");
    const HostRun who = host({"--db", db, "sql", "select user as quem, 'a''b' \"Razão Social\" from dual"});
    EXPECT_EQ(who.out, QString::fromUtf8("QUEM\tRazão Social\nVARGO\ta'b\n"));
}

TEST_F(HostCli, HandOverRowsAreConsumed)
{
    const HostRun r = host({"--db", db, "sql", "select count(*) as n from vargo.vargo_session"});
    EXPECT_EQ(r.out, "N\n0\n") << r.err.toStdString();
}

TEST_F(HostCli, BadInputGivesAClearMessageAndAnExitCode)
{
    QFile garbage(dir->filePath("garbage.db"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(2048, 'g'));
    garbage.close();
    struct Case { const char* name; QStringList args; int exitCode; const char* fragment; };
    const Case cases[] = {
        {"missing database", {"--db", dir->filePath("nope.db"), "sql", "select 1 x from dual"}, 1, "not found"},
        {"not a database", {"--db", garbage.fileName(), "sql", "select 1 x from dual"}, 1, "not a database"},
        {"bad statement", {"--db", db, "sql", "select from"}, 1, "error"},
        {"unknown job", {"frobnicate"}, 2, "unknown job"},
        {"unknown option", {"--nope"}, 2, "unknown option"},
        {"existing demo file", {"demo-db", "--output", db}, 1, "exists"},
        {"bad scale", {"demo-db", "--scale", "x", "--output", dir->filePath("x.db")}, 2, "--scale"},
    };
    for (const Case& c : cases) {
        const HostRun r = host(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.fragment), Qt::CaseInsensitive)) << c.name << ": "
                                                                                     << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir->filePath("nope.db")));
}
