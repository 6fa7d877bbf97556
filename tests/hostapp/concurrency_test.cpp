// Several host programs on one database file at once, as the clerks and the
// commercial office use it: every job succeeds and writes what it writes when
// it runs alone, while another program holds a write transaction open and a
// third holds a read transaction open the whole time.

#include "host_run.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

struct Job {
    QString name;
    QStringList args; ///< after --db
    QString output; ///< file the job writes, or empty (standard output is compared)
};

QProcess* startHost(const QStringList& args)
{
    auto* p = new QProcess;
    p->setProcessEnvironment(hostEnvironment());
    p->start(QStringLiteral(VARGO_HOST_PATH), args);
    return p;
}

// What a job produced: its file's bytes (PDFs as their text, since a PDF
// carries its creation time) or its standard output.
QByteArray result(const Job& job, const QString& file, const QByteArray& out)
{
    if (job.output.isEmpty())
        return out;
    if (file.endsWith(QLatin1String(".pdf"))) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        text.waitForFinished(60000);
        // The reports print the time they were made: a run that crosses a
        // minute differs only there.
        QString t = QString::fromUtf8(text.readAllStandardOutput());
        t.replace(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d(:\\d\\d)?\\b")), QStringLiteral("hh:mm"));
        return t.toUtf8();
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("(no file)");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

TEST(HostConcurrency, EightJobsAtOnceBesideAWriterAndALongReader)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("demo.db");
    const HostRun made = runHost({"demo-db", "--scale", "2", "--output", db});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    const QStringList period{"--from", "01/01/2025", "--to", "31/03/2026"};
    const std::vector<Job> jobs = {
        {"palmeno pdf", {"mirror", "--layout", "palmeno", "--invoices", "1,2,3", "--output"}, "palmeno.pdf"},
        {"borvale text",
         {"--company", "3", "mirror", "--layout", "borvale", "--invoices", "1,2", "--output"},
         "borvale.txt"},
        {"analytic report", QStringList{"commission"} + period + QStringList{"--output"}, "analitico.pdf"},
        {"synthetic report", QStringList{"commission", "--synthetic", "--by-team"} + period + QStringList{"--output"},
         "sintetico.pdf"},
        {"report data", QStringList{"commission"} + period + QStringList{"--output"}, "dados.csv"},
        {"agent export", QStringList{"commission-export", "--agent", "101"} + period + QStringList{"--output"},
         "agente.txt"},
        {"typed export",
         {"exportar", "--sql", "select codigo_empresa, razao_social from vargo_fis.empresa", "--csv"},
         "empresas.csv"},
        {"sql select", {"sql", "select count(*) as n from vargo_mat.nota_saida"}, ""},
    };
    auto args = [&](const Job& j, const QString& folder) {
        QStringList a = QStringList{"--db", db} + j.args;
        if (!j.output.isEmpty())
            a << QDir(folder).filePath(j.output);
        return a;
    };

    // Alone, one after the other.
    QDir().mkpath(dir.filePath("alone"));
    std::vector<QByteArray> alone;
    for (const Job& j : jobs) {
        std::unique_ptr<QProcess> p(startHost(args(j, dir.filePath("alone"))));
        ASSERT_TRUE(p->waitForFinished(180000)) << j.name.toStdString();
        ASSERT_EQ(p->exitCode(), 0) << j.name.toStdString() << ": " << p->readAllStandardError().toStdString();
        alone.push_back(result(j, dir.filePath("alone/" + j.output), p->readAllStandardOutput()));
    }

    // Another program writes (and does not commit), a third reads in one
    // long transaction.
    sqlite3* writer = nullptr;
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; UPDATE VARGO__CONFIG_VARGO SET NOME_SISTEMA = NOME_SISTEMA", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(writer);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA", nullptr, nullptr, nullptr),
              SQLITE_OK);

    QDir().mkpath(dir.filePath("together"));
    std::vector<std::unique_ptr<QProcess>> running;
    for (const Job& j : jobs)
        running.emplace_back(startHost(args(j, dir.filePath("together"))));
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Job& j = jobs[i];
        ASSERT_TRUE(running[i]->waitForFinished(300000)) << j.name.toStdString();
        EXPECT_EQ(running[i]->exitCode(), 0)
            << j.name.toStdString() << ": " << running[i]->readAllStandardError().toStdString();
        EXPECT_EQ(result(j, dir.filePath("together/" + j.output), running[i]->readAllStandardOutput()).toStdString(),
                  alone[i].toStdString())
            << j.name.toStdString();
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    sqlite3_close(reader);
}

// A database file nobody may write serves every job that only reads.
TEST(HostConcurrency, AReadOnlyDatabaseServesTheReadingJobs)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("demo.db");
    ASSERT_EQ(runHost({"demo-db", "--output", db}).exitCode, 0);
    ASSERT_TRUE(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QStringList period{"--from", "01/01/2025", "--to", "31/03/2026"};
    const std::vector<QStringList> reading = {
        {"mirror", "--layout", "palmeno", "--invoices", "1,2", "--output", dir.filePath("m.txt")},
        QStringList{"commission"} + period + QStringList{"--output", dir.filePath("c.pdf")},
        QStringList{"commission-export", "--agent", "101"} + period + QStringList{"--output", dir.filePath("a.txt")},
        {"exportar", "--sql", "select * from vargo_fis.empresa", "--xlsx", dir.filePath("e.xlsx")},
        {"sql", "select VARGO.PKG_VARGO.Get_Empresa EMPRESA from dual"},
    };
    for (const QStringList& a : reading) {
        const HostRun r = runHost(QStringList{"--db", db} + a);
        EXPECT_EQ(r.exitCode, 0) << a.first().toStdString() << ": " << r.err.toStdString();
    }
    const HostRun w = runHost({"--db", db, "sql", "update vargo__config_vargo set nome_sistema = 'x'"});
    EXPECT_EQ(w.exitCode, 1);
    EXPECT_TRUE(w.err.contains(QStringLiteral("read-only"))) << w.err.toStdString();
}

} // namespace
