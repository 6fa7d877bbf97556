#include "passes_p.h"

#include "vargo/oradialect/translator.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vargo::ora {

namespace {

class Writer {
public:
    std::string out;
    // PostgreSQL: the writer's choices differ where the engines do (see
    // pgFunc); params collects the bind names of $1, $2, ...
    bool pg = false;
    std::vector<std::string>* params = nullptr;
    const InlineRoutines* inlineRoutines = nullptr;
    // PostgreSQL: identifiers past its 63 bytes, as (short name, name).
    LongNames* longNames = nullptr;
    int derivedNames = 0;

    // PostgreSQL cuts an identifier past 63 bytes and says so in a notice;
    // two long names that share their first 63 bytes would even become one.
    // Such a name (an unaliased computed column is named by its text) is
    // written as its first bytes and a hash of the whole, the same wherever
    // it appears; the result column is read under the whole name again.
    static constexpr size_t kPgMaxIdentifier = 63;
    std::string shortName(const std::string& s)
    {
        std::uint64_t h = 1469598103934665603ULL; // FNV-1a
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ULL;
        }
        size_t keep = kPgMaxIdentifier - 17;
        while (keep > 0 && (static_cast<unsigned char>(s[keep]) & 0xC0) == 0x80)
            --keep; // not inside a UTF-8 character
        static const char* const kHex = "0123456789abcdef";
        std::string n = s.substr(0, keep) + '~';
        for (int i = 15; i >= 0; --i)
            n += kHex[(h >> (4 * i)) & 0xF];
        if (longNames && std::find_if(longNames->begin(), longNames->end(), [&](const auto& p) {
                             return p.first == n;
                         }) == longNames->end())
            longNames->emplace_back(n, s);
        return n;
    }

    // PostgreSQL 15 wants a name for every inline view.
    void derivedAlias()
    {
        if (pg)
            out += " AS \"ORA_V" + std::to_string(++derivedNames) + '"';
    }

    void ident(const std::string& name)
    {
        const std::string& s = pg && name.size() > kPgMaxIdentifier ? shortName(name) : name;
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
    static bool flattens(const std::string& op) { return op == "AND" || op == "OR" || op == "+" || op == "*" || op == "||"; }
    // SQLite's expression trees are at most 1000 deep, and a flat run of n
    // terms is n deep there. Longer AND / OR runs (thousands of generated
    // terms) are written as parenthesised groups of at most this many terms,
    // groups of groups when needed: AND and OR group either way.
    static constexpr size_t kMaxFlatTerms = 64;
    // Terms per group so that n terms make at most `most` groups, each group
    // itself small enough or grouped the same way: 1, most, most^2...
    static size_t groupSize(size_t n, size_t most)
    {
        size_t per = 1;
        while (n > per * most)
            per *= most;
        return per;
    }
    void chain(const Expr& e)
    {
        // The operands of the run, the leftmost first.
        std::vector<const Expr*> spine{&e};
        const Expr* leftmost = e.args[0].get();
        while (flattens(e.text) && leftmost->kind == Expr::Binary && leftmost->text == e.text) {
            spine.push_back(leftmost);
            leftmost = leftmost->args[0].get();
        }
        std::vector<const Expr*> terms{leftmost};
        for (size_t k = spine.size(); k-- > 0;)
            for (size_t i = 1; i < spine[k]->args.size(); ++i)
                terms.push_back(spine[k]->args[i].get());
        const bool groups = e.text == "AND" || e.text == "OR";
        run(terms, 0, terms.size(), e.text, groups);
    }
    void run(const std::vector<const Expr*>& terms, size_t lo, size_t hi, const std::string& op, bool groups)
    {
        const size_t per = groups ? groupSize(hi - lo, kMaxFlatTerms) : 1;
        for (size_t a = lo; a < hi; a += per) {
            if (a > lo) {
                out += ' ';
                out += op;
                out += ' ';
            }
            const size_t b = std::min(hi, a + per);
            if (b - a == 1) {
                expr(*terms[a]);
            } else {
                out += '(';
                run(terms, a, b, op, groups);
                out += ')';
            }
        }
    }

    // + - * / on SQLite: one ORA_CALC call per arithmetic
    // tree, ORA_CALC(operand..., '<postfix program>'), computes on the
    // decimal digits of its operands as Oracle's NUMBER does, where SQLite's
    // own operators would use binary doubles. One call for a whole tree, not
    // one per operator: SQLite's parser stack holds about a hundred entries,
    // and each nested call takes several. The program has "x" for the next
    // operand, "+", "-", "*", "/" for the two values on top. Trees past kMaxCalcOperands operands or kMaxCalcDepth levels
    // go on in a nested call.
    static constexpr size_t kMaxCalcOperands = 100;
    static constexpr int kMaxCalcDepth = 30;
    static bool isArithmetic(const Expr& e)
    {
        if (e.kind == Expr::Binary)
            return e.text == "+" || e.text == "-" || e.text == "*";
        return e.kind == Expr::Func && e.text == "ORA_DIV" && e.args.size() == 2 && !e.over;
    }
    void calcProgram(const Expr& e, int depth, std::string& program, std::vector<const Expr*>& operands)
    {
        if (!isArithmetic(e) || depth >= kMaxCalcDepth || operands.size() + 2 >= kMaxCalcOperands) {
            program += 'x';
            operands.push_back(&e);
            return;
        }
        const char op = e.kind == Expr::Func ? '/' : e.text[0];
        calcProgram(*e.args[0], depth + 1, program, operands);
        for (size_t i = 1; i < e.args.size(); ++i) {
            calcProgram(*e.args[i], depth + 1 + int(i), program, operands);
            program += op;
        }
    }
    void arithmetic(const Expr& e)
    {
        std::string program;
        std::vector<const Expr*> operands;
        const char op = e.kind == Expr::Func ? '/' : e.text[0];
        calcProgram(*e.args[0], 1, program, operands);
        for (size_t i = 1; i < e.args.size(); ++i) {
            calcProgram(*e.args[i], 1 + int(i), program, operands);
            program += op;
        }
        // The program comes last: SQLite's parser holds fewer entries for a
        // call nested in a first argument than in a later one.
        out += "ORA_CALC(";
        for (const Expr* o : operands) {
            // An operand that is itself arithmetic (past the limits) is a
            // call of its own.
            if (isArithmetic(*o))
                arithmetic(*o);
            else
                expr(*o);
            out += ", ";
        }
        out += '\'';
        out += program;
        out += "')";
    }

    void writeOver(const Expr& e)
    {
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
    }

    void expr(const Expr& e)
    {
        switch (e.kind) {
        case Expr::Number:
            out += e.text;
            break;
        case Expr::String:
            literal(e.text);
            break;
        case Expr::Null:
            out += "NULL";
            break;
        case Expr::Param:
            if (pg) {
                auto it = std::find(params->begin(), params->end(), e.text);
                if (it == params->end())
                    it = params->insert(params->end(), e.text);
                out += '$';
                out += std::to_string(it - params->begin() + 1);
            } else {
                out += e.text;
            }
            break;
        case Expr::Column:
        case Expr::RowNumRef:
            qualified(e.names);
            break;
        case Expr::Star:
            if (!e.names.empty()) {
                qualified(e.names);
                out += '.';
            }
            out += '*';
            break;
        case Expr::RowId:
            if (pg)
                out += "CAST(";
            if (!e.names.empty()) {
                qualified(e.names);
                out += '.';
            }
            out += pg ? "ctid AS text)" : "rowid";
            break;
        case Expr::Func:
            if (pg && pgFunc(e))
                break;
            if (!pg && isArithmetic(e)) {
                arithmetic(e);
                break;
            }
            // SQLite's SUM and AVG add binary doubles; ORA_SUM and ORA_AVG
            // add the values' decimal digits, as Oracle's NUMBER does.
            if (!pg && !e.starArg && (e.text == "SUM" || e.text == "AVG"))
                out += e.text == "SUM" ? "ORA_SUM" : "ORA_AVG";
            else
                out += e.text;
            out += '(';
            if (e.distinct)
                out += "DISTINCT ";
            if (e.starArg)
                out += '*';
            list(e.args);
            out += ')';
            writeOver(e);
            break;
        case Expr::Unary:
            out += '(';
            out += e.text;
            out += e.text == "NOT" ? " " : "";
            expr(*e.args[0]);
            out += ')';
            break;
        case Expr::Binary:
            if (pg && (e.text == "+" || e.text == "-") && e.args.size() == 2) {
                // Date arithmetic in days: the operand types pick the overload.
                out += e.text == "+" ? "ora.add(" : "ora.sub(";
                typedArg(*e.args[0], "numeric");
                out += ", ";
                typedArg(*e.args[1], "numeric");
                out += ')';
                break;
            }
            if (!pg && isArithmetic(e)) {
                arithmetic(e);
                break;
            }
            out += '(';
            if (pg && e.text == "IS") {
                expr(*e.args[0]);
                out += " IS NOT DISTINCT FROM ";
                expr(*e.args[1]);
            } else {
                chain(e);
            }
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
            // Oracle gives a CASE (DECODE) the type of its first result; PostgreSQL
            // would read a text first result as the type of the others.
            const bool asText = pg && i + 1 < end && e.args[i + 1]->kind == Expr::String;
            auto result = [&](const Expr& r) {
                if (asText && r.kind != Expr::String && r.kind != Expr::Null)
                    textArg(r);
                else
                    expr(r);
            };
            for (; i + 1 < end; i += 2) {
                out += " WHEN ";
                expr(*e.args[i]);
                out += " THEN ";
                result(*e.args[i + 1]);
            }
            if (e.hasElse) {
                out += " ELSE ";
                result(*e.args.back());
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

    // ---- PostgreSQL ------------------------------------------------------

    // An argument of an overloaded ora.* function: a NULL literal gets a
    // type, as PostgreSQL cannot choose an overload for an untyped one.
    void typedArg(const Expr& a, const char* type)
    {
        if (a.kind == Expr::Null) {
            out += "CAST(NULL AS ";
            out += type;
            out += ')';
        } else {
            expr(a);
        }
    }

    // A text argument: Oracle turns numbers and dates into text implicitly,
    // PostgreSQL only through ora.txt (Oracle's number and date texts).
    void textArg(const Expr& a)
    {
        if (a.kind == Expr::String) {
            literal(a.text);
        } else if (a.kind == Expr::Null) {
            out += "CAST(NULL AS text)";
        } else {
            out += "ora.txt(";
            expr(a);
            out += ')';
        }
    }

    void callArgs(const Expr& e, const char* kinds)
    {
        out += '(';
        for (size_t i = 0; i < e.args.size(); ++i) {
            if (i)
                out += ", ";
            const char k = i < std::char_traits<char>::length(kinds) ? kinds[i] : 'x';
            if (k == 't')
                textArg(*e.args[i]);
            else if (k == 'd')
                typedArg(*e.args[i], "timestamp");
            else
                typedArg(*e.args[i], "numeric");
        }
        out += ')';
    }

    // A routine with a one-expression body, written in place when its
    // arguments are qualified columns, literals or bind variables: evaluating
    // one of those twice gives the same value, so $n may occur more than once.
    // A body refers to $1..$9 only and writes its own names quoted; a
    // qualifier the body also names (its alias) keeps the call.
    bool inlineRoutine(const Expr& e)
    {
        if (!inlineRoutines)
            return false;
        const auto it = inlineRoutines->find(e.text);
        if (it == inlineRoutines->end() || e.args.size() > 9)
            return false;
        std::vector<std::string> args;
        for (const ExprPtr& a : e.args) {
            if (a->kind != Expr::Column && a->kind != Expr::Number && a->kind != Expr::String && a->kind != Expr::Null
                && a->kind != Expr::Param)
                return false;
            if (a->kind == Expr::Column) {
                // Unqualified, the name could mean a column of the body's own table.
                if (a->names.size() < 2)
                    return false;
                for (size_t q = 0; q + 1 < a->names.size(); ++q)
                    if (it->second.find('"' + a->names[q].text + '"') != std::string::npos)
                        return false;
            }
        }
        const size_t start = out.size();
        for (const ExprPtr& a : e.args) {
            expr(*a);
            args.push_back(out.substr(start));
            out.resize(start);
        }
        const std::string& body = it->second;
        out += '(';
        for (size_t i = 0; i < body.size(); ++i) {
            const char d = i + 1 < body.size() ? body[i + 1] : '\0';
            if (body[i] == '$' && d >= '1' && d <= '9' && size_t(d - '1') < args.size()) {
                out += '(';
                out += args[size_t(d - '1')];
                out += ')';
                ++i;
            } else {
                out += body[i];
            }
        }
        out += ')';
        return true;
    }

    // The Oracle built-ins the function pass named ORA_*, and the database's
    // routines ("SCHEMA__PKG__FN" is function "PKG__FN" of schema SCHEMA).
    // Argument kinds: t text, n number, d date, x number or date.
    bool pgFunc(const Expr& e)
    {
        const std::string& n = e.text;
        if ((n == "MAX" || n == "MIN") && e.args.size() >= 2 && !e.over) {
            // GREATEST / LEAST: Oracle gives NULL when any argument is NULL.
            out += "(CASE WHEN ";
            for (size_t i = 0; i < e.args.size(); ++i) {
                if (i)
                    out += " OR ";
                out += '(';
                expr(*e.args[i]);
                out += " IS NULL)";
            }
            out += n == "MAX" ? " THEN NULL ELSE GREATEST(" : " THEN NULL ELSE LEAST(";
            list(e.args);
            out += ") END)";
            return true;
        }
        if ((n == "SUM" || n == "AVG") && e.args.size() == 1 && !e.starArg) {
            // Oracle sums a text column's numbers; PostgreSQL only numbers.
            out += n;
            out += e.distinct ? "(DISTINCT ora.num(" : "(ora.num(";
            typedArg(*e.args[0], "numeric");
            out += "))";
            writeOver(e);
            return true;
        }
        if (n.rfind("ORA_", 0) != 0) {
            const size_t k = n.find("__");
            if (k == std::string::npos || e.over)
                return false;
            if (inlineRoutine(e))
                return true;
            ident(n.substr(0, k));
            out += '.';
            ident(n.substr(k + 2));
            out += '(';
            list(e.args);
            out += ')';
            return true;
        }
        static const std::map<std::string, const char*, std::less<>> kinds = {
            {"ORA_SIGN", "n"},
            {"ORA_CEIL", "n"},
            {"ORA_FLOOR", "n"},
            {"ORA_POWER", "nn"},
            {"ORA_MOD", "nn"},
            {"ORA_ROUND", "xx"},
            {"ORA_TRUNC", "xx"},
            {"ORA_TO_CHAR", "xt"},
            {"ORA_TO_DATE", "tt"},
            {"ORA_TO_NUMBER", "xt"},
            {"ORA_SUBSTR", "tnn"},
            {"ORA_INSTR", "ttnn"},
            {"ORA_UPPER", "t"},
            {"ORA_LOWER", "t"},
            {"ORA_INITCAP", "t"},
            {"ORA_TRIM", "tt"},
            {"ORA_LTRIM", "tt"},
            {"ORA_RTRIM", "tt"},
            {"ORA_LPAD", "tnt"},
            {"ORA_RPAD", "tnt"},
            {"ORA_LENGTH", "t"},
            {"ORA_REPLACE", "ttt"},
            {"ORA_TRANSLATE", "ttt"},
            {"ORA_CHR", "n"},
            {"ORA_ASCII", "t"},
            {"ORA_EXTRACT", "td"},
            {"ORA_ADD_MONTHS", "dn"},
            {"ORA_LAST_DAY", "d"},
            {"ORA_MONTHS_BETWEEN", "dd"},
        };
        if (n == "ORA_SYSDATE") {
            out += "ora.sysdate()";
        } else if (n == "ORA_USER") {
            out += "ora.session_user_name()";
        } else if (n == "ORA_DIV") {
            // Decimal division; PostgreSQL's integer division would truncate.
            out += "(CAST(";
            expr(*e.args[0]);
            out += " AS numeric) / ";
            expr(*e.args[1]);
            out += ')';
        } else if (n == "ORA_CONCAT") {
            // concat() skips NULLs as Oracle's || does; an empty result is NULL.
            out += "NULLIF(concat(";
            for (size_t i = 0; i < e.args.size(); ++i) {
                if (i)
                    out += ", ";
                textArg(*e.args[i]);
            }
            out += "), '')";
        } else if (n == "ORA_LIKE") {
            // Oracle has no default escape character; PostgreSQL's is "\".
            out += '(';
            textArg(*e.args[0]);
            out += " LIKE ";
            textArg(*e.args[1]);
            out += " ESCAPE ";
            if (e.args.size() > 2)
                textArg(*e.args[2]);
            else
                out += "''";
            out += ')';
        } else if (auto it = kinds.find(n); it != kinds.end()) {
            out += "ora.";
            for (size_t i = 4; i < n.size(); ++i)
                out += char(n[i] >= 'A' && n[i] <= 'Z' ? n[i] - 'A' + 'a' : n[i]);
            callArgs(e, it->second);
        } else {
            throw TranslateError("internal: no PostgreSQL form for " + n, e.pos);
        }
        return true;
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
        // PostgreSQL binds a JOIN tighter than a comma, so an ON condition
        // could not name a table listed before the comma (SQLite reads the
        // list left to right): up to the last ANSI join the commas are
        // written as CROSS JOIN.
        size_t lastJoin = 0;
        if (pg)
            for (size_t i = 1; i < b.from.size(); ++i)
                if (b.from[i].join != TableRef::Comma)
                    lastJoin = i;
        // The hint ORDERED on SQLite: its CROSS JOIN is an inner join whose
        // left side the planner keeps outside the right one, so commas and
        // inner joins written as CROSS JOIN join the sources in the order
        // written (outer joins already follow what they join). PostgreSQL
        // has no hints: its planner orders the joins itself.
        const bool keepOrder = b.ordered && !pg;
        for (size_t i = 0; i < b.from.size(); ++i) {
            const TableRef& r = b.from[i];
            if (i == 0) {
                out += " FROM ";
            } else {
                switch (r.join) {
                case TableRef::Comma:
                    out += i < lastJoin || keepOrder ? " CROSS JOIN " : ", ";
                    break;
                case TableRef::Inner:
                    out += keepOrder ? " CROSS JOIN " : " JOIN ";
                    break;
                case TableRef::Left:
                    out += " LEFT JOIN ";
                    break;
                case TableRef::Right:
                    out += " RIGHT JOIN ";
                    break;
                case TableRef::Full:
                    out += " FULL JOIN ";
                    break;
                case TableRef::Cross:
                    out += " CROSS JOIN ";
                    break;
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
            } else if (r.kind == TableRef::Derived) {
                derivedAlias();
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
    // right, is wrapped in an inline view. Returns the number of SELECTs it
    // adds to the compound being written.
    size_t member(const Query& q, bool right)
    {
        if (!q.orderBy.empty() || q.limit >= 0 || q.limitExpr || !q.with.empty() || (right && q.kind == Query::SetOp)) {
            out += "SELECT * FROM (";
            query(q);
            out += ')';
            derivedAlias();
            return 1;
        }
        if (q.kind == Query::SetOp && pg) {
            // PostgreSQL binds INTERSECT tighter than UNION and EXCEPT; Oracle
            // reads a compound left to right.
            out += '(';
            body(q);
            out += ')';
            return 1;
        }
        if (q.kind == Query::SetOp)
            return body(q);
        select(q);
        return 1;
    }

    size_t body(const Query& q)
    {
        if (q.kind == Query::Select) {
            select(q);
            return 1;
        }
        return members(q, 0, q.members.size());
    }

    // SQLite refuses a compound of more than 500 SELECTs (SQLITE_MAX_COMPOUND_SELECT).
    static constexpr size_t kMaxCompound = 400;

    // Members [lo, hi) of a set operation, joined by its operator. A longer
    // run of UNION ALL, UNION or INTERSECT (which group either way) becomes
    // compounds of inline views, each of at most kMaxCompound members, so
    // thousands of branches stay a few levels deep. Otherwise, when the
    // count reaches the limit, what is written so far becomes an inline view:
    // SQLite reads a compound left to right, as Oracle does.
    size_t members(const Query& q, size_t lo, size_t hi)
    {
        auto op = [&] {
            out += ' ';
            out += q.op == "MINUS" ? "EXCEPT" : q.op;
            out += ' ';
        };
        const size_t n = hi - lo;
        if (n > kMaxCompound && q.op != "MINUS") {
            const size_t per = groupSize(n, kMaxCompound);
            for (size_t a = lo; a < hi; a += per) {
                if (a > lo)
                    op();
                const size_t b = std::min(hi, a + per);
                if (b - a == 1) {
                    member(*q.members[a], true); // one SELECT here, even for a compound
                } else {
                    out += "SELECT * FROM (";
                    members(q, a, b);
                    out += ')';
                    derivedAlias();
                }
            }
            return (n + per - 1) / per;
        }
        const size_t start = out.size();
        size_t count = 0;
        for (size_t i = lo; i < hi; ++i) {
            if (i > lo) {
                if (count >= kMaxCompound) {
                    out.insert(start, "SELECT * FROM (");
                    out += ')';
                    derivedAlias();
                    count = 1;
                }
                op();
            }
            count += member(*q.members[i], i > 0);
        }
        return count;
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
        case Statement::Select:
            query(*s.query);
            break;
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
            out += pg ? "SELECT \"VARGO\".\"SET_ROLE\"(" : "SELECT SET_ROLE(";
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

std::string writePostgresStatement(const Statement& s, std::vector<std::string>& params,
                                   const InlineRoutines& inlineRoutines, LongNames& longNames)
{
    Writer w;
    w.pg = true;
    w.params = &params;
    w.longNames = &longNames;
    w.inlineRoutines = &inlineRoutines;
    w.out.reserve(1024);
    w.statement(s);
    return std::move(w.out);
}

} // namespace vargo::ora
