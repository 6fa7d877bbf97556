#include "passes_p.h"
#include "walk_p.h"

#include "vargo/oradialect/translator.h"

#include <cstdlib>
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
    static const std::set<std::string, std::less<>> names = {"COUNT", "SUM", "AVG", "MIN", "MAX", "STDDEV",
                                                              "VARIANCE", "LISTAGG"};
    return e.kind == Expr::Func && !e.over && e.names.size() == 1 && names.count(e.names[0].text) &&
           !(e.names[0].text == "MIN" && e.args.size() > 1) && !(e.names[0].text == "MAX" && e.args.size() > 1);
}

// Visits the expressions of one query block without entering subqueries.
template <typename Fn>
void visitBlock(Expr& e, Fn& fn)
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

void splitAnd(ExprPtr e, std::vector<ExprPtr>& out)
{
    if (!e)
        return;
    if (e->kind == Expr::Binary && e->text == "AND") {
        splitAnd(std::move(e->args[0]), out);
        splitAnd(std::move(e->args[1]), out);
        return;
    }
    out.push_back(std::move(e));
}

ExprPtr joinAnd(std::vector<ExprPtr>& parts)
{
    ExprPtr r;
    for (auto& p : parts) {
        if (!r) {
            r = std::move(p);
            continue;
        }
        auto a = std::make_unique<Expr>(Expr::Binary, p->pos);
        a->text = "AND";
        a->args.push_back(std::move(r));
        a->args.push_back(std::move(p));
        r = std::move(a);
    }
    parts.clear();
    return r;
}

ExprPtr call(const char* name, std::vector<ExprPtr> args, int pos)
{
    auto f = std::make_unique<Expr>(Expr::Func, pos);
    f->text = name;
    f->args = std::move(args);
    return f;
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
        if (op == "<") op = ">";
        else if (op == ">") op = "<";
        else if (op == "<=") op = ">=";
        else if (op == ">=") op = "<=";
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
            throw TranslateError("unsupported ROWNUM condition (only ROWNUM <= n, ROWNUM < n and ROWNUM = 1; n a number or a bind parameter)",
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
    if (b.from.size() != 1 || b.from[0].join != TableRef::Comma)
        throw TranslateError("unsupported ROWNUM use in a query block over several tables (number the rows in an "
                             "inline view first)",
                             q.pos);
    if (elsewhere) {
        for (auto& it : b.items)
            if (it.expr->kind == Expr::Star)
                throw TranslateError("unsupported ROWNUM together with * in the same query block", it.expr->pos);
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
