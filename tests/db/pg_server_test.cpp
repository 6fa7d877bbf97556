// The host database on a PostgreSQL server: demo-db's fill, the routines'
// per-session state, and the library's statements (the commission window's
// two statements, the mirror window's host SQL) translated for the server
// returning the rows the embedded engine returns for the same demo.
//
// Rows are compared as digests of a sorted multiset, as the commission row
// check does: numbers at 12 significant digits, dates as days since
// 1899-12-30, SEQUENCIAL_RESUMO left out (it only numbers each group's rows).

#include "pg_test.h"
#include "db_test_util.h"

#include "vargo/db/scram.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/dbserver/host_mirror_sql.h"
#include "vargo/dbserver/pg_server.h"
#include "vargo/oradialect/pg_runtime.h"
#include "vargo/oradialect/runtime.h"
#include "vargo/oradialect/translator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace vargo;

namespace {

#define REQUIRE_SERVER()                                                                                                    \
    if (pgtest::clusterUri().empty())                                                                                       \
    GTEST_SKIP() << "VARGO_TEST_PG is not set: no PostgreSQL server for this run"

// One named value for a statement, given to both engines. The kind decides how it is sent; a Date
// is held as a day number in value, and the two-string constructor always makes a Text. The name
// may be written with or without the colon, in either case, since findBind() compares through
// sameName().
struct Bind {
    enum Kind { Number, Integer, Date, Text };
    Bind(std::string n, Kind k, double v) : name(std::move(n)), kind(k), value(v) { }
    Bind(std::string n, std::string t) : name(std::move(n)), kind(Text), text(std::move(t)) { }
    std::string name;
    Kind kind;
    double value = 0;
    std::string text;
};
using Binds = std::vector<Bind>;

// Both engines' numbers pass through here, so values that differ only past the twelfth digit get
// the same text: 0.1 + 0.2 gives "0.3". The test for zero turns a negative zero into a plain one,
// which would otherwise print as "-0" and change the digest.
std::string number(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12g", v == 0 ? 0.0 : v);
    return buf;
}

// SQLite and the translator give parameter names with their leading colon, while the tests write
// them without it. Both sides are upper-cased and lose one colon, so ":empresa" equals "EMPRESA".
bool sameName(std::string a, std::string b)
{
    auto up = [](std::string& s) {
        for (char& c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (!s.empty() && s[0] == ':')
            s.erase(0, 1);
    };
    up(a);
    up(b);
    return a == b;
}

// Returns a pointer into binds, valid as long as that vector is unchanged, or nullptr when the
// name is not there. Both run() methods treat a missing name as SQL NULL rather than an error, so
// a misspelt name shows up as different rows, not as an exception.
const Bind* findBind(const Binds& binds, const std::string& name)
{
    for (const Bind& b : binds)
        if (sameName(b.name, name))
            return &b;
    return nullptr;
}

// The common form in which both engines' answers are compared. Each cell in a row is text ended by
// the byte 0x1f, the last one included, so a row of three columns holds three of them. columns
// keeps the statement's order and still names SEQUENCIAL_RESUMO when its cell was left out of the
// rows.
struct Result {
    std::vector<std::string> columns;
    std::vector<std::string> rows; // canonical, sorted
    uint64_t digest() const
    {
        // An FNV-1a style hash over the bytes of all rows. It depends on their order, so the rows
        // must already be sorted, which run() does on both engines.
        uint64_t d = 1469598103934665603ull;
        for (const std::string& r : rows) {
            for (char ch : r)
                d = (d ^ uint8_t(ch)) * 1099511628211ull;
            // The extra byte marks the end of a row, so the same bytes divided differently between
            // rows give another digest.
            d = (d ^ 0x1eu) * 1099511628211ull;
        }
        return d;
    }
};

// ---- the embedded engine ------------------------------------------------------

class Embedded {
public:
    Embedded(const std::string& path, const std::string& user)
    {
        // The user name is set before the runtime is installed, as installRuntime() receives the
        // address of m_state. The state is a member so that it stays at that address while queries
        // run on m_db.
        m_db = dbtest::open(path);
        m_state.userName = user;
        ora::installRuntime(m_db.get(), &m_state);
        dbserver::installServerRoutines(m_db.get(), {});
        dbserver::installSessionTables(m_db.get());
        // Oracle lets a function without arguments be called without parentheses, as in "select
        // vargo.pkg_vargo.get_empresa from dual". The translator needs the list of such routines
        // to tell them from column names. Server and the prepare test set the same list.
        m_translator.setRoutines(dbserver::routinesWithoutArguments());
    }
    // SEQUENCIAL_RESUMO is left out of the rows unless withSequence.
    Result run(const std::string& oracleSql, const Binds& binds, bool withSequence = false)
    {
        Result res;
        // One Oracle text can become several SQLite statements. They run in order on the same
        // connection, and each gets the binds it names.
        for (const std::string& sql : m_translator.translate(oracleSql).statements) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(m_db.get()));
            for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
                const Bind* b = findBind(binds, sqlite3_bind_parameter_name(st, i));
                // A parameter left unbound is NULL in SQLite, which matches the null pointer that
                // Server::run() sends for the same case.
                if (!b)
                    continue;
                if (b->kind == Bind::Text)
                    sqlite3_bind_text(st, i, b->text.c_str(), -1, SQLITE_TRANSIENT);
                else if (b->kind == Bind::Integer)
                    sqlite3_bind_int64(st, i, sqlite3_int64(b->value));
                else
                    sqlite3_bind_double(st, i, b->value);
            }
            // Starting afresh for each statement means that only the last one's columns and rows
            // are returned.
            res = Result{};
            int skip = -1;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                res.columns.push_back(sqlite3_column_name(st, c));
                // The column is remembered by its position and passed over when the rows are
                // built. Its name stays in res.columns, so the column lists of both engines can
                // still be compared in full.
                if (res.columns.back() == "SEQUENCIAL_RESUMO" && !withSequence)
                    skip = c;
            }
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                std::string row;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    if (c == skip)
                        continue;
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_NULL:
                        row += "<null>";
                        break;
                    case SQLITE_INTEGER:
                    case SQLITE_FLOAT:
                        // Integers and floats take the same path, so an integer 1 here and a
                        // numeric 1.00 on the server both become "1". Dates are day numbers in the
                        // file and need no conversion, whereas the server's timestamps go through
                        // daysOf().
                        row += number(sqlite3_column_double(st, c));
                        break;
                    default:
                        // Taking the length from SQLite rather than stopping at a zero byte keeps
                        // binary values whole, as the bytea branch does on the server side.
                        row.append(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                   size_t(sqlite3_column_bytes(st, c)));
                    }
                    row += '\x1f';
                }
                res.rows.push_back(row);
            }
            // The message is copied before the statement is finalized, and the statement is
            // finalized before the throw, so a failing step leaves no statement open on the
            // connection.
            const std::string err = sqlite3_errmsg(m_db.get());
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                throw std::runtime_error("SQLite: " + err);
        }
        std::sort(res.rows.begin(), res.rows.end());
        return res;
    }

private:
    dbtest::Db m_db{nullptr, sqlite3_close};
    ora::SessionState m_state;
    ora::Translator m_translator;
};

// ---- the server -------------------------------------------------------------------

double daysOf(const std::string& t)
{
    // Turns the server's timestamp text into days since 1899-12-30, with the time of day as the
    // fraction. Fields missing from the text stay 0, so a date alone means midnight. Traced for
    // 2025-03-03: era 5, yoe 25, doy 2 and doe 9133 give 730485 + 9133 - 719468 = 20150 days since
    // 1970-01-01, and adding 25569 gives 45719.
    int y = 0, m = 0, d = 0, hh = 0, mi = 0;
    double ss = 0;
    std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%lf", &y, &m, &d, &hh, &mi, &ss);
    // The year is counted from March, so January and February belong to the year before. The leap
    // day then falls at the end of the year and needs no special case in the day count.
    y -= m <= 2;
    // An era is 400 years, always 146097 days. The correction for negative years makes the
    // division round down instead of towards zero.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return double(era * 146097 + long(doe) - 719468 + 25569) + (hh * 3600 + mi * 60 + ss) / 86400.0;
}

// One PostgreSQL session with its own translator, the counterpart of Embedded. Its run() builds
// rows in the same canonical form, while texts() keeps the server's own spelling for tests that
// care about it. What a statement sets in the session lasts until the object is destroyed, so
// tests of per-session state use one object for each session.
class Server {
public:
    explicit Server(const std::string& uri) : m_conn(pgtest::connect(uri).release())
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(std::string("test server: ") + PQerrorMessage(m_conn));
        // Replaces libpq's default processor, which prints notices and warnings to stderr. Errors
        // are not affected: they arrive in the results and are thrown.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        m_translator.setRoutines(dbserver::routinesWithoutArguments());
        writeRoutinesInPlace(true);
    }
    ~Server() { PQfinish(m_conn); }
    // As the engine's server connections do: the routines of
    // postgresInlineRoutines() written in place of their calls; off, calls.
    void writeRoutinesInPlace(bool on)
    {
        // An empty list makes the translator leave the calls in the SQL. This affects only texts
        // translated afterwards, so one session can run the same statement both ways, as the
        // premium test does.
        m_translator.setInlineRoutines(on ? dbserver::postgresInlineRoutines()
                                          : std::vector<std::pair<std::string, std::string>>{});
    }
    // Gives the last statement only, which suits queries that translate to a single one.
    std::string translated(const std::string& oracleSql) { return m_translator.translate(oracleSql).statements.back(); }
    // The server's own text of every value, rows in the statement's order.
    std::vector<std::string> texts(const std::string& oracleSql)
    {
        // The text is sent without parameters, so it must not contain any. Cells end in '|', and
        // numbers keep the decimals the server wrote, which run() would lose by going through
        // number().
        PGresult* r = PQexec(m_conn, translated(oracleSql).c_str());
        std::vector<std::string> rows;
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        for (int i = 0; ok && i < PQntuples(r); ++i) {
            std::string row;
            for (int c = 0; c < PQnfields(r); ++c)
                row += (PQgetisnull(r, i, c) ? std::string("<null>") : PQgetvalue(r, i, c)) + '|';
            rows.push_back(row);
        }
        // The message belongs to the result and must be copied before PQclear() frees it.
        const std::string msg = ok ? "" : PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error("PostgreSQL: " + msg);
        return rows;
    }
    // The object owns m_conn, and a copy would make two destructors call PQfinish() on one
    // connection.
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void exec(const std::string& sql) { pgtest::exec(m_conn, sql); }

    // Runs Oracle SQL; throws the server's message.
    Result run(const std::string& oracleSql, const Binds& binds = {}, bool withSequence = false)
    {
        const auto& t = m_translator.translate(oracleSql);
        Result res;
        // PQexecParams() accepts a single command per call, so the translated statements are sent
        // one at a time, each with its own parameter list. Outside a transaction each is committed
        // on its own.
        for (size_t s = 0; s < t.statements.size(); ++s) {
            std::vector<Oid> types;
            std::vector<std::string> texts;
            std::vector<const char*> values;
            // values holds c_str() pointers into texts. Without the reservation a growing vector
            // could move its strings and leave the earlier pointers dangling; with it, no
            // push_back reallocates, as there is one text for each parameter.
            texts.reserve(t.parameters[s].size());
            for (const std::string& n : t.parameters[s]) {
                const Bind* b = findBind(binds, n);
                if (!b) {
                    // A parameter without a bind goes as a NULL of type text (OID 25). The types
                    // array must still get an entry, because types and values are matched by
                    // position.
                    types.push_back(25);
                    texts.emplace_back();
                    values.push_back(nullptr);
                    continue;
                }
                switch (b->kind) {
                case Bind::Number:
                    // The type numbers are PostgreSQL's fixed OIDs: 1700 is numeric, 20 bigint and
                    // 1114 timestamp without time zone. They decide which overload of a routine
                    // the server picks, so Number and Integer binds are not interchangeable.
                    types.push_back(1700);
                    texts.push_back(number(b->value));
                    break;
                case Bind::Integer:
                    types.push_back(20);
                    texts.push_back(std::to_string((long long)b->value));
                    break;
                case Bind::Date:
                    types.push_back(1114);
                    texts.push_back(ora::serverTimestampText(b->value));
                    break;
                case Bind::Text:
                    // Untyped, as Oracle converts a text to the type it meets.
                    types.push_back(0);
                    texts.push_back(b->text);
                    break;
                }
                values.push_back(texts.back().c_str());
            }
            // The null lengths and formats and the final 0 mean that parameters and results all
            // travel as text, which the conversions below rely on.
            PGresult* r = PQexecParams(m_conn, t.statements[s].c_str(), int(values.size()), types.data(), values.data(),
                                       nullptr, nullptr, 0);
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                const std::string msg = PQresultErrorMessage(r);
                PQclear(r);
                throw std::runtime_error("PostgreSQL: " + msg);
            }
            // As in Embedded::run(), only the last statement's rows are kept.
            res = Result{};
            int skip = -1;
            for (int c = 0; c < PQnfields(r); ++c) {
                res.columns.push_back(PQfname(r, c));
                if (res.columns.back() == "SEQUENCIAL_RESUMO" && !withSequence)
                    skip = c;
            }
            for (int i = 0; i < PQntuples(r); ++i) {
                std::string row;
                for (int c = 0; c < PQnfields(r); ++c) {
                    if (c == skip)
                        continue;
                    const Oid type = PQftype(r, c);
                    // NULL is asked for first because PQgetvalue() returns an empty string for it,
                    // which could not be told from a real empty text.
                    if (PQgetisnull(r, i, c))
                        row += "<null>";
                    else if (type == 20 || type == 21 || type == 23 || type == 700 || type == 701 || type == 1700)
                        row += number(std::stod(PQgetvalue(r, i, c)));
                    else if (type == 1114)
                        row += number(daysOf(PQgetvalue(r, i, c)));
                    else if (type == 17) { // bytea: the bytes themselves
                        // In text format a bytea arrives escaped. It is decoded to its bytes so
                        // that it equals the blob SQLite returns, and the length comes from n
                        // because the value may contain zeros. The buffer is allocated by libpq
                        // and must go back through PQfreemem().
                        size_t n = 0;
                        unsigned char* bytes
                            = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r, i, c)), &n);
                        row.append(reinterpret_cast<const char*>(bytes), n);
                        PQfreemem(bytes);
                    } else
                        row += PQgetvalue(r, i, c);
                    row += '\x1f';
                }
                res.rows.push_back(row);
            }
            PQclear(r);
        }
        // Neither engine promises an order without ORDER BY, and ties may differ even with one.
        // Sorting makes the comparison one of multisets, duplicates included; a test of the
        // statement's own order must use texts().
        std::sort(res.rows.begin(), res.rows.end());
        return res;
    }
    std::string value(const std::string& oracleSql, const Binds& binds = {})
    {
        // Meant for a query of one row and one column. Zero rows or several throw, and the
        // separator at the end is removed so that callers compare the bare value, such as "2". A
        // number comes back in the form of number(), a date as its day number.
        Result r = run(oracleSql, binds);
        if (r.rows.size() != 1)
            throw std::runtime_error("expected one row");
        std::string v = r.rows[0];
        if (!v.empty() && v.back() == '\x1f')
            v.pop_back();
        return v;
    }

private:
    PGconn* m_conn;
    ora::Translator m_translator{ora::Target::PostgreSQL};
};

// The server asks every role but the superuser for its password.
const char* const kLoginPassword = "senha-de-teste";

// One scale-1 demo on both engines for the whole suite.
class PgServer : public ::testing::Test {
protected:
    // Filling the demo is done once, and all tests of the suite share the result. Without a usable
    // server nothing is built and the pointers stay null, so each test starts with
    // VARGO_REQUIRE_PG() before it touches them.
    static void SetUpTestSuite()
    {
        if (!pgtest::serverProblem().empty())
            return;
        s_dir = new dbtest::TempDir;
        s_file = s_dir->file("demo.db");
        dbserver::generateDemo(s_file, 1, 20251);
        s_db = new pgtest::TestDatabase;
        dbserver::PostgresDemoOptions o;
        // The two passwords serve different checks: rolePassword is the one the SET ROLE test
        // proves it knows, loginPassword is what session() sends when it connects.
        o.server.rolePassword = "SENHADETESTE";
        o.loginPassword = kLoginPassword;
        dbserver::fillPostgresDemo(s_db->uri(), o);
        // demo-db makes the demo's users login roles (VARGO an administrator,
        // the others clerks), with the suites' shared password.
    }
    static void TearDownTestSuite()
    {
        // Deleting a null pointer does nothing, so this also works after a setup that returned
        // early. The pointers are cleared because the suite may be set up again in the same
        // process.
        delete s_db;
        delete s_dir;
        s_db = nullptr;
        s_dir = nullptr;
    }
    // A session of the login role (as demo-db made it) on the server.
    static std::unique_ptr<Server> session(const std::string& role = "vargo")
    {
        // Each call opens a new connection and so a new server session with nothing set, which the
        // tests of per-session state depend on. The password is appended as one more URI parameter
        // and is made only of characters that need no escaping there.
        return std::make_unique<Server>(s_db->uri(role) + "&password=" + kLoginPassword);
    }

    // Shared by the whole suite: whatever a test commits to s_db or writes to tables of s_file is
    // seen by the tests after it. A test that changes rows works on a copy, rolls back, or deletes
    // what it wrote.
    static dbtest::TempDir* s_dir;
    static pgtest::TestDatabase* s_db;
    static std::string s_file;
};
dbtest::TempDir* PgServer::s_dir = nullptr;
pgtest::TestDatabase* PgServer::s_db = nullptr;
std::string PgServer::s_file;

// "COLUMN: embedded | server" per column of two canonical rows (SEQUENCIAL_RESUMO left out).
std::string sideBySide(const std::vector<std::string>& columns, const std::string& a, const std::string& b)
{
    // Each cell ends with 0x1f, so a cell is taken at each separator and nothing is left over
    // after the last.
    auto split = [](const std::string& row) {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i] == '\x1f') {
                out.push_back(row.substr(start, i - start));
                start = i + 1;
            }
        return out;
    };
    // Columns still lists SEQUENCIAL_RESUMO although the rows have no cell for it. Dropping the
    // name here keeps the names after it in line with their values.
    std::vector<std::string> names;
    for (const std::string& c : columns)
        if (c != "SEQUENCIAL_RESUMO")
            names.push_back(c);
    const auto x = split(a), y = split(b);
    std::string out;
    // Stops at the shorter row, and adds the server's value only where it differs, so equal
    // columns read as plain context.
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        out += (i < names.size() ? names[i] : "?") + ": " + x[i] + (x[i] == y[i] ? "" : "  |  " + y[i]) + "\n";
    return out;
}

// Takes a statement's text out of the C++ source that defines it, so the tests run the window's
// own SQL and not a copy. It looks for "const char* name()" and then the first raw string after it
// with the delimiter SQL; changing either form in that source makes this throw.
std::string statementText(const std::string& function)
{
    std::ifstream f(VARGO_COMMISSION_STATEMENTS, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string source = ss.str();
    const size_t at = source.find("const char* " + function + "()");
    // A failed search passes npos on to the next step, so the single check below covers all three.
    // The 6 added later is the length of R"SQL( itself.
    const size_t open = at == std::string::npos ? at : source.find("R\"SQL(", at);
    const size_t end = open == std::string::npos ? open : source.find(")SQL\"", open + 6);
    if (end == std::string::npos)
        throw std::runtime_error("no statement text of " + function + "()");
    return source.substr(open + 6, end - open - 6);
}

TEST_F(PgServer, FillHoldsTheDemoRowsOfEveryTable)
{
    VARGO_REQUIRE_PG();
    Embedded file(s_file, "VARGO");
    auto server = session();
    const char* tables[] = {"VARGO_FIS.EMPRESA",
                            "VARGO_VEN.VENDA_BRUTA",
                            "VARGO_FIN.TITULO_RECEBER",
                            "VARGO_MAT.NOTA_SAIDA",
                            "VARGO_VEN.ITEM_SAIDA_PRODUTO",
                            "VARGO_FIN.CONTA_CORRENTE_AGENTE",
                            "VARGO.ERRO_MENSAGEM",
                            "VARGO_VEN.PREMIO_SOBRE_PRECO",
                            "VARGO_FIN.INSTRUCAO_TITULO",
                            "VARGO_MAT.OBSERVACAO_NOTA_SAIDA"};
    for (const char* t : tables) {
        SCOPED_TRACE(t);
        const std::string sql = std::string("select * from ") + t;
        const Result a = file.run(sql, {}), b = server->run(sql, {});
        // Two empty tables would compare as equal, so the file must hold rows before the
        // comparison means anything.
        EXPECT_GT(a.rows.size(), 0u);
        // Since the query is "select *", this also requires the columns to have been created in
        // the same order on both engines.
        EXPECT_EQ(a.columns, b.columns);
        EXPECT_EQ(a.rows.size(), b.rows.size());
        EXPECT_EQ(a.digest(), b.digest());
        // The digest tells only that something differs. Both lists are sorted, so the first
        // unequal pair is enough to show where; a missing row makes all later pairs differ too,
        // hence the break.
        for (size_t i = 0; i < std::min(a.rows.size(), b.rows.size()); ++i)
            if (a.rows[i] != b.rows[i]) {
                ADD_FAILURE() << "first differing row:\n  embedded: " << a.rows[i] << "\n  server:   " << b.rows[i];
                break;
            }
    }
}

// The commission window's statements, as it runs them, for several agents,
// companies, periods and users: the same rows on both engines.
TEST_F(PgServer, CommissionStatementsReturnTheEmbeddedRows)
{
    VARGO_REQUIRE_PG();
    const auto p = dbserver::demoPeriod();
    const std::string mainSql = statementText("mainDataText"), deductions = statementText("deductionsText");
    // Builds the parameters of the main statement. AGRUPAMENTO alone is an Integer, which the
    // server receives as a bigint; the runs below give it 1 for grouping by team and 0 for none.
    auto mainBinds = [&](double agent, int grouping, double company, double rate, double from, double to) {
        return Binds{{"EMPRESA", Bind::Number, company},
                     {"AGENTE", Bind::Number, agent},
                     {"DATA_INI", Bind::Date, from},
                     {"DATA_FIM", Bind::Date, to},
                     {"COMISSAO", Bind::Number, rate},
                     {"ID_EQUIPE_VENDA", Bind::Number, 0},
                     {"AGRUPAMENTO", Bind::Integer, double(grouping)}};
    };
    auto deductionBinds = [&](double agent, double company, double rate) {
        return Binds{{"CODIGO_REPRESENTANTE", Bind::Number, agent},
                     {"DATA_INICIAL", Bind::Date, p.firstInvoice},
                     {"DATA_FINAL", Bind::Date, p.lastSettlement},
                     {"COMISSAO", Bind::Number, rate},
                     {"CODIGO_EMPRESA", Bind::Number, company}};
    };
    // sql is a reference to mainSql or deductions, which outlive the array, so the long texts are
    // not copied for each run.
    struct Run {
        const char* name;
        const char* user;
        const std::string& sql;
        Binds binds;
    };
    const Run runs[] = {
        {"main_all_agents_by_team", "VARGO", mainSql, mainBinds(0, 1, 0, 0, p.firstInvoice, p.lastSettlement)},
        {"main_all_agents_no_team", "VARGO", mainSql, mainBinds(0, 0, 0, 0, p.firstInvoice, p.lastSettlement)},
        {"main_one_agent_company_rate", "VARGO", mainSql, mainBinds(101, 1, 1, 1, p.firstInvoice, p.lastSettlement)},
        {"main_one_month", "VARGO", mainSql, mainBinds(0, 1, 0, 0, p.lastSettlement - 30, p.lastSettlement)},
        {"main_regional_supervisor", "SUPERVISOR", mainSql, mainBinds(0, 1, 0, 0, p.firstInvoice, p.lastSettlement)},
        {"main_seller_himself", "VENDEDOR", mainSql, mainBinds(0, 1, 0, 0, p.firstInvoice, p.lastSettlement)},
        {"deductions_101", "VARGO", deductions, deductionBinds(101, 0, 0)},
        {"deductions_101_company_rate", "VARGO", deductions, deductionBinds(101, 1, 1)},
        {"deductions_105", "VARGO", deductions, deductionBinds(105, 0, 0)},
        {"deductions_111", "VARGO", deductions, deductionBinds(111, 0, 0)},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        // The user is fixed when an engine is opened, so each run opens both anew. The same period
        // under VARGO, SUPERVISOR and VENDEDOR checks that what the statement makes of the session
        // user agrees on both engines.
        Embedded file(s_file, r.user);
        std::string role = r.user;
        // Login names are compared case-sensitively when connecting, and the demo's roles are in
        // lower case, so "VENDEDOR" must log in as "vendedor".
        for (char& ch : role)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        auto server = session(role);
        // An exception is recorded as a failure of this run alone, and the remaining runs still
        // execute.
        try {
            const Result a = file.run(r.sql, r.binds);
            const Result b = server->run(r.sql, r.binds);
            EXPECT_GT(a.rows.size(), 0u);
            EXPECT_EQ(a.columns, b.columns);
            EXPECT_EQ(a.rows.size(), b.rows.size());
            EXPECT_EQ(a.digest(), b.digest());
            for (size_t i = 0; i < std::min(a.rows.size(), b.rows.size()); ++i)
                if (a.rows[i] != b.rows[i]) {
                    ADD_FAILURE() << "first differing row:\n" << sideBySide(a.columns, a.rows[i], b.rows[i]);
                    break;
                }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// The deductions' rounding cent: ROWNUM = 1 over the windowed rows gives an
// order's commission rounding difference to one row. Agent 990's order 90001
// has a settlement row and six discount rows, order 90002 one settlement row:
// the window over the order number leaves the rows of an order tied, and the
// server's sort of such a source reorders ties (it read the sixth discount
// row first). Both engines give the cent to the first row by order, kind and
// title, and number SEQUENCIAL_RESUMO in that order.
TEST_F(PgServer, DeductionsGiveTheRoundingCentToTheSameRowOnBothEngines)
{
    VARGO_REQUIRE_PG();
    // Rate 3: the settlement's base 10.15 gives 0.3045, each discount's base
    // 2.10 (14.70 × 6 / 7 rows of the order, a sixth each) 0.063; the order's
    // commission 0.6825 rounds to 0.68, its rounded rows add up to 0.66.
    std::vector<std::string> fixture
        = {"INSERT INTO VARGO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, NOME_FANTASIA, ID_TIPO_COMISSAO)"
           " VALUES (990, 'AGENTE DO CENTAVO LTDA', 'CENTAVO', 1)"};
    const std::string day = "TO_DATE('03/03/2025', 'DD/MM/YYYY')", paid = "TO_DATE('20/03/2025', 'DD/MM/YYYY')";
    // Order 1 gets the keys 9901 and 90001, order 2 gets 9902 and 90002. Titles are numbered from
    // these too: 99111 to 99116 for the first order and 99121 for the second.
    for (int o : {1, 2}) {
        const std::string seq = std::to_string(9900 + o), k = std::to_string(o);
        fixture.push_back("INSERT INTO VARGO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE,"
                          " CODIGO_REPRESENTANTE, SEQUENCIAL_CATEGORIA_PEDIDO, DATA_PEDIDO, DATA_FATURAMENTO,"
                          " DESCONTO_PROMOCIONAL, DESCONTO_CONCEDIDO) VALUES ("
                          + seq + ", 9000" + k + ", 1, 5001, 990, 1, " + day + ", " + day + ", 0, 0)");
        fixture.push_back("INSERT INTO VARGO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,"
                          " QUANTIDADE, QUANTIDADE_PESO, QUANTIDADE_EXPEDIDO, EXPEDIDO, TIPO_UNIDADE_MEDIDA, VALOR_UNITARIO,"
                          " VALOR_UNITARIO_TABELA, DESCONTO, COMISSAO) VALUES (9900"
                          + k + ", " + seq + ", 300, 10, 10, 10, 1, 'K', 10, 10, 0, 3)");
        fixture.push_back("INSERT INTO VARGO_FIN.CONTA_CORRENTE_AGENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA,"
                          " CODIGO_REPRESENTANTE, ID_TIPO_COMISSAO, SEQUENCIAL_ESPECIE_COMISSAO, SEQUENCIAL_PEDIDO)"
                          " VALUES (9940"
                          + k + ", 1, 990, 1, 1, " + seq + ")");
        const int titles = o == 1 ? 6 : 1;
        for (int t = 1; t <= titles; ++t) {
            const std::string title = std::to_string(99100 + 10 * o + t);
            fixture.push_back(
                "INSERT INTO VARGO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO,"
                " CODIGO_CLIENTE, CODIGO_REPRESENTANTE, DATA_EMISSAO, DATA_BAIXA, VALOR) VALUES ("
                + title + ", 1, 'C-" + k + "/" + std::to_string(t) + "', 5001, 990, " + day + ", " + paid + ", 100)");
            fixture.push_back("INSERT INTO VARGO_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER,"
                              " SEQUENCIAL_PEDIDO) VALUES ("
                              + title + ", " + seq + ")");
            // Only an order's first title gets a settlement, while every title of order 1 gets a
            // discount of 14.70. That makes 1 + 6 = 7 rows for order 1 and a single one for order
            // 2, where the rounded sum already equals the total and nothing is left to hand out.
            if (t == 1)
                fixture.push_back(
                    "INSERT INTO VARGO_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER,"
                    " CODIGO_TIPO_BAIXA, DATA_RECEBIMENTO, VALOR_LIQUIDO) VALUES ("
                    + title + ", " + title + ", 3, " + paid + ", 10.15)");
            if (o == 1)
                fixture.push_back("INSERT INTO VARGO_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO_TITULO,"
                                  " SEQUENCIAL_TITULO_RECEBER, DATA_RECEBIMENTO, VALOR_RECEBIDO, DESCONTO1, DESCONTO2)"
                                  " VALUES ("
                                  + title + ", " + title + ", " + paid + ", 85.30, 14.70, 0)");
        }
    }
    const auto p = dbserver::demoPeriod();
    const Binds binds = {{"CODIGO_REPRESENTANTE", Bind::Number, 990},
                         {"DATA_INICIAL", Bind::Date, p.firstInvoice},
                         {"DATA_FINAL", Bind::Date, p.lastSettlement},
                         {"COMISSAO", Bind::Number, 0},
                         {"CODIGO_EMPRESA", Bind::Number, 0}};
    const std::string deductions = statementText("deductionsText");

    // The file: a copy of the demo. The server: the demo, in a transaction
    // that is rolled back.
    const std::string copy = s_dir->file("cent.db");
    // Inserting into s_file itself would leave these two orders in the demo file, and later
    // comparisons with the server, where they are rolled back, would fail.
    std::filesystem::copy_file(s_file, copy, std::filesystem::copy_options::overwrite_existing);
    Embedded file(copy, "VARGO");
    Server server(s_db->uri());
    server.exec("BEGIN");
    // "All companies" are those the session user may work for: the
    // superuser's session user is POSTGRES.
    server.run("INSERT INTO VARGO.EMPRESA_USUARIO (USERNAME, CODIGO_EMPRESA) VALUES ('POSTGRES', 1)");
    // Each text is Oracle SQL and goes through both translators, so the two fixtures cannot drift
    // apart.
    for (const std::string& sql : fixture) {
        file.run(sql, {});
        server.run(sql);
    }
    // The sequence column is asked for here because its numbering is part of what is checked; it
    // also makes the cells line up with the columns one to one.
    const Result a = file.run(deductions, binds, true);
    const Result b = server.run(deductions, binds, true);
    // Done before any check, so a failed expectation leaves nothing behind. If a statement throws
    // earlier, closing the connection discards the transaction as well.
    server.exec("ROLLBACK");

    // kind, order, title, SEQUENCIAL_RESUMO, VALOR_COMISSAO
    using Line = std::vector<std::string>;
    // The difference is 0.68 - 0.66 = 0.02, and it goes to the settlement row of order 90001: 0.30
    // + 0.02 = 0.32. The rows are numbered through both orders, so that row is 1, its six
    // discounts are 2 to 7 and order 90002 has 8.
    std::vector<Line> expected = {{"Baixas", "90001", "C-1/1", "1", "0.32"}, {"Baixas", "90002", "C-2/1", "8", "0.3"}};
    for (int t = 1; t <= 6; ++t)
        expected.push_back({"Descontos", "90001", "C-1/" + std::to_string(t), std::to_string(t + 1), "0.06"});
    std::sort(expected.begin(), expected.end());
    for (const Result* r : {&a, &b}) {
        SCOPED_TRACE(r == &a ? "embedded" : "server");
        std::vector<Line> got;
        for (const std::string& row : r->rows) {
            // The cells are looked up by column name, so the test does not depend on where the
            // statement places them.
            std::map<std::string, std::string> cell;
            size_t start = 0, col = 0;
            for (size_t i = 0; i < row.size() && col < r->columns.size(); ++i)
                if (row[i] == '\x1f') {
                    cell[r->columns[col++]] = row.substr(start, i - start);
                    start = i + 1;
                }
            got.push_back({cell["TIPO"], cell["NUMERO_PEDIDO"], cell["NUMERO_TITULO"], cell["SEQUENCIAL_RESUMO"],
                           cell["VALOR_COMISSAO"]});
        }
        // The expected lines were sorted in the same way, so equality means the same lines the
        // same number of times.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(a.columns, b.columns);
    EXPECT_EQ(a.rows, b.rows);
}

// The mirror window's host SQL for a selection of invoices (product and
// service invoices), with their items, observations, freight and summaries.
TEST_F(PgServer, MirrorHostSqlReturnsTheEmbeddedRows)
{
    VARGO_REQUIRE_PG();
    const auto& q = dbserver::hostMirrorSql();
    Embedded file(s_file, "VARGO");
    auto server = session();
    // Picks invoices 1, 4 and 7 and the lowest-numbered one whose ORIGEM is 'S'. The keys go into
    // CLAUSULA_IN, whose rows belong to one session, so the header query must run on the same two
    // connections as this insert.
    const std::string select = "insert into vargo.clausula_in (numero, chave) select sequencial_nota_saida, 1 "
                               "from vargo_mat.nota_saida where sequencial_nota_saida in (1, 4, 7) or "
                               "sequencial_nota_saida = (select min(sequencial_nota_saida) from vargo_mat.nota_saida "
                               "where origem = 'S')";
    file.run(select, {});
    server->run(select);
    const std::string header = q.imprimeNota
        + "\n AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM VARGO.CLAUSULA_IN WHERE CHAVE = 1)"
        + "\n ORDER BY NOTA_SAIDA.NOTA_SAIDA";
    struct Run {
        const char* name;
        const std::string& sql;
    };
    const Run perInvoice[] = {{"itemNotaMetodoC", q.itemNotaMetodoC},
                              {"itemNotaServico", q.itemNotaServico},
                              {"observacaoMetodoC", q.observacaoMetodoC},
                              {"observacaoMarchant", q.observacaoMarchant},
                              {"resumo", q.resumo},
                              {"pesoNota", q.pesoNota}};
    // Runs one statement on both engines and reports the first difference. An empty answer is
    // accepted when both give it, since an invoice need not have every kind of detail. After an
    // exception it returns an empty Result, so the caller's row count fails instead of the whole
    // test stopping.
    auto same = [&](const char* name, const std::string& sql, const Binds& binds) {
        SCOPED_TRACE(name);
        try {
            const Result a = file.run(sql, binds), b = server->run(sql, binds);
            EXPECT_EQ(a.columns, b.columns);
            EXPECT_EQ(a.rows.size(), b.rows.size());
            for (size_t i = 0; i < std::min(a.rows.size(), b.rows.size()); ++i) {
                if (a.rows[i] == b.rows[i])
                    continue;
                // Name the first column that differs.
                size_t at = 0, col = 0;
                // Walks along the part the two rows have in common and counts the separators
                // passed, which is the index of the differing column. With cells 5 and 12 against
                // 5 and 13 it stops at position 3 with col 1.
                while (at < a.rows[i].size() && at < b.rows[i].size() && a.rows[i][at] == b.rows[i][at])
                    col += a.rows[i][at++] == '\x1f';
                ADD_FAILURE() << "row " << i << " differs from column " << (col < a.columns.size() ? a.columns[col] : "?")
                              << ":\n  embedded: " << a.rows[i].substr(at, 80)
                              << "\n  server:   " << b.rows[i].substr(at, 80);
                break;
            }
            return a;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return Result{};
        }
    };
    const Result heads = same("imprimeNota", header, {});
    // Three fixed invoices and one service invoice; fewer would mean that the selection was not
    // seen or that one of them is missing.
    EXPECT_EQ(heads.rows.size(), 4u);
    for (double seq : {1.0, 4.0, 7.0}) {
        for (const Run& r : perInvoice)
            same(r.name, r.sql, {{"sequencial_nota_saida", Bind::Number, seq}});
        // A plain string makes a Text bind, so the server gets the freight type untyped and
        // settles its type from the statement.
        for (const char* freight : {"1", "2", "3"})
            same("frete", q.frete, {{"sequencial_nota_saida", Bind::Number, seq}, {"TIPO_FRETE", freight}});
        same("pesquisaEmpresa", q.pesquisaEmpresa,
             {{"codigo_empresa", Bind::Number, 1}, {"sequencial_nota_saida", Bind::Number, seq}});
    }
    for (double company : {1.0, 2.0}) {
        same("parametros", q.parametros, {{"codigo_empresa", Bind::Number, company}});
        same("notaSaida", q.notaSaida, {{"codigo_empresa", Bind::Number, company}});
    }
    for (double load : {1.0, 2.0, 3.0}) {
        same("verificaMarchant", q.verificaMarchant, {{"sequencial_romaneio", Bind::Number, load}});
        same("verificaDistribuicao", q.verificaDistribuicao, {{"sequencial_romaneio", Bind::Number, load}});
    }
}

// Package state is per session: the company, the session tables' rows.
TEST_F(PgServer, CompanyAndSessionRowsBelongToOneSession)
{
    VARGO_REQUIRE_PG();
    // Two sessions of the same login role, so a difference between them can come only from the
    // session and not from the user.
    auto a = session(), b = session();
    a->run("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(:e); END;", {{"e", Bind::Number, 2}});
    b->run("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(:e); END;", {{"e", Bind::Number, 1}});
    // The function is called once without parentheses and once with them and in mixed case; both
    // spellings must reach the same routine.
    EXPECT_EQ(a->value("select vargo.pkg_vargo.get_empresa from dual"), "2");
    EXPECT_EQ(b->value("select vargo.pkg_vargo.Get_Empresa() from dual"), "1");
    // In a fresh session the company is NULL, neither a default nor the value another session has
    // set.
    EXPECT_EQ(session()->value("select nvl(vargo.pkg_vargo.get_empresa, -1) from dual"), "-1");
    try {
        // A refused value must raise Oracle's error for a numeric conversion and leave the earlier
        // company in place, which the query after the catch confirms.
        a->run("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(:e); END;", {{"e", Bind::Number, 1.5}});
        ADD_FAILURE() << "a fractional company was taken";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-06502"), std::string::npos) << e.what();
    }
    EXPECT_EQ(a->value("select vargo.pkg_vargo.get_empresa from dual"), "2");

    a->run("insert into vargo.vargo_session (name, c_value) values ('ORIGEM', 'A')");
    b->run("insert into vargo.vargo_session (name, c_value) values ('ORIGEM', 'B')");
    EXPECT_EQ(a->value("select c_value from vargo.vargo_session"), "A");
    EXPECT_EQ(b->value("select c_value from vargo.vargo_session"), "B");
    // b deletes without a condition, yet a still has its row: the table's name is shared, its rows
    // are not.
    b->run("delete vargo.vargo_session");
    EXPECT_EQ(a->value("select count(*) from vargo.vargo_session"), "1");
    // The mirror test fills CLAUSULA_IN through another session, and none of that may be visible
    // in a new one.
    EXPECT_EQ(session()->value("select count(*) from vargo.clausula_in"), "0");
}

TEST_F(PgServer, RoutinesAnswerAsOnTheEmbeddedEngine)
{
    VARGO_REQUIRE_PG();
    Embedded file(s_file, "VARGO");
    auto server = session();
    struct Probe {
        const char* sql;
        Binds binds;
    };
    // The error messages cover an application error followed by a stack line, a plain database
    // error and a text with no error code. The amounts cover both uses of comma and point, several
    // points, and text without a number. The last query joins without conditions to try every
    // combination of commission type, product line and payment condition.
    const Probe probes[] = {
        {"select vargo.pkg_erro.mensagem_erro(:m) from dual",
         {{"m", "ORA-20100: CTB_ONLINE: falhou\nORA-06512: at line 1"}}},
        {"select vargo.pkg_erro.mensagem_erro(:m) from dual", {{"m", "ORA-00001: unique constraint"}}},
        {"select vargo.pkg_erro.mensagem_erro(:m) from dual", {{"m", "nada a ver"}}},
        {"select vargo.transforma_valor(:v) from dual", {{"v", "R$ -1.234,56"}}},
        {"select vargo.transforma_valor(:v) from dual", {{"v", "1,234.5 kg"}}},
        {"select vargo.transforma_valor(:v) from dual", {{"v", "1.234.567"}}},
        {"select vargo.transforma_valor(:v) from dual", {{"v", "sem valor"}}},
        {"select vargo_ven.pkg_comissao.calcula_premio_sobre_preco(t.id_tipo_comissao, l.sequencial_linha, "
         "c.sequencial_condicao_pagamento) p from vargo_fin.tipo_comissao t, vargo_ven.linha_produto l, "
         "vargo_ven.condicao_pagamento c",
         {}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.sql);
        EXPECT_EQ(file.run(p.sql, p.binds).rows, server->run(p.sql, p.binds).rows);
    }
}

// The premium routine written in place of its call answers as the function:
// the most specific row, the first written among equals, 0 without a row,
// NULL arguments matching only the rows open on that element.
TEST_F(PgServer, PremiumInPlaceAnswersAsTheFunction)
{
    VARGO_REQUIRE_PG();
    // The superuser's session, with an open transaction around the extra rows: both forms of the
    // query see the same data, and the rollback restores the table for the tests that compare it
    // with the file.
    Server admin(s_db->uri());
    admin.exec("BEGIN");
    // This is PostgreSQL's own SQL, sent without translation, hence the quoted names. The order of
    // the rows matters: (90, NULL, 2) is there with 2 and then 3, and (91, 1, 4) with 1.2345 and
    // then 9, and the first of each must win.
    admin.exec(R"(INSERT INTO "VARGO_VEN"."PREMIO_SOBRE_PRECO" VALUES (90, NULL, NULL, 5), (90, 1, NULL, 8),
                  (90, 1, 4, 6.5), (90, NULL, 2, 2), (90, NULL, 2, 3), (91, 1, 4, 1.2345), (91, 1, 4, 9))");
    const char* const sql = "select a.n, vargo_ven.pkg_comissao.calcula_premio_sobre_preco(a.t, a.l, a.c) p, "
                            "vargo_ven.pkg_comissao.calcula_premio_sobre_preco(90, null, 2) q from ("
                            "select 1 n, 90 t, 1 l, 4 c from dual union all select 2, 90, 1, 5 from dual union all "
                            "select 3, 90, 9, 2 from dual union all select 4, 90, 9, 9 from dual union all "
                            "select 5, 92, 1, 4 from dual union all select 6, 90, null, null from dual union all "
                            "select 7, null, 1, 4 from dual union all select 8, 91, 1, 4 from dual union all "
                            "select 9, 90, 1.5, 4 from dual union all select 10, 90, -1, 2 from dual union all "
                            "select 11, 90, 1, null from dual) a order by a.n";
    const std::string inPlace = admin.translated(sql);
    // Checks that the first pass really has no call left; the assertion after the switch checks
    // the reverse. Without these two the test could compare one form with itself.
    EXPECT_EQ(inPlace.find("PKG_COMISSAO__"), std::string::npos) << inPlace;
    const auto opened = admin.texts(sql);
    admin.writeRoutinesInPlace(false);
    ASSERT_NE(admin.translated(sql).find("PKG_COMISSAO__"), std::string::npos);
    const auto called = admin.texts(sql);
    admin.exec("ROLLBACK");
    // The texts are compared as the server wrote them, so a form that returned the right value
    // with another number of decimals would fail too.
    EXPECT_EQ(opened, called);
    // The fraction as the server writes it: twenty decimals.
    auto row = [](int n, std::string p) {
        // "0." and twenty digits are 22 characters, so "0.065" is padded with zeros to that
        // length. The 0 for a missing entry carries no decimals and stays as it is.
        if (p != "0")
            p.resize(22, '0');
        return std::to_string(n) + '|' + p + "|0.02000000000000000000|";
    };
    const std::vector<std::string> expected
        = {row(1, "0.065"), row(2, "0.08"),     row(3, "0.02"), row(4, "0.05"),  row(5, "0"),    row(6, "0.05"),
           row(7, "0"),     row(8, "0.012345"), row(9, "0.05"), row(10, "0.02"), row(11, "0.08")};
    EXPECT_EQ(opened, expected);
}

// The clock: SYSDATE is the server's, moved by the session's offset.
TEST_F(PgServer, SysdateTakesTheSessionClockOffset)
{
    VARGO_REQUIRE_PG();
    auto s = session();
    const double before = std::stod(s->value("select sysdate from dual"));
    // The last argument, false, makes the setting last for the session. With true it would end
    // with the statement's own transaction, before the next query reads the clock.
    s->exec("SELECT set_config('vargo.clock_offset_days', '-1.5', false)");
    const double after = std::stod(s->value("select sysdate from dual"));
    // The tolerance is a hundredth of a day, a little over 14 minutes, which absorbs the time that
    // passes between the two readings.
    EXPECT_NEAR(after - before, -1.5, 0.01);
}

// The accounting fault: the failed posting's inconsistencies survive its
// error and are written once by GRAVA_INCONSISTENCIA; SET ROLE checks the
// installation's password.
TEST_F(PgServer, AccountingFaultAndRole)
{
    VARGO_REQUIRE_PG();
    auto s = session();
    s->run("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(1); END;");
    try {
        s->run("BEGIN VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.SIMULA_CTB_ONLINE(:seq); END;", {{"seq", Bind::Integer, 1}});
        ADD_FAILURE() << "no fault";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-20100: CTB_ONLINE: a contabilização on-line encontrou 3"),
                  std::string::npos)
            << e.what();
    }
    // Run twice on purpose: the first call writes the three collected inconsistencies, the second
    // must add none, so the count below stays 3.
    const std::string write = "BEGIN\n  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;\nEND;";
    s->run(write);
    s->run(write);
    // Packs three checks into one value: three rows, three different descriptions, and the
    // smallest ESPECIE.
    EXPECT_EQ(s->value("select count(*) || '/' || count(distinct descricao_erro) || '/' || min(especie) from "
                       "vargo_fis.inconsistencia_contabilizacao where chave = 1"),
              "3/3/NOTA FISCAL SAIDA");
    // These rows were committed to the shared database, so the test removes them. Clearing the
    // collected list as well leaves nothing for a later write in this session.
    s->run("BEGIN\n  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n  DELETE "
           "VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO;\nEND;");
    EXPECT_EQ(s->value("select count(*) from vargo_fis.inconsistencia_contabilizacao"), "0");

    // One case is a known role with a wrong password, the other an unknown role with the right
    // one. Either of the two Oracle errors is accepted for both.
    for (const char* wrong : {"SET ROLE VARGO_USER IDENTIFIED BY errada", "SET ROLE OUTRO IDENTIFIED BY SENHADETESTE"}) {
        try {
            s->run(wrong);
            ADD_FAILURE() << wrong;
        } catch (const std::exception& e) {
            EXPECT_TRUE(std::string(e.what()).find("ORA-01979") != std::string::npos
                        || std::string(e.what()).find("ORA-01919") != std::string::npos)
                << e.what();
        }
    }
    // The password itself is no proof: the server takes only the SCRAM
    // proof for its one-time challenge, once.
    EXPECT_THROW(s->run("SET ROLE VARGO_USER IDENTIFIED BY \"SENHADETESTE\""), std::runtime_error);
    const std::string challenge = s->value("select vargo.role_challenge('VARGO_USER') from dual");
    // The client computes the proof from the password and the challenge, so the password itself
    // never goes into the statement. The challenge must be asked for in the session that then sets
    // the role.
    const std::string proof
        = db::scramProof(QStringLiteral("SENHADETESTE"), QString::fromStdString(challenge)).toStdString();
    ASSERT_EQ(proof.size(), 64u) << challenge;
    const std::string setRole = "SET ROLE VARGO_USER IDENTIFIED BY \"" + proof + "\"";
    // run() throws if the proof is refused, which would end the test here, so reaching the next
    // line means that it was accepted.
    s->run(setRole);
    EXPECT_THROW(s->run(setRole), std::runtime_error) << "a proof served twice";
    // Asks for a new challenge so that one is pending. The refusal below then shows that the old
    // proof does not fit it, not just that no challenge was open.
    s->value("select vargo.role_challenge('VARGO_USER') from dual");
    EXPECT_THROW(s->run(setRole), std::runtime_error) << "an old proof for a new challenge";
    // The session cannot read the stored verifier, which is salted SCRAM.
    EXPECT_THROW(s->run("select count(*) from vargo.role_secret"), std::runtime_error);
    // The superuser can read the table that the login role was refused. Only the first 19
    // characters are compared, the method and the iteration count, as what follows depends on the
    // salt.
    Server admin(s_db->uri());
    EXPECT_EQ(admin.value("select substr(verifier, 1, 19) from vargo.role_secret"), "SCRAM-SHA-256$4096:");
}

// demo-db refuses a database that already holds the schema, and leaves it as it was.
TEST_F(PgServer, FillRefusesADatabaseWithTheSchema)
{
    VARGO_REQUIRE_PG();
    // Only a runtime_error is caught, and its message must name both the reason and the database,
    // so that a person running the fill knows which one was refused.
    try {
        dbserver::fillPostgresDemo(s_db->uri(), {});
        ADD_FAILURE() << "filled twice";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("already holds the schema"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(s_db->name()), std::string::npos) << e.what();
    }
}

// The type the library gives a parameter, by its name: DATA* are dates,
// these are numbers, the rest texts (untyped).
Oid typeOfParameter(const std::string& name)
{
    // The names come from the translator with their colon and in the statement's own case, so they
    // are upper-cased and compared with it. ":data_ini" starts with ":DATA" and becomes a
    // timestamp, ":agente" a numeric.
    std::string n;
    for (char ch : name)
        n += char(std::toupper(static_cast<unsigned char>(ch)));
    if (n.compare(0, 5, ":DATA") == 0)
        return 1114;
    static const std::set<std::string> numbers = {":EMPRESA",
                                                  ":AGENTE",
                                                  ":COMISSAO",
                                                  ":ID_EQUIPE_VENDA",
                                                  ":AGRUPAMENTO",
                                                  ":CODIGO_REPRESENTANTE",
                                                  ":CODIGO_EMPRESA",
                                                  ":SEQUENCIAL_NOTA_SAIDA",
                                                  ":SEQUENCIAL_ROMANEIO"};
    // A 0 leaves the type open, and the server derives it from where the parameter stands.
    return numbers.count(n) ? 1700 : 0;
}

// Every statement of the library (the sections of the dialect tests'
// library_statements.sql) prepares on the server's schema: names, types and
// overloads resolve as PostgreSQL analyses them.
TEST_F(PgServer, EveryLibraryStatementPreparesOnTheServer)
{
    VARGO_REQUIRE_PG();
    std::ifstream f(VARGO_LIBRARY_STATEMENTS, std::ios::binary);
    ASSERT_TRUE(f) << VARGO_LIBRARY_STATEMENTS;
    std::map<std::string, std::string> sections;
    std::string line, current;
    // A line starting with "@@ " opens a section named by the rest of the line. Lines before the
    // first such header are dropped, and a name that comes again adds to its earlier text.
    while (std::getline(f, line)) {
        if (line.rfind("@@ ", 0) == 0)
            current = line.substr(3);
        else if (!current.empty())
            sections[current] += line + "\n";
    }
    sections["relatorio_comissoes"] = statementText("mainDataText");
    sections["deductions"] = statementText("deductionsText");
    // An empty or wrongly divided file would leave the loop below with almost nothing to prepare
    // and the test would pass, so a minimum number of sections is required.
    ASSERT_GE(sections.size(), 25u);
    auto c = pgtest::connect(s_db->uri("vargo") + "&password=" + kLoginPassword);
    PQsetNoticeProcessor(
        c.get(), [](void*, const char*) {}, nullptr);
    // No inline routines are set here, unlike in Server, so the calls stay in the SQL and the
    // server has to resolve each one by its name and argument types.
    ora::Translator t(ora::Target::PostgreSQL);
    t.setRoutines(dbserver::routinesWithoutArguments());
    int n = 0;
    for (const auto& [name, sql] : sections) {
        SCOPED_TRACE(name);
        const auto& r = t.translate(sql);
        for (size_t i = 0; i < r.statements.size(); ++i) {
            std::vector<Oid> types;
            for (const std::string& p : r.parameters[i])
                types.push_back(typeOfParameter(p));
            // The counter runs on across all sections, giving s1, s2 and so on. A prepared name
            // lasts for the connection, and using one twice would be an error.
            std::string stmt = std::to_string(++n);
            stmt.insert(stmt.begin(), 's');
            // Preparing parses and analyses the statement without running it, so no values are
            // needed and even the inserts and deletes leave the shared demo unchanged.
            PGresult* res = PQprepare(c.get(), stmt.c_str(), r.statements[i].c_str(), int(types.size()), types.data());
            EXPECT_EQ(PQresultStatus(res), PGRES_COMMAND_OK) << PQresultErrorMessage(res) << r.statements[i].substr(0, 2000);
            PQclear(res);
        }
    }
}

// A password can stand after the user name or as a query parameter, and both must be found. In the
// negative cases the colon after the host introduces a port, and a user given as a parameter
// brings no password with it.
TEST(PgUri, PasswordsInTheUriAreFound)
{
    EXPECT_TRUE(dbserver::isPostgresUri("postgresql://h/db"));
    EXPECT_TRUE(dbserver::isPostgresUri("postgres://h/db"));
    EXPECT_FALSE(dbserver::isPostgresUri("demo/vargo-demo.db"));
    EXPECT_TRUE(dbserver::uriHasPassword("postgresql://u:segredo@h/db"));
    EXPECT_TRUE(dbserver::uriHasPassword("postgres://h/db?sslmode=disable&password=x"));
    EXPECT_FALSE(dbserver::uriHasPassword("postgresql://u@h:5432/db?host=/tmp"));
    EXPECT_FALSE(dbserver::uriHasPassword("postgresql:///db?user=u"));
}

} // namespace
