#pragma once

#include "support.h"

#include <string>
#include <vector>

namespace oratest {

struct Case {
    const char* name;
    const char* sql;
    Binds binds;
    const char* rows; // rendered rows, "[a|b]\n" per row
    std::vector<std::string> columns; // empty: not checked
    // The rows on PostgreSQL where the engines cannot agree (the case says
    // why); null: the same rows.
    const char* pgRows = nullptr;
};

// The fixture tables as SQLite and as PostgreSQL statements.
extern const char* const kFixture;
extern const char* const kFixturePg;
extern const std::vector<Case> kCases;

} // namespace oratest
