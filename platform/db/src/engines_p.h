#pragma once
// The engines the access layer opens connections with.

#include "vargo/db/connection.h"
#include "vargo/db/engine.h"

#include <memory>

namespace vargo::db::detail {

/// The embedded engine on a database file. `readOnly` tells whether the
/// file was opened read-only (asked for, or nobody may write it).
std::unique_ptr<EngineConnection> openSqlite(const Connection::Options& options, bool& readOnly);

/// A PostgreSQL server named by a libpq URI.
std::unique_ptr<EngineConnection> openPostgres(const Connection::Options& options);

/// The URI with any password taken out, for messages.
QString redactedUri(const QString& uri);

/// True when the URI itself carries a password (user:pw@ or password=).
bool uriHoldsPassword(const QString& uri);

/// True for a libpq connection string of keyword=value pairs.
bool isKeywordConninfo(const QString& name);

/// Field type from a declared column type (as the schema writes it).
FieldType typeFromDeclaration(const char* declaration);

} // namespace vargo::db::detail
