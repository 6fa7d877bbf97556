#pragma once

// Syntax tree of the Oracle statements the translator understands. The
// parser builds it, the rewrite passes turn Oracle constructs into constructs
// SQLite has, and the writer prints it as SQLite SQL.

#include <memory>
#include <string>
#include <vector>

namespace vargo::ora {

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;

struct Name {
    std::string text; // upper-cased unless quoted
    bool quoted = false;
};

struct OrderItem {
    ExprPtr expr;
    bool desc = false;
    enum Nulls { Default, First, Last } nulls = Default;
};

struct Window {
    std::vector<ExprPtr> partition;
    std::vector<OrderItem> order;
    std::string frame; // "ROWS BETWEEN ..." as SQLite text, or empty
};

struct Expr {
    enum Kind {
        Number, // text: the literal as written
        String, // text: the value
        Null,
        Param, // text: ":NAME" as written
        Column, // names: [qualifier...] column; outer: carries (+)
        Star, // names: qualifier (maybe empty)
        Func, // names: function name parts; args; over; distinct; starArg
        Unary, // text: "-", "+", "NOT"; args[0]
        Binary, // text: operator ("AND", "OR", "=", "<>", "+", "||", ...); args[0], args[1]
        // (AND and OR: two or more args, one node for a whole run)
        Between, // args: value, low, high; negated
        In, // args[0] value, args[1..] list, or query; negated
        Like, // args: value, pattern[, escape]; negated
        IsNull, // args[0]; negated = IS NOT NULL
        Exists, // query; negated
        Case, // hasOperand: args[0] is the operand; then WHEN/THEN pairs; hasElse: last is ELSE
        Subquery, // query
        RowNum,
        Sysdate,
        User,
        RowId, // names: qualifier (maybe empty)
        RowNumRef, // a ROWNUM already mapped to a column: names = qualifier, column
    };
    Kind kind;
    int pos = 0;
    std::string text;
    std::vector<Name> names;
    std::vector<ExprPtr> args;
    QueryPtr query;
    std::unique_ptr<Window> over;
    bool outer = false;
    bool negated = false;
    bool distinct = false;
    bool starArg = false;
    bool hasOperand = false;
    bool hasElse = false;
    int depth = 1; // height of the tree below and including this node (parser keeps it bounded)

    Expr(Kind k, int p) : kind(k), pos(p) { }
    ExprPtr clone() const;
};

struct SelectItem {
    ExprPtr expr;
    Name alias; // empty text when none was written
    std::string defaultName; // the name Oracle gives an unaliased expression
};

struct TableRef {
    enum Kind { Table, Derived } kind = Table;
    enum Join { Comma, Inner, Left, Right, Full, Cross } join = Comma;
    int pos = 0;
    std::vector<Name> names; // [schema,] table
    QueryPtr query; // Derived
    Name alias;
    ExprPtr on;
};

struct SelectBlock {
    bool distinct = false;
    bool ordered = false; // hint /*+ ORDERED */: the sources are joined in the order the FROM list gives
    std::vector<SelectItem> items;
    std::vector<TableRef> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct CommonTable {
    Name name;
    std::vector<Name> columns;
    QueryPtr query;
    bool materialized = false; // written AS MATERIALIZED: SQLite may not merge it into the query using it
};

struct Query {
    enum Kind { Select, SetOp } kind = Select;
    std::vector<CommonTable> with; // WITH name AS (...) before this query
    int pos = 0;
    SelectBlock select; // Select
    std::string op; // SetOp: "UNION", "UNION ALL", "MINUS", "INTERSECT"
    std::vector<QueryPtr> members; // SetOp: two or more, combined left to right; one node for a run of one operator
    std::vector<OrderItem> orderBy;
    long long limit = -1; // set by the ROWNUM pass
    ExprPtr limitExpr; // set by the ROWNUM pass for "ROWNUM <= :n"; wins over limit
    int depth = 1; // height of the tree below this query
};

struct Statement {
    enum Kind { Select, Insert, Update, Delete, Call, SetRole } kind = Select;
    int pos = 0;
    QueryPtr query; // Select; Insert ... SELECT
    std::vector<Name> table; // Insert/Update/Delete
    Name alias;
    std::vector<Name> columns; // Insert column list; Update SET targets
    std::vector<ExprPtr> values; // Insert VALUES; Update SET values
    ExprPtr where; // Update/Delete
    ExprPtr call; // Call: a Func expression
    std::string role, password; // SetRole
};

QueryPtr cloneQuery(const Query& q);
} // namespace vargo::ora
