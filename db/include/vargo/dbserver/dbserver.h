#pragma once
// The host ERP's database on one SQLite file: the seven schemas, the server
// routines the library's statements call, and a deterministic demo data set.
//
// Naming: the Oracle table SCHEMA.NAME is the SQLite table SCHEMA__NAME (upper
// case, two underscores); the routine SCHEMA.PKG.NAME is the SQLite function
// SCHEMA__PKG__NAME. Dates are REAL days since 1899-12-30 (fraction = time of
// day), declared DATE; money is REAL; codes are INTEGER.

#include "vargo/oradialect/translator.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace vargo::dbserver {

// Installation settings the server routines need.
struct ServerConfig {
    // Password of role VARGO_USER checked by SET_ROLE. Empty means the
    // installation has none configured: every SET ROLE is refused.
    std::string rolePassword;
};

// The statements that create every schema, table, index and view for the
// engine (the one description of the schema, written for each engine). On
// PostgreSQL the tables of VARGO.VARGO_SESSION and VARGO.CLAUSULA_IN hold a
// SESSION_KEY column and row-level security that shows each session its own
// rows; they need the routines' "VARGO"."SESSION_KEY"() (pgRoutinesScript).
std::vector<std::string> schemaStatements(ora::Target target);

// Creates every table, index and view and the error-wording rows. Safe to run
// on an empty database and again on one it already created. Throws
// std::runtime_error naming the failing statement.
void createSchema(sqlite3* db);

// Registers the server routines as SQLite functions on this connection. Each
// connection gets its own session state (current company, pending accounting
// inconsistencies, role), freed when the connection closes. Throws
// std::runtime_error when SQLite refuses a registration.
//
// The view VARGO__EMPRESAS_PERMITIDAS filters by the session user through
// ORA_USER(), which the Oracle-dialect runtime registers (vargo::ora::
// installRuntime); install both on a connection that reads it.
void installServerRoutines(sqlite3* db, const ServerConfig& cfg);

// Creates this connection's private copies of the per-session tables (the
// hand-over rows of VARGO.VARGO_SESSION and the selection of
// VARGO.CLAUSULA_IN) as temporary tables that shadow the shared ones.
void installSessionTables(sqlite3* db);

// True when the file behind this connection holds this system's schema (its
// session table), whatever temporary tables the connection has.
bool isVargoDatabase(sqlite3* db);

// Qualified Oracle names of the routines registered by installServerRoutines,
// e.g. "VARGO.PKG_VARGO.SET_EMPRESA". Routines without arguments are listed
// in routinesWithoutArguments() too (Oracle calls them without parentheses).
std::vector<std::string> routineNames();
std::vector<std::string> routinesWithoutArguments();

// "VARGO.PKG_VARGO.SET_EMPRESA" -> "VARGO__PKG_VARGO__SET_EMPRESA".
std::string sqliteName(std::string_view qualifiedName);

// Creates a new database file at path with the schema and a demo data set.
// The same scale and seed always give the same content. Scale 1 is the
// default demo; scale 100 gives about 100,000 settled sale lines. progress,
// when given, receives 0..100. Throws std::runtime_error if the file exists,
// scale is below 1, or SQLite fails; a partly written file is removed.
void generateDemo(const std::string& path, int scale, unsigned seed, std::function<void(int percent)> progress = {});

// Ranges of the demo data (inclusive), as Delphi date numbers, so callers
// and tests can choose periods that hold data.
struct DemoPeriod {
    double firstInvoice; // 2025-01-02
    double lastSettlement; // 2026-03-31
};
DemoPeriod demoPeriod();

} // namespace vargo::dbserver
