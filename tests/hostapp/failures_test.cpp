// How the host program fails: a file it refuses is left as it was, an
// interrupted job leaves nothing half-made, a command-line mistake is a usage
// error that writes nothing, and a job with many outputs names each failure.

#include "../support/qt_print.h"
#include "host_run.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entriesOf(const QString& folder)
{
    QStringList l = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    l.sort();
    return l;
}

// Runs SQL on a database file directly, as another program would.
void sqlite(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

class HostFailures : public DemoDatabaseSuite {
protected:
    // A copy of the demo database under `name`, for a test that changes it.
    QString copyOfDemo(const QString& name)
    {
        const QString path = dir->filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(db, path));
        return path;
    }
};

} // namespace

// Another program's SQLite file and an empty file are refused and left byte
// for byte as they were, with no journal or log file beside them.
TEST_F(HostFailures, RefusedDatabaseFilesAreLeftAsTheyWere)
{
    QTemporaryDir folder;
    const QString other = folder.filePath("other.db");
    sqlite(other, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes(body) VALUES ('kept')");
    const QString empty = folder.filePath("empty.db");
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString& file : {other, empty}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray before = bytesOf(file);
        const QStringList entries = entriesOf(folder.path());
        const HostRun r = runHost({"--db", file, "sql", "select 1 x from dual"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("is not a Vargo database")) << r.err.toStdString();
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_EQ(entriesOf(folder.path()), entries);
    }
}

// Every job declares its options: a typing mistake is a usage error (exit 2)
// that names the argument, and nothing is opened, run or written.
TEST_F(HostFailures, CommandLineMistakesAreUsageErrorsThatWriteNothing)
{
    QTemporaryDir folder;
    const QString out = folder.filePath("o.txt");
    const QString csv = folder.filePath("o.csv");
    const QStringList period{"--from", "01/01/2000", "--to", "31/12/2099"};
    struct Case {
        const char* name;
        QStringList args;
        const char* fragment;
    };
    const Case cases[] = {
        {"an unknown option", QStringList{"--db", db, "commission"} + period + QStringList{"--synthetc", "--output", csv},
         "unknown option --synthetc"},
        {"a value that is an option",
         QStringList{"--db", db, "commission-export", "--output", "--agent", "101"} + period + QStringList{"--output", out},
         "--output needs a value, got the option --agent"},
        {"an option given twice",
         QStringList{"--db", db, "commission-export", "--agent", "101", "--agent", "102"} + period
             + QStringList{"--output", out},
         "--agent given more than once"},
        {"a missing value", {"demo-db", "--output", folder.filePath("x.db"), "--scale"}, "--scale needs a value"},
        {"a flag with a value",
         QStringList{"--db", db, "commission"} + period + QStringList{"--synthetic=yes", "--output", csv},
         "--synthetic takes no value"},
        {"an argument a job does not take", {"--db", db, "exportar", "--csv", csv, "extra"}, "unexpected argument 'extra'"},
        {"two statements", {"--db", db, "sql", "select 1 x from dual", "select 2 y from dual"}, "unexpected argument"},
        {"the database given twice", {"--db", db, "--db", db, "sql", "select 1 x from dual"}, "--db given more than once"},
        {"a program option without its value",
         {"--db", "--language", "1", "sql", "select 1 x from dual"},
         "--db needs a value, got the option --language"},
    };
    for (const Case& c : cases) {
        const HostRun r = runHost(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.fragment))) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name << ": " << r.out.toStdString();
        EXPECT_EQ(entriesOf(folder.path()), QStringList{}) << c.name;
    }
    // A value that begins with "--" is given as --name=VALUE; "--" ends the
    // options; a job's --help shows its usage.
    const HostRun equals = runHost(QStringList{"--db", db, "commission"} + period + QStringList{"--output=" + csv});
    EXPECT_EQ(equals.exitCode, 0) << equals.err.toStdString();
    EXPECT_TRUE(QFile::exists(csv));
    const HostRun statement = runHost({"--db", db, "sql", "--", "--x\nselect 1 as x from dual"});
    EXPECT_EQ(statement.exitCode, 0) << statement.err.toStdString();
    EXPECT_EQ(statement.out, "X\n1\n");
    const HostRun help = runHost({"commission-export", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--agent N")) << help.out.toStdString();
}

// An output that is the database being used (by its name, through a link,
// or its -wal file) is refused before anything is written; the database
// still answers afterwards.
TEST_F(HostFailures, AnOutputThatIsTheDatabaseIsRefused)
{
    const QString base = copyOfDemo("d.csv");
    ASSERT_TRUE(QFile::link(base, dir->filePath("link.csv")));
    const QStringList period{"--from", "01/01/2000", "--to", "31/12/2099"};
    const QStringList targets{base, dir->filePath("link.csv"), base + "-wal"};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        if (target.endsWith(".csv")) { // the report's data takes .csv, .xlsx or .pdf only
            const HostRun report
                = runHost(QStringList{"--db", base, "commission"} + period + QStringList{"--output", target});
            EXPECT_EQ(report.exitCode, 1);
            EXPECT_TRUE(report.err.contains("the database being used")) << report.err.toStdString();
        }
        const HostRun exported = runHost({"--db", base, "exportar", "--csv", target});
        EXPECT_EQ(exported.exitCode, 1);
        EXPECT_TRUE(exported.err.contains("the database being used")) << exported.err.toStdString();
        const HostRun still = runHost({"--db", base, "sql", "select count(*) n from vargo_fis.empresa"});
        EXPECT_EQ(still.exitCode, 0) << still.err.toStdString();
        EXPECT_TRUE(still.out.startsWith("N\n")) << still.out.toStdString();
    }
}

// A text column holding bytes that are not UTF-8 reaches the CSV file as
// U+FFFD, as the workbook shows it: the file is valid UTF-8 throughout.
TEST_F(HostFailures, InvalidUtf8FromTheDatabaseIsReplacedInTheCsvFile)
{
    const QString base = copyOfDemo("bytes.db");
    sqlite(base, "UPDATE VARGO_FIS__EMPRESA SET NOME_FANTASIA = CAST(X'41FF42C3' AS TEXT) WHERE CODIGO_EMPRESA = 1");
    const QString csv = dir->filePath("bytes.csv");
    const HostRun r = runHost({"--db", base, "exportar", "--sql",
                               "select nome_fantasia from vargo_fis.empresa where codigo_empresa = 1", "--csv", csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray data = bytesOf(csv);
    EXPECT_TRUE(data.contains("A\xEF\xBF\xBD"
                              "B\xEF\xBF\xBD;"))
        << data.toStdString();
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(data));
    EXPECT_FALSE(utf8.hasError());

    // A column map that is not JSON says so in the message's language.
    const HostRun map = runHost({"--db", db, "exportar", "--csv", csv, "--map", "null"});
    EXPECT_EQ(map.exitCode, 1);
    EXPECT_TRUE(map.err.contains("Column map: not a JSON value")) << map.err.toStdString();
    EXPECT_FALSE(map.err.contains(QString::fromUtf8("inválido"))) << map.err.toStdString();
}

// The demo goes on past an output it cannot write, names each failure at
// the end and exits non-zero; its other outputs are written.
TEST_F(HostFailures, TheDemoNamesEachFailedOutputAndExitsNonZero)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("comissoes_analitico.pdf"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("ICTe.wsdl"));
    const HostRun r = runHost({"--db", db, "demo", "--output-dir", folder.path()});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("2 output(s) failed")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("comissoes_analitico.pdf")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("ICTe.wsdl: ")) << r.err.toStdString();
    for (const char* written :
         {"comissoes_sintetico.pdf", "comissoes_dados.xlsx", "servicos_empresas.csv", "ATMWebSvrPortType.wsdl"})
        EXPECT_TRUE(QFileInfo(folder.filePath(QLatin1String(written))).isFile()) << written;
}

// demo-db stopped by SIGTERM leaves nothing; killed outright it leaves its
// temporary file, which the next output into the folder removes. Neither
// leaves a half-built database under the name, which stays free.
TEST_F(HostFailures, AnInterruptedDemoDbLeavesNoDatabase)
{
    for (const int sig : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGKILL");
        QTemporaryDir folder;
        const QString target = folder.filePath("big.db");
        QProcess p;
        p.setProcessEnvironment(hostEnvironment());
        p.start(QStringLiteral(VARGO_HOST_PATH), {"demo-db", "--scale", "100", "--output", target});
        ASSERT_TRUE(p.waitForStarted());
        // Until the database is being filled.
        QString temp;
        for (int i = 0; i < 600 && temp.isEmpty(); ++i) {
            for (const QString& e : entriesOf(folder.path()))
                if (e.startsWith("big.db.partial-") && !e.contains("-wal") && QFileInfo(folder.filePath(e)).size() > 100000)
                    temp = folder.filePath(e);
            if (temp.isEmpty())
                QThread::msleep(20);
        }
        ASSERT_FALSE(temp.isEmpty()) << "the temporary database never grew";
        ::kill(static_cast<pid_t>(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_FALSE(QFile::exists(target));
        if (sig == SIGTERM)
            EXPECT_EQ(entriesOf(folder.path()), QStringList{});
        else
            EXPECT_TRUE(QFile::exists(temp)) << "a killed process cannot remove its files";
        const HostRun again = runHost({"demo-db", "--scale", "1", "--output", target});
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(entriesOf(folder.path()), QStringList{"big.db"});
    }
}

namespace {

// A statement that never ends: a recursive WITH without a bound.
const QString kRunaway = QStringLiteral("with r(n) as (select 1 n from dual union all select n + 1 from r) select n from r");

} // namespace

// --timeout and Ctrl+C stop a runaway statement: the job says the statement
// was stopped and why, and the export's file is not written.
TEST_F(HostFailures, ARunawayStatementIsStoppedByItsTimeoutOrCtrlC)
{
    QTemporaryDir folder;
    const QString count = QStringLiteral("select count(*) c from (%1)").arg(kRunaway);
    const HostRun timed = runHost({"--db", db, "sql", "--timeout", "1", count});
    EXPECT_EQ(timed.exitCode, 1);
    EXPECT_TRUE(timed.err.contains("the statement was stopped: it ran longer than --timeout 1 second(s)"))
        << timed.err.toStdString();
    const QString csv = folder.filePath("r.csv");
    const HostRun exported = runHost({"--db", db, "exportar", "--timeout", "1", "--sql", count, "--csv", csv});
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_TRUE(exported.err.contains("exportar: the statement was stopped")) << exported.err.toStdString();
    EXPECT_EQ(entriesOf(folder.path()), QStringList{});

    // Ctrl+C once the statement runs: its first rows are out, or the
    // export's temporary file is there.
    for (const QStringList& job : {QStringList{"sql", kRunaway}, QStringList{"exportar", "--sql", kRunaway, "--csv", csv}}) {
        SCOPED_TRACE(job.first().toStdString());
        QProcess p;
        p.setProcessEnvironment(hostEnvironment());
        p.start(QStringLiteral(VARGO_HOST_PATH), QStringList{"--db", db} + job);
        ASSERT_TRUE(p.waitForStarted());
        bool running = false;
        for (int i = 0; i < 3000 && !running; ++i) {
            p.waitForReadyRead(20);
            running = p.bytesAvailable() > 0 || entriesOf(folder.path()).size() == 1;
        }
        ASSERT_TRUE(running);
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
        EXPECT_TRUE(err.contains("the statement was stopped: interrupted (Ctrl+C)")) << err.toStdString();
        EXPECT_EQ(entriesOf(folder.path()), QStringList{});
    }
    // The bad values of --timeout are usage errors.
    for (const char* bad : {"0", "-1", "1.5", "x"})
        EXPECT_EQ(runHost({"--db", db, "sql", "--timeout", bad, "select 1 x from dual"}).exitCode, 2) << bad;
}

// The file-size limit hit by the engine's temporary files (a large sort)
// names the system's reason instead of a bare "disk I/O error".
TEST_F(HostFailures, TheEngineNamesTheReasonOfAWriteThatFailed)
{
    QProcess p;
    p.setProcessEnvironment(hostEnvironment());
    p.start("/bin/bash",
            {"-c", "ulimit -f 2000; exec \"$0\" \"$@\" >/dev/null", VARGO_HOST_PATH, "--db", db, "sql",
             "with r(n) as (select 1 n from dual union all select n + 1 from r where n < 400000) "
             "select n, rpad('x', 300, 'x') || n t from r order by t desc"});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("disk I/O error (File too large)")) << err.toStdString();
}
