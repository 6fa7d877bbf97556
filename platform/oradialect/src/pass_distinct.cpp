// A DISTINCT that cannot remove a row is dropped. SQLite carries out DISTINCT
// with a temporary B-tree keyed on every output column; on a report's wide
// rows that costs as much as the report's own sort. The proof used: the block
// outputs ROW_NUMBER() OVER (PARTITION BY k1..kn ...) and every ki as it is.
// Two rows then differ in some ki or, inside one partition, in the row number
// (which is unique per partition), so no two output rows are equal. DISTINCT
// and PARTITION BY compare values alike (same affinity rules, same collation
// of the column), so "equal for one" is "equal for the other".

#include "passes_p.h"
#include "walk_p.h"

namespace vargo::ora {
namespace {

bool sameName(const Name& a, const Name& b)
{
    return a.text == b.text && a.quoted == b.quoted;
}

// Column qualifier.column as written; false when not a plain qualified or
// unqualified column.
bool isPlainColumn(const Expr& e)
{
    return e.kind == Expr::Column && !e.outer && !e.names.empty() && e.names.size() <= 2;
}

// True when the block's output holds column `c` unchanged: an item that is
// the same column (not renamed away from it matters not: the value is what
// DISTINCT compares), or a star covering the column's table. A star of
// another qualifier, or a bare star when the column is unqualified but the
// block reads several tables, is not trusted.
bool outputsColumn(const SelectBlock& b, const Expr& c)
{
    for (const SelectItem& it : b.items) {
        const Expr& e = *it.expr;
        if (isPlainColumn(e) && e.names.size() == c.names.size()) {
            bool same = true;
            for (size_t i = 0; i < e.names.size(); ++i)
                same = same && sameName(e.names[i], c.names[i]);
            if (same)
                return true;
        }
        if (e.kind == Expr::Star) {
            if (e.names.empty() && b.from.size() == 1)
                return true;
            if (c.names.size() == 2 && e.names.size() == 1 && sameName(e.names[0], c.names[0]))
                return true;
        }
    }
    return false;
}

bool rowsAreDistinct(const SelectBlock& b)
{
    for (const SelectItem& it : b.items) {
        const Expr& e = *it.expr;
        if (e.kind != Expr::Func || !e.over || !e.args.empty() || e.starArg || e.names.size() != 1
            || e.names[0].text != "ROW_NUMBER" || !e.over->frame.empty())
            continue;
        bool covered = true;
        for (const ExprPtr& p : e.over->partition)
            covered = covered && isPlainColumn(*p) && outputsColumn(b, *p);
        if (covered)
            return true;
    }
    return false;
}

} // namespace

void passRedundantDistinct(Statement& s)
{
    NoExprFn noExpr;
    auto queryFn = [](Query& q) {
        if (q.kind != Query::Select)
            return;
        SelectBlock& b = q.select;
        // With GROUP BY the window runs over groups; keep the rule to plain blocks.
        if (b.distinct && b.groupBy.empty() && !b.having && rowsAreDistinct(b))
            b.distinct = false;
    };
    walkStatement(s, noExpr, queryFn);
}

} // namespace vargo::ora
