// The host program as a user runs it from a shell: exit codes, messages and
// the output of its jobs.

#include "../support/qt_print.h"
#include "host_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

HostRun host(const QStringList& args)
{
    return runHost(args);
}

class HostCli : public DemoDatabaseSuite { };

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
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* fragment;
    };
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
        EXPECT_TRUE(r.err.contains(QLatin1String(c.fragment), Qt::CaseInsensitive)) << c.name << ": " << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir->filePath("nope.db")));
}

// The commission report's data headless: a workbook as the report window's
// exportar_excel2 writes it, a CSV file with every field titled by its name.
TEST_F(HostCli, CommissionDataToAWorkbookOrACsvFile)
{
    const QStringList periodo{"--db", db, "commission", "--from", "01/01/2000", "--to", "31/12/2099", "--output"};
    const QString csv = dir->filePath("comissoes.csv");
    const HostRun rc = host(periodo + QStringList{csv});
    ASSERT_EQ(rc.exitCode, 0) << rc.err.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBF"
                                    "CODIGO_EQUIPE_VENDA;DESCRICAO_EQUIPE_VENDA;CODIGO_REPRESENTANTE;"))
        << lines[0].left(80).toStdString();
    EXPECT_TRUE(lines[0].endsWith(";\r"));
    const int dataLines = static_cast<int>(lines.size()) - 2; // header, and the empty piece after the last CR LF
    EXPECT_TRUE(rc.out.contains(QStringLiteral("(%1 row(s))").arg(dataLines))) << rc.out.toStdString();

    const QString xlsx = dir->filePath("comissoes.xlsx");
    const HostRun rx = host(periodo + QStringList{xlsx});
    ASSERT_EQ(rx.exitCode, 0) << rx.err.toStdString();
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c",
              "import sys, openpyxl\n"
              "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
              "ws = wb.worksheets[0]\n"
              "rows = list(ws.iter_rows(values_only=True))\n"
              "print('|'.join(wb.sheetnames), len(rows) - 1, rows[0][2], type(rows[1][4]).__name__)\n",
              xlsx});
    ASSERT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("Relatório|Sheet2 %1 CODIGO_REPRESENTANTE datetime").arg(dataLines))
        << py.readAllStandardError().toStdString();

    struct Case {
        const char* name;
        QStringList args;
        const char* fragment;
    };
    const Case cases[] = {
        {"an output it cannot write",
         {"--db", db, "commission", "--from", "01/01/2000", "--to", "31/12/2099", "--output", "x.txt"},
         "FILE.xlsx"},
        {"a period without data",
         {"--db", db, "commission", "--from", "01/01/2001", "--to", "31/01/2001", "--output", dir->filePath("vazio.xlsx")},
         "Não há dados"},
        {"a folder that does not exist", periodo + QStringList{dir->filePath("nao/existe.csv")}, "Erro ao Gerar Arquivo!"},
    };
    for (const Case& c : cases) {
        const HostRun r = host(c.args);
        EXPECT_NE(r.exitCode, 0) << c.name;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.fragment))) << c.name << ": " << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir->filePath("vazio.xlsx")));
}

// Team grouping fills the data's team columns in a workbook and a CSV file,
// as it adds the team level to the PDF report.
TEST_F(HostCli, CommissionDataByTeamFillsTheTeamColumns)
{
    const QStringList periodo{"--db", db, "commission", "--from", "01/01/2000", "--to", "31/12/2099"};
    auto equipesCsv = [&](const QStringList& flags) {
        const QString csv = dir->filePath("equipes.csv");
        const HostRun r = host(periodo + flags + QStringList{"--output", csv});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile f(csv);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = f.readAll().split('\n');
        QSet<QString> codigos;
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            codigos << QString::fromUtf8(lines[i].left(lines[i].indexOf(';')));
        return codigos;
    };
    auto equipesXlsx = [&](const QStringList& flags) {
        const QString xlsx = dir->filePath("equipes.xlsx");
        const HostRun r = host(periodo + flags + QStringList{"--output", xlsx});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QProcess py;
        py.start("/usr/bin/python3",
                 {"-c",
                  "import sys, openpyxl\n"
                  "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
                  "rows = list(ws.iter_rows(values_only=True))[1:]\n"
                  "print(' '.join(sorted({'' if r[0] is None else str(r[0]) for r in rows})))\n",
                  xlsx});
        EXPECT_TRUE(py.waitForFinished(60000));
        const QString out = QString::fromUtf8(py.readAllStandardOutput()).chopped(1);
        const QStringList l = out.split(u' ');
        return QSet<QString>(l.begin(), l.end());
    };
    const QSet<QString> todas{"1", "2", "3", "4"};
    EXPECT_EQ(equipesCsv({"--by-team"}), todas);
    EXPECT_EQ(equipesCsv({}), QSet<QString>{""});
    EXPECT_EQ(equipesXlsx({"--by-team"}), todas);
    EXPECT_EQ(equipesXlsx({}), QSet<QString>{""});
}

// Team and agent codes are ASCII digits; an unknown team or agent is an
// error, never a report over all of them.
TEST_F(HostCli, CommissionTeamAndAgentTakeDigitsAndKnownCodesOnly)
{
    const QString saida = dir->filePath("filtro.csv");
    const QStringList periodo{"--db", db, "commission", "--from", "01/01/2000", "--to", "31/12/2099", "--output", saida};
    struct Case {
        QStringList args;
        int exitCode;
        const char* fragment;
    };
    const Case cases[] = {
        {{"--team", QString::fromUtf8("٣")}, 2, "--team"}, // Arabic-Indic three
        {{"--team", "1 "}, 2, "--team"},
        {{"--team", "99"}, 1, "--team 99"},
        {{"--agent", "nan"}, 2, "--agent"},
        {{"--agent", "inf"}, 2, "--agent"},
        {{"--agent", "1.5"}, 2, "--agent"},
        {{"--agent", "1/2"}, 2, "--agent"},
        {{"--agent", "-101"}, 2, "--agent"},
        {{"--agent", "+101"}, 2, "--agent"},
        {{"--agent", "1e2"}, 2, "--agent"},
        {{"--agent", QString::fromUtf8("١٠١")}, 2, "--agent"},
        {{"--agent", "1234567890123456"}, 2, "--agent"},
        {{"--agent", "999"}, 1, "--agent 999"},
        {{"--team", "1", "--agent", "103"}, 1, "--agent 103"}, // an agent of another team
    };
    for (const Case& c : cases) {
        QFile::remove(saida);
        const HostRun r = host(periodo + c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.fragment))) << name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("Wrote")) << name;
        EXPECT_FALSE(QFile::exists(saida)) << name;
    }
    const HostRun exporta = host({"--db", db, "commission-export", "--agent", "nan", "--from", "01/01/2000", "--to",
                                  "31/12/2099", "--output", dir->filePath("nan.txt")});
    EXPECT_EQ(exporta.exitCode, 2) << exporta.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir->filePath("nan.txt")));
    // Leading zeros are digits too: 0101 is agent 101, of team 1.
    const HostRun ok = host(periodo + QStringList{"--team", "1", "--agent", "0101"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_TRUE(QFile::exists(saida));
}

TEST_F(HostCli, CommissionExportToAFolderFails)
{
    ASSERT_TRUE(QDir(dir->path()).mkdir("pasta"));
    const HostRun r = host({"--db", db, "commission-export", "--agent", "101", "--from", "01/01/2000", "--to", "31/12/2099",
                            "--output", dir->filePath("pasta")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("is a folder")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Wrote")) << r.out.toStdString();
    EXPECT_TRUE(QDir(dir->filePath("pasta")).isEmpty());
    // A file name in that folder is written.
    const HostRun ok = host({"--db", db, "commission-export", "--agent", "101", "--from", "01/01/2000", "--to", "31/12/2099",
                             "--output", dir->filePath("pasta/a101.txt")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_GT(QFileInfo(dir->filePath("pasta/a101.txt")).size(), 0);
}

// Past the file-size limit ("ulimit -f"; the agent's file is about 40 KiB,
// the limit 32 KiB, room for the database's shared-memory file): the host
// is not killed by SIGXFSZ, the job fails naming the system's reason, and the
// earlier file is left as it was with no partial file beside it.
TEST_F(HostCli, CommissionExportPastTheFileSizeLimitKeepsTheEarlierFile)
{
    ASSERT_TRUE(QDir(dir->path()).mkpath("limite"));
    const QString saida = dir->filePath("limite/a101.txt");
    QFile old(saida);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(";anterior;\r\n");
    old.close();
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("VARGO_USER_NAME", "VARGO");
    e.remove("VARGO_CONFIG");
    p.setProcessEnvironment(e);
    p.start("/bin/bash",
            {"-c", "ulimit -f 32; exec \"$0\" \"$@\"", VARGO_HOST_PATH, "--db", db, "commission-export", "--agent", "101",
             "--from", "01/01/2000", "--to", "31/12/2099", "--output", saida});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "killed by SIGXFSZ";
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("could not be written") && err.contains("File too large")) << err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray(";anterior;\r\n"));
    EXPECT_EQ(QDir(dir->filePath("limite")).entryList(QDir::Files | QDir::Hidden), QStringList{"a101.txt"});
}

// Inputs that used to give a raw engine message, a silent fallback or raw
// bytes on the terminal.
TEST_F(HostCli, RemainingBadInputsGetClearWords)
{
    QFile empty(dir->filePath("empty.db"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    struct Case {
        const char* name;
        QStringList args;
        std::vector<std::pair<QString, QString>> env;
        const char* fragment;
    };
    const Case cases[] = {
        {"an empty file",
         {"--db", empty.fileName(), "sql", "select 1 x from dual"},
         {},
         "is not a Vargo database (no session table)"},
        {"a configuration file that is not there",
         {"--db", db, "sql", "select 1 x from dual"},
         {{"VARGO_CONFIG", dir->filePath("nao-existe.conf")}},
         "nao-existe.conf (named by VARGO_CONFIG) does not exist"},
        {"a configuration folder",
         {"--db", db, "sql", "select 1 x from dual"},
         {{"VARGO_CONFIG", dir->path()}},
         "is not a regular file"},
    };
    for (const Case& c : cases) {
        const HostRun r = runHost(c.args, c.env);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.fragment))) << c.name << ": " << r.err.toStdString();
    }

    // An escape sequence stored in the database is shown, not sent.
    const HostRun ctl
        = runHost({"--db", db, "sql", "select 'a' || chr(27) || '[2Jb' || chr(7) || chr(9) || 'c' as t from dual"});
    EXPECT_EQ(ctl.exitCode, 0) << ctl.err.toStdString();
    EXPECT_EQ(ctl.out, QStringLiteral("T\na\\x1b[2Jb\\x07 c\n"));
}

// A SELECT typed for an export cannot change data, not even through a server
// routine that writes; the sql job keeps its write access.
TEST_F(HostCli, AnExportsStatementOnlyReads)
{
    const QString escreve
        = QStringLiteral("select VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, 'NF', '123', 'teste') a,"
                         " VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA b from dual");
    const QString conta = QStringLiteral("select count(*) n from VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO");
    const HostRun antes = host({"--db", db, "sql", conta});
    ASSERT_EQ(antes.exitCode, 0) << antes.err.toStdString();
    for (const char* kind : {"--csv", "--xlsx"}) {
        const QString out = dir->filePath(QStringLiteral("escreve.") + QString::fromLatin1(kind + 2));
        const HostRun r = host({"--db", db, "exportar", "--sql", escreve, kind, out});
        EXPECT_EQ(r.exitCode, 1) << kind;
        EXPECT_TRUE(r.err.contains(QStringLiteral("readonly")) || r.err.contains(QStringLiteral("may only read")))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << kind;
        EXPECT_EQ(host({"--db", db, "sql", conta}).out, antes.out) << kind;
    }
    const HostRun sql = host({"--db", db, "sql", escreve});
    EXPECT_EQ(sql.exitCode, 0) << sql.err.toStdString();
    EXPECT_NE(host({"--db", db, "sql", conta}).out, antes.out);
}
