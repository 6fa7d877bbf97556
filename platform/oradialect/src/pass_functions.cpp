#include "ast_helpers_p.h"
#include "passes_p.h"
#include "walk_p.h"

#include "vargo/oradialect/translator.h"

#include <map>

namespace vargo::ora {

namespace {

bool isNonNullLiteral(const Expr& e)
{
    return e.kind == Expr::Number || e.kind == Expr::String;
}

// DECODE(e, s1, r1, ..., [d]) compares e with each search value in turn (a
// null matching a null) and evaluates only the chosen result, so it becomes a
// CASE. With literal search values the simple CASE evaluates e once.
ExprPtr decode(Expr& d)
{
    auto& a = d.args;
    if (a.size() < 3)
        throw TranslateError("DECODE needs at least three arguments", d.pos);
    auto c = std::make_unique<Expr>(Expr::Case, d.pos);
    const size_t pairs = (a.size() - 1) / 2;
    const bool hasDefault = (a.size() - 1) % 2 == 1;
    bool simple = true;
    for (size_t i = 0; i < pairs; ++i)
        simple = simple && isNonNullLiteral(*a[1 + 2 * i]);
    if (simple) {
        c->hasOperand = true;
        c->args.push_back(std::move(a[0]));
        for (size_t i = 0; i < pairs; ++i) {
            c->args.push_back(std::move(a[1 + 2 * i]));
            c->args.push_back(std::move(a[2 + 2 * i]));
        }
    } else {
        for (size_t i = 0; i < pairs; ++i) {
            ExprPtr& s = a[1 + 2 * i];
            ExprPtr cond;
            if (s->kind == Expr::Null) {
                cond = std::make_unique<Expr>(Expr::IsNull, s->pos);
                cond->args.push_back(a[0]->clone());
            } else {
                cond = std::make_unique<Expr>(Expr::Binary, s->pos);
                cond->text = "IS";
                cond->args.push_back(a[0]->clone());
                cond->args.push_back(std::move(s));
            }
            c->args.push_back(std::move(cond));
            c->args.push_back(std::move(a[2 + 2 * i]));
        }
    }
    if (hasDefault) {
        c->hasElse = true;
        c->args.push_back(std::move(a.back()));
    }
    return c;
}

struct Arity {
    const char* target;
    int minArgs, maxArgs;
};

// Oracle scalar built-ins and the SQLite function each becomes.
const std::map<std::string, Arity, std::less<>>& scalarMap()
{
    static const std::map<std::string, Arity, std::less<>> m = {
        {"ABS", {"ABS", 1, 1}},
        {"SIGN", {"ORA_SIGN", 1, 1}},
        {"CEIL", {"ORA_CEIL", 1, 1}},
        {"FLOOR", {"ORA_FLOOR", 1, 1}},
        {"POWER", {"ORA_POWER", 2, 2}},
        {"MOD", {"ORA_MOD", 2, 2}},
        {"ROUND", {"ORA_ROUND", 1, 2}},
        {"TRUNC", {"ORA_TRUNC", 1, 2}},
        {"TO_CHAR", {"ORA_TO_CHAR", 1, 2}},
        {"TO_DATE", {"ORA_TO_DATE", 1, 2}},
        {"TO_NUMBER", {"ORA_TO_NUMBER", 1, 2}},
        {"SUBSTR", {"ORA_SUBSTR", 2, 3}},
        {"INSTR", {"ORA_INSTR", 2, 4}},
        {"UPPER", {"ORA_UPPER", 1, 1}},
        {"LOWER", {"ORA_LOWER", 1, 1}},
        {"INITCAP", {"ORA_INITCAP", 1, 1}},
        {"TRIM", {"ORA_TRIM", 1, 2}},
        {"LTRIM", {"ORA_LTRIM", 1, 2}},
        {"RTRIM", {"ORA_RTRIM", 1, 2}},
        {"LPAD", {"ORA_LPAD", 2, 3}},
        {"RPAD", {"ORA_RPAD", 2, 3}},
        {"LENGTH", {"ORA_LENGTH", 1, 1}},
        {"REPLACE", {"ORA_REPLACE", 2, 3}},
        {"TRANSLATE", {"ORA_TRANSLATE", 3, 3}},
        {"CHR", {"ORA_CHR", 1, 1}},
        {"ASCII", {"ORA_ASCII", 1, 1}},
        {"EXTRACT", {"ORA_EXTRACT", 2, 2}},
        {"NULLIF", {"NULLIF", 2, 2}},
        {"CONCAT", {"ORA_CONCAT", 2, 2}},
        {"ADD_MONTHS", {"ORA_ADD_MONTHS", 2, 2}},
        {"LAST_DAY", {"ORA_LAST_DAY", 1, 1}},
        {"MONTHS_BETWEEN", {"ORA_MONTHS_BETWEEN", 2, 2}},
    };
    return m;
}

const std::map<std::string, Arity, std::less<>>& aggregateMap()
{
    static const std::map<std::string, Arity, std::less<>> m = {
        {"COUNT", {"COUNT", 1, 1}}, {"SUM", {"SUM", 1, 1}}, {"AVG", {"AVG", 1, 1}},
        {"MIN", {"MIN", 1, 1}},     {"MAX", {"MAX", 1, 1}},
    };
    return m;
}

const std::map<std::string, Arity, std::less<>>& windowMap()
{
    static const std::map<std::string, Arity, std::less<>> m = {
        {"ROW_NUMBER", {"ROW_NUMBER", 0, 0}},
        {"RANK", {"RANK", 0, 0}},
        {"DENSE_RANK", {"DENSE_RANK", 0, 0}},
        {"LAG", {"LAG", 1, 3}},
        {"LEAD", {"LEAD", 1, 3}},
        {"FIRST_VALUE", {"FIRST_VALUE", 1, 1}},
        {"LAST_VALUE", {"LAST_VALUE", 1, 1}},
        {"NTILE", {"NTILE", 1, 1}},
    };
    return m;
}

void checkArity(const Expr& f, const std::string& name, const Arity& a)
{
    const int n = int(f.args.size());
    if (n < a.minArgs || n > a.maxArgs)
        throw TranslateError("wrong number of arguments for " + name, f.pos);
}

void rewriteFunc(ExprPtr& e)
{
    Expr& f = *e;
    if (!f.text.empty())
        return; // a routine of the database, already named
    if (f.names.size() != 1 || f.names[0].quoted)
        throw TranslateError("unsupported function " + f.names.back().text, f.pos);
    const std::string name = f.names[0].text;
    if (name == "DECODE") {
        if (f.over || f.distinct)
            throw TranslateError("DECODE with OVER or DISTINCT", f.pos);
        e = decode(f);
        return;
    }
    if (name == "NVL" || name == "COALESCE" || name == "GREATEST" || name == "LEAST") {
        if (name == "NVL" && f.args.size() != 2)
            throw TranslateError("wrong number of arguments for NVL", f.pos);
        if (f.args.empty())
            throw TranslateError("wrong number of arguments for " + name, f.pos);
        if (f.args.size() == 1) {
            ExprPtr only = std::move(f.args[0]);
            e = std::move(only);
            return;
        }
        // SQLite's scalar max()/min() give NULL when any argument is NULL, like GREATEST/LEAST.
        f.text = name == "GREATEST" ? "MAX" : name == "LEAST" ? "MIN" : "COALESCE";
        f.names.clear();
        return;
    }
    if (name == "NVL2") {
        if (f.args.size() != 3)
            throw TranslateError("wrong number of arguments for NVL2", f.pos);
        auto c = std::make_unique<Expr>(Expr::Case, f.pos);
        auto test = std::make_unique<Expr>(Expr::IsNull, f.pos);
        test->negated = true;
        test->args.push_back(std::move(f.args[0]));
        c->args.push_back(std::move(test));
        c->args.push_back(std::move(f.args[1]));
        c->hasElse = true;
        c->args.push_back(std::move(f.args[2]));
        e = std::move(c);
        return;
    }
    if (auto it = windowMap().find(name); it != windowMap().end()) {
        if (!f.over)
            throw TranslateError(name + " without OVER", f.pos);
        checkArity(f, name, it->second);
        f.text = it->second.target;
        f.names.clear();
        return;
    }
    if (auto it = aggregateMap().find(name); it != aggregateMap().end()) {
        if (!f.starArg || name != "COUNT")
            checkArity(f, name, it->second);
        f.text = it->second.target;
        f.names.clear();
        return;
    }
    if (auto it = scalarMap().find(name); it != scalarMap().end()) {
        if (f.over || f.distinct || f.starArg)
            throw TranslateError("unexpected OVER, DISTINCT or * in " + name, f.pos);
        checkArity(f, name, it->second);
        f.text = it->second.target;
        f.names.clear();
        return;
    }
    throw TranslateError("unsupported function " + name, f.pos);
}

struct FunctionFn {
    void operator()(ExprPtr& e) const
    {
        switch (e->kind) {
        case Expr::String:
            if (e->text.empty()) // Oracle: the empty string is NULL
                e = std::make_unique<Expr>(Expr::Null, e->pos);
            break;
        case Expr::Sysdate:
            e = call("ORA_SYSDATE", {}, e->pos);
            break;
        case Expr::User:
            e = call("ORA_USER", {}, e->pos);
            break;
        case Expr::Func:
            rewriteFunc(e);
            break;
        case Expr::Binary:
            if (e->text == "/") {
                // Real division that fails on a zero divisor, as Oracle NUMBER does.
                e = call("ORA_DIV", std::move(e->args), e->pos);
            } else if (e->text == "||") {
                // Flattened into one call; the runtime treats NULL as empty text.
                // SQLite takes at most 127 arguments per call: a longer run
                // keeps its first part as a call of its own.
                constexpr size_t kMaxArgs = 100;
                auto f = call("ORA_CONCAT", {}, e->pos);
                for (auto& a : e->args) {
                    if (a->kind == Expr::Func && a->text == "ORA_CONCAT" && f->args.size() + a->args.size() < kMaxArgs) {
                        for (auto& x : a->args)
                            f->args.push_back(std::move(x));
                    } else {
                        f->args.push_back(std::move(a));
                    }
                }
                e = std::move(f);
            }
            break;
        case Expr::Like: {
            // Oracle LIKE is case-sensitive and counts characters, not bytes.
            auto f = call("ORA_LIKE", std::move(e->args), e->pos);
            if (e->negated) {
                auto n = std::make_unique<Expr>(Expr::Unary, e->pos);
                n->text = "NOT";
                n->args.push_back(std::move(f));
                e = std::move(n);
            } else {
                e = std::move(f);
            }
            break;
        }
        default:
            break;
        }
    }
};

} // namespace

void passFunctions(Statement& s)
{
    FunctionFn ef;
    NoQueryFn qf;
    walkStatement(s, ef, qf);
}

} // namespace vargo::ora
