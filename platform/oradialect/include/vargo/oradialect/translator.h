#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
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

// The SQLite statements that together perform one Oracle statement. An
// anonymous block may give several; they run in order and the rows of the
// last one are the result.
struct Translated {
    std::vector<std::string> statements;
};

// Translates Oracle SQL (the dialect the library's statements are written in)
// into SQLite SQL that runs on a connection prepared with installRuntime().
// Not thread-safe: one translator per thread.
class Translator {
public:
    Translator();
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Qualified names ("SCHEMA.PACKAGE.FUNCTION" or "SCHEMA.FUNCTION") that
    // are routines even when written without parentheses. Clears the cache.
    void setRoutines(std::vector<std::string> qualifiedNames);

    // Cached by exact text. The reference stays valid until setRoutines() is
    // called or the translator is destroyed.
    const Translated& translate(std::string_view oracleSql);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vargo::ora
