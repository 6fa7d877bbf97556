#pragma once

#include <string>

namespace vargo::ora {

// The PostgreSQL side of the dialect: a script (several statements, for one
// simple-query call) that creates the schema "ora" with the functions that
// translations for Target::PostgreSQL call: Oracle's built-ins with Oracle's
// rules ('' is NULL, decimal ROUND, the TO_CHAR / TO_DATE masks of the SQLite
// runtime, Portuguese month and day names), date arithmetic in days
// (ora.add, ora.sub), ora.txt (Oracle's text of a number or date), SYSDATE
// and USER. Oracle DATE is timestamp(0) there.
//
// Per-session settings it reads (set_config, no server configuration):
// vargo.clock_offset_days (SYSDATE = server clock + this many days).
// Running it again replaces the functions. Needs PostgreSQL 14 or later
// built with ICU (Debian's is).
const std::string& postgresRuntimeScript();

// A date as the engines keep it (days since 1899-12-30, the fraction the time
// of day) as the server's timestamp(0) text, "2024-02-29 13:05:09", to the
// nearest second. Throws std::runtime_error (ORA-01841) outside years 1-9999.
std::string serverTimestampText(double days);

} // namespace vargo::ora
