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

struct Translator::Impl {
    std::set<std::string, std::less<>> routines;
    std::unordered_map<std::string, Translated> cache;
};

Translator::Translator() : d(std::make_unique<Impl>()) {}

Translator::~Translator() = default;

void Translator::setRoutines(std::vector<std::string> qualifiedNames)
{
    d->routines.clear();
    for (std::string& n : qualifiedNames) {
        for (char& c : n)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        d->routines.insert(std::move(n));
    }
    d->cache.clear();
}

const Translated& Translator::translate(std::string_view oracleSql)
{
    const std::string key(oracleSql);
    if (auto it = d->cache.find(key); it != d->cache.end())
        return it->second;
    Translated t;
    std::vector<Statement> statements = parseStatements(oracleSql);
    for (Statement& s : statements) {
        passNames(s, d->routines);
        passOuterJoins(s);
        passRownum(s);
        passFunctions(s);
        t.statements.push_back(writeStatement(s));
    }
    return d->cache.emplace(key, std::move(t)).first->second;
}

} // namespace vargo::ora
