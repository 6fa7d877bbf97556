/*
 * Turns Oracle SQL text into SQL for SQLite or PostgreSQL and remembers each result by its exact
 * source text. On a cache miss the text is parsed into statements, and each runs through a fixed
 * series of rewriting passes before the writer for the target prints it. Registered routine names
 * and inline bodies feed that work, so replacing either set empties the cache.
 */
#include "vargo/oradialect/translator.h"

#include "parser_p.h"
#include "passes_p.h"

#include <set>
#include <unordered_map>

namespace vargo::ora {

TranslateError::TranslateError(const std::string& message, int position)
    : std::runtime_error(message + " (at offset " + std::to_string(position) + ")"), m_position(position)
{
}

namespace {

// Lets the cache be searched with the caller's string_view without copying
// it. Statements run to tens of kilobytes; hashing their length, head and tail
// keeps a cache hit at a few microseconds, and texts that differ only in the
// middle still compare unequal (they just share a bucket).
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const
    {
        // Up to 1024 bytes are hashed whole. At 1025, head covers bytes 0-511 and tail 513-1024,
        // so byte 512 has no effect on the hash.
        const size_t part = 512;
        if (s.size() <= 2 * part)
            return std::hash<std::string_view>{}(s);
        const size_t head = std::hash<std::string_view>{}(s.substr(0, part));
        const size_t tail = std::hash<std::string_view>{}(s.substr(s.size() - part));
        return head ^ (tail * 31) ^ (s.size() * 1000003u);
    }
};

} // namespace

struct Translator::Impl {
    Target target = Target::SQLite;
    std::set<std::string, std::less<>> routines;
    InlineRoutines inlineRoutines;
    // The target is set once, at construction, so the text alone suffices as key.
    std::unordered_map<std::string, Translated, TextHash, std::equal_to<>> cache;
};

Translator::Translator(Target target) : d(std::make_unique<Impl>())
{
    d->target = target;
}

Target Translator::target() const
{
    return d->target;
}

Translator::~Translator() = default;

void Translator::setRoutines(std::vector<std::string> qualifiedNames)
{
    d->routines.clear();
    for (std::string& n : qualifiedNames) {
        for (char& c : n)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        // Dots stay: "pkg.fn" is stored as "PKG.FN".
        d->routines.insert(std::move(n));
    }
    d->cache.clear();
}

void Translator::setInlineRoutines(std::vector<std::pair<std::string, std::string>> bodies)
{
    d->inlineRoutines.clear();
    for (auto& [name, body] : bodies) {
        std::string key;
        for (char c : name) {
            if (c == '.')
                key += "__";
            else
                key += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        }
        // Here "pkg.fn" becomes "PKG__FN"; if two names give the same key, the later body wins.
        d->inlineRoutines[std::move(key)] = std::move(body);
    }
    d->cache.clear();
}

// The returned reference points into the cache: later translations leave it valid, but setRoutines
// and setInlineRoutines invalidate it. If parsing or a pass throws, nothing is cached.
const Translated& Translator::translate(std::string_view oracleSql)
{
    if (auto it = d->cache.find(oracleSql); it != d->cache.end())
        return it->second;
    Translated t;
    std::vector<Statement> statements = parseStatements(oracleSql);
    for (Statement& s : statements) {
        passRedundantDistinct(s);
        passInToExists(s);
        passNames(s, d->routines, d->target);
        passOuterJoins(s);
        passRownum(s);
        passFunctions(s);
        if (d->target == Target::PostgreSQL) {
            std::vector<std::string> params;
            t.statements.push_back(writePostgresStatement(s, params, d->inlineRoutines, t.longNames));
            // Keeps parameters[i] paired with statements[i]; for SQLite the list stays empty.
            t.parameters.push_back(std::move(params));
        } else {
            t.statements.push_back(writeStatement(s));
        }
    }
    return d->cache.emplace(std::string(oracleSql), std::move(t)).first->second;
}

} // namespace vargo::ora
