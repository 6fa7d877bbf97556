#pragma once
// The host ERP's database on a PostgreSQL server: the same seven schemas (as
// real schemas), the server routines as PL/pgSQL and the same deterministic
// demo data as the embedded file. Oracle DATE is timestamp(0), NUMBER is
// numeric, INTEGER is bigint; names are Oracle's upper-case names, quoted.
// The Oracle built-ins the translated statements call live in schema ora
// (vargo::ora::postgresRuntimeScript).

#include "vargo/dbserver/dbserver.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vargo::dbserver {

// "postgresql://..." or "postgres://...": a server database, not a file.
bool isPostgresUri(std::string_view target);
// True when a libpq URI carries a password (user:password@host, or a
// password parameter). Secrets belong in ~/.pgpass or PGPASSFILE.
bool uriHasPassword(std::string_view uri);

// The routines as one script (needs the tables: run after schemaStatements).
std::string postgresRoutinesScript();
// The routines the translator writes in place of a call on the server
// (ora::Translator::setInlineRoutines): qualified name -> body over $1, $2...
std::vector<std::pair<std::string, std::string>> postgresInlineRoutines();
// "VARGO"."SESSION_KEY"(), which the session tables' rows default to: run
// before schemaStatements.
std::string postgresSessionKeyScript();

// Cluster-wide group roles (created when missing): vargo_owner (owns the
// schema objects, never logs in), vargo_clerk (what the jobs and windows
// need), vargo_admin (vargo_clerk plus the users and their rights).
std::string postgresGroupRolesScript();
// The routines that manage logins (USER_ADD, USER_GRANT, USER_REMOVE,
// USER_LIST) and MAY_USE_COMPANY: run with the other routines.
std::string postgresUserRoutinesScript();
// Ownership, grants and row-level security of one database (run after the
// schema, the routines and postgresGroupRolesScript); the database's name
// quoted as an identifier.
std::string postgresRightsScript(const std::string& quotedDatabase);

// One of the demo's users as a login role: its name (lower case; the
// session user is its upper-case form) and whether it is an administrator.
struct DemoLogin {
    std::string name;
    bool admin = false;
};
// VARGO as administrator; VENDAS1, GERENTE, VENDEDOR, SUPERVISOR and
// CONSULTA as clerks (their companies are the demo's rows).
std::vector<DemoLogin> demoLogins();

struct PostgresDemoOptions {
    int scale = 1;
    unsigned seed = 20251;
    // SET ROLE VARGO_USER's password (the installation's role_password),
    // stored as a SCRAM-SHA-256 verifier made here; empty: every SET ROLE is
    // refused, as on the embedded engine.
    ServerConfig server;
    // The password of the demo's logins (demoLogins()), sent as a SCRAM
    // verifier; empty: none set (peer / trust authentication).
    std::string loginPassword;
    // A login role that already exists is kept as it is (its password too)
    // when it is already exactly a login of its group; with other rights the
    // fill is refused, unless reuseRoles: then it is put into its group
    // (still never a role with attributes such as SUPERUSER or CREATEROLE).
    bool reuseRoles = false;
    // The logins made (the demo's users; tests name others).
    std::vector<DemoLogin> logins = demoLogins();
    std::function<void(int percent)> progress;
    // Lines for the user (a login kept or reused).
    std::function<void(const std::string&)> note;
};

// Fills an existing, empty server database (a libpq connection string or
// URI; host, port, user and password as libpq finds them: PGHOST, ~/.pgpass,
// service files) with the ora runtime, the schemas, the routines, the error
// wordings and the demo data of generateDemo(scale, seed), all in one
// transaction: on any failure nothing is left. Throws std::runtime_error
// naming the server and the cause (never a password) when the server cannot
// be reached, the database already holds the schema, or a statement fails.
void fillPostgresDemo(const std::string& conninfo, const PostgresDemoOptions& options);

} // namespace vargo::dbserver

typedef struct pg_conn PGconn;

namespace vargo::dbserver {

// The logins of a server database, managed by an administrator (a member of
// vargo_admin) through the database's user routines. Each throws
// std::runtime_error with the server's reason (never the password).
struct ServerUser {
    std::string login; // the session user: the role's name upper-cased
    std::string group; // vargo_admin or vargo_clerk
    std::string companies; // "1,3"
};
// A new login role in its group, its password sent as a SCRAM-SHA-256
// verifier made here, and its company rights ("1,3"; empty: none).
void addServerUser(PGconn* conn, const std::string& login, const std::string& password, bool admin,
                   const std::string& companies);
// Replaces the login's company rights.
void grantServerUser(PGconn* conn, const std::string& login, const std::string& companies);
// Drops the login and its rights rows.
void removeServerUser(PGconn* conn, const std::string& login);
std::vector<ServerUser> serverUsers(PGconn* conn);

} // namespace vargo::dbserver
