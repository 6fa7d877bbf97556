#pragma once

// Builders and splitters of syntax trees the rewrite passes share.

#include "ast_p.h"

#include <string>
#include <vector>

namespace vargo::ora {

// Appends the AND-ed terms of e to out, in order (an expression that is not
// an AND is one term; null adds nothing).
inline void splitAnd(ExprPtr e, std::vector<ExprPtr>& out)
{
    if (!e)
        return;
    if (e->kind == Expr::Binary && e->text == "AND") {
        for (auto& a : e->args)
            splitAnd(std::move(a), out);
        return;
    }
    out.push_back(std::move(e));
}

// One AND node over all the parts (a long list stays one level deep); a
// single part is returned as it is, none as null. Empties parts.
inline ExprPtr joinAnd(std::vector<ExprPtr>& parts)
{
    ExprPtr r;
    if (parts.size() == 1) {
        r = std::move(parts[0]);
    } else if (!parts.empty()) {
        r = std::make_unique<Expr>(Expr::Binary, parts[1]->pos);
        r->text = "AND";
        r->args = std::move(parts);
    }
    parts.clear();
    return r;
}

// A call of the SQLite function `name` with args.
inline ExprPtr call(const std::string& name, std::vector<ExprPtr> args, int pos)
{
    auto f = std::make_unique<Expr>(Expr::Func, pos);
    f->text = name;
    f->args = std::move(args);
    return f;
}

} // namespace vargo::ora
