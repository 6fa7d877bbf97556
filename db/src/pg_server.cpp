// Filling a PostgreSQL database: the ora runtime, the schema written for the
// server, the routines, and the demo data. The demo is generated once into a
// temporary embedded file (so both engines hold the very same rows) and
// copied table by table with COPY, in one transaction.

#include "vargo/dbserver/pg_server.h"

#include "schema_p.h"
#include "sqlite_util_p.h"

#include "vargo/oradialect/pg_runtime.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

namespace vargo::dbserver {

namespace {

// The connection string as libpq reads it; null when it cannot.
std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> parsedConninfo(std::string_view target)
{
    char* err = nullptr;
    PQconninfoOption* o = PQconninfoParse(std::string(target).c_str(), &err);
    PQfreemem(err);
    return {o, PQconninfoFree};
}

} // namespace

bool isPostgresUri(std::string_view target)
{
    if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
        return true;
    // keyword=value pairs ("host=db dbname=erp") as libpq takes them.
    size_t i = target.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return false;
    const size_t eq = target.find('=', i);
    if (eq == std::string_view::npos || eq == i)
        return false;
    for (size_t k = i; k < eq; ++k)
        if (!((target[k] >= 'a' && target[k] <= 'z') || target[k] == '_' || target[k] == ' '))
            return false;
    return parsedConninfo(target) != nullptr;
}

bool uriHasPassword(std::string_view uri)
{
    if (!isPostgresUri(uri))
        return false;
    if (auto o = parsedConninfo(uri)) {
        for (PQconninfoOption* p = o.get(); p->keyword; ++p)
            if (std::string_view(p->keyword) == "password" && p->val && *p->val)
                return true;
        return false;
    }
    const size_t start = uri.find("://") + 3;
    const size_t end = uri.find_first_of("/?", start);
    const std::string_view authority
        = uri.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos)
        return true;
    return uri.find("password") != std::string_view::npos;
}

namespace {

struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;

// "server /tmp:5432, database vargo" for messages; never the password.
std::string serverName(PGconn* c)
{
    const char* host = PQhost(c);
    const char* port = PQport(c);
    const char* db = PQdb(c);
    return std::string("server ") + (host && *host ? host : "(default)") + ":" + (port && *port ? port : "5432")
        + ", database " + (db ? db : "?");
}

std::string firstLine(const char* msg)
{
    std::string s = msg ? msg : "";
    const size_t nl = s.find('\n');
    if (nl != std::string::npos)
        s.resize(nl);
    return s;
}

void exec(PGconn* c, const std::string& sql)
{
    PGresult* r = PQexec(c, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const std::string msg = firstLine(PQresultErrorMessage(r));
        PQclear(r);
        throw std::runtime_error(serverName(c) + ": " + msg + " (in: " + detail::shortSql(sql) + ")");
    }
    PQclear(r);
}

std::string quotedLiteral(PGconn* c, const std::string& s)
{
    char* q = PQescapeLiteral(c, s.c_str(), s.size());
    if (!q)
        throw std::runtime_error(serverName(c) + ": " + firstLine(PQerrorMessage(c)));
    std::string out = q;
    PQfreemem(q);
    return out;
}

std::string quotedIdent(PGconn* c, const std::string& s)
{
    char* q = PQescapeIdentifier(c, s.c_str(), s.size());
    if (!q)
        throw std::runtime_error(serverName(c) + ": " + firstLine(PQerrorMessage(c)));
    std::string out = q;
    PQfreemem(q);
    return out;
}

// One value in COPY's text format.
void copyValue(std::string& line, sqlite3_stmt* st, int col, bool isDate)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        line += "\\N";
        return;
    case SQLITE_INTEGER:
        if (isDate)
            line += ora::serverTimestampText(double(sqlite3_column_int64(st, col)));
        else
            line += std::to_string(sqlite3_column_int64(st, col));
        return;
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, col);
        if (isDate) {
            line += ora::serverTimestampText(v);
            return;
        }
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        line.append(buf, r.ptr);
        return;
    }
    case SQLITE_BLOB: {
        static const char* hex = "0123456789abcdef";
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, col));
        const int n = sqlite3_column_bytes(st, col);
        line += "\\\\x";
        for (int i = 0; i < n; ++i) {
            line += hex[p[i] >> 4];
            line += hex[p[i] & 15];
        }
        return;
    }
    default: {
        // Texts as written, an empty one too: both engines hold the same rows.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        const int n = sqlite3_column_bytes(st, col);
        for (int i = 0; i < n; ++i) {
            switch (p[i]) {
            case '\\':
                line += "\\\\";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\t':
                line += "\\t";
                break;
            default:
                line += p[i];
            }
        }
    }
    }
}

// Copies one table of the embedded file into the server's table.
void copyTable(PGconn* c, sqlite3* file, const detail::TableName& t)
{
    const std::string sqliteTable = t.schema + "__" + t.name;
    std::vector<std::string> names;
    std::vector<bool> dates;
    {
        detail::Statement info(file, "SELECT name, type FROM pragma_table_info('" + sqliteTable + "')");
        while (info.step()) {
            names.push_back(info.text(0));
            std::string type = info.text(1);
            dates.push_back(type.rfind("DATE", 0) == 0);
        }
    }
    std::string select = "SELECT ", columns;
    for (size_t i = 0; i < names.size(); ++i) {
        select += (i ? ", " : "") + names[i];
        columns += (i ? ", " : "") + quotedIdent(c, names[i]);
    }
    select += " FROM " + sqliteTable;
    detail::Statement rows(file, select);
    if (!rows.step())
        return; // empty
    const std::string copy
        = "COPY " + quotedIdent(c, t.schema) + "." + quotedIdent(c, t.name) + " (" + columns + ") FROM STDIN";
    PGresult* r = PQexec(c, copy.c_str());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        const std::string msg = firstLine(PQresultErrorMessage(r));
        PQclear(r);
        throw std::runtime_error(serverName(c) + ": " + msg + " (in: " + copy + ")");
    }
    PQclear(r);
    std::string buffer;
    auto flush = [&] {
        if (!buffer.empty() && PQputCopyData(c, buffer.data(), int(buffer.size())) != 1)
            throw std::runtime_error(serverName(c) + ": " + firstLine(PQerrorMessage(c)));
        buffer.clear();
    };
    do {
        for (int i = 0; i < int(names.size()); ++i) {
            if (i)
                buffer += '\t';
            copyValue(buffer, rows.handle(), i, dates[size_t(i)]);
        }
        buffer += '\n';
        if (buffer.size() > (1 << 20))
            flush();
    } while (rows.step());
    flush();
    if (PQputCopyEnd(c, nullptr) != 1)
        throw std::runtime_error(serverName(c) + ": " + firstLine(PQerrorMessage(c)));
    r = PQgetResult(c);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string msg = ok ? "" : firstLine(PQresultErrorMessage(r));
    PQclear(r);
    while ((r = PQgetResult(c)))
        PQclear(r);
    if (!ok)
        throw std::runtime_error(serverName(c) + ": " + msg + " (copying " + t.schema + "." + t.name + ")");
}

// Runs `sql` in a savepoint, again while it fails (up to five seconds):
// roles belong to the whole cluster, and another database's fill may be
// creating or changing the same role at this moment.
void execRetried(PGconn* c, const std::string& sql)
{
    for (int tries = 0;; ++tries) {
        exec(c, "SAVEPOINT vargo_roles");
        try {
            exec(c, sql);
            exec(c, "RELEASE SAVEPOINT vargo_roles");
            return;
        } catch (const std::exception&) {
            exec(c, "ROLLBACK TO SAVEPOINT vargo_roles");
            if (tries >= 50)
                throw;
            PGresult* r = PQexec(c, "SELECT pg_sleep(0.1)");
            PQclear(r);
        }
    }
}

// The first value of the first row ("" for none or NULL).
std::string value(PGconn* c, const std::string& sql)
{
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string msg = firstLine(PQresultErrorMessage(r));
        PQclear(r);
        throw std::runtime_error(serverName(c) + ": " + msg + " (in: " + detail::shortSql(sql) + ")");
    }
    std::string v = PQntuples(r) > 0 && !PQgetisnull(r, 0, 0) ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

std::string scramVerifier(PGconn* c, const std::string& password, const std::string& user)
{
    char* verifier = PQencryptPasswordConn(c, password.c_str(), user.c_str(), "scram-sha-256");
    if (!verifier)
        throw std::runtime_error(serverName(c) + ": cannot encrypt a password: " + firstLine(PQerrorMessage(c)));
    std::string v = verifier;
    PQfreemem(verifier);
    return v;
}

// One demo login: created in its group, or an existing role kept or reused.
void demoLogin(PGconn* c, const DemoLogin& login, const PostgresDemoOptions& o)
{
    const std::string group = login.admin ? "vargo_admin" : "vargo_clerk";
    const std::string name = quotedLiteral(c, login.name);
    // "" when missing; else the attributes that make it more than a login,
    // and its memberships.
    const std::string state = value(c,
                                    "SELECT CASE WHEN r.oid IS NULL THEN '' ELSE concat_ws(' ', 'exists', "
                                    "CASE WHEN NOT r.rolcanlogin THEN 'NOLOGIN' END, CASE WHEN r.rolsuper THEN "
                                    "'SUPERUSER' END, CASE WHEN r.rolcreaterole THEN 'CREATEROLE' END, CASE WHEN "
                                    "r.rolcreatedb THEN 'CREATEDB' END, CASE WHEN r.rolreplication THEN 'REPLICATION' "
                                    "END, CASE WHEN r.rolbypassrls THEN 'BYPASSRLS' END, (SELECT 'member of ' || "
                                    "string_agg(g.rolname, ',' ORDER BY g.rolname) FROM pg_auth_members m JOIN "
                                    "pg_roles g ON g.oid = m.roleid WHERE m.member = r.oid)) END FROM (SELECT "
                                        + name + "::name AS n) x LEFT JOIN pg_roles r ON r.rolname = x.n");
    if (state.empty()) {
        std::string create = "CREATE ROLE " + quotedIdent(c, login.name) + " LOGIN";
        // An administrator sees every company's rows by policy; BYPASSRLS
        // (which only a superuser gives) says the same without the policies'
        // cost to the plans of the large statements. The session tables keep
        // their rows private through their views all the same.
        if (login.admin && value(c, "SELECT rolsuper FROM pg_roles WHERE rolname = current_user") == "t")
            create += " BYPASSRLS";
        if (!o.loginPassword.empty())
            create += " PASSWORD " + quotedLiteral(c, scramVerifier(c, o.loginPassword, login.name));
        execRetried(c, create + " IN ROLE " + group);
        return;
    }
    const std::string exact = "exists member of " + group;
    if (state == exact || (login.admin && state == "exists BYPASSRLS member of " + group)) {
        if (o.note)
            o.note("login " + login.name + " exists already in " + group + ": kept as it is, its password unchanged");
        return;
    }
    const bool attributes = state.find("LOGIN") != std::string::npos || state.find("SUPER") != std::string::npos
        || state.find("CREATE") != std::string::npos || state.find("REPLICATION") != std::string::npos
        || state.find("BYPASSRLS") != std::string::npos;
    if (!o.reuseRoles || attributes)
        throw std::runtime_error(serverName(c) + ": role " + login.name + " already exists with other rights (" + state
                                 + "); demo-db changes no existing role"
                                 + (attributes ? std::string(" with attributes beyond LOGIN")
                                               : std::string(" unless given --reuse-roles, which puts it into ") + group
                                            + " and out of every other group"));
    std::string fix = "DO $vargo$ DECLARE g record; BEGIN FOR g IN SELECT m.roleid::regrole AS r FROM pg_auth_members m "
                      "WHERE m.member = "
        + name + "::regrole AND m.roleid <> '" + group + "'::regrole LOOP EXECUTE format('REVOKE %s FROM %I', g.r, " + name
        + "); END LOOP; END $vargo$";
    execRetried(c, fix);
    if (value(c,
              "SELECT pg_has_role(" + name + ", '" + group + "', 'MEMBER') AND NOT ("
                  + (login.admin ? "false" : "pg_has_role(" + name + ", 'vargo_admin', 'MEMBER')") + ")")
        != "t")
        execRetried(c, "GRANT " + group + " TO " + quotedIdent(c, login.name));
    if (o.note)
        o.note("login " + login.name + " existed (" + state + "): now only in " + group
               + ", its password unchanged (--reuse-roles)");
}

struct TempFile {
    std::filesystem::path path;
    ~TempFile()
    {
        std::error_code ec;
        if (!path.empty()) {
            std::filesystem::remove(path, ec);
            std::filesystem::remove(path.string() + "-wal", ec);
            std::filesystem::remove(path.string() + "-shm", ec);
        }
    }
};

} // namespace

std::vector<DemoLogin> demoLogins()
{
    return {{"vargo", true},     {"vendas1", false},    {"gerente", false},
            {"vendedor", false}, {"supervisor", false}, {"consulta", false}};
}

void fillPostgresDemo(const std::string& conninfo, const PostgresDemoOptions& o)
{
    if (o.scale < 1)
        throw std::runtime_error("demo scale must be at least 1");
    auto progress = [&](int p) {
        if (o.progress)
            o.progress(p);
    };
    Conn conn(PQconnectdb(conninfo.c_str()));
    PGconn* c = conn.get();
    if (!c || PQstatus(c) != CONNECTION_OK)
        throw std::runtime_error("cannot connect to the PostgreSQL " + (c ? serverName(c) : std::string("server")) + ": "
                                 + firstLine(c ? PQerrorMessage(c) : "out of memory"));
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    {
        PGresult* r = PQexec(c, "SELECT 1 FROM pg_namespace WHERE nspname = 'VARGO'");
        const bool has = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
        PQclear(r);
        if (has)
            throw std::runtime_error(serverName(c)
                                     + ": the database already holds the schema VARGO; "
                                       "demo-db fills an empty database only");
    }

    // The rows, generated once into an embedded file.
    TempFile file;
    std::random_device rd;
    file.path = std::filesystem::temp_directory_path() / ("vargo-demo-" + std::to_string(rd()) + ".db");
    generateDemo(file.path.string(), o.scale, o.seed, [&](int p) { progress(p * 6 / 10); });

    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string msg = raw ? sqlite3_errmsg(raw) : "out of memory";
        sqlite3_close(raw);
        throw std::runtime_error("cannot read the generated demo data: " + msg);
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);

    exec(c, "BEGIN");
    try {
        exec(c, "SET LOCAL client_min_messages = warning");
        // The scripts' literals are written for standard strings (a backslash is itself).
        exec(c, "SET LOCAL standard_conforming_strings = on");
        exec(c, ora::postgresRuntimeScript());
        exec(c, postgresSessionKeyScript());
        for (const std::string& sql : schemaStatements(ora::Target::PostgreSQL))
            exec(c, sql);
        exec(c, postgresRoutinesScript());
        exec(c, postgresUserRoutinesScript());
        if (!o.server.rolePassword.empty())
            exec(c,
                 "INSERT INTO \"VARGO\".\"ROLE_SECRET\" VALUES ('VARGO_USER', "
                     + quotedLiteral(c, scramVerifier(c, o.server.rolePassword, "VARGO_USER")) + ")");
        const auto tables = detail::dataTables();
        for (size_t i = 0; i < tables.size(); ++i) {
            copyTable(c, db.get(), tables[i]);
            progress(60 + int(35 * (i + 1) / tables.size()));
        }
        // Identities go on after the copied keys.
        exec(c, R"(DO $$ DECLARE r record; BEGIN
  FOR r IN SELECT a.attrelid::regclass AS t, a.attname AS col FROM pg_attribute a
             JOIN pg_class k ON k.oid = a.attrelid JOIN pg_namespace n ON n.oid = k.relnamespace
            WHERE a.attidentity = 'd' AND n.nspname LIKE 'VARGO%' LOOP
    EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), COALESCE((SELECT max(%I) FROM %s), 0) + 1, false)',
                   r.t::text, r.col, r.col, r.t);
  END LOOP;
END $$)");
        // The groups, who owns what and may do what, and the demo's logins.
        execRetried(c, postgresGroupRolesScript());
        const std::string database = quotedIdent(c, PQdb(c));
        exec(c, postgresRightsScript(database));
        for (const DemoLogin& login : o.logins)
            demoLogin(c, login, o);
        // The translated statements join a dozen tables, commas before
        // ANSI joins written as CROSS JOIN: the planner may reorder them all.
        exec(c, "ALTER DATABASE " + database + " SET join_collapse_limit = 20");
        exec(c, "ALTER DATABASE " + database + " SET from_collapse_limit = 20");
        exec(c, "ALTER DATABASE " + database + " SET geqo_threshold = 20");
        // The commission report sorts its rows twice (the agent's rate groups,
        // then the printed order): at scale 100 about 30 MB each, which the
        // server's default 4 MB of sort memory sends to disk files.
        exec(c, "ALTER DATABASE " + database + " SET work_mem = '64MB'");
        exec(c, "COMMIT");
    } catch (...) {
        PGresult* r = PQexec(c, "ROLLBACK");
        PQclear(r);
        throw;
    }
    exec(c, "ANALYZE");
    progress(100);
}

} // namespace vargo::dbserver
