// "x IN (SELECT c FROM ... WHERE ...)" standing as one of the AND-ed terms of
// a WHERE clause becomes "EXISTS (SELECT c FROM ... WHERE ... AND x = c)".
// SQLite runs a correlated IN list by building the whole list in a temporary
// table each time it is asked; EXISTS stops at the first match and, with x
// pushed into the subquery, looks it up through the subquery's index. Per sale
// line of the commission statement that is several list builds saved.
//
// Same rows: a WHERE term keeps a row only when it is TRUE. "x IN (S)" is
// TRUE exactly when some c of S makes "x = c" TRUE (its NULL and FALSE both
// drop the row), which is what the EXISTS asks. SQLite compares
// "x IN (SELECT c ...)" with the affinity and collation it uses for "x = c",
// x on the left. Kept to the safe shape: x a qualified column whose qualifier
// names no table of the subquery (so it still means the outer table once
// moved inside), c a plain column (an aggregate would make a row out of no
// row), a plain SELECT without GROUP BY, ORDER BY, ROWNUM or outer-join marks.

#include "passes_p.h"
#include "walk_p.h"

#include <algorithm>

namespace vargo::ora {
namespace {

bool mentionsRowNumOrOuter(const ExprPtr& e);

bool queryMentionsRowNumOrOuter(const Query& q)
{
    if (q.kind != Query::Select || !q.with.empty())
        return true;
    const SelectBlock& b = q.select;
    for (const SelectItem& it : b.items)
        if (mentionsRowNumOrOuter(it.expr))
            return true;
    for (const TableRef& r : b.from)
        if (r.query || r.on)
            return true; // derived tables and joins: not worth reasoning about here
    return mentionsRowNumOrOuter(b.where);
}

bool mentionsRowNumOrOuter(const ExprPtr& e)
{
    if (!e)
        return false;
    if (e->kind == Expr::RowNum || e->kind == Expr::RowNumRef || e->outer)
        return true;
    for (const ExprPtr& a : e->args)
        if (mentionsRowNumOrOuter(a))
            return true;
    if (e->query && queryMentionsRowNumOrOuter(*e->query))
        return true;
    return false;
}

bool sameText(const Name& a, const Name& b)
{
    return a.text == b.text && a.quoted == b.quoted;
}

bool convertible(const Expr& in)
{
    if (in.kind != Expr::In || in.negated || !in.query || in.args.size() != 1)
        return false;
    const Expr& x = *in.args[0];
    if (x.kind != Expr::Column || x.outer || x.names.size() != 2)
        return false;
    const Query& q = *in.query;
    if (q.kind != Query::Select || !q.with.empty() || !q.orderBy.empty() || q.limit >= 0 || q.limitExpr)
        return false;
    const SelectBlock& b = q.select;
    if (b.items.size() != 1 || !b.groupBy.empty() || b.having || b.from.empty())
        return false;
    const Expr& c = *b.items[0].expr;
    if (c.kind != Expr::Column || c.outer || c.names.empty() || c.names.size() > 2)
        return false;
    for (const TableRef& r : b.from) {
        if (r.kind != TableRef::Table || r.join != TableRef::Comma)
            return false;
        // The name the subquery knows the table by: its alias, else its own name.
        const Name& visible = r.alias.text.empty() ? r.names.back() : r.alias;
        if (sameText(visible, x.names[0]) || (!r.names.empty() && sameText(r.names.back(), x.names[0])))
            return false;
    }
    return !queryMentionsRowNumOrOuter(q);
}

ExprPtr binary(const char* op, ExprPtr a, ExprPtr b, int pos)
{
    auto e = std::make_unique<Expr>(Expr::Binary, pos);
    e->text = op;
    e->depth = std::max(a->depth, b->depth) + 1;
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
}

// Rewrites the IN terms of an AND chain in place.
void rewriteConjuncts(ExprPtr& e)
{
    if (!e)
        return;
    if (e->kind == Expr::Binary && e->text == "AND") {
        for (auto& a : e->args)
            rewriteConjuncts(a);
        return;
    }
    if (!convertible(*e))
        return;
    QueryPtr q = std::move(e->query);
    SelectBlock& b = q->select;
    ExprPtr eq = binary("=", std::move(e->args[0]), b.items[0].expr->clone(), e->pos);
    b.where = b.where ? binary("AND", std::move(b.where), std::move(eq), e->pos) : std::move(eq);
    q->depth = std::max(q->depth, b.where->depth + 1);
    auto ex = std::make_unique<Expr>(Expr::Exists, e->pos);
    ex->depth = e->depth + 1;
    ex->query = std::move(q);
    e = std::move(ex);
}

} // namespace

void passInToExists(Statement& s)
{
    NoExprFn noExpr;
    auto queryFn = [](Query& q) {
        if (q.kind == Query::Select)
            rewriteConjuncts(q.select.where);
    };
    walkStatement(s, noExpr, queryFn);
    rewriteConjuncts(s.where);
}

} // namespace vargo::ora
