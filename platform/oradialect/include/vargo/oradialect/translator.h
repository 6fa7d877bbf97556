#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vargo::ora {

// Raised for malformed SQL and for Oracle constructs this translator does not
// support. position() is the 0-based byte offset in the Oracle text.
class TranslateError : public std::runtime_error {
public:
    TranslateError(const std::string& message, int position);
    int position() const { return m_position; }

private:
    int m_position;
};

// The engine a translation is written for. One parse and the same rewrite
// passes serve both; only the writer differs.
enum class Target {
    // SQLite SQL for a connection prepared with installRuntime(). Schema
    // tables are "SCHEMA__TABLE"; bind parameters stay ":NAME".
    SQLite,
    // PostgreSQL SQL for a database holding postgresRuntimeScript(). Schema
    // tables are "SCHEMA"."TABLE", routine A.PKG.FN is "A"."PKG__FN"; the
    // Oracle built-ins are functions of the schema ora; bind parameters are
    // $1, $2... named by Translated::parameters.
    PostgreSQL,
};

// The statements that together perform one Oracle statement. An anonymous
// block may give several; they run in order and the rows of the last one are
// the result.
struct Translated {
    std::vector<std::string> statements;
    // PostgreSQL only (empty for SQLite): for each statement, the bind
    // parameter of $1, $2, ... as written in the Oracle text (":NAME", ":1").
    // A name written twice is one parameter.
    std::vector<std::vector<std::string>> parameters;
    // PostgreSQL only: identifiers past the server's 63 bytes (a computed
    // column named by its text), each written as a shorter name of its own:
    // (written name, Oracle's name). A result column under a written name
    // is Oracle's column of that name.
    std::vector<std::pair<std::string, std::string>> longNames;
};

// Translates Oracle SQL (the dialect the library's statements are written in)
// into the target's SQL. Not thread-safe: one translator per thread.
class Translator {
public:
    explicit Translator(Target target = Target::SQLite);
    Target target() const;
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Qualified names ("SCHEMA.PACKAGE.FUNCTION" or "SCHEMA.FUNCTION") that
    // are routines even when written without parentheses. Clears the cache.
    void setRoutines(std::vector<std::string> qualifiedNames);

    // PostgreSQL: routines whose body is one expression over $1, $2, ...
    // (qualified name as in setRoutines() -> expression). A call whose
    // arguments are all columns, literals or bind variables is written as the
    // expression itself, each $n replaced by its argument: the planner then
    // sees a subquery instead of a function it cannot look into. Other calls
    // stay calls. Clears the cache.
    void setInlineRoutines(std::vector<std::pair<std::string, std::string>> bodies);

    // Cached by exact text. The reference stays valid until setRoutines() is
    // called or the translator is destroyed.
    const Translated& translate(std::string_view oracleSql);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vargo::ora
