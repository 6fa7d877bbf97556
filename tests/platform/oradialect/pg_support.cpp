#include "pg_support.h"

#include "vargo/oradialect/pg_runtime.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace oratest {

namespace {

// Type OIDs of the values the tests bind and read.
constexpr Oid kInt8 = 20, kText = 25, kNumeric = 1700, kTimestamp = 1114;

bool isNumberType(Oid t)
{
    return t == 20 || t == 21 || t == 23 || t == 700 || t == 701 || t == kNumeric;
}

std::string shortest(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
        s.resize(s.size() - 2);
    return s;
}

} // namespace

std::string timestampText(double d)
{
    return vargo::ora::serverTimestampText(d);
}

double daysOfTimestamp(const std::string& t)
{
    int y = 0, m = 0, d = 0, hh = 0, mi = 0;
    double ss = 0;
    std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%lf", &y, &m, &d, &hh, &mi, &ss);
    return days(y, m, d) + (hh * 3600 + mi * 60 + ss) / 86400.0;
}

PgDb::PgDb(const std::string& fixture)
{
    m_db = std::make_unique<pgtest::TestDatabase>();
    m_conn = pgtest::connect(m_db->uri()).release();
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw std::runtime_error(std::string("test server: ") + PQerrorMessage(m_conn));
    PQsetNoticeProcessor(
        m_conn,
        [](void* self, const char* message) {
            static_cast<PgDb*>(self)->m_notices.emplace_back(message);
        },
        this);
    pgtest::exec(m_conn, vargo::ora::postgresRuntimeScript());
    if (!fixture.empty())
        pgtest::exec(m_conn, fixture);
    m_notices.clear(); // the runtime's and the fixture's own
}

PgDb::~PgDb()
{
    PQfinish(m_conn);
}

void PgDb::exec(const std::string& sql)
{
    pgtest::exec(m_conn, sql);
}

Rows PgDb::oracle(const std::string& oracleSql, const Binds& binds)
{
    const auto& t = m_translator.translate(oracleSql);
    Rows rows;
    for (size_t i = 0; i < t.statements.size(); ++i)
        rows = run(t.statements[i], t.parameters.at(i), binds);
    // Names past the server's 63 bytes come back as the translator wrote
    // them; the access layer reads them under Oracle's name, as here.
    for (std::string& c : m_columns)
        for (const auto& [written, name] : t.longNames)
            if (c == written)
                c = name;
    return rows;
}

Rows PgDb::sql(const std::string& pgSql, const Binds& binds)
{
    std::vector<std::string> names;
    for (const auto& b : binds)
        names.push_back(b.first);
    return run(pgSql, names, binds);
}

Rows PgDb::run(const std::string& sql, const std::vector<std::string>& names, const Binds& binds)
{
    // Typed parameters, as the access layer binds them: whole numbers int8,
    // other numbers numeric (decimal, as Oracle's NUMBER), dates timestamp.
    std::vector<Oid> types;
    std::vector<std::string> texts;
    std::vector<const char*> values;
    texts.reserve(names.size());
    for (const std::string& n : names) {
        const Value* v = nullptr;
        for (const auto& b : binds)
            if (b.first == n)
                v = &b.second;
        if (!v || std::holds_alternative<std::monostate>(*v)) {
            types.push_back(kText);
            texts.emplace_back();
            values.push_back(nullptr);
            continue;
        }
        if (auto i = std::get_if<long long>(v)) {
            types.push_back(kInt8);
            texts.push_back(std::to_string(*i));
        } else if (auto x = std::get_if<double>(v)) {
            types.push_back(kNumeric);
            texts.push_back(shortest(*x));
        } else if (auto d = std::get_if<Day>(v)) {
            types.push_back(kTimestamp);
            texts.push_back(timestampText(d->days));
        } else {
            const std::string& s = std::get<std::string>(*v);
            types.push_back(kText);
            texts.push_back(s);
            if (s.empty()) { // Oracle reads an empty string as NULL
                values.push_back(nullptr);
                continue;
            }
        }
        values.push_back(texts.back().c_str());
    }
    PGresult* r = PQexecParams(m_conn, sql.c_str(), int(values.size()), types.data(), values.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("PostgreSQL: " + msg + sql);
    }
    m_columns.clear();
    for (int c = 0; c < PQnfields(r); ++c)
        m_columns.push_back(PQfname(r, c));
    Rows rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        Row row;
        for (int c = 0; c < PQnfields(r); ++c) {
            if (PQgetisnull(r, i, c)) {
                row.push_back("NULL");
                continue;
            }
            const std::string text = PQgetvalue(r, i, c);
            const Oid t = PQftype(r, c);
            if (isNumberType(t))
                row.push_back(shortest(std::stod(text)));
            else if (t == kTimestamp)
                row.push_back(shortest(daysOfTimestamp(text)));
            else
                row.push_back(text);
        }
        rows.push_back(std::move(row));
    }
    PQclear(r);
    return rows;
}

} // namespace oratest
