// Report export throughput on 1,000,000 rows × 20 columns read straight from
// the database (the streaming row source):
//   CSV   against `sqlite3 -csv` on the same query (goal: at most 1.5× its time);
//   XLSX  against python3-openpyxl in write-only mode on the same rows
//         (goal: at least 10× faster), peak resident memory under 100 MB.
// The reference programs run as child processes; their wall time is reported
// as manual time. Arguments: the row count (default table of 1,000,000).

#include "../../../tests/support/engine_db.h"

#include "vargo/forms/report_export.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/resource.h>

namespace {

using namespace vargo::forms::exporta;

constexpr int kRows = 1000000;

// One database for every benchmark: 20 columns, five each of integers,
// decimals, texts and dates.
struct BenchDb {
    BenchDb()
    {
        db = std::make_unique<EngineDb>();
        QStringList cols, exprs;
        for (int i = 0; i < 5; ++i) {
            cols << QStringLiteral("I%1 INTEGER").arg(i) << QStringLiteral("F%1 NUMBER(14,2)").arg(i)
                 << QStringLiteral("T%1 VARCHAR2(40)").arg(i) << QStringLiteral("D%1 DATE").arg(i);
            exprs << QStringLiteral("x * %1").arg(i + 1) << QStringLiteral("round(x * 1.37 + %1, 2)").arg(i)
                  << QStringLiteral("'Texto ' || x || ' coluna %1'").arg(i) << QStringLiteral("45000 + (x % 3650)");
        }
        db->connection().execNative(QStringLiteral("CREATE TABLE BENCH (%1);"
                                                   "INSERT INTO BENCH WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                                                   "SELECT x + 1 FROM c WHERE x < %2) SELECT %3 FROM c;")
                                        .arg(cols.join(','))
                                        .arg(kRows)
                                        .arg(exprs.join(',')));
        // The engine maps up to 256 MiB of the file and keeps a 64 MiB page
        // cache, which would show in the resident size of any reader; the
        // peak counted here is the export's own.
        db->connection().execNative(QStringLiteral("PRAGMA mmap_size = 0; PRAGMA cache_size = -2000;"));
    }
    std::unique_ptr<EngineDb> db;
};

BenchDb& benchDb()
{
    static BenchDb b;
    return b;
}

QString select(int64_t rows)
{
    return QStringLiteral("select * from bench where rowid <= %1").arg(rows);
}

// CPU seconds used by finished child processes so far (user + system).
double childCpu()
{
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec)
        + static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

double peakMb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_CsvExport(benchmark::State& state)
{
    BenchDb& b = benchDb();
    QTemporaryDir dir;
    std::vector<CsvColumn> map;
    const auto probe = fromSql(b.db->connection(), select(1));
    for (const auto& c : probe->columns())
        map.push_back({c.fieldName, c.fieldName});
    for (auto _ : state) {
        auto rows = fromSql(b.db->connection(), select(state.range(0)));
        benchmark::DoNotOptimize(writeCsv(*rows, dir.filePath("out.csv"), map));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Sqlite3Csv(benchmark::State& state)
{
    BenchDb& b = benchDb();
    QTemporaryDir dir;
    const double cpu0 = childCpu();
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(dir.filePath("out.csv"));
        const auto t0 = std::chrono::steady_clock::now();
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), b.db->path(), select(state.range(0))});
        p.waitForFinished(-1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (p.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["child_cpu_s"] = (childCpu() - cpu0) / static_cast<double>(state.iterations());
}

void BM_XlsxExport(benchmark::State& state)
{
    BenchDb& b = benchDb();
    QTemporaryDir dir;
    for (auto _ : state) {
        auto rows = fromSql(b.db->connection(), select(state.range(0)));
        TypedSheetOptions o;
        o.emptySheets = 0;
        benchmark::DoNotOptimize(writeTypedSheet(*rows, dir.filePath("out.xlsx"), o));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["peak_rss_MB"] = peakMb();
}

// The same rows, the same typing (numbers, dates, texts), written by
// openpyxl's write-only workbook.
const char* const kOpenpyxl = R"PY(
import sys, sqlite3, datetime, openpyxl
from openpyxl.cell import WriteOnlyCell
db = sqlite3.connect(sys.argv[1])
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Relatório")
cur = db.execute(sys.argv[2])
names = [d[0] for d in cur.description]
ws.append(names)
base = datetime.datetime(1899, 12, 30)
dates = [i for i, n in enumerate(names) if n.startswith("D")]
for row in cur:
    row = list(row)
    for i in dates:
        row[i] = base + datetime.timedelta(days=row[i])
    ws.append(row)
wb.save(sys.argv[3])
)PY";

void BM_OpenpyxlWriteOnly(benchmark::State& state)
{
    BenchDb& b = benchDb();
    QTemporaryDir dir;
    const double cpu0 = childCpu();
    for (auto _ : state) {
        QProcess p;
        const auto t0 = std::chrono::steady_clock::now();
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromUtf8(kOpenpyxl), b.db->path(), select(state.range(0)),
                 dir.filePath("out.xlsx")});
        p.waitForFinished(-1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (p.exitCode() != 0)
            state.SkipWithError(p.readAllStandardError().constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["child_cpu_s"] = (childCpu() - cpu0) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_CsvExport)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite3Csv)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_XlsxExport)->Arg(200000)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(1);
// openpyxl needs minutes for the full table (about 9 on the build machine);
// --benchmark_filter='OpenpyxlWriteOnly/200000$' is the quick look.
BENCHMARK(BM_OpenpyxlWriteOnly)->Arg(200000)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
