#pragma once

#include "ast_p.h"

#include "vargo/oradialect/translator.h"

#include <map>
#include <set>
#include <string>

namespace vargo::ora {

// Rewrite passes, run in this order on every parsed statement.

// A DISTINCT that provably removes no row (the block outputs a ROW_NUMBER
// and every column it is partitioned by) is dropped. Runs first, on the tree
// as written.
void passRedundantDistinct(Statement& s);
// "x IN (SELECT c ...)" as an AND-ed WHERE term becomes "EXISTS (SELECT c ...
// AND x = c)" where that provably keeps the same rows. Runs on the tree as
// written.
void passInToExists(Statement& s);
// Schema-qualified tables become "SCHEMA__TABLE" on SQLite (the table name
// kept as alias; PostgreSQL keeps the schema and takes the same alias), DUAL
// leaves the FROM clause, qualified routine calls become "A__B__C" functions
// (the writer for PostgreSQL reads that as schema A, function B__C).
// routines holds upper-cased qualified names.
void passNames(Statement& s, const std::set<std::string, std::less<>>& routines, Target target);

// Oracle's (+) outer-join markers become ANSI LEFT JOINs.
void passOuterJoins(Statement& s);

// ROWNUM becomes a row number computed over the query block's FROM and WHERE,
// or a LIMIT for "ROWNUM <= n" filters.
void passRownum(Statement& s);

// Oracle built-ins and operators become SQLite expressions and the ORA_*
// runtime functions: DECODE, NVL, '' as NULL, ||, /, LIKE, SYSDATE, USER, ...
void passFunctions(Statement& s);

// SQLite text of a rewritten statement.
std::string writeStatement(const Statement& s);

// PostgreSQL text of a rewritten statement; params receives the bind name
// of each $n in order.
// Routine "SCHEMA__PKG__FN" -> its body, one expression over $1, $2, ...
using InlineRoutines = std::map<std::string, std::string, std::less<>>;
// Identifiers written shorter than their name, as (written, name).
using LongNames = std::vector<std::pair<std::string, std::string>>;
std::string writePostgresStatement(const Statement& s, std::vector<std::string>& params,
                                   const InlineRoutines& inlineRoutines, LongNames& longNames);

} // namespace vargo::ora
