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

struct PostgresDemoOptions {
    int scale = 1;
    unsigned seed = 20251;
    // SET ROLE VARGO_USER's password (the installation's role_password);
    // empty: every SET ROLE is refused, as on the embedded engine.
    ServerConfig server;
    // The login role the demo's sessions use (Oracle's USER "VARGO"),
    // created when missing, with the rights a session needs.
    std::string loginRole = "vargo";
    // Its password; empty: none set (peer / trust / an existing password).
    std::string loginPassword;
    std::function<void(int percent)> progress;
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
