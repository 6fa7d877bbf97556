#pragma once

#include "ast_p.h"

namespace vargo::ora {

// Post-order traversal helpers shared by the rewrite passes. exprFn sees every
// expression slot (children before parents) and may replace it; queryFn sees
// every query (inner queries before outer ones).
template <typename ExprFn, typename QueryFn> void walkQuery(Query& q, ExprFn& exprFn, QueryFn& queryFn);

template <typename ExprFn, typename QueryFn> void walkExpr(ExprPtr& e, ExprFn& exprFn, QueryFn& queryFn)
{
    if (!e)
        return;
    for (auto& a : e->args)
        walkExpr(a, exprFn, queryFn);
    if (e->query)
        walkQuery(*e->query, exprFn, queryFn);
    if (e->over) {
        for (auto& p : e->over->partition)
            walkExpr(p, exprFn, queryFn);
        for (auto& o : e->over->order)
            walkExpr(o.expr, exprFn, queryFn);
    }
    exprFn(e);
}

template <typename ExprFn, typename QueryFn> void walkQuery(Query& q, ExprFn& exprFn, QueryFn& queryFn)
{
    for (auto& ct : q.with)
        walkQuery(*ct.query, exprFn, queryFn);
    if (q.kind == Query::SetOp) {
        for (auto& m : q.members)
            walkQuery(*m, exprFn, queryFn);
    } else {
        SelectBlock& b = q.select;
        for (auto& r : b.from) {
            if (r.query)
                walkQuery(*r.query, exprFn, queryFn);
            walkExpr(r.on, exprFn, queryFn);
        }
        for (auto& it : b.items)
            walkExpr(it.expr, exprFn, queryFn);
        walkExpr(b.where, exprFn, queryFn);
        for (auto& g : b.groupBy)
            walkExpr(g, exprFn, queryFn);
        walkExpr(b.having, exprFn, queryFn);
    }
    for (auto& o : q.orderBy)
        walkExpr(o.expr, exprFn, queryFn);
    queryFn(q);
}

template <typename ExprFn, typename QueryFn> void walkStatement(Statement& s, ExprFn& exprFn, QueryFn& queryFn)
{
    if (s.query)
        walkQuery(*s.query, exprFn, queryFn);
    for (auto& v : s.values)
        walkExpr(v, exprFn, queryFn);
    walkExpr(s.where, exprFn, queryFn);
    walkExpr(s.call, exprFn, queryFn);
}

struct NoQueryFn {
    void operator()(Query&) const { }
};
struct NoExprFn {
    void operator()(ExprPtr&) const { }
};

} // namespace vargo::ora
