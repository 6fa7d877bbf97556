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

bool isPostgresUri(std::string_view target)
{
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

bool uriHasPassword(std::string_view uri)
{
    if (!isPostgresUri(uri))
        return false;
    const size_t start = uri.find("://") + 3;
    const size_t end = uri.find_first_of("/?", start);
    const std::string_view authority
        = uri.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos)
        return true;
    if (end != std::string_view::npos) {
        const size_t q = uri.find('?', start);
        if (q != std::string_view::npos) {
            std::string_view params = uri.substr(q + 1);
            while (!params.empty()) {
                const size_t amp = params.find('&');
                const std::string_view p = params.substr(0, amp);
                if (p.rfind("password=", 0) == 0)
                    return true;
                params = amp == std::string_view::npos ? std::string_view() : params.substr(amp + 1);
            }
        }
    }
    return false;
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
        exec(c, ora::postgresRuntimeScript());
        exec(c, postgresSessionKeyScript());
        for (const std::string& sql : schemaStatements(ora::Target::PostgreSQL))
            exec(c, sql);
        exec(c, postgresRoutinesScript());
        if (!o.server.rolePassword.empty())
            exec(c,
                 "INSERT INTO \"VARGO\".\"ROLE_SECRET\" VALUES ('VARGO_USER', sha256(convert_to("
                     + quotedLiteral(c, o.server.rolePassword) + ", 'UTF8')))");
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
        // The demo's login role and the rights a session needs.
        const std::string role = quotedIdent(c, o.loginRole);
        // Roles belong to the whole cluster: another database's fill may be
        // creating or changing the same role at this moment, so the change is
        // retried until it is the only one.
        std::string change = "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = " + quotedLiteral(c, o.loginRole)
            + ") THEN CREATE ROLE " + role + " LOGIN; END IF;";
        if (!o.loginPassword.empty()) {
            // Sent as a SCRAM verifier, so the password text never reaches the server's logs.
            char* verifier = PQencryptPasswordConn(c, o.loginPassword.c_str(), o.loginRole.c_str(), "scram-sha-256");
            if (!verifier)
                throw std::runtime_error(serverName(c) + ": cannot encrypt the login password");
            const std::string v = verifier;
            PQfreemem(verifier);
            change += " ALTER ROLE " + role + " PASSWORD " + quotedLiteral(c, v) + ";";
        }
        exec(c,
             "DO $vargo$ DECLARE tries int := 0; BEGIN LOOP BEGIN " + change
                 + " EXIT; EXCEPTION WHEN OTHERS THEN tries := tries + 1; IF tries > 50 THEN RAISE; END IF; "
                   "PERFORM pg_sleep(0.1); END; END LOOP; END $vargo$");
        std::string schemas;
        for (const char* s : {"VARGO", "VARGO_FIS", "VARGO_RH", "VARGO_VEN", "VARGO_FIN", "VARGO_MAT", "VARGO_NFE"})
            schemas += std::string(schemas.empty() ? "" : ", ") + "\"" + s + "\"";
        exec(c, "GRANT USAGE ON SCHEMA " + schemas + ", ora TO " + role);
        exec(c, "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + schemas + " TO " + role);
        exec(c, "REVOKE ALL ON \"VARGO\".\"ROLE_SECRET\" FROM " + role);
        exec(c, "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA " + schemas + " TO " + role);
        exec(c, "GRANT SELECT ON public.\"DUAL\" TO PUBLIC");
        // The translated statements join a dozen tables, commas before
        // ANSI joins written as CROSS JOIN: the planner may reorder them all.
        const std::string database = quotedIdent(c, PQdb(c));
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
