#include "ast_helpers_p.h"
#include "passes_p.h"
#include "walk_p.h"

#include "vargo/oradialect/translator.h"

#include <map>

namespace vargo::ora {

namespace {

// Column references of e in this query block (subqueries are not entered).
void collectColumns(Expr& e, std::vector<Expr*>& out, bool& hasOr, bool& hasSubquery)
{
    if (e.kind == Expr::Column)
        out.push_back(&e);
    if (e.kind == Expr::Binary && e.text == "OR")
        hasOr = true;
    if (e.kind == Expr::In && e.args.size() > 2)
        hasOr = true; // IN list is a disjunction
    if (e.query)
        hasSubquery = true;
    for (auto& a : e.args)
        if (a)
            collectColumns(*a, out, hasOr, hasSubquery);
    if (e.over) {
        for (auto& p : e.over->partition)
            collectColumns(*p, out, hasOr, hasSubquery);
        for (auto& o : e.over->order)
            collectColumns(*o.expr, out, hasOr, hasSubquery);
    }
}

bool containsOuterMarker(const Expr& e)
{
    if (e.outer)
        return true;
    for (auto& a : e.args)
        if (a && containsOuterMarker(*a))
            return true;
    return false;
}

std::string sourceName(const TableRef& r)
{
    if (!r.alias.text.empty())
        return r.alias.text;
    if (r.kind == TableRef::Table && !r.names.empty())
        return r.names.back().text;
    return {};
}

void rewriteBlock(Query& q)
{
    if (q.kind != Query::Select)
        return;
    SelectBlock& b = q.select;
    auto stray = [](const ExprPtr& e) {
        if (e && containsOuterMarker(*e))
            throw TranslateError("(+) is allowed only in WHERE conditions", e->pos);
    };
    for (auto& it : b.items)
        stray(it.expr);
    for (auto& g : b.groupBy)
        stray(g);
    stray(b.having);
    for (auto& r : b.from)
        stray(r.on);
    for (auto& o : q.orderBy)
        stray(o.expr);
    if (!b.where || !containsOuterMarker(*b.where))
        return;

    for (auto& r : b.from)
        if (r.join != TableRef::Comma)
            throw TranslateError("(+) together with ANSI JOIN syntax in the same query block", b.where->pos);

    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < b.from.size(); ++i) {
        const std::string n = sourceName(b.from[i]);
        if (!n.empty())
            byName[n] = i;
    }
    const size_t n = b.from.size();
    std::vector<std::vector<ExprPtr>> onConds(n);
    std::vector<std::vector<bool>> deps(n, std::vector<bool>(n, false));
    std::vector<bool> optional(n, false);

    std::vector<ExprPtr> conjuncts, kept;
    splitAnd(std::move(b.where), conjuncts);
    for (auto& c : conjuncts) {
        if (!containsOuterMarker(*c)) {
            kept.push_back(std::move(c));
            continue;
        }
        std::vector<Expr*> cols;
        bool hasOr = false, hasSubquery = false;
        collectColumns(*c, cols, hasOr, hasSubquery);
        if (hasOr)
            throw TranslateError("(+) in a condition with OR or an IN list", c->pos);
        if (hasSubquery)
            throw TranslateError("(+) in a condition with a subquery", c->pos);
        size_t target = n;
        for (Expr* col : cols) {
            if (!col->outer)
                continue;
            if (col->names.size() < 2)
                throw TranslateError("(+) on a column without table qualifier", col->pos);
            auto f = byName.find(col->names[col->names.size() - 2].text);
            if (f == byName.end())
                throw TranslateError("(+) on a column of unknown table " + col->names[col->names.size() - 2].text, col->pos);
            if (target != n && target != f->second)
                throw TranslateError("(+) on columns of two different tables in one condition", col->pos);
            target = f->second;
        }
        for (Expr* col : cols) {
            if (col->outer) {
                col->outer = false;
                continue;
            }
            if (col->names.size() < 2)
                continue;
            auto f = byName.find(col->names[col->names.size() - 2].text);
            if (f == byName.end())
                continue; // an outer query's column: no join dependency here
            if (f->second == target)
                throw TranslateError("a condition joins a table to itself with (+)", c->pos);
            deps[target][f->second] = true;
        }
        optional[target] = true;
        onConds[target].push_back(std::move(c));
    }

    // Preserved sources keep their order; each optional one follows the
    // sources it depends on, so chains a(+)=b, b(+)=c come out as c, b, a.
    std::vector<TableRef> ordered;
    std::vector<bool> placed(n, false);
    bool anyPreserved = false;
    for (size_t i = 0; i < n; ++i) {
        if (!optional[i]) {
            anyPreserved = true;
            placed[i] = true;
            ordered.push_back(std::move(b.from[i]));
        }
    }
    size_t remaining = 0;
    for (size_t i = 0; i < n; ++i)
        remaining += optional[i] ? 1 : 0;
    while (remaining > 0) {
        bool progress = false;
        for (size_t i = 0; i < n; ++i) {
            if (placed[i])
                continue;
            bool ready = true;
            for (size_t j = 0; j < n; ++j)
                if (deps[i][j] && !placed[j])
                    ready = false;
            if (!ready)
                continue;
            TableRef r = std::move(b.from[i]);
            if (!anyPreserved && ordered.empty()) {
                // Nothing to preserve: the (+) conditions are plain filters.
                r.join = TableRef::Comma;
                for (auto& c : onConds[i])
                    kept.push_back(std::move(c));
            } else {
                r.join = TableRef::Left;
                r.on = joinAnd(onConds[i]);
            }
            ordered.push_back(std::move(r));
            placed[i] = true;
            --remaining;
            progress = true;
        }
        if (!progress)
            throw TranslateError("(+) conditions form a cycle between tables", q.pos);
    }
    b.from = std::move(ordered);
    b.where = joinAnd(kept);
}

} // namespace

void passOuterJoins(Statement& s)
{
    NoExprFn ef;
    auto qf = [](Query& q) { rewriteBlock(q); };
    walkStatement(s, ef, qf);
    auto check = [](const ExprPtr& e) {
        if (e && containsOuterMarker(*e))
            throw TranslateError("(+) outside a query's WHERE clause", e->pos);
    };
    check(s.where);
    for (auto& v : s.values)
        check(v);
}

} // namespace vargo::ora
