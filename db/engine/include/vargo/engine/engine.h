#pragma once
// The composition root of the database engines behind the access layer:
// every connection the default session (or any session) opens is set up for
// its engine. An SQLite file gets the Oracle-dialect translator, the Oracle
// built-in functions and the host database's server routines; a PostgreSQL
// server connection gets its search path and the translator's PostgreSQL
// writer (the schema, routines and session state live on the server).

#include <QString>

namespace vargo::db {
class Connection;
}

namespace vargo::engine {

struct EngineConfig {
    QString rolePassword; ///< the role password the server checks
    double clockOffsetDays = 0; ///< SYSDATE = local clock + this (a server in another time zone)
};

/// Installs the engine on every connection opened from now on. The config
/// defaults to the installation settings (role password) and the environment
/// (VARGO_SERVER_CLOCK_OFFSET_HOURS).
void installEmbeddedEngine();
void installEmbeddedEngine(const EngineConfig& config);

/// Changes the server clock offset of every open and future connection.
void setServerClockOffset(double days);

/// True when the connection's database holds this system's schema (its
/// session table); an empty file or database, or another program's, does not.
bool isVargoDatabase(vargo::db::Connection& connection);

/// Sets up one connection (what installEmbeddedEngine does for each).
void setupConnection(vargo::db::Connection& connection, const EngineConfig& config);

} // namespace vargo::engine
