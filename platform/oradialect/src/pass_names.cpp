#include "passes_p.h"
#include "walk_p.h"

#include "vargo/oradialect/translator.h"

namespace vargo::ora {

namespace {

std::string joined(const std::vector<Name>& names, const char* sep)
{
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            s += sep;
        s += names[i].text;
    }
    return s;
}

// A schema-qualified table is stored as the table "SCHEMA__TABLE" of the one
// SQLite file; the original table name stays usable as qualifier.
// On PostgreSQL the schema is a real schema and stays.
void mapTable(std::vector<Name>& names, Name& alias, Target target)
{
    if (names.size() == 2) {
        if (alias.text.empty())
            alias = names[1];
        if (target == Target::SQLite)
            names = {Name{names[0].text + "__" + names[1].text, names[0].quoted || names[1].quoted}};
    }
}

struct NameFn {
    const std::set<std::string, std::less<>>& routines;

    void operator()(ExprPtr& e) const
    {
        if (e->kind == Expr::Func && e->names.size() > 1) {
            e->text = joined(e->names, "__");
            e->names.clear();
        } else if (e->kind == Expr::Column && e->names.size() > 1) {
            const std::string qualified = joined(e->names, ".");
            if (routines.count(qualified)) {
                if (e->outer)
                    throw TranslateError("(+) applied to a routine call", e->pos);
                auto f = std::make_unique<Expr>(Expr::Func, e->pos);
                f->text = joined(e->names, "__");
                e = std::move(f);
                return;
            }
            if (e->names.size() == 4)
                throw TranslateError("column name with more than three parts", e->pos);
            if (e->names.size() == 3) // schema.table.column: the table is its own alias
                e->names.erase(e->names.begin());
        } else if ((e->kind == Expr::Star || e->kind == Expr::RowId) && e->names.size() == 2) {
            e->names.erase(e->names.begin());
        } else if (e->kind == Expr::Star && e->names.size() > 2) {
            throw TranslateError("qualified * with more than two parts", e->pos);
        }
    }
};

struct TableFn {
    Target target;
    void operator()(Query& q) const
    {
        if (q.kind != Query::Select)
            return;
        auto& from = q.select.from;
        for (auto it = from.begin(); it != from.end();) {
            if (it->kind == TableRef::Table && it->names.size() == 1 && !it->names[0].quoted
                && it->names[0].text == "DUAL") {
                if (it->join != TableRef::Comma || it->on)
                    throw TranslateError("DUAL in an ANSI join", it->pos);
                it = from.erase(it);
                if (it == from.begin() && it != from.end() && it->join != TableRef::Comma)
                    throw TranslateError("DUAL in an ANSI join", it->pos);
                continue;
            }
            if (it->kind == TableRef::Table)
                mapTable(it->names, it->alias, target);
            ++it;
        }
    }
};

} // namespace

void passNames(Statement& s, const std::set<std::string, std::less<>>& routines, Target target)
{
    NameFn ef{routines};
    TableFn qf{target};
    walkStatement(s, ef, qf);
    if (!s.table.empty()) {
        if (s.kind == Statement::Insert) {
            Name none;
            mapTable(s.table, none, target);
        } else {
            mapTable(s.table, s.alias, target);
        }
    }
    if (s.kind == Statement::Call && s.call && s.call->text.empty()) {
        // An unqualified procedure name in a block.
        s.call->text = joined(s.call->names, "__");
        s.call->names.clear();
    }
}

} // namespace vargo::ora
