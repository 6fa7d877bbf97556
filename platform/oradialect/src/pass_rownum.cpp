#include "ast_helpers_p.h"
#include "passes_p.h"
#include "walk_p.h"

#include "vargo/oradialect/translator.h"

#include <cstdlib>
#include <map>
#include <set>

namespace vargo::ora {

namespace {

// ROWNUM of a query block is the number Oracle gives each row that passed
// the block's WHERE clause, before GROUP BY, DISTINCT and ORDER BY of the same
// block. It is rebuilt by moving the FROM source and the WHERE clause into an
// inline view that numbers its rows with ROW_NUMBER() OVER () and keeps the
// source's alias, so the block's column references still resolve.
const char* const kRowNumColumn = "ROWNUM_";

bool isAggregate(const Expr& e)
{
    static const std::set<std::string, std::less<>> names
        = {"COUNT", "SUM", "AVG", "MIN", "MAX", "STDDEV", "VARIANCE", "LISTAGG"};
    return e.kind == Expr::Func && !e.over && e.names.size() == 1 && names.count(e.names[0].text)
        && !(e.names[0].text == "MIN" && e.args.size() > 1) && !(e.names[0].text == "MAX" && e.args.size() > 1);
}

// Visits the expressions of one query block without entering subqueries.
template <typename Fn> void visitBlock(Expr& e, Fn& fn)
{
    fn(e);
    for (auto& a : e.args)
        if (a)
            visitBlock(*a, fn);
    if (e.over) {
        for (auto& p : e.over->partition)
            visitBlock(*p, fn);
        for (auto& o : e.over->order)
            visitBlock(*o.expr, fn);
    }
}

bool hasRowNum(Expr* e)
{
    if (!e)
        return false;
    bool found = false;
    auto fn = [&](Expr& x) { found = found || x.kind == Expr::RowNum; };
    visitBlock(*e, fn);
    return found;
}

bool hasAggregate(Expr* e)
{
    if (!e)
        return false;
    bool found = false;
    auto fn = [&](Expr& x) { found = found || isAggregate(x); };
    visitBlock(*e, fn);
    return found;
}

void replaceRowNum(ExprPtr& e, const std::string& qualifier, bool quoted)
{
    if (!e)
        return;
    if (e->kind == Expr::RowNum) {
        auto r = std::make_unique<Expr>(Expr::RowNumRef, e->pos);
        if (!qualifier.empty())
            r->names.push_back(Name{qualifier, quoted});
        r->names.push_back(Name{kRowNumColumn, true});
        e = std::move(r);
        return;
    }
    for (auto& a : e->args)
        replaceRowNum(a, qualifier, quoted);
    if (e->over) {
        for (auto& p : e->over->partition)
            replaceRowNum(p, qualifier, quoted);
        for (auto& o : e->over->order)
            replaceRowNum(o.expr, qualifier, quoted);
    }
}

// The row count a "ROWNUM <= :n" or "ROWNUM < :n" condition allows, as a
// LIMIT expression: whole rows only, none for a negative or null bound.
ExprPtr paramLimitOf(const Expr& c)
{
    if (c.kind != Expr::Binary || c.args.size() != 2)
        return nullptr;
    std::string_view op = c.text;
    const Expr* rn = c.args[0].get();
    const Expr* bound = c.args[1].get();
    if (bound->kind == Expr::RowNum) {
        std::swap(rn, bound);
        op = op == ">=" ? "<=" : op == ">" ? "<" : "";
    }
    if (rn->kind != Expr::RowNum || bound->kind != Expr::Param || (op != "<=" && op != "<"))
        return nullptr;
    std::vector<ExprPtr> a;
    a.push_back(bound->clone());
    ExprPtr rows = call(op == "<=" ? "ORA_FLOOR" : "ORA_CEIL", std::move(a), c.pos);
    if (op == "<") {
        auto minus = std::make_unique<Expr>(Expr::Binary, c.pos);
        minus->text = "-";
        minus->args.push_back(std::move(rows));
        auto one = std::make_unique<Expr>(Expr::Number, c.pos);
        one->text = "1";
        minus->args.push_back(std::move(one));
        rows = std::move(minus);
    }
    auto zero = [&]() {
        auto z = std::make_unique<Expr>(Expr::Number, c.pos);
        z->text = "0";
        return z;
    };
    std::vector<ExprPtr> co;
    co.push_back(std::move(rows));
    co.push_back(zero());
    std::vector<ExprPtr> mx;
    mx.push_back(zero());
    mx.push_back(call("COALESCE", std::move(co), c.pos));
    return call("MAX", std::move(mx), c.pos);
}

// The row limit a "ROWNUM <op> n" condition imposes, or -1 when it is not one.
long long limitOf(const Expr& c)
{
    if (c.kind != Expr::Binary || c.args.size() != 2)
        return -1;
    std::string_view op = c.text;
    const Expr* rn = c.args[0].get();
    const Expr* lit = c.args[1].get();
    if (lit->kind == Expr::RowNum) {
        std::swap(rn, lit);
        if (op == "<")
            op = ">";
        else if (op == ">")
            op = "<";
        else if (op == "<=")
            op = ">=";
        else if (op == ">=")
            op = "<=";
    }
    if (rn->kind != Expr::RowNum || lit->kind != Expr::Number)
        return -1;
    const double d = std::strtod(lit->text.c_str(), nullptr);
    if (op == "<=")
        return d < 1 ? 0 : (long long)d;
    if (op == "<") {
        long long k = (long long)d;
        if (double(k) == d)
            --k;
        return k < 0 ? 0 : k;
    }
    if (op == "=")
        return d == 1 ? 1 : 0;
    if (op == ">" && d < 1)
        return -2; // always true: ROWNUM > 0
    if (op == ">=" && d <= 1)
        return -2;
    return -1;
}

// ---- ROWNUM over several tables --------------------------------------------
//
// The block's FROM (with its joins) and WHERE move into an inline view that
// numbers its rows and passes on, under generated names, every column of those
// tables that the rest of the block uses (also from correlated subqueries).

const char* const kJoinView = "ROWNUM_SRC";

std::string sourceName(const TableRef& r)
{
    if (!r.alias.text.empty())
        return r.alias.text;
    if (r.kind == TableRef::Table && !r.names.empty())
        return r.names.back().text;
    return {};
}

struct JoinColumns {
    std::set<std::string, std::less<>> sources; // names of the block's tables
    std::set<std::string, std::less<>> outputNames; // the block's column names (ORDER BY may use them)
    std::map<std::string, std::string, std::less<>> mapped; // "Q.COL" -> generated name
    std::vector<SelectItem> innerItems;

    std::string generatedFor(const Expr& col, const std::string& key)
    {
        auto it = mapped.find(key);
        if (it != mapped.end())
            return it->second;
        const std::string name = "ROWNUM_C" + std::to_string(mapped.size() + 1);
        mapped.emplace(key, name);
        innerItems.push_back(SelectItem{col.clone(), Name{name, true}, {}});
        return name;
    }

    void replace(ExprPtr& e, const std::string& name)
    {
        auto r = std::make_unique<Expr>(Expr::Column, e->pos);
        r->names.push_back(Name{kJoinView, true});
        r->names.push_back(Name{name, true});
        e = std::move(r);
    }

    // scopes: table names of the subqueries entered on the way (they shadow the block's).
    void visit(ExprPtr& e, std::vector<std::set<std::string>>& scopes, bool orderBy)
    {
        if (!e)
            return;
        if (e->kind == Expr::Column || e->kind == Expr::RowId) {
            const bool rowid = e->kind == Expr::RowId;
            const size_t n = e->names.size();
            const bool qualified = rowid ? n >= 1 : n >= 2;
            if (qualified) {
                const std::string& q = e->names[rowid ? n - 1 : n - 2].text;
                for (const auto& sc : scopes)
                    if (sc.count(q))
                        return;
                if (!sources.count(q))
                    return;
                const std::string key = q + "." + (rowid ? std::string("rowid") : e->names.back().text);
                replace(e, generatedFor(*e, key));
            } else if (scopes.empty()) {
                if (orderBy && !rowid && outputNames.count(e->names.back().text))
                    return; // a column of the result, not of a table
                const std::string key = "." + (rowid ? std::string("rowid") : e->names.back().text);
                replace(e, generatedFor(*e, key));
            }
            return;
        }
        for (auto& a : e->args)
            visit(a, scopes, orderBy);
        if (e->over) {
            for (auto& p : e->over->partition)
                visit(p, scopes, false);
            for (auto& o : e->over->order)
                visit(o.expr, scopes, false);
        }
        if (e->query)
            visitQuery(*e->query, scopes);
    }

    void visitQuery(Query& q, std::vector<std::set<std::string>>& scopes)
    {
        if (q.kind == Query::SetOp) {
            for (auto& m : q.members)
                visitQuery(*m, scopes);
            return;
        }
        std::set<std::string> own;
        for (const auto& r : q.select.from)
            own.insert(sourceName(r));
        for (const auto& ct : q.with)
            own.insert(ct.name.text);
        scopes.push_back(own);
        SelectBlock& b = q.select;
        for (auto& it : b.items)
            visit(it.expr, scopes, false);
        for (auto& r : b.from)
            visit(r.on, scopes, false);
        visit(b.where, scopes, false);
        for (auto& g : b.groupBy)
            visit(g, scopes, false);
        visit(b.having, scopes, false);
        for (auto& o : q.orderBy)
            visit(o.expr, scopes, false);
        scopes.pop_back();
    }
};

void numberJoin(Query& q, std::vector<ExprPtr>& kept, long long limit, ExprPtr limitExpr);

void rewriteBlock(Query& q)
{
    if (q.kind != Query::Select)
        return;
    SelectBlock& b = q.select;
    bool inWhere = hasRowNum(b.where.get());
    bool elsewhere = false;
    for (auto& it : b.items)
        elsewhere = elsewhere || hasRowNum(it.expr.get());
    for (auto& g : b.groupBy)
        elsewhere = elsewhere || hasRowNum(g.get());
    elsewhere = elsewhere || hasRowNum(b.having.get());
    for (auto& o : q.orderBy)
        elsewhere = elsewhere || hasRowNum(o.expr.get());
    for (auto& r : b.from)
        if (hasRowNum(r.on.get()))
            throw TranslateError("ROWNUM in a JOIN condition", r.on->pos);
    if (!inWhere && !elsewhere)
        return;

    long long limit = -1;
    std::vector<ExprPtr> conjuncts, kept, paramLimits;
    splitAnd(std::move(b.where), conjuncts);
    for (auto& c : conjuncts) {
        if (!hasRowNum(c.get())) {
            kept.push_back(std::move(c));
            continue;
        }
        if (ExprPtr p = paramLimitOf(*c)) {
            paramLimits.push_back(std::move(p));
            continue;
        }
        const long long l = limitOf(*c);
        if (l == -1)
            throw TranslateError(
                "unsupported ROWNUM condition (only ROWNUM <= n, ROWNUM < n and ROWNUM = 1; n a number or a bind parameter)",
                c->pos);
        if (l >= 0)
            limit = limit < 0 ? l : std::min(limit, l);
    }

    // Several bounds: the smallest wins.
    ExprPtr limitExpr;
    if (!paramLimits.empty()) {
        if (limit >= 0) {
            auto n = std::make_unique<Expr>(Expr::Number, q.pos);
            n->text = std::to_string(limit);
            paramLimits.push_back(std::move(n));
        }
        limitExpr = paramLimits.size() == 1 ? std::move(paramLimits[0]) : call("MIN", std::move(paramLimits), q.pos);
    }

    bool grouped = b.distinct || !b.groupBy.empty() || b.having || !q.orderBy.empty();
    for (auto& it : b.items)
        grouped = grouped || hasAggregate(it.expr.get());
    if (!elsewhere && !grouped) {
        // A plain "first n rows" block.
        b.where = joinAnd(kept);
        if (limitExpr)
            q.limitExpr = std::move(limitExpr);
        else if (limit >= 0)
            q.limit = q.limit < 0 ? limit : std::min(q.limit, limit);
        return;
    }
    if (!elsewhere && limit < 0 && !limitExpr) {
        // Only conditions that always hold (ROWNUM > 0): nothing to number.
        b.where = joinAnd(kept);
        return;
    }
    const bool severalSources = b.from.size() != 1 || b.from[0].join != TableRef::Comma;
    if (elsewhere || severalSources) {
        for (auto& it : b.items)
            if (it.expr->kind == Expr::Star)
                throw TranslateError(elsewhere ? "unsupported ROWNUM together with * in the same query block"
                                               : "unsupported ROWNUM filter with * over several tables",
                                     it.expr->pos);
    }
    if (severalSources) {
        numberJoin(q, kept, limit, std::move(limitExpr));
        return;
    }

    TableRef src = std::move(b.from[0]);
    b.from.clear();
    Name alias = src.alias;
    if (alias.text.empty() && src.kind == TableRef::Table)
        alias = src.names.back();

    auto inner = std::make_unique<Query>();
    inner->pos = q.pos;
    auto star = std::make_unique<Expr>(Expr::Star, q.pos);
    if (!alias.text.empty())
        star->names.push_back(alias);
    inner->select.items.push_back(SelectItem{std::move(star), {}, {}});
    if (elsewhere) {
        auto rn = std::make_unique<Expr>(Expr::Func, q.pos);
        rn->names.push_back(Name{"ROW_NUMBER", false});
        rn->over = std::make_unique<Window>();
        inner->select.items.push_back(SelectItem{std::move(rn), Name{kRowNumColumn, true}, {}});
    }
    src.alias = alias;
    inner->select.from.push_back(std::move(src));
    inner->select.where = joinAnd(kept);
    inner->limit = limit;
    inner->limitExpr = std::move(limitExpr);

    TableRef wrapper;
    wrapper.kind = TableRef::Derived;
    wrapper.pos = q.pos;
    wrapper.query = std::move(inner);
    wrapper.alias = alias;
    b.from.push_back(std::move(wrapper));

    for (auto& it : b.items)
        replaceRowNum(it.expr, alias.text, alias.quoted);
    for (auto& g : b.groupBy)
        replaceRowNum(g, alias.text, alias.quoted);
    replaceRowNum(b.having, alias.text, alias.quoted);
    for (auto& o : q.orderBy)
        replaceRowNum(o.expr, alias.text, alias.quoted);
}

// An inline view limited by ROWNUM must keep its own LIMIT: SQLite may merge
// a view with LIMIT into a query that sorts, and would then return the first
// rows of the sorted result instead of sorting the first rows. A materialised
// common table is never merged.
void protectLimitedViews(Query& q)
{
    if (q.kind != Query::Select)
        return;
    for (TableRef& r : q.select.from) {
        if (r.kind != TableRef::Derived || (r.query->limit < 0 && !r.query->limitExpr))
            continue;
        auto wrap = std::make_unique<Query>();
        wrap->pos = r.query->pos;
        const Name cte{"ROWNUM_LIMITED", true};
        wrap->with.push_back(CommonTable{cte, {}, std::move(r.query), true});
        wrap->select.items.push_back(SelectItem{std::make_unique<Expr>(Expr::Star, wrap->pos), {}, {}});
        TableRef t;
        t.pos = wrap->pos;
        t.names.push_back(cte);
        wrap->select.from.push_back(std::move(t));
        r.query = std::move(wrap);
    }
}

void numberJoin(Query& q, std::vector<ExprPtr>& kept, long long limit, ExprPtr limitExpr)
{
    SelectBlock& b = q.select;
    // The block's column names stay those of the original expressions.
    for (auto& it : b.items) {
        if (!it.alias.text.empty())
            continue;
        if (it.expr->kind == Expr::Column)
            it.alias = it.expr->names.back();
        else if (it.expr->kind == Expr::RowId)
            it.alias = Name{"ROWID", true};
    }
    JoinColumns jc;
    for (const auto& r : b.from)
        jc.sources.insert(sourceName(r));
    for (const auto& it : b.items) {
        if (!it.alias.text.empty())
            jc.outputNames.insert(it.alias.text);
        else if (it.expr->kind == Expr::Column)
            jc.outputNames.insert(it.expr->names.back().text);
    }
    std::vector<std::set<std::string>> scopes;
    for (auto& it : b.items)
        jc.visit(it.expr, scopes, false);
    for (auto& g : b.groupBy)
        jc.visit(g, scopes, false);
    jc.visit(b.having, scopes, false);
    for (auto& o : q.orderBy)
        jc.visit(o.expr, scopes, true);

    auto inner = std::make_unique<Query>();
    inner->pos = q.pos;
    inner->select.items = std::move(jc.innerItems);
    auto rn = std::make_unique<Expr>(Expr::Func, q.pos);
    rn->names.push_back(Name{"ROW_NUMBER", false});
    rn->over = std::make_unique<Window>();
    inner->select.items.push_back(SelectItem{std::move(rn), Name{kRowNumColumn, true}, {}});
    inner->select.from = std::move(b.from);
    inner->select.ordered = b.ordered;
    inner->select.where = joinAnd(kept);
    inner->limit = limit;
    inner->limitExpr = std::move(limitExpr);

    b.from.clear();
    TableRef wrapper;
    wrapper.kind = TableRef::Derived;
    wrapper.pos = q.pos;
    wrapper.query = std::move(inner);
    wrapper.alias = Name{kJoinView, true};
    b.from.push_back(std::move(wrapper));

    for (auto& it : b.items)
        replaceRowNum(it.expr, kJoinView, true);
    for (auto& g : b.groupBy)
        replaceRowNum(g, kJoinView, true);
    replaceRowNum(b.having, kJoinView, true);
    for (auto& o : q.orderBy)
        replaceRowNum(o.expr, kJoinView, true);
}

} // namespace

void passRownum(Statement& s)
{
    NoExprFn ef;
    auto qf = [](Query& q) {
        rewriteBlock(q);
        protectLimitedViews(q);
    };
    walkStatement(s, ef, qf);
    auto check = [](const ExprPtr& e) {
        if (hasRowNum(e.get()))
            throw TranslateError("ROWNUM outside a query", e->pos);
    };
    check(s.where);
    for (auto& v : s.values)
        check(v);
    check(s.call);
}

} // namespace vargo::ora
