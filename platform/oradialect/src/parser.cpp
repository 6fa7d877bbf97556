/*
 * Recursive-descent parser that turns Oracle SQL text into Statement, Query and Expr trees, and
 * throws TranslateError with a position for what it cannot accept. The text is tokenized once,
 * then the parsing methods share one cursor into that token list, each leaving it on the first
 * token it did not use. Expressions go down a ladder of methods from the loosest operator (OR) to
 * the tightest (a sign), and subqueries lead back into query(). Nodes with children are given
 * their depth bottom-up, once the children are attached, which keeps trees within a fixed limit.
 * The clone functions at the end make deep copies of finished trees.
 */
#include "parser_p.h"

#include "vargo/oradialect/translator.h"

#include <set>

namespace vargo::ora {

namespace {

// Words that end an expression or a FROM item, so they are never taken for an alias.
const std::set<std::string, std::less<>> kReserved = {
    "SELECT", "FROM",    "WHERE",     "GROUP", "HAVING", "ORDER",  "UNION",     "MINUS",   "INTERSECT", "EXCEPT", "CONNECT",
    "START",  "INTO",    "ON",        "JOIN",  "LEFT",   "RIGHT",  "FULL",      "INNER",   "CROSS",     "AND",    "OR",
    "NOT",    "THEN",    "ELSE",      "END",   "WHEN",   "ASC",    "DESC",      "NULLS",   "FOR",       "SET",    "VALUES",
    "USING",  "BY",      "AS",        "IS",    "IN",     "LIKE",   "BETWEEN",   "NATURAL", "OUTER",     "WITH",   "MODEL",
    "PIVOT",  "UNPIVOT", "RETURNING", "LOG",   "FETCH",  "OFFSET", "PARTITION", "SAMPLE",  "WINDOW"};

// Words that cannot start an expression (Oracle reserves them as column names too).
const std::set<std::string, std::less<>> kClauseWords
    = {"SELECT", "FROM", "WHERE", "GROUP", "HAVING",  "ORDER", "UNION",  "MINUS", "INTERSECT", "CONNECT", "START",
       "INTO",   "ON",   "AND",   "OR",    "THEN",    "ELSE",  "END",    "WHEN",  "ASC",       "DESC",    "BY",
       "AS",     "IS",   "IN",    "LIKE",  "BETWEEN", "SET",   "VALUES", "WITH",  "JOIN"};

// Statements nested deeper than this are refused, so that the recursive
// passes and the tree's destructors stay far from the stack limit.
constexpr int kMaxDepth = 1000;
// Limit on the parser's own recursion, kept by Nest: the 250th open level passes and the 251st
// throws. It is lower than kMaxDepth because one level of parentheses costs a whole chain of
// calls, from expr() down to primary().
constexpr int kMaxNesting = 250;

// Holds the state of one parse. The cursor only moves forward, apart from comparison(), which
// takes back a NOT it could not use. Errors leave by exception, so no method returns a partial
// result for its caller to check.
class Parser {
public:
    // Tokenizing the whole text up front is what lets peek() look ahead, comparison() step back
    // and defaultName() read the tokens of an item a second time.
    explicit Parser(std::string_view sql) : m_toks(tokenize(sql)) { }

    // Takes either one plain statement with an optional ";" or one BEGIN ... END block, which may
    // give several statements. Two plain statements in a row are refused: after the first ";" the
    // next token has to be the end of the text.
    std::vector<Statement> statements()
    {
        std::vector<Statement> out;
        if (peek().isWord("BEGIN")) {
            block(out);
        } else if (peek().isWord("DECLARE")) {
            unsupported("DECLARE block");
        } else {
            out.push_back(statement());
            accept(";");
        }
        // Without this test, text that the grammar stopped at would be dropped silently, for
        // example the second statement in "DELETE FROM a; DELETE FROM b".
        if (peek().kind != Tok::End)
            fail("unexpected '" + describe(peek()) + "' after the end of the statement");
        // Reached with an empty list when a block holds nothing but NULL statements, since block()
        // skips those without adding anything.
        if (out.empty())
            fail("empty statement");
        return out;
    }

private:
    // Not changed after construction, so the Token references that peek() and next() return stay
    // valid while the cursor moves on. Many methods keep such a reference across next().
    std::vector<Token> m_toks;
    size_t m_i = 0;
    // Number of Nest objects alive now. Methods that call themselves without passing through
    // expr() or query() need a Nest of their own, as notExpr() and unary() have.
    int m_nesting = 0;

    // Counts the parser's own recursion (parentheses, subqueries, prefix operators).
    struct Nest {
        Parser& p;
        explicit Nest(Parser& parser) : p(parser)
        {
            if (++p.m_nesting > kMaxNesting)
                p.fail("statement nested too deeply");
        }
        ~Nest() { --p.m_nesting; }
        // A copy would lower the counter a second time when destroyed, without ever having raised
        // it.
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
    };

    // Sets e->depth to one more than its deepest child and refuses the node beyond kMaxDepth. Call
    // it after the last child is attached, since later children would not be counted. It catches
    // what Nest cannot see: "a + b + c + ..." is read in a loop, without recursion, yet each
    // operator puts the tree so far one level deeper.
    ExprPtr seal(ExprPtr e)
    {
        int d = 0;
        for (const auto& a : e->args)
            if (a)
                d = std::max(d, a->depth);
        // A subquery counts like any other child, so nesting that alternates between expressions
        // and queries adds up in one number.
        if (e->query)
            d = std::max(d, e->query->depth);
        if (e->over) {
            for (const auto& x : e->over->partition)
                d = std::max(d, x->depth);
            for (const auto& o : e->over->order)
                d = std::max(d, o.expr->depth);
        }
        e->depth = d + 1;
        if (e->depth > kMaxDepth)
            failAt("expression nested too deeply", e->pos);
        return e;
    }

    // The counterpart of seal() for queries. It computes the depth from scratch, so it can be
    // called again after the query has grown, as query() does when it adds a member or an ORDER
    // BY.
    void sealQuery(Query& q)
    {
        int d = 0;
        auto take = [&d](const ExprPtr& e) {
            if (e)
                d = std::max(d, e->depth);
        };
        if (q.kind == Query::SetOp) {
            for (const auto& m : q.members)
                d = std::max(d, m->depth);
        } else {
            for (const auto& it : q.select.items)
                take(it.expr);
            for (const auto& r : q.select.from) {
                take(r.on);
                if (r.query)
                    d = std::max(d, r.query->depth);
            }
            take(q.select.where);
            for (const auto& g : q.select.groupBy)
                take(g);
            take(q.select.having);
        }
        for (const auto& o : q.orderBy)
            take(o.expr);
        q.depth = d + 1;
        if (q.depth > kMaxDepth)
            failAt("query nested too deeply", q.pos);
    }

    // ---- token helpers -------------------------------------------------
    const Token& peek(size_t ahead = 0) const
    {
        // Looking past the end gives the last token instead of reading out of range, so peek(1)
        // and peek(2) need no test by the caller. The token list must not be empty, or size() - 1
        // would wrap around.
        const size_t k = std::min(m_i + ahead, m_toks.size() - 1);
        return m_toks[k];
    }
    // Returns the current token and steps on, but stays on the last one, so repeated calls at the
    // end of the text keep returning that token.
    const Token& next()
    {
        const Token& t = m_toks[m_i];
        if (m_i + 1 < m_toks.size())
            ++m_i;
        return t;
    }
    bool accept(std::string_view sym)
    {
        if (peek().is(sym)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptWord(std::string_view w)
    {
        if (peek().isWord(w)) {
            next();
            return true;
        }
        return false;
    }
    static std::string describe(const Token& t)
    {
        switch (t.kind) {
        case Tok::End:
            return "end of text";
        case Tok::String:
            return "'" + t.text + "'";
        case Tok::QuotedIdent:
            return "\"" + t.text + "\"";
        default:
            return t.text;
        }
    }
    [[noreturn]] void fail(const std::string& msg) const { throw TranslateError(msg, peek().pos); }
    [[noreturn]] void failAt(const std::string& msg, int pos) const { throw TranslateError(msg, pos); }
    // For Oracle syntax that is recognised but not translated, as opposed to fail(), which reports
    // text that does not fit the grammar. The position is that of the current token, so callers
    // test with peek() before consuming the word in question.
    [[noreturn]] void unsupported(const std::string& what) const
    {
        throw TranslateError("unsupported Oracle construct: " + what, peek().pos);
    }
    void expect(std::string_view sym)
    {
        if (!accept(sym))
            fail("expected '" + std::string(sym) + "' but found '" + describe(peek()) + "'");
    }
    void expectWord(std::string_view w)
    {
        if (!acceptWord(w))
            fail("expected " + std::string(w) + " but found '" + describe(peek()) + "'");
    }
    bool isNameToken(const Token& t) const { return t.kind == Tok::Ident || t.kind == Tok::QuotedIdent; }
    // Takes any identifier, keywords included, because kReserved is not consulted here. Callers
    // that must refuse or treat a keyword specially have to look at it first.
    Name name()
    {
        const Token& t = peek();
        if (!isNameToken(t))
            fail("expected a name but found '" + describe(t) + "'");
        next();
        return Name{t.text, t.kind == Tok::QuotedIdent};
    }
    // An alias after an expression or FROM item: AS name, or a name that is not a keyword.
    Name optionalAlias(bool allowAs)
    {
        if (allowAs && acceptWord("AS"))
            return name();
        const Token& t = peek();
        // A quoted identifier is taken even if it spells a keyword. For a plain one the list
        // decides: in "FROM t WHERE ..." the word WHERE stays for the caller, while in "FROM t x"
        // the x becomes the alias.
        if (t.kind == Tok::QuotedIdent || (t.kind == Tok::Ident && !kReserved.count(t.text))) {
            next();
            return Name{t.text, t.kind == Tok::QuotedIdent};
        }
        return {};
    }

    // ---- statements ----------------------------------------------------
    void block(std::vector<Statement>& out)
    {
        // Each pass of the loop reads one statement and its ";". Neither statement() nor
        // callStatement() consumes the semicolon, so it is required in one place, after both.
        expectWord("BEGIN");
        while (!peek().isWord("END")) {
            if (peek().kind == Tok::End)
                fail("block without END");
            // NULL does nothing in PL/SQL, so it leaves no Statement behind. It has to be tested
            // before the last branch, which would read it as a call to a procedure named NULL.
            if (acceptWord("NULL")) {
                expect(";");
                continue;
            }
            const Token& t = peek();
            if (t.isWord("SELECT") || t.isWord("INSERT") || t.isWord("UPDATE") || t.isWord("DELETE")) {
                Statement s = statement();
                // The SELECT is parsed first and refused afterwards, so the error carries the
                // start of the statement and not the token behind it.
                if (s.kind == Statement::Select)
                    failAt("unsupported Oracle construct: SELECT inside a block (SELECT ... INTO)", s.pos);
                out.push_back(std::move(s));
            } else if (t.kind == Tok::Ident
                       && (t.text == "IF" || t.text == "DECLARE" || t.text == "BEGIN" || t.text == "FOR" || t.text == "LOOP"
                           || t.text == "WHILE" || t.text == "EXECUTE" || t.text == "COMMIT" || t.text == "ROLLBACK")) {
                unsupported("PL/SQL statement " + t.text + " in a block");
            } else {
                // Whatever is not a known statement word is taken as a procedure call, so a PL/SQL
                // statement missing from the list above ends up in callStatement().
                out.push_back(callStatement());
            }
            expect(";");
        }
        expectWord("END");
        accept(";");
    }

    // Reads name, pkg.name and longer chains, with or without an argument list. "p" and "p()" give
    // the same result, a Func node with no arguments. The node is not sealed here.
    Statement callStatement()
    {
        Statement s;
        s.kind = Statement::Call;
        s.pos = peek().pos;
        if (!isNameToken(peek()))
            fail("expected a procedure call but found '" + describe(peek()) + "'");
        auto call = std::make_unique<Expr>(Expr::Func, peek().pos);
        call->names.push_back(name());
        while (accept("."))
            call->names.push_back(name());
        // The target of an assignment looks like a procedure name up to this point, so "x := 1"
        // can only be told apart once the name has been read.
        if (peek().is(":="))
            unsupported("assignment in a block");
        if (accept("(")) {
            if (!accept(")")) {
                do
                    call->args.push_back(expr());
                while (accept(","));
                expect(")");
            }
        }
        s.call = std::move(call);
        return s;
    }

    // Chooses the branch by the first word and stops before any ";". Which fields of the Statement
    // are filled depends on the kind: a Select has only its query, while an Insert has either
    // values or a query.
    Statement statement()
    {
        const Token& t = peek();
        Statement s;
        s.pos = t.pos;
        if (t.isWord("SELECT") || t.isWord("WITH") || t.is("(")) {
            s.kind = Statement::Select;
            s.query = query();
            if (peek().isWord("FOR"))
                unsupported("SELECT ... FOR UPDATE");
        } else if (acceptWord("INSERT")) {
            s.kind = Statement::Insert;
            expectWord("INTO");
            tableName(s);
            if (accept("(")) {
                do
                    s.columns.push_back(name());
                while (accept(","));
                expect(")");
            }
            if (acceptWord("VALUES")) {
                expect("(");
                do
                    s.values.push_back(expr());
                while (accept(","));
                expect(")");
            } else if (peek().isWord("SELECT") || peek().isWord("WITH") || peek().is("(")) {
                s.query = query();
            } else {
                fail("expected VALUES or SELECT but found '" + describe(peek()) + "'");
            }
        } else if (acceptWord("UPDATE")) {
            s.kind = Statement::Update;
            tableName(s);
            expectWord("SET");
            // Each round adds one column and one value, so columns[i] is assigned values[i]. Of a
            // qualified target only the last part is kept: "SET t.a = 1" stores the column a.
            do {
                std::vector<Name> target{name()};
                while (accept("."))
                    target.push_back(name());
                if (peek().is("("))
                    unsupported("UPDATE SET (columns) = (subquery)");
                s.columns.push_back(target.back());
                expect("=");
                s.values.push_back(expr());
            } while (accept(","));
            if (acceptWord("WHERE"))
                s.where = expr();
        } else if (acceptWord("DELETE")) {
            s.kind = Statement::Delete;
            // FROM is optional in an Oracle DELETE, so the result is ignored on purpose.
            acceptWord("FROM");
            tableName(s);
            if (acceptWord("WHERE"))
                s.where = expr();
        } else if (acceptWord("SET")) {
            if (!acceptWord("ROLE"))
                unsupported("SET " + describe(peek()));
            s.kind = Statement::SetRole;
            s.role = name().text;
            if (acceptWord("IDENTIFIED")) {
                expectWord("BY");
                const Token& p = peek();
                // Number is allowed besides the two identifier kinds because a password made of
                // digits is tokenized as a number.
                if (p.kind != Tok::Ident && p.kind != Tok::QuotedIdent && p.kind != Tok::Number)
                    fail("expected a password but found '" + describe(p) + "'");
                next();
                s.password = p.text;
            }
        } else {
            unsupported("statement beginning with '" + describe(t) + "'");
        }
        return s;
    }

    // Reads table or schema.table into s.table, then an alias without AS. Words such as SET,
    // VALUES, SELECT and WHERE are in kReserved, so they are left for the statement and not taken
    // as the alias.
    void tableName(Statement& s)
    {
        s.table.push_back(name());
        while (accept("."))
            s.table.push_back(name());
        if (s.table.size() > 2)
            failAt("table name with more than two parts", s.pos);
        if (peek().is("@"))
            unsupported("database link");
        s.alias = optionalAlias(false);
    }

    // ---- queries -------------------------------------------------------
    QueryPtr query()
    {
        Nest nest(*this);
        std::vector<CommonTable> with;
        if (acceptWord("WITH")) {
            // Has to come before name(), which would accept FUNCTION or PROCEDURE as the name of a
            // common table.
            if (peek().isWord("FUNCTION") || peek().isWord("PROCEDURE"))
                unsupported("WITH " + peek().text);
            do {
                CommonTable ct;
                ct.name = name();
                if (accept("(")) {
                    do
                        ct.columns.push_back(name());
                    while (accept(","));
                    expect(")");
                }
                expectWord("AS");
                expect("(");
                ct.query = query();
                expect(")");
                if (peek().isWord("SEARCH") || peek().isWord("CYCLE"))
                    unsupported(peek().text + " clause");
                with.push_back(std::move(ct));
            } while (accept(","));
        }
        QueryPtr left = queryTerm();
        bool chained = false; // left is a set operation built by this loop
        for (;;) {
            std::string op;
            // Read before the operator is consumed, so the set operation node points at its
            // operator word.
            const int pos = peek().pos;
            if (acceptWord("UNION"))
                op = acceptWord("ALL") ? "UNION ALL" : "UNION";
            else if (acceptWord("MINUS"))
                op = "MINUS";
            else if (acceptWord("INTERSECT"))
                op = "INTERSECT";
            else
                break;
            // "A UNION ALL B UNION ALL C" thus gives one node with three members. The chained test
            // keeps a parenthesised "(A UNION ALL B)" on the left as a node of its own, because it
            // may carry its own ORDER BY, which must not spread to the members added after it.
            if (left->kind == Query::SetOp && left->op == op && chained) {
                // A run of one operator is one node, however long the list
                // (generated statements have thousands of UNION ALL branches).
                left->members.push_back(queryTerm());
                sealQuery(*left);
                continue;
            }
            auto q = std::make_unique<Query>();
            q->kind = Query::SetOp;
            q->pos = pos;
            q->op = op;
            q->members.push_back(std::move(left));
            q->members.push_back(queryTerm());
            sealQuery(*q);
            left = std::move(q);
            chained = true;
        }
        // selectBlock() never reads ORDER BY, so in "A UNION B ORDER BY 1" the clause is still
        // waiting here and is attached to the UNION, not to B.
        if (peek().isWord("ORDER")) {
            // The ORDER BY of a parenthesised member was parsed with it; this one
            // belongs to the whole query.
            if (!left->orderBy.empty() && left->kind == Query::Select) {
                fail("second ORDER BY for the same query");
            }
            orderBy(left->orderBy);
            // The sort expressions may be deeper than the rest of the query, so its depth is
            // computed again.
            sealQuery(*left);
        }
        // sealQuery() does not look at the WITH list, so the depth of the common tables is added
        // here, before the list is moved into the node.
        if (!with.empty()) {
            int d = left->depth;
            for (const auto& ct : with)
                d = std::max(d, ct.query->depth);
            left->depth = d + 1;
            left->with = std::move(with);
        }
        return left;
    }

    // One operand of a set operation. For a parenthesised query the inner node itself is returned:
    // the parentheses leave no trace except in the shape of the tree.
    QueryPtr queryTerm()
    {
        if (accept("(")) {
            QueryPtr q = query();
            expect(")");
            return q;
        }
        auto q = std::make_unique<Query>();
        q->pos = peek().pos;
        expectWord("SELECT");
        selectBlock(q->select);
        sealQuery(*q);
        return q;
    }

    void orderBy(std::vector<OrderItem>& out)
    {
        expectWord("ORDER");
        if (peek().isWord("SIBLINGS"))
            unsupported("ORDER SIBLINGS BY");
        expectWord("BY");
        do
            out.push_back(orderItem());
        while (accept(","));
    }

    // ASC is accepted but not recorded, as it is the default. o.nulls is set only when NULLS FIRST
    // or NULLS LAST is written, so otherwise it keeps its initial value and the two cases can be
    // told apart.
    OrderItem orderItem()
    {
        OrderItem o;
        o.expr = expr();
        if (acceptWord("DESC"))
            o.desc = true;
        else
            acceptWord("ASC");
        if (acceptWord("NULLS")) {
            if (acceptWord("FIRST"))
                o.nulls = OrderItem::First;
            else if (acceptWord("LAST"))
                o.nulls = OrderItem::Last;
            else
                fail("expected FIRST or LAST after NULLS");
        }
        return o;
    }

    // Builds the heading of a select item without an alias from its tokens, from inclusive and to
    // exclusive. Blanks between tokens are lost, so "a + 1" gives "a+1".
    std::string defaultName(size_t from, size_t to) const
    {
        std::string s;
        for (size_t k = from; k < to; ++k) {
            const Token& t = m_toks[k];
            switch (t.kind) {
            case Tok::String: {
                // Oracle's heading shows the whole expression in upper case, literals included.
                s += '\'';
                // Only the letters a to z are raised, so accented letters stay as they are. Quotes
                // inside the literal are doubled again: the text it's comes out as 'IT''S'.
                for (char c : t.text) {
                    s += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
                    if (c == '\'')
                        s += '\'';
                }
                s += '\'';
                break;
            }
            case Tok::QuotedIdent:
                s += '"' + t.text + '"';
                break;
            case Tok::Param: {
                for (char c : t.text)
                    s += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
                break;
            }
            default:
                s += t.text;
            }
        }
        return s;
    }

    // Oracle's optimizer hints: ORDERED is kept (join order as written);
    // the others, like any text Oracle does not know as a hint, are ignored.
    void hint(SelectBlock& b)
    {
        const std::string& h = next().text;
        size_t i = 0;
        int depth = 0; // words inside parentheses are a hint's arguments (table names)
        // Cuts the hint into words that start with a capital letter or underscore and may go on
        // with digits. Whole words are compared, so ORDERED2 does not match. In "LEADING(ORDERED)
        // ORDERED" the first one is read at depth 1 and ignored, and the second sets the flag.
        while (i < h.size()) {
            const char c = h[i];
            if (c == '(' || c == ')')
                depth += c == '(' ? 1 : -1;
            if (!((c >= 'A' && c <= 'Z') || c == '_')) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < h.size() && ((h[j] >= 'A' && h[j] <= 'Z') || h[j] == '_' || (h[j] >= '0' && h[j] <= '9')))
                ++j;
            if (depth == 0 && h.compare(i, j - i, "ORDERED") == 0)
                b.ordered = true;
            i = j;
        }
    }

    // Reads the clauses in their fixed order, starting after the word SELECT, and fills b. A
    // clause out of order is not consumed here, so it surfaces as an unexpected token in the
    // caller.
    void selectBlock(SelectBlock& b)
    {
        if (peek().kind == Tok::Hint)
            hint(b);
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
            b.distinct = true;
        else
            acceptWord("ALL");
        do {
            SelectItem item;
            // The tokens between this index and the cursor after the expression are the source of
            // the heading.
            const size_t from = m_i;
            if (peek().is("*")) {
                item.expr = std::make_unique<Expr>(Expr::Star, next().pos);
            } else {
                item.expr = expr();
            }
            // Must run before the alias is read, or the alias would become part of the heading.
            // "*" and "t.*" take no alias, so a name after them is left over and leads to an error
            // later.
            item.defaultName = defaultName(from, m_i);
            if (item.expr->kind != Expr::Star)
                item.alias = optionalAlias(true);
            b.items.push_back(std::move(item));
        } while (accept(","));
        if (peek().isWord("INTO"))
            unsupported("SELECT ... INTO");
        if (acceptWord("FROM")) {
            // The first item has nothing to its left and is marked Comma, like an item after a
            // comma.
            fromItem(b, TableRef::Comma);
            for (;;) {
                if (accept(",")) {
                    fromItem(b, TableRef::Comma);
                    continue;
                }
                TableRef::Join j;
                const Token& t = peek();
                if (t.isWord("JOIN") || t.isWord("INNER")) {
                    // Does nothing when the word is a bare JOIN. In each branch the word JOIN
                    // itself is left for expectWord() below.
                    acceptWord("INNER");
                    j = TableRef::Inner;
                } else if (t.isWord("LEFT")) {
                    next();
                    j = TableRef::Left;
                    acceptWord("OUTER");
                } else if (t.isWord("RIGHT")) {
                    next();
                    j = TableRef::Right;
                    acceptWord("OUTER");
                } else if (t.isWord("FULL")) {
                    next();
                    j = TableRef::Full;
                    acceptWord("OUTER");
                } else if (t.isWord("CROSS")) {
                    next();
                    j = TableRef::Cross;
                } else if (t.isWord("NATURAL")) {
                    unsupported("NATURAL JOIN");
                } else {
                    break;
                }
                expectWord("JOIN");
                fromItem(b, j);
                if (j != TableRef::Cross) {
                    if (peek().isWord("USING"))
                        unsupported("JOIN ... USING");
                    expectWord("ON");
                    // back() is the item fromItem() has just added. A subquery inside the
                    // condition fills its own SelectBlock, so it cannot add to this list
                    // meanwhile.
                    b.from.back().on = expr();
                }
            }
        }
        if (acceptWord("WHERE"))
            b.where = expr();
        if (peek().isWord("START") || peek().isWord("CONNECT"))
            unsupported("hierarchical query (CONNECT BY)");
        if (acceptWord("GROUP")) {
            expectWord("BY");
            if (peek().isWord("ROLLUP") || peek().isWord("CUBE") || peek().isWord("GROUPING"))
                unsupported("GROUP BY " + peek().text);
            do
                b.groupBy.push_back(expr());
            while (accept(","));
        }
        if (acceptWord("HAVING"))
            b.having = expr();
    }

    void fromItem(SelectBlock& b, TableRef::Join join)
    {
        TableRef r;
        r.join = join;
        r.pos = peek().pos;
        if (accept("(")) {
            // A second "(" is let through because a derived table may be wrapped twice, as in
            // "((SELECT ...))". A name after the parenthesis means a grouped join, which is
            // refused.
            if (!(peek().isWord("SELECT") || peek().isWord("WITH") || peek().is("(")))
                unsupported("parenthesised join");
            r.kind = TableRef::Derived;
            r.query = query();
            expect(")");
        } else {
            // These words would pass as table names in name(), so they are tested first.
            if (peek().isWord("TABLE") || peek().isWord("LATERAL"))
                unsupported(peek().text + " in FROM");
            r.names.push_back(name());
            while (accept("."))
                r.names.push_back(name());
            if (r.names.size() > 2)
                failAt("table name with more than two parts", r.pos);
            if (peek().is("@"))
                unsupported("database link");
        }
        if (peek().isWord("AS"))
            unsupported("AS before a table alias (not Oracle syntax)");
        r.alias = optionalAlias(false);
        b.from.push_back(std::move(r));
    }

    // ---- expressions ---------------------------------------------------
    // A binary node is placed at its left operand, so errors point at the start of the condition.
    ExprPtr binary(const std::string& op, ExprPtr l, ExprPtr r, int)
    {
        // l->pos is read before l is moved into the argument list. The operands keep their order:
        // args[0] is the left one and args[1] the right one.
        auto e = std::make_unique<Expr>(Expr::Binary, l->pos);
        e->text = op;
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return seal(std::move(e));
    }

    // Entry point for a complete expression, used for arguments, conditions and parenthesised
    // parts alike. The Nest here is what bounds nested parentheses and function calls.
    ExprPtr expr()
    {
        Nest nest(*this);
        return orExpr();
    }

    // A run of OR (or AND) terms is one node with all the terms as arguments:
    // the long condition lists of generated statements cost no depth.
    ExprPtr orExpr()
    {
        ExprPtr l = andExpr();
        // A lone term is returned without a wrapper, so an OR node has at least two arguments. It
        // may have more: "a = 1 OR b = 2 OR c = 3" gives three, so code that reads the node must
        // walk all of args. andExpr() follows the same rule.
        if (!peek().isWord("OR"))
            return l;
        auto e = std::make_unique<Expr>(Expr::Binary, l->pos);
        e->text = "OR";
        e->args.push_back(std::move(l));
        while (peek().isWord("OR")) {
            next();
            e->args.push_back(andExpr());
        }
        return seal(std::move(e));
    }

    ExprPtr andExpr()
    {
        ExprPtr l = notExpr();
        if (!peek().isWord("AND"))
            return l;
        auto e = std::make_unique<Expr>(Expr::Binary, l->pos);
        e->text = "AND";
        e->args.push_back(std::move(l));
        while (peek().isWord("AND")) {
            next();
            e->args.push_back(notExpr());
        }
        return seal(std::move(e));
    }

    // NOT covers the whole comparison behind it: "NOT a = b" means NOT (a = b). "NOT NOT a"
    // recurses here without going through expr(), hence the extra Nest.
    ExprPtr notExpr()
    {
        if (peek().isWord("NOT")) {
            const int pos = next().pos;
            Nest nest(*this);
            auto e = std::make_unique<Expr>(Expr::Unary, pos);
            e->text = "NOT";
            e->args.push_back(notExpr());
            return seal(std::move(e));
        }
        return comparison();
    }

    // Handles the comparison operators and the BETWEEN, IN, LIKE and IS NULL tests, with an
    // optional NOT before the first three. Operands are read by additive(), so AND and OR are
    // never swallowed. Each result becomes the new left side and the loop tries again.
    ExprPtr comparison()
    {
        ExprPtr l = additive();
        for (;;) {
            const Token& t = peek();
            if (t.kind == Tok::Symbol
                && (t.text == "=" || t.text == "<>" || t.text == "!=" || t.text == "^=" || t.text == "<" || t.text == ">"
                    || t.text == "<=" || t.text == ">=")) {
                const int pos = t.pos;
                std::string op = next().text;
                // The three spellings of "not equal" become one, so later code has to know only
                // "<>".
                if (op == "!=" || op == "^=")
                    op = "<>";
                // Tested here because additive() would take ANY or SOME for a column or function
                // name.
                if (peek().isWord("ANY") || peek().isWord("SOME") || peek().isWord("ALL"))
                    unsupported("comparison with " + peek().text);
                l = binary(op, std::move(l), additive(), pos);
                continue;
            }
            bool negated = false;
            size_t save = m_i;
            if (t.isWord("NOT")) {
                next();
                negated = true;
            }
            const Token& k = peek();
            if (k.isWord("BETWEEN")) {
                auto e = std::make_unique<Expr>(Expr::Between, next().pos);
                e->negated = negated;
                e->args.push_back(std::move(l));
                // Both bounds stop at AND. In "x BETWEEN 1 AND 5 AND y = 2" the first AND
                // separates the bounds and the second is left for andExpr(). The arguments are the
                // tested value, the lower bound and the upper bound.
                e->args.push_back(additive());
                expectWord("AND");
                e->args.push_back(additive());
                l = seal(std::move(e));
            } else if (k.isWord("IN")) {
                auto e = std::make_unique<Expr>(Expr::In, next().pos);
                e->negated = negated;
                e->args.push_back(std::move(l));
                expect("(");
                // With a subquery, args holds only the tested value and the rest is in e->query.
                // With a list, the values follow in args: "x IN (1, 2)" gives x, 1, 2.
                if (peek().isWord("SELECT") || peek().isWord("WITH")) {
                    e->query = query();
                } else {
                    do
                        e->args.push_back(expr());
                    while (accept(","));
                }
                expect(")");
                l = seal(std::move(e));
            } else if (k.isWord("LIKE")) {
                auto e = std::make_unique<Expr>(Expr::Like, next().pos);
                e->negated = negated;
                e->args.push_back(std::move(l));
                e->args.push_back(additive());
                if (acceptWord("ESCAPE"))
                    e->args.push_back(additive());
                l = seal(std::move(e));
            } else if (!negated && k.isWord("IS")) {
                auto e = std::make_unique<Expr>(Expr::IsNull, next().pos);
                e->negated = acceptWord("NOT");
                expectWord("NULL");
                e->args.push_back(std::move(l));
                l = seal(std::move(e));
            } else {
                // Puts back a NOT that was consumed but not followed by BETWEEN, IN or LIKE.
                // Without a NOT the cursor has not moved and this changes nothing.
                m_i = save;
                return l;
            }
        }
    }

    // "+", "-" and "||" share one rank and group from the left, so "a - b - c" is (a - b) - c. A
    // long chain costs one level of tree depth per operator, unlike AND and OR.
    ExprPtr additive()
    {
        ExprPtr l = multiplicative();
        for (;;) {
            const Token& t = peek();
            if (t.is("+") || t.is("-") || t.is("||")) {
                const int pos = t.pos;
                std::string op = next().text;
                l = binary(op, std::move(l), multiplicative(), pos);
            } else {
                return l;
            }
        }
    }

    ExprPtr multiplicative()
    {
        ExprPtr l = unary();
        for (;;) {
            const Token& t = peek();
            if (t.is("*") || t.is("/")) {
                const int pos = t.pos;
                std::string op = next().text;
                l = binary(op, std::move(l), unary(), pos);
            } else {
                return l;
            }
        }
    }

    // A sign binds tighter than "*" and "/": "-a * b" is (-a) * b. A plus sign gets a node too.
    // Repeated signs recurse here, so each one takes a Nest.
    ExprPtr unary()
    {
        if (peek().is("-") || peek().is("+")) {
            const Token& t = next();
            Nest nest(*this);
            auto e = std::make_unique<Expr>(Expr::Unary, t.pos);
            e->text = t.text;
            e->args.push_back(unary());
            return seal(std::move(e));
        }
        if (peek().isWord("PRIOR"))
            unsupported("PRIOR");
        return primary();
    }

    // The outer join marker is three separate tokens. All of them are checked, because "f(+1)"
    // also begins with "(" and "+" but is a call with a signed argument.
    bool outerMarkerAhead() const { return peek().is("(") && peek(1).is("+") && peek(2).is(")"); }

    // Reads one operand: a literal, a parameter, a parenthesised expression or subquery, a special
    // word, a column or a function call. Nodes without children are returned unsealed and keep the
    // depth they were created with.
    ExprPtr primary()
    {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::Number: {
            auto e = std::make_unique<Expr>(Expr::Number, t.pos);
            e->text = next().text;
            return e;
        }
        case Tok::String: {
            auto e = std::make_unique<Expr>(Expr::String, t.pos);
            e->text = next().text;
            return e;
        }
        case Tok::Param: {
            auto e = std::make_unique<Expr>(Expr::Param, t.pos);
            e->text = next().text;
            return e;
        }
        case Tok::Symbol:
            if (t.is("(")) {
                const int pos = next().pos;
                if (peek().isWord("SELECT") || peek().isWord("WITH")) {
                    auto e = std::make_unique<Expr>(Expr::Subquery, pos);
                    e->query = query();
                    expect(")");
                    return seal(std::move(e));
                }
                // The parentheses get no node. Grouping lives in the tree alone: in "(a OR b) AND
                // c" the OR node is the first argument of the AND node, so whoever writes the tree
                // as text has to add parentheses again.
                ExprPtr inner = expr();
                if (peek().is(","))
                    unsupported("expression list (row value)");
                expect(")");
                return inner;
            }
            fail("expected an expression but found '" + describe(t) + "'");
        case Tok::End:
            fail("expected an expression but found end of text");
        case Tok::Hint:
            fail("expected an expression but found a hint");
        case Tok::Ident:
        case Tok::QuotedIdent:
            break;
        }
        // The keyword tests apply to plain identifiers only, so a quoted "SYSDATE" falls through
        // to the name chain and becomes a column.
        if (t.kind == Tok::Ident) {
            const std::string& w = t.text;
            // Catches a missing operand where it is missing: in "SELECT FROM t" the word FROM is
            // reported here and not read as a column.
            if (kClauseWords.count(w))
                fail("expected an expression but found '" + w + "'");
            const bool call = peek(1).is("(");
            const bool dotted = peek(1).is(".");
            if (w == "NULL") {
                return std::make_unique<Expr>(Expr::Null, next().pos);
            }
            if (w == "CASE")
                return caseExpr();
            if (w == "EXISTS") {
                auto e = std::make_unique<Expr>(Expr::Exists, next().pos);
                expect("(");
                e->query = query();
                expect(")");
                return seal(std::move(e));
            }
            // These words are special only when standing alone. Followed by "." or "(" they are
            // ordinary names, so "USER.x" becomes a name chain.
            if (!call && !dotted) {
                if (w == "ROWNUM")
                    return std::make_unique<Expr>(Expr::RowNum, next().pos);
                if (w == "SYSDATE")
                    return std::make_unique<Expr>(Expr::Sysdate, next().pos);
                if (w == "USER")
                    return std::make_unique<Expr>(Expr::User, next().pos);
                if (w == "ROWID")
                    return std::make_unique<Expr>(Expr::RowId, next().pos);
                if (w == "LEVEL" || w == "SYSTIMESTAMP" || w == "CURRENT_DATE" || w == "CURRENT_TIMESTAMP" || w == "UID"
                    || w == "CONNECT_BY_ROOT")
                    unsupported(w);
                if (w == "DATE" && peek(1).kind == Tok::String)
                    unsupported("DATE literal");
            }
            if (call && (w == "CAST" || w == "XMLAGG" || w == "LISTAGG"))
                unsupported(w);
        }
        // A name chain: column, alias.column, schema.table.column, or a function call.
        const int pos = t.pos;
        // Collects the parts between the dots. The chain can end early as "t.*" or "t.ROWID", and
        // the parts read so far then stay in names as the qualifier.
        std::vector<Name> names{name()};
        while (peek().is(".")) {
            next();
            if (peek().is("*")) {
                next();
                auto e = std::make_unique<Expr>(Expr::Star, pos);
                e->names = std::move(names);
                return e;
            }
            if (peek().isWord("ROWID") && !peek(1).is("(")) {
                next();
                auto e = std::make_unique<Expr>(Expr::RowId, pos);
                e->names = std::move(names);
                return e;
            }
            if (peek().isWord("NEXTVAL") || peek().isWord("CURRVAL"))
                unsupported("sequence " + peek().text);
            names.push_back(name());
        }
        // A parenthesis after a name means a call unless it is the outer join marker: "f(a)" goes
        // to call(), while "t.a(+)" becomes the column t.a with outer set.
        if (peek().is("(") && !outerMarkerAhead())
            return call(std::move(names), pos);
        auto e = std::make_unique<Expr>(Expr::Column, pos);
        e->names = std::move(names);
        if (outerMarkerAhead()) {
            next();
            next();
            next();
            e->outer = true;
        }
        return e;
    }

    // Reads from the opening parenthesis on, including an OVER clause. The special forms with
    // words between arguments are rewritten to plain argument lists, so later code sees one shape
    // of call.
    ExprPtr call(std::vector<Name> names, int pos)
    {
        auto e = std::make_unique<Expr>(Expr::Func, pos);
        e->names = std::move(names);
        expect("(");
        // Left empty for a qualified or quoted name, so "pkg.trim(...)" does not get the special
        // syntax of the built-in function.
        const std::string fname = e->names.size() == 1 && !e->names[0].quoted ? e->names[0].text : std::string();
        if (fname == "TRIM" && (peek().isWord("LEADING") || peek().isWord("TRAILING") || peek().isWord("BOTH"))) {
            const std::string side = next().text;
            ExprPtr set;
            if (!peek().isWord("FROM"))
                set = expr();
            expectWord("FROM");
            ExprPtr value = expr();
            expect(")");
            // The side moves into the function name and the value comes first: "TRIM(LEADING '0'
            // FROM c)" becomes LTRIM(c, '0'). Without a set, as in "TRIM(BOTH FROM c)", the value
            // is the only argument.
            e->names[0].text = side == "LEADING" ? "LTRIM" : side == "TRAILING" ? "RTRIM" : "TRIM";
            e->args.push_back(std::move(value));
            if (set)
                e->args.push_back(std::move(set));
            return seal(std::move(e));
        }
        if (fname == "EXTRACT") {
            // EXTRACT(unit FROM value): the unit becomes a text argument.
            const Token& u = peek();
            static const std::set<std::string, std::less<>> units = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
            if (u.kind != Tok::Ident || !units.count(u.text))
                unsupported("EXTRACT unit '" + describe(u) + "'");
            // "EXTRACT(YEAR FROM d)" becomes a call with the string YEAR as first argument and d
            // as second, so the unit is not mistaken for a column.
            auto unit = std::make_unique<Expr>(Expr::String, u.pos);
            unit->text = next().text;
            expectWord("FROM");
            e->args.push_back(std::move(unit));
            e->args.push_back(expr());
            expect(")");
            return seal(std::move(e));
        }
        if (accept(")")) {
            // no arguments
        } else if (peek().is("*")) {
            next();
            e->starArg = true;
            expect(")");
        } else {
            if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
                e->distinct = true;
            else
                acceptWord("ALL");
            do
                e->args.push_back(expr());
            while (accept(","));
            if (fname == "TRIM" && peek().isWord("FROM")) {
                // TRIM(set FROM value)
                next();
                ExprPtr value = expr();
                e->args.push_back(std::move(value));
                // The set was read first as an ordinary argument. After the swap "TRIM('x' FROM
                // c)" has c, 'x', the same order as the forms with LEADING, TRAILING or BOTH.
                std::swap(e->args[0], e->args[1]);
            }
            expect(")");
        }
        if (peek().isWord("KEEP") || peek().isWord("WITHIN"))
            unsupported(peek().text + " clause of " + fname);
        if (acceptWord("OVER")) {
            // Created even for an empty "OVER ()", because a non-null over is what sets a window
            // function apart from a plain call.
            e->over = std::make_unique<Window>();
            expect("(");
            if (acceptWord("PARTITION")) {
                expectWord("BY");
                do
                    e->over->partition.push_back(expr());
                while (accept(","));
            }
            if (peek().isWord("ORDER")) {
                orderBy(e->over->order);
            }
            if (peek().isWord("ROWS") || peek().isWord("RANGE")) {
                std::string f = next().text;
                // Each bound comes back as text with a leading blank, ready to be appended to the
                // frame. The explicit std::string in the returns is needed: a lambda without a
                // declared return type must return the same type everywhere.
                auto bound = [&]() {
                    if (acceptWord("UNBOUNDED")) {
                        if (acceptWord("PRECEDING"))
                            return std::string(" UNBOUNDED PRECEDING");
                        expectWord("FOLLOWING");
                        return std::string(" UNBOUNDED FOLLOWING");
                    }
                    if (acceptWord("CURRENT")) {
                        expectWord("ROW");
                        return std::string(" CURRENT ROW");
                    }
                    const Token& n = peek();
                    // Only a literal number can be an offset. A parameter or an expression such as
                    // "1 + 1" is refused.
                    if (n.kind != Tok::Number)
                        fail("expected a window frame bound");
                    next();
                    if (acceptWord("PRECEDING"))
                        return " " + n.text + " PRECEDING";
                    expectWord("FOLLOWING");
                    return " " + n.text + " FOLLOWING";
                };
                if (acceptWord("BETWEEN")) {
                    f += " BETWEEN" + bound();
                    expectWord("AND");
                    f += " AND" + bound();
                } else {
                    f += bound();
                }
                e->over->frame = f;
            }
            expect(")");
        }
        return seal(std::move(e));
    }

    // Lays everything out flat in args: the operand if hasOperand is set, then WHEN and THEN in
    // pairs, then the ELSE value if hasElse is set. "CASE x WHEN 1 THEN 'a' ELSE 'b' END" gives x,
    // 1, 'a', 'b', and only the two flags tell what the first and last entries are.
    ExprPtr caseExpr()
    {
        auto e = std::make_unique<Expr>(Expr::Case, next().pos);
        if (!peek().isWord("WHEN")) {
            e->hasOperand = true;
            e->args.push_back(expr());
        }
        if (!peek().isWord("WHEN"))
            fail("expected WHEN in CASE");
        while (acceptWord("WHEN")) {
            e->args.push_back(expr());
            expectWord("THEN");
            e->args.push_back(expr());
        }
        if (acceptWord("ELSE")) {
            e->hasElse = true;
            e->args.push_back(expr());
        }
        expectWord("END");
        return seal(std::move(e));
    }
};

} // namespace

// The parser lives only for this call. The returned statements own their trees, and the first
// error throws, so statements before it in a block are not returned.
std::vector<Statement> parseStatements(std::string_view sql)
{
    Parser p(sql);
    return p.statements();
}

// Deep copy that shares no nodes with the original, so either tree can be changed alone. Fields
// are copied one by one: a field added to Expr has to be added here too, or copies lose it.
// cloneQuery() calls back into this function for the expressions inside a query.
ExprPtr Expr::clone() const
{
    auto e = std::make_unique<Expr>(kind, pos);
    e->text = text;
    e->names = names;
    // A null argument stays as a null entry, since the meaning of an argument depends on its
    // index.
    for (const auto& a : args)
        e->args.push_back(a ? a->clone() : nullptr);
    if (query)
        e->query = cloneQuery(*query);
    if (over) {
        e->over = std::make_unique<Window>();
        for (const auto& p : over->partition)
            e->over->partition.push_back(p->clone());
        // The braces fill OrderItem in the order its members are declared, so reordering that
        // struct would break this line and its twin in cloneQuery().
        for (const auto& o : over->order)
            e->over->order.push_back(OrderItem{o.expr->clone(), o.desc, o.nulls});
        e->over->frame = over->frame;
    }
    e->outer = outer;
    e->negated = negated;
    e->distinct = distinct;
    e->starArg = starArg;
    e->hasOperand = hasOperand;
    e->hasElse = hasElse;
    // Copied and not computed again, which is right because the copy has the same shape.
    e->depth = depth;
    return e;
}

// Copies members, common tables and derived tables recursively. limit, limitExpr and the
// materialized mark are copied as well, although the parser above does not set them, so a query
// changed after parsing keeps them. As in clone(), a new field has to be added by hand.
QueryPtr cloneQuery(const Query& q)
{
    auto c = std::make_unique<Query>();
    c->kind = q.kind;
    c->pos = q.pos;
    c->op = q.op;
    c->limit = q.limit;
    if (q.limitExpr)
        c->limitExpr = q.limitExpr->clone();
    c->depth = q.depth;
    for (const auto& m : q.members)
        c->members.push_back(cloneQuery(*m));
    for (const auto& o : q.orderBy)
        c->orderBy.push_back(OrderItem{o.expr->clone(), o.desc, o.nulls});
    for (const auto& ct : q.with)
        c->with.push_back(CommonTable{ct.name, ct.columns, cloneQuery(*ct.query), ct.materialized});
    const SelectBlock& b = q.select;
    SelectBlock& d = c->select;
    d.distinct = b.distinct;
    d.ordered = b.ordered;
    for (const auto& it : b.items)
        d.items.push_back(SelectItem{it.expr->clone(), it.alias, it.defaultName});
    for (const auto& r : b.from) {
        TableRef t;
        t.kind = r.kind;
        t.join = r.join;
        t.pos = r.pos;
        t.names = r.names;
        // Only a derived table has a query, and a condition is present only after a join with ON,
        // so both pointers are tested before they are followed.
        if (r.query)
            t.query = cloneQuery(*r.query);
        t.alias = r.alias;
        if (r.on)
            t.on = r.on->clone();
        d.from.push_back(std::move(t));
    }
    if (b.where)
        d.where = b.where->clone();
    for (const auto& g : b.groupBy)
        d.groupBy.push_back(g->clone());
    if (b.having)
        d.having = b.having->clone();
    return c;
}

} // namespace vargo::ora
