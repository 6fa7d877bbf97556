#include "passes_p.h"

#include "vargo/oradialect/translator.h"

namespace vargo::ora {

namespace {

class Writer {
public:
    std::string out;

    void ident(const std::string& s)
    {
        out += '"';
        for (char c : s) {
            out += c;
            if (c == '"')
                out += '"';
        }
        out += '"';
    }

    void literal(const std::string& s)
    {
        out += '\'';
        for (char c : s) {
            out += c;
            if (c == '\'')
                out += '\'';
        }
        out += '\'';
    }

    void qualified(const std::vector<Name>& names)
    {
        for (size_t i = 0; i < names.size(); ++i) {
            if (i)
                out += '.';
            ident(names[i].text);
        }
    }

    void list(const std::vector<ExprPtr>& xs)
    {
        for (size_t i = 0; i < xs.size(); ++i) {
            if (i)
                out += ", ";
            expr(*xs[i]);
        }
    }

    void orderItems(const std::vector<OrderItem>& items)
    {
        for (size_t i = 0; i < items.size(); ++i) {
            if (i)
                out += ", ";
            const OrderItem& o = items[i];
            expr(*o.expr);
            if (o.desc)
                out += " DESC";
            // Oracle sorts nulls as the largest value: last ascending, first descending.
            OrderItem::Nulls n = o.nulls;
            if (n == OrderItem::Default)
                n = o.desc ? OrderItem::First : OrderItem::Last;
            out += n == OrderItem::First ? " NULLS FIRST" : " NULLS LAST";
        }
    }

    // A left-deep run of one associative operator (the long AND lists of the
    // big statements) is written flat, "(a AND b AND c)", not nested
    // "(((a AND b) AND c))": SQLite's parser has a fixed stack, and every
    // parenthesis level costs depth. Left-to-right grouping is what SQLite
    // parses anyway, so the meaning is the same.
    static bool flattens(const std::string& op)
    {
        return op == "AND" || op == "OR" || op == "+" || op == "*" || op == "||";
    }
    void chain(const Expr& e)
    {
        const Expr& left = *e.args[0];
        if (flattens(e.text) && left.kind == Expr::Binary && left.text == e.text)
            chain(left);
        else
            expr(left);
        out += ' ';
        out += e.text;
        out += ' ';
        expr(*e.args[1]);
    }

    void expr(const Expr& e)
    {
        switch (e.kind) {
        case Expr::Number: out += e.text; break;
        case Expr::String: literal(e.text); break;
        case Expr::Null: out += "NULL"; break;
        case Expr::Param: out += e.text; break;
        case Expr::Column:
        case Expr::RowNumRef: qualified(e.names); break;
        case Expr::Star:
            if (!e.names.empty()) {
                qualified(e.names);
                out += '.';
            }
            out += '*';
            break;
        case Expr::RowId:
            if (!e.names.empty()) {
                qualified(e.names);
                out += '.';
            }
            out += "rowid";
            break;
        case Expr::Func:
            out += e.text;
            out += '(';
            if (e.distinct)
                out += "DISTINCT ";
            if (e.starArg)
                out += '*';
            list(e.args);
            out += ')';
            if (e.over) {
                out += " OVER (";
                bool space = false;
                if (!e.over->partition.empty()) {
                    out += "PARTITION BY ";
                    list(e.over->partition);
                    space = true;
                }
                if (!e.over->order.empty()) {
                    if (space)
                        out += ' ';
                    out += "ORDER BY ";
                    orderItems(e.over->order);
                    space = true;
                }
                if (!e.over->frame.empty()) {
                    if (space)
                        out += ' ';
                    out += e.over->frame;
                }
                out += ')';
            }
            break;
        case Expr::Unary:
            out += '(';
            out += e.text;
            out += e.text == "NOT" ? " " : "";
            expr(*e.args[0]);
            out += ')';
            break;
        case Expr::Binary:
            out += '(';
            chain(e);
            out += ')';
            break;
        case Expr::Between:
            out += '(';
            expr(*e.args[0]);
            out += e.negated ? " NOT BETWEEN " : " BETWEEN ";
            expr(*e.args[1]);
            out += " AND ";
            expr(*e.args[2]);
            out += ')';
            break;
        case Expr::In:
            out += '(';
            expr(*e.args[0]);
            out += e.negated ? " NOT IN (" : " IN (";
            if (e.query) {
                query(*e.query);
            } else {
                for (size_t i = 1; i < e.args.size(); ++i) {
                    if (i > 1)
                        out += ", ";
                    expr(*e.args[i]);
                }
            }
            out += "))";
            break;
        case Expr::Like: // rewritten to ORA_LIKE by the function pass
            throw TranslateError("internal: LIKE reached the writer", e.pos);
        case Expr::IsNull:
            out += '(';
            expr(*e.args[0]);
            out += e.negated ? " IS NOT NULL)" : " IS NULL)";
            break;
        case Expr::Exists:
            out += e.negated ? "(NOT EXISTS (" : "(EXISTS (";
            query(*e.query);
            out += "))";
            break;
        case Expr::Case: {
            out += "CASE";
            size_t i = 0;
            if (e.hasOperand) {
                out += ' ';
                expr(*e.args[0]);
                i = 1;
            }
            const size_t end = e.args.size() - (e.hasElse ? 1 : 0);
            for (; i + 1 < end; i += 2) {
                out += " WHEN ";
                expr(*e.args[i]);
                out += " THEN ";
                expr(*e.args[i + 1]);
            }
            if (e.hasElse) {
                out += " ELSE ";
                expr(*e.args.back());
            }
            out += " END";
            break;
        }
        case Expr::Subquery:
            out += '(';
            query(*e.query);
            out += ')';
            break;
        case Expr::RowNum:
        case Expr::Sysdate:
        case Expr::User:
            throw TranslateError("internal: pseudo-column reached the writer", e.pos);
        }
    }

    // Column name Oracle gives a select item: the alias, the column name, or
    // the expression's text in upper case without blanks.
    static const std::string* columnName(const SelectItem& it)
    {
        if (!it.alias.text.empty())
            return &it.alias.text;
        if (it.expr->kind == Expr::Column)
            return &it.expr->names.back().text;
        if (it.expr->kind == Expr::Star)
            return nullptr;
        static const std::string rowid = "ROWID";
        if (it.expr->kind == Expr::RowId)
            return &rowid;
        return it.defaultName.empty() ? nullptr : &it.defaultName;
    }

    void select(const Query& q)
    {
        const SelectBlock& b = q.select;
        out += "SELECT ";
        if (b.distinct)
            out += "DISTINCT ";
        for (size_t i = 0; i < b.items.size(); ++i) {
            if (i)
                out += ", ";
            expr(*b.items[i].expr);
            if (const std::string* n = columnName(b.items[i])) {
                out += " AS ";
                ident(*n);
            }
        }
        for (size_t i = 0; i < b.from.size(); ++i) {
            const TableRef& r = b.from[i];
            if (i == 0) {
                out += " FROM ";
            } else {
                switch (r.join) {
                case TableRef::Comma: out += ", "; break;
                case TableRef::Inner: out += " JOIN "; break;
                case TableRef::Left: out += " LEFT JOIN "; break;
                case TableRef::Right: out += " RIGHT JOIN "; break;
                case TableRef::Full: out += " FULL JOIN "; break;
                case TableRef::Cross: out += " CROSS JOIN "; break;
                }
            }
            if (r.kind == TableRef::Table) {
                qualified(r.names);
            } else {
                out += '(';
                query(*r.query);
                out += ')';
            }
            if (!r.alias.text.empty()) {
                out += " AS ";
                ident(r.alias.text);
            }
            if (r.on) {
                out += " ON ";
                expr(*r.on);
            }
        }
        if (b.where) {
            out += " WHERE ";
            expr(*b.where);
        }
        if (!b.groupBy.empty()) {
            out += " GROUP BY ";
            list(b.groupBy);
        }
        if (b.having) {
            out += " HAVING ";
            expr(*b.having);
        }
    }

    // A member of a compound SELECT; SQLite allows no parentheses there, so a
    // member with its own ORDER BY or LIMIT, or a nested compound on the
    // right, is wrapped in an inline view.
    void member(const Query& q, bool right)
    {
        if (!q.orderBy.empty() || q.limit >= 0 || q.limitExpr || !q.with.empty() || (right && q.kind == Query::SetOp)) {
            out += "SELECT * FROM (";
            query(q);
            out += ')';
        } else if (q.kind == Query::SetOp) {
            body(q);
        } else {
            select(q);
        }
    }

    void body(const Query& q)
    {
        if (q.kind == Query::Select) {
            select(q);
            return;
        }
        member(*q.left, false);
        out += ' ';
        out += q.op == "MINUS" ? "EXCEPT" : q.op;
        out += ' ';
        member(*q.right, true);
    }

    void query(const Query& q)
    {
        if (!q.with.empty()) {
            out += "WITH ";
            for (size_t i = 0; i < q.with.size(); ++i) {
                const CommonTable& ct = q.with[i];
                if (i)
                    out += ", ";
                ident(ct.name.text);
                if (!ct.columns.empty()) {
                    out += " (";
                    for (size_t k = 0; k < ct.columns.size(); ++k) {
                        if (k)
                            out += ", ";
                        ident(ct.columns[k].text);
                    }
                    out += ')';
                }
                out += ct.materialized ? " AS MATERIALIZED (" : " AS (";
                query(*ct.query);
                out += ')';
            }
            out += ' ';
        }
        body(q);
        if (!q.orderBy.empty()) {
            out += " ORDER BY ";
            orderItems(q.orderBy);
        }
        if (q.limitExpr) {
            out += " LIMIT ";
            expr(*q.limitExpr);
        } else if (q.limit >= 0) {
            out += " LIMIT ";
            out += std::to_string(q.limit);
        }
    }

    void statement(const Statement& s)
    {
        switch (s.kind) {
        case Statement::Select: query(*s.query); break;
        case Statement::Insert:
            out += "INSERT INTO ";
            qualified(s.table);
            if (!s.columns.empty()) {
                out += " (";
                for (size_t i = 0; i < s.columns.size(); ++i) {
                    if (i)
                        out += ", ";
                    ident(s.columns[i].text);
                }
                out += ')';
            }
            if (s.query) {
                out += ' ';
                query(*s.query);
            } else {
                out += " VALUES (";
                list(s.values);
                out += ')';
            }
            break;
        case Statement::Update:
            out += "UPDATE ";
            qualified(s.table);
            if (!s.alias.text.empty()) {
                out += " AS ";
                ident(s.alias.text);
            }
            out += " SET ";
            for (size_t i = 0; i < s.columns.size(); ++i) {
                if (i)
                    out += ", ";
                ident(s.columns[i].text);
                out += " = ";
                expr(*s.values[i]);
            }
            if (s.where) {
                out += " WHERE ";
                expr(*s.where);
            }
            break;
        case Statement::Delete:
            out += "DELETE FROM ";
            qualified(s.table);
            if (!s.alias.text.empty()) {
                out += " AS ";
                ident(s.alias.text);
            }
            if (s.where) {
                out += " WHERE ";
                expr(*s.where);
            }
            break;
        case Statement::Call:
            out += "SELECT ";
            expr(*s.call);
            break;
        case Statement::SetRole:
            out += "SELECT SET_ROLE(";
            literal(s.role);
            out += ", ";
            literal(s.password);
            out += ')';
            break;
        }
    }
};

} // namespace

std::string writeStatement(const Statement& s)
{
    Writer w;
    w.out.reserve(1024);
    w.statement(s);
    return std::move(w.out);
}

} // namespace vargo::ora
