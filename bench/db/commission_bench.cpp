// The two commission statements as the commission window runs them: through
// the access layer on an adopted embedded-engine connection, opened with the
// filters a user picks and fetched to the last row, on a scale-100 demo
// (about 100,000 settled sale lines).
//
// The demo takes a while to build. It is built once per run in the temporary
// directory; set VARGO_BENCH_DEMO=<file> to keep it between runs (built there
// when missing, reused as it stands otherwise — delete it after changing the
// generator, the schema or the indexes). VARGO_BENCH_SCALE overrides 100.

#include "vargo/db/database.h"
#include "vargo/db/query.h"
#include "vargo/commission/statements.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/engine/engine.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

struct Demo {
    std::string path;
    bool temporary = false;
    double busyAgent = 0;
    ~Demo()
    {
        if (temporary)
            std::filesystem::remove(path);
    }
};

int scale()
{
    const char* s = std::getenv("VARGO_BENCH_SCALE");
    return s && std::atoi(s) > 0 ? std::atoi(s) : 100;
}

double busiestAgent(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    double agent = 101;
    if (sqlite3_prepare_v2(db,
                           "SELECT V.CODIGO_REPRESENTANTE FROM VARGO_VEN__VENDA_BRUTA V "
                           "JOIN VARGO_FIN__RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_PEDIDO = V.SEQUENCIAL_PEDIDO "
                           "JOIN VARGO_FIN__TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER "
                           "WHERE T.DATA_BAIXA IS NOT NULL AND V.OPERACAO_CATEGORIA_PEDIDO = 'V' "
                           "GROUP BY V.CODIGO_REPRESENTANTE ORDER BY COUNT(*) DESC LIMIT 1",
                           -1, &st, nullptr)
            == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        agent = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return agent;
}

const Demo& demo()
{
    static const std::unique_ptr<Demo> d = [] {
        // As the program's connections run: SQLite counts no allocations
        // (set before anything here starts SQLite).
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        auto d = std::make_unique<Demo>();
        if (const char* keep = std::getenv("VARGO_BENCH_DEMO")) {
            d->path = keep;
        } else {
            d->path
                = (std::filesystem::temp_directory_path() / ("vargo-commission-bench-" + std::to_string(getpid()) + ".db"))
                      .string();
            d->temporary = true;
            std::filesystem::remove(d->path);
        }
        if (!std::filesystem::exists(d->path))
            vargo::dbserver::generateDemo(d->path, scale(), 42);
        d->busyAgent = busiestAgent(d->path);
        vargo::engine::EngineConfig cfg;
        vargo::engine::installEmbeddedEngine(cfg);
        return d;
    }();
    return *d;
}

// The texts the commission window runs.
QString statement(const QStringList& lines)
{
    return lines.join('\n');
}

// One adopted connection for every iteration of a benchmark, as the window
// keeps the host's connection.
struct Adopted {
    std::unique_ptr<vargo::db::Connection> conn;
    vargo::db::Database db;
    Adopted()
    {
        vargo::db::Connection::Options o;
        o.path = QString::fromStdString(demo().path);
        o.userName = QStringLiteral("VARGO");
        conn = vargo::db::Session::defaultSession().openConnection(o);
        db.setDatabaseName(vargo::db::kLibraryDatabase);
        db.setHandle(conn.get());
    }
    ~Adopted() { db.setHandle(nullptr); }
};

long fetchAll(vargo::db::Query& q)
{
    q.open();
    long rows = 0;
    for (; !q.eof(); q.next())
        ++rows;
    q.close();
    return rows;
}

// Main data. Args: agent (0 all, -1 the busiest), days back from the end of
// the demo period (0: the whole period).
void BM_CommissionMain(benchmark::State& state)
{
    const Demo& d = demo();
    Adopted a;
    const auto p = vargo::dbserver::demoPeriod();
    const double agent = state.range(0) < 0 ? d.busyAgent : double(state.range(0));
    const double from = state.range(1) > 0 ? p.lastSettlement - double(state.range(1)) : p.firstInvoice;
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().setText(statement(vargo::commission::sqlRelatorio()));
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(0);
    q.paramByName(QStringLiteral("AGENTE")).setAsFloat(agent);
    q.paramByName(QStringLiteral("DATA_INI")).setAsDate(from);
    q.paramByName(QStringLiteral("DATA_FIM")).setAsDate(p.lastSettlement);
    q.paramByName(QStringLiteral("COMISSAO")).setAsFloat(0);
    q.paramByName(QStringLiteral("ID_EQUIPE_VENDA")).setAsFloat(0);
    q.paramByName(QStringLiteral("AGRUPAMENTO")).setAsInteger(1);
    long rows = 0;
    for (auto _ : state)
        rows = fetchAll(q);
    state.counters["rows"] = double(rows);
    state.counters["agent"] = agent;
}
BENCHMARK(BM_CommissionMain)
    ->ArgNames({"agent", "days"})
    ->Args({0, 0})
    ->Args({-1, 0})
    ->Args({0, 30})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Deductions of one agent over the whole period. Arg: agent (-1 the busiest).
void BM_CommissionDeductions(benchmark::State& state)
{
    const Demo& d = demo();
    Adopted a;
    const auto p = vargo::dbserver::demoPeriod();
    const double agent = state.range(0) < 0 ? d.busyAgent : double(state.range(0));
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().setText(statement(vargo::commission::sqlSubRelatorio()));
    q.paramByName(QStringLiteral("CODIGO_REPRESENTANTE")).setAsFloat(agent);
    q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDateTime(p.firstInvoice);
    q.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(p.lastSettlement);
    q.paramByName(QStringLiteral("COMISSAO")).setAsFloat(0);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(0);
    long rows = 0;
    for (auto _ : state)
        rows = fetchAll(q);
    state.counters["rows"] = double(rows);
    state.counters["agent"] = agent;
}
BENCHMARK(BM_CommissionDeductions)
    ->ArgNames({"agent"})
    ->Arg(-1)
    ->Arg(112)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Deductions of every agent in turn, bound as the report binds them, the way
// a report over all agents runs the statement once per agent footer.
void BM_CommissionDeductionsEveryAgent(benchmark::State& state)
{
    demo(); // built before the connection opens
    Adopted a;
    const auto p = vargo::dbserver::demoPeriod();
    std::vector<double> agents;
    {
        vargo::db::Query list(vargo::db::kLibraryDatabase);
        list.sql().setText(QStringLiteral("SELECT CODIGO_REPRESENTANTE FROM VARGO_FIN.REPRESENTANTE ORDER BY 1"));
        for (list.open(); !list.eof(); list.next())
            agents.push_back(list.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).asFloat());
    }
    vargo::commission::FiltrosComissao f;
    f.dataInicial = p.firstInvoice;
    f.dataFinal = p.lastSettlement;
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().setText(statement(vargo::commission::sqlSubRelatorio()));
    long rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (double agent : agents) {
            vargo::commission::bindSubRelatorio(q, agent, f, true);
            rows += fetchAll(q);
        }
    }
    state.counters["rows"] = double(rows);
    state.counters["agents"] = double(agents.size());
}
BENCHMARK(BM_CommissionDeductionsEveryAgent)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
