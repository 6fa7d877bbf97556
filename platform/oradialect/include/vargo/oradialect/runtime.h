#pragma once

#include <string>

struct sqlite3;

namespace vargo::ora {

// Per-connection session values the Oracle built-ins read.
struct SessionState {
    std::string userName; // USER
    double clockOffsetDays = 0; // SYSDATE = local clock + this offset (days)
};

// Registers on db the SQL functions that translated statements call (all
// named ORA_*), and turns off SQLite's double-quoted string literals so that
// a misspelt quoted identifier is an error instead of a text constant.
// state must outlive db. Throws std::runtime_error when SQLite refuses.
void installRuntime(sqlite3* db, SessionState* state);

} // namespace vargo::ora
