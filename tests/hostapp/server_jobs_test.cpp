// Every headless job of the host program on both engines: a demo file and a
// server database filled by demo-db at the same scale and seed. Each job's
// output must be the same on both, apart from the texts that show the time of
// the run, which are masked explicitly:
//   - the reports' footer "Emissão: DD/MM/YYYY HH:MM" (PDF text);
//   - the Corantil mirror's print time (HH:MM:SS at the end of its header
//     lines);
//   - the demo's session.tsv, the server's SYSDATE.
// PDFs are compared as their text and page count (the file carries its
// creation time); workbooks as the members of their zip (whose entries carry
// their write time).
//
// Every number is compared whole, the unrounded amounts of the data files
// too: both engines compute as Oracle's decimal NUMBER does. A server job
// prints on standard error what the file's prints (progress, warnings), and
// no notice of the server (a name past 63 bytes would give one).
//
// Then many programs at once on the one server, and the ways a server job
// fails: each a message naming the server, exit code 1, no output file.

#include "host_run.h"
#include "pg_test.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// The demo's login role logs in with this password (the server suites share
// the role, so they share its password).
const char* const kLoginPassword = "senha-de-teste";

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString masked(QString t)
{
    t.replace(QRegularExpression(QStringLiteral("(Emissão:\\s+)\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d")),
              QStringLiteral("\\1<agora>"));
    return t;
}

// A job's output as compared: text files whole; PDFs as page count and text;
// workbooks member by member.
QString content(const QString& file)
{
    if (!QFile::exists(file))
        return QStringLiteral("(no file %1)").arg(file);
    if (file.endsWith(QLatin1String(".pdf"))) {
        const QString info = run(QStringLiteral("pdfinfo"), {file});
        const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1);
        return QStringLiteral("pages %1\n").arg(pages)
            + masked(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}));
    }
    if (file.endsWith(QLatin1String(".xlsx"))) {
        QString all;
        const QStringList members
            = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file}).split('\n', Qt::SkipEmptyParts);
        for (const QString& m : members)
            all += m + QLatin1Char('\n') + run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, m}) + QLatin1Char('\n');
        return all;
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QString t = QString::fromLatin1(f.readAll());
    if (file.endsWith(QLatin1String("corantil.txt")))
        t.replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d$"), QRegularExpression::MultilineOption),
                  QStringLiteral("<hora>"));
    if (file.endsWith(QLatin1String("session.tsv")))
        t.replace(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")),
                  QStringLiteral("<agora>"));
    return t;
}

// The first line where two texts part, with its neighbours, for a message.
std::string firstDifference(const QString& a, const QString& b)
{
    const QStringList la = a.split('\n');
    const QStringList lb = b.split('\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const QString x = i < la.size() ? la[i] : QStringLiteral("(end)");
        const QString y = i < lb.size() ? lb[i] : QStringLiteral("(end)");
        if (x != y)
            return QStringLiteral("line %1\n  file:   %2\n  server: %3")
                .arg(i + 1)
                .arg(x.left(300), y.left(300))
                .toStdString();
    }
    return "equal";
}

struct Job {
    const char* name;
    QStringList args; ///< after --db; the output file's path is appended when `output` is set
    QString output; ///< file name, or empty: standard output is the result
};

const QStringList kPeriod{"--from", "01/01/2025", "--to", "31/03/2025"};
const QStringList kWholePeriod{"--from", "02/01/2025", "--to", "31/03/2026"};

std::vector<Job> jobs()
{
    return {
        {"palmeno text", {"mirror", "--layout", "palmeno", "--invoices", "1,2,3", "--output"}, "palmeno.txt"},
        {"palmeno pdf", {"mirror", "--layout", "palmeno", "--invoices", "1,2", "--output"}, "palmeno.pdf"},
        {"corantil text", {"mirror", "--layout", "corantil", "--invoices", "1,2,3", "--output"}, "corantil.txt"},
        {"borvale escp",
         {"--company", "3", "mirror", "--layout", "borvale", "--invoices", "1,2", "--output"},
         "borvale.prn"},
        {"lavendro text", {"mirror", "--layout", "lavendro", "--invoices", "1,2", "--output"}, "lavendro.txt"},
        {"teviso escp", {"mirror", "--layout", "teviso", "--invoices", "1,2", "--output"}, "teviso.prn"},
        {"analytic report", QStringList{"commission"} + kPeriod + QStringList{"--output"}, "analitico.pdf"},
        {"analytic report, whole period", QStringList{"commission"} + kWholePeriod + QStringList{"--output"},
         "analitico_todo.pdf"},
        {"analytic report, a company and a rate",
         QStringList{"commission", "--company", "1", "--rate", "3"} + kWholePeriod + QStringList{"--output"},
         "analitico_empresa_taxa.pdf"},
        {"synthetic report, whole period", QStringList{"commission", "--synthetic"} + kWholePeriod + QStringList{"--output"},
         "sintetico_todo.pdf"},
        {"report data csv, whole period", QStringList{"commission"} + kWholePeriod + QStringList{"--output"},
         "dados_todo.csv"},
        {"analytic by team", QStringList{"commission", "--by-team", "--page-per-agent"} + kPeriod + QStringList{"--output"},
         "analitico_equipe.pdf"},
        {"synthetic report", QStringList{"commission", "--synthetic", "--by-team"} + kPeriod + QStringList{"--output"},
         "sintetico.pdf"},
        {"report data csv", QStringList{"commission"} + kPeriod + QStringList{"--output"}, "dados.csv"},
        {"report data xlsx", QStringList{"commission", "--agent", "103"} + kPeriod + QStringList{"--output"}, "dados.xlsx"},
        {"agent export", QStringList{"commission-export", "--agent", "102"} + kPeriod + QStringList{"--output"},
         "agente_102.txt"},
        {"export of a select csv",
         {"exportar", "--sql",
          "select n.nota_saida, n.data_emissao, n.valor_total, c.razao_social, c.nome_fantazia "
          "from vargo_mat.nota_saida n, vargo_fin.cliente c where c.codigo_cliente = n.codigo_cliente "
          "order by n.sequencial_nota_saida",
          "--csv"},
         "notas.csv"},
        {"export of a select xlsx",
         {"exportar", "--sql", "select codigo_empresa, razao_social, cidade from vargo_fis.empresa order by codigo_empresa",
          "--xlsx"},
         "empresas.xlsx"},
        {"wsdl", {"wsdl", "--interface", "INFe", "--output"}, "infe.wsdl"},
        {"sql texts and nulls",
         {"sql",
          "select codigo_cliente, razao_social, nvl(nome_fantazia, '-') fantasia, "
          "decode(codigo_cliente, 5001, 'um', null) d, length('') l "
          "from vargo_fin.cliente where codigo_cliente < 5010 order by codigo_cliente"},
         ""},
        {"sql numbers and dates",
         {"sql",
          "select * from (select sequencial_nota_saida, to_char(data_emissao, 'DD/MM/YYYY') emissao, "
          "round(valor_total / 3, 2) terco, trunc(valor_total) inteiro, data_saida from vargo_mat.nota_saida "
          "order by 1) where rownum <= 5"},
         ""},
        {"sql aggregate",
         {"sql",
          "select p.codigo_representante, count(*) n, sum(t.valor) total from vargo_fin.titulo_receber t, "
          "vargo_ven.pedido p, vargo_fin.relacionamento_titulo_receber r "
          "where r.sequencial_titulo_receber = t.sequencial_titulo_receber "
          "and p.sequencial_pedido = r.sequencial_pedido group by p.codigo_representante order by 1"},
         ""},
    };
}

/// One demo database on each engine, scale 1, the same seed.
class ServerJobs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!pgtest::serverProblem().empty())
            return;
        s_dir = new QTemporaryDir;
        s_file = s_dir->filePath("demo.db");
        const HostRun file = runHost({"demo-db", "--scale", "1", "--seed", "7", "--output", s_file});
        ASSERT_EQ(file.exitCode, 0) << file.err.toStdString();
        s_db = new pgtest::TestDatabase;
        const HostRun server
            = runHost({"demo-db", "--scale", "1", "--seed", "7", "--output", QString::fromStdString(s_db->uri())},
                      {{"VARGO_PASSWORD", kLoginPassword}});
        ASSERT_EQ(server.exitCode, 0) << server.err.toStdString();
        s_server = QString::fromStdString(s_db->uri("vargo"));
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        delete s_dir;
        s_db = nullptr;
        s_dir = nullptr;
    }
    static std::vector<std::pair<QString, QString>> serverEnv() { return {{"VARGO_PASSWORD", kLoginPassword}}; }

    /// Arguments of `job` on database `db`, writing into `folder`.
    static QStringList argsFor(const Job& job, const QString& db, const QString& folder)
    {
        QStringList a = QStringList{"--db", db} + job.args;
        if (!job.output.isEmpty())
            a << QDir(folder).filePath(job.output);
        return a;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_file;
    static inline pgtest::TestDatabase* s_db = nullptr;
    static inline QString s_server;
};

TEST_F(ServerJobs, EveryJobWritesTheSameOnBothEngines)
{
    VARGO_REQUIRE_PG();
    QTemporaryDir onFile, onServer;
    for (const Job& job : jobs()) {
        SCOPED_TRACE(job.name);
        const HostRun a = runHost(argsFor(job, s_file, onFile.path()));
        const HostRun b = runHost(argsFor(job, s_server, onServer.path()), serverEnv());
        ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
        ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
        const QString x = job.output.isEmpty() ? a.out : content(QDir(onFile.path()).filePath(job.output));
        const QString y = job.output.isEmpty() ? b.out : content(QDir(onServer.path()).filePath(job.output));
        EXPECT_GT(x.size(), 40) << x.toStdString();
        EXPECT_TRUE(x == y) << firstDifference(x, y);
        // The same progress and warnings, and no notice of the server.
        EXPECT_EQ(a.err.toStdString(), b.err.toStdString());
        EXPECT_FALSE(b.err.contains(QLatin1String("NOTICE"))) << b.err.toStdString();
    }
}

// The commission export of every agent of the demo: the unrounded amounts
// of each line as the server computes them.
TEST_F(ServerJobs, EveryAgentsExportIsTheSameOnBothEngines)
{
    VARGO_REQUIRE_PG();
    QTemporaryDir onFile, onServer;
    int written = 0;
    for (int agent = 101; agent <= 112; ++agent) {
        SCOPED_TRACE(agent);
        const Job job{"agent export",
                      QStringList{"commission-export", "--agent", QString::number(agent)} + kWholePeriod
                          + QStringList{"--output"},
                      QStringLiteral("agente_%1.txt").arg(agent)};
        const HostRun a = runHost(argsFor(job, s_file, onFile.path()));
        const HostRun b = runHost(argsFor(job, s_server, onServer.path()), serverEnv());
        ASSERT_EQ(a.exitCode, b.exitCode) << a.err.toStdString() << b.err.toStdString();
        EXPECT_EQ(a.err, b.err);
        if (a.exitCode != 0)
            continue; // no commissions, or no such agent: the same message on both
        ++written;
        const QString x = content(QDir(onFile.path()).filePath(job.output));
        const QString y = content(QDir(onServer.path()).filePath(job.output));
        EXPECT_TRUE(x == y) << firstDifference(x, y);
    }
    EXPECT_GE(written, 8);
}

TEST_F(ServerJobs, TheDemoWritesTheSameFilesOnBothEngines)
{
    VARGO_REQUIRE_PG();
    QTemporaryDir onFile, onServer;
    const HostRun a = runHost({"--db", s_file, "demo", "--output-dir", onFile.path()});
    const HostRun b = runHost({"--db", s_server, "demo", "--output-dir", onServer.path()}, serverEnv());
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    const QStringList files = QDir(onFile.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QDir(onServer.path()).entryList(QDir::Files, QDir::Name));
    EXPECT_GE(files.size(), 15);
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        const QString x = content(QDir(onFile.path()).filePath(f));
        const QString y = content(QDir(onServer.path()).filePath(f));
        EXPECT_TRUE(x == y) << firstDifference(x, y);
    }
}

// Sixteen programs at once on the one server: mirrors, both reports, exports
// and SELECTs through sql. Each succeeds and writes what it writes alone.
TEST_F(ServerJobs, SixteenProgramsAtOnceWriteWhatEachWritesAlone)
{
    VARGO_REQUIRE_PG();
    std::vector<Job> all = jobs();
    std::vector<Job> chosen;
    for (size_t i = 0; chosen.size() < 16; ++i)
        chosen.push_back(all[i % all.size()]);
    QTemporaryDir alone;
    std::vector<QString> expected;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const QString folder = QDir(alone.path()).filePath(QString::number(i));
        QDir().mkpath(folder);
        const HostRun r = runHost(argsFor(chosen[i], s_server, folder), serverEnv());
        ASSERT_EQ(r.exitCode, 0) << chosen[i].name << ": " << r.err.toStdString();
        expected.push_back(chosen[i].output.isEmpty() ? r.out : content(QDir(folder).filePath(chosen[i].output)));
    }
    QTemporaryDir together;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const QString folder = QDir(together.path()).filePath(QString::number(i));
        QDir().mkpath(folder);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(hostEnvironment(serverEnv()));
        p->start(QStringLiteral(VARGO_HOST_PATH), argsFor(chosen[i], s_server, folder));
        procs.push_back(std::move(p));
    }
    for (size_t i = 0; i < chosen.size(); ++i) {
        SCOPED_TRACE(std::string(chosen[i].name) + " #" + std::to_string(i));
        const HostRun r = finished(*procs[i]);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString folder = QDir(together.path()).filePath(QString::number(i));
        const QString got = chosen[i].output.isEmpty() ? r.out : content(QDir(folder).filePath(chosen[i].output));
        EXPECT_TRUE(got == expected[i]) << firstDifference(expected[i], got);
    }
}

// A runaway statement on the server: --timeout sends a cancel request and
// the job says the statement was stopped; Ctrl+C does the same. No export
// file is written and the server session ends cleanly.
TEST_F(ServerJobs, ARunawayStatementIsStoppedByItsTimeoutOrCtrlC)
{
    VARGO_REQUIRE_PG();
    QTemporaryDir dir;
    // Four times the same table joined without a condition: on the order of
    // 10^12 rows to count.
    const QString count = QStringLiteral("select count(*) c from vargo_fin.titulo_receber a, vargo_fin.titulo_receber b, "
                                         "vargo_fin.titulo_receber c, vargo_fin.titulo_receber d");
    const HostRun timed = runHost({"--db", s_server, "sql", "--timeout", "1", count}, serverEnv());
    EXPECT_EQ(timed.exitCode, 1);
    EXPECT_TRUE(timed.err.contains("the statement was stopped: it ran longer than --timeout 1 second(s)"))
        << timed.err.toStdString();
    const QString csv = dir.filePath("r.csv");
    const HostRun exported
        = runHost({"--db", s_server, "exportar", "--timeout", "1", "--sql", count, "--csv", csv}, serverEnv());
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_TRUE(exported.err.contains("exportar: the statement was stopped")) << exported.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv));

    // Ctrl+C once the server runs the statement.
    auto watch = pgtest::connect(s_db->uri());
    ASSERT_EQ(PQstatus(watch.get()), CONNECTION_OK);
    QProcess p;
    p.setProcessEnvironment(hostEnvironment(serverEnv()));
    p.start(QStringLiteral(VARGO_HOST_PATH), {"--db", s_server, "sql", count});
    QElapsedTimer waited;
    waited.start();
    bool running = false;
    while (!running && waited.elapsed() < 120000 && !p.waitForFinished(100)) {
        std::unique_ptr<PGresult, decltype(&PQclear)> r(
            PQexec(watch.get(),
                   ("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + s_db->name()
                    + "' AND usename = 'vargo' AND state = 'active' AND query ILIKE '%titulo_receber%'")
                       .c_str()),
            &PQclear);
        running = PQresultStatus(r.get()) == PGRES_TUPLES_OK && std::string(PQgetvalue(r.get(), 0, 0)) != "0";
    }
    ASSERT_TRUE(running) << "the statement never ran";
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    const HostRun r = finished(p);
    EXPECT_EQ(r.exitCode, 130) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("the statement was stopped: interrupted (Ctrl+C)")) << r.err.toStdString();
}

// A wrong password: refused, the password never shown. The connection lost
// in the middle of a report (the server ends the session): a message naming
// the server and the cause, exit code 1, and no report file, not even a
// partial one.
TEST_F(ServerJobs, AWrongPasswordAndALostConnectionEndTheJobCleanly)
{
    VARGO_REQUIRE_PG();
    QTemporaryDir dir;
    {
        const QString out = dir.filePath("recusado.csv");
        const HostRun r
            = runHost({"--db", s_server, "commission", "--from", "01/01/2025", "--to", "31/03/2025", "--output", out},
                      {{"VARGO_PASSWORD", "senha-errada-77"}});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("Cannot connect to the database server")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromStdString(s_db->name()))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("password authentication failed")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("senha-errada") || r.out.contains("senha-errada")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    // The report runs as the role vargo; the test, as the superuser, ends
    // every session of that role on the database while the report reads.
    // A lock the test holds on a table the report reads keeps the report
    // waiting inside its statement until the session is ended.
    auto admin = pgtest::connect(s_db->uri());
    ASSERT_EQ(PQstatus(admin.get()), CONNECTION_OK);
    pgtest::exec(admin.get(), "BEGIN");
    pgtest::exec(admin.get(), "LOCK TABLE \"VARGO_FIN\".\"TITULO_RECEBER\" IN ACCESS EXCLUSIVE MODE");
    const QString out = dir.filePath("interrompido.pdf");
    QProcess p;
    p.setProcessEnvironment(hostEnvironment(serverEnv()));
    p.start(QStringLiteral(VARGO_HOST_PATH),
            {"--db", s_server, "commission", "--from", "01/01/2025", "--to", "31/03/2025", "--output", out});
    // Until the report's statement waits for the lock (or the report ends).
    // Generous: with the other suites running, the host may need a good
    // while to start and reach its statement.
    // The watch runs on a connection of its own, outside the lock's
    // transaction: inside a transaction the server shows pg_stat_activity as
    // it was at the first look, so a report that starts waiting later would
    // never be seen. waitForFinished lets QProcess notice the report's end.
    auto watch = pgtest::connect(s_db->uri());
    ASSERT_EQ(PQstatus(watch.get()), CONNECTION_OK);
    QElapsedTimer waited;
    waited.start();
    bool waiting = false;
    while (!waiting && waited.elapsed() < 300000 && p.state() != QProcess::NotRunning && !p.waitForFinished(100)) {
        std::unique_ptr<PGresult, decltype(&PQclear)> r(
            PQexec(watch.get(),
                   ("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + s_db->name()
                    + "' AND usename = 'vargo' AND wait_event_type = 'Lock'")
                       .c_str()),
            &PQclear);
        waiting = PQresultStatus(r.get()) == PGRES_TUPLES_OK && std::string(PQgetvalue(r.get(), 0, 0)) != "0";
    }
    if (!waiting) {
        pgtest::exec(admin.get(), "ROLLBACK");
        const HostRun early = finished(p);
        FAIL() << "the report never reached its statement; exit " << early.exitCode << ": " << early.err.toStdString()
               << early.out.toStdString();
    }
    pgtest::exec(admin.get(),
                 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + s_db->name()
                     + "' AND usename = 'vargo'");
    pgtest::exec(admin.get(), "ROLLBACK");
    const HostRun r = finished(p);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Lost the connection to the database server")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromStdString(s_db->name()))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("terminat")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

} // namespace
