// The host program on a server database as a firm's administrator and its
// clerks use it: a clerk's attempts through the program's own jobs, the user
// jobs, and the connection rules of a libpq client (~/.pgpass first,
// keyword=value strings, a lock that is not waited for without end, string
// literals as the program writes them, a login without rights).

#include "host_run.h"
#include "pg_test.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The suites share the demo's logins and so their password.
const char* const kLoginPassword = "senha-de-teste";

std::string param(const std::string& uri, const std::string& name)
{
    const size_t at = uri.find(name + "=");
    if (at == std::string::npos)
        return {};
    const size_t start = at + name.size() + 1;
    return uri.substr(start, uri.find('&', start) - start);
}

class ServerTrust : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!pgtest::serverProblem().empty())
            return;
        s_dir = new QTemporaryDir;
        s_file = s_dir->filePath("demo.db");
        const HostRun file = runHost({"demo-db", "--scale", "1", "--output", s_file});
        ASSERT_EQ(file.exitCode, 0) << file.err.toStdString();
        s_db = new pgtest::TestDatabase;
        const HostRun server = runHost({"demo-db", "--scale", "1", "--output", QString::fromStdString(s_db->uri())},
                                       {{"VARGO_PASSWORD", kLoginPassword}});
        ASSERT_EQ(server.exitCode, 0) << server.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        delete s_dir;
        s_db = nullptr;
        s_dir = nullptr;
    }
    static QString uri(const std::string& role) { return QString::fromStdString(s_db->uri(role)); }
    static HostRun as(const std::string& role, const QStringList& args, const QString& password = kLoginPassword,
                      std::vector<std::pair<QString, QString>> env = {})
    {
        env.push_back({"VARGO_PASSWORD", password});
        return runHost(QStringList{"--db", uri(role)} + args, env);
    }
    // The host with `input` on its standard input (not a terminal).
    static HostRun withInput(const QStringList& args, const QByteArray& input)
    {
        QProcess p;
        p.setProcessEnvironment(hostEnvironment({{"VARGO_PASSWORD", kLoginPassword}}));
        p.start(QStringLiteral(VARGO_HOST_PATH), args);
        p.write(input);
        p.closeWriteChannel();
        return finished(p);
    }
    static std::string unique(const std::string& stem) { return stem + "_" + std::to_string(getpid()); }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_file;
    static inline pgtest::TestDatabase* s_db = nullptr;
};

// A clerk of company 1 (CONSULTA) through the program's jobs: the rights
// tables are not its to write, other companies' rows are not there, and
// another company is refused.
TEST_F(ServerTrust, AClerkThroughTheProgramStaysInItsCompanies)
{
    VARGO_REQUIRE_PG();
    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
        const char* fragment; // in the error output, or the standard output when the job succeeds
    };
    const Case cases[] = {
        {"give itself a company",
         {"sql", "insert into vargo.empresa_usuario (username, codigo_empresa) values ('CONSULTA', 2)"},
         1,
         "permission denied"},
        {"change an invoice", {"sql", "update vargo_mat.nota_saida set valor_total = 0"}, 1, "permission denied"},
        {"read the role's secret", {"sql", "select * from vargo.role_secret"}, 1, "permission denied"},
        {"read another company's invoices",
         {"sql", "select count(*) n from vargo_mat.nota_saida where codigo_empresa <> 1"},
         0,
         "N\n0\n"},
        {"read another company's titles",
         {"sql", "select count(*) n from vargo_fin.titulo_receber where codigo_empresa = 2"},
         0,
         "N\n0\n"},
        {"work for another company", {"--company", "2", "sql", "select 1 x from dual"}, 2, "not a company user CONSULTA"},
        {"list the logins", {"user", "list"}, 1, "permission denied for function USER_LIST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HostRun r = as("consulta", c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString() << r.out.toStdString();
        const QString& where = c.exitCode == 0 ? r.out : r.err;
        EXPECT_TRUE(where.contains(QString::fromUtf8(c.fragment))) << where.toStdString();
    }
    // The permission message names the server, the database and the login.
    const HostRun r = as("consulta", cases[0].args);
    EXPECT_TRUE(r.err.contains(QString::fromStdString(s_db->name())) && r.err.contains("consulta")) << r.err.toStdString();
}

// The commission report over all companies, for a clerk of companies 1 and
// 3 (VENDEDOR): the same lines on the file and on the server, those of the
// companies he may work for.
TEST_F(ServerTrust, AllCompaniesAreTheUsersCompaniesOnBothEngines)
{
    VARGO_REQUIRE_PG();
    QTemporaryDir dir;
    const QStringList report{"commission", "--from", "01/01/2025", "--to", "31/03/2026", "--output"};
    const HostRun file = runHost(QStringList{"--db", s_file} + report + QStringList{dir.filePath("file.csv")},
                                 {{"VARGO_USER_NAME", "VENDEDOR"}});
    const HostRun server = as("vendedor", report + QStringList{dir.filePath("server.csv")});
    ASSERT_EQ(file.exitCode, 0) << file.err.toStdString();
    ASSERT_EQ(server.exitCode, 0) << server.err.toStdString();
    QFile a(dir.filePath("file.csv")), b(dir.filePath("server.csv"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QString x = QString::fromLatin1(a.readAll()), y = QString::fromLatin1(b.readAll());
    EXPECT_EQ(x.count('\n'), y.count('\n'));
    // Fewer lines than for the administrator, who may work for every company.
    const HostRun all = runHost(QStringList{"--db", s_file} + report + QStringList{dir.filePath("all.csv")});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    QFile c(dir.filePath("all.csv"));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_LT(x.count('\n') + 20, QString::fromLatin1(c.readAll()).count('\n'));
}

// The user jobs: an administrator adds a clerk (password on standard input),
// the clerk logs in with it and works for its companies only, the
// administrator changes its companies and removes it; a clerk may do none of
// that.
TEST_F(ServerTrust, AnAdministratorAddsAndRemovesALogin)
{
    VARGO_REQUIRE_PG();
    const QString login = QString::fromStdString(unique("t_ana"));
    const QString secret = QStringLiteral("s3nha-da-ana-%1").arg(getpid());
    const QStringList admin{"--db", uri("vargo")};
    HostRun r = withInput(admin + QStringList{"user", "add", login, "--companies", "3"}, secret.toUtf8() + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("vargo_clerk")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(secret) || r.err.contains(secret));

    r = as(login.toStdString(), {"sql", "select user u, count(distinct codigo_empresa) n from vargo_mat.nota_saida"},
           secret);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("U\tN\n%1\t1\n").arg(login.toUpper()));

    r = as("vargo", {"user", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(login.toUpper() + "\tvargo_clerk\t3\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("VARGO\tvargo_admin\t1,2,3,4,5\n")) << r.out.toStdString();

    r = as("vargo", {"user", "grant", login, "--companies", "1,3"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = as(login.toStdString(), {"sql", "select count(distinct codigo_empresa) n from vargo_mat.nota_saida"}, secret);
    EXPECT_EQ(r.out, "N\n2\n") << r.err.toStdString();

    // A clerk manages no login.
    r = as(login.toStdString(), {"user", "remove", "vendedor"}, secret);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("permission denied")) << r.err.toStdString();

    // Usage errors: before the server is asked.
    for (const QStringList& bad : {QStringList{"user", "add", "x'y"}, QStringList{"user", "grant", login},
                                   QStringList{"user", "add", login, "--companies", "1;2"}, QStringList{"user", "drop"}}) {
        SCOPED_TRACE(bad.join(' ').toStdString());
        EXPECT_EQ(as("vargo", bad).exitCode, 2);
    }
    EXPECT_EQ(runHost({"--db", s_file, "user", "list"}).exitCode, 2);

    r = as("vargo", {"user", "remove", login});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = as(login.toStdString(), {"sql", "select 1 x from dual"}, secret);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("password authentication failed")) << r.err.toStdString();
}

// Connections as libpq users expect them.
TEST_F(ServerTrust, ConnectionsFollowLibpqsRules)
{
    VARGO_REQUIRE_PG();
    const std::string server = pgtest::serverUri();
    const QString host = QString::fromStdString(param(server, "host"));
    const QString port = QString::fromStdString(param(server, "port"));
    const QString database = QString::fromStdString(s_db->name());
    const QString keywords = QStringLiteral("host=%1 port=%2 dbname=%3 user=vargo").arg(host, port, database);
    QTemporaryDir dir;

    // A keyword=value string is a server; with a password in it, refused unshown.
    HostRun r = runHost({"--db", keywords, "sql", "select user u from dual"}, {{"VARGO_PASSWORD", kLoginPassword}});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "U\nVARGO\n");
    r = runHost({"--db", keywords + " password=segredo-77", "sql", "select 1 x from dual"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("password")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("segredo-77") || r.out.contains("segredo-77")) << r.err.toStdString();

    // ~/.pgpass (here PGPASSFILE) first, then the installation's password.
    const QString pgpass = dir.filePath("pgpass");
    {
        QFile f(pgpass);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("*:*:%1:vargo:%2\n").arg(database, QLatin1String(kLoginPassword)).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    r = runHost({"--db", uri("vargo"), "sql", "select 1 x from dual"},
                {{"PGPASSFILE", pgpass}, {"VARGO_PASSWORD", "uma-senha-errada"}});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    // A statement waits for another session's lock only as long as the
    // installation says; the message names the wait and the setting.
    {
        auto admin = pgtest::connect(s_db->uri());
        pgtest::exec(admin.get(), "BEGIN");
        pgtest::exec(admin.get(), "LOCK TABLE \"VARGO_FIN\".\"TITULO_RECEBER\" IN ACCESS EXCLUSIVE MODE");
        const QString out = dir.filePath("travado.csv");
        r = as("vargo", {"commission", "--from", "01/01/2025", "--to", "31/03/2025", "--output", out}, kLoginPassword,
               {{"VARGO_LOCK_TIMEOUT", "1"}});
        pgtest::exec(admin.get(), "ROLLBACK");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("lock timeout") && r.err.contains("lock_timeout")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(database)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        r = as("vargo", {"sql", "select 1 x from dual"}, kLoginPassword, {{"VARGO_LOCK_TIMEOUT", "1.5"}});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("lock_timeout")) << r.err.toStdString();
    }

    // A login the firm gave no rights: the message names server and database.
    {
        const std::string nobody = unique("t_sem_direitos");
        auto admin = pgtest::connect(s_db->uri());
        pgtest::exec(admin.get(), "CREATE ROLE " + nobody + " LOGIN PASSWORD 'sem-direitos-1'");
        for (bool connect : {false, true}) {
            SCOPED_TRACE(connect ? "with CONNECT" : "without CONNECT");
            if (connect)
                pgtest::exec(admin.get(), "GRANT CONNECT ON DATABASE " + s_db->name() + " TO " + nobody);
            r = as(nobody, {"sql", "select 1 x from dual"}, "sem-direitos-1");
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains("permission denied")) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(database)) << r.err.toStdString();
        }
        pgtest::exec(admin.get(), "REVOKE ALL ON DATABASE " + s_db->name() + " FROM " + nobody);
        pgtest::exec(admin.get(), "DROP ROLE " + nobody);
    }

    // The program's string literals mean what they say, whatever the
    // database's default for backslashes.
    {
        auto admin = pgtest::connect(s_db->uri());
        pgtest::exec(admin.get(), "ALTER DATABASE " + s_db->name() + " SET standard_conforming_strings = off");
        r = as("vargo", {"sql", "select length('a\\b') n from dual"});
        pgtest::exec(admin.get(), "ALTER DATABASE " + s_db->name() + " RESET standard_conforming_strings");
        EXPECT_EQ(r.out, "N\n3\n") << r.err.toStdString();
    }
}

} // namespace
