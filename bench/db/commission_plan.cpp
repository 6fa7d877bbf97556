// Prints the commission statements as the translator hands them to SQLite and
// SQLite's query plan for each: the tool used to read what the bench measures.
//   db_commission_plan <demo.db> [out-dir]
// writes <out-dir>/commission_{main,deductions}.{sql,plan}.
//   db_commission_plan <demo.db> --plan <file.sql>
// prints the plan of an already translated statement.
//   db_commission_plan <demo.db> --pg
// prints a psql script that explains both statements, as translated for
// PostgreSQL, with the benchmark's filters (all agents; agent 1 for the
// deductions), on a server database of the demo.
//   db_commission_plan <demo.db> --time <file.sql> [agent [--rows]]
// runs an already translated statement (a variant being tried) with the
// filters of the benchmark (whole demo period, all agents or one) and prints
// its rows and time.

#include "vargo/commission/statements.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/dbserver/pg_server.h"
#include "vargo/oradialect/runtime.h"
#include "vargo/oradialect/translator.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string plan(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK)
        return std::string("prepare failed: ") + sqlite3_errmsg(db) + "\n";
    std::map<int, int> depth{{0, 0}};
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int id = sqlite3_column_int(st, 0);
        const int parent = sqlite3_column_int(st, 1);
        depth[id] = depth[parent] + 1;
        out += std::string(size_t(2 * depth[id]), ' ') + reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + "\n";
    }
    sqlite3_finalize(st);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: db_commission_plan <demo.db> [out-dir]\n";
        return 2;
    }
    const bool timing = argc > 3 && std::string(argv[2]) == "--time";
    const std::string outDir = argc > 2 && !timing ? argv[2] : ".";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::cerr << "cannot open " << argv[1] << "\n";
        return 1;
    }
    vargo::ora::SessionState session{"VARGO", 0};
    vargo::ora::installRuntime(db, &session);
    vargo::dbserver::installServerRoutines(db, {});
    vargo::ora::Translator tr;
    tr.setRoutines(vargo::dbserver::routineNames());
    if (argc > 2 && std::string(argv[2]) == "--pg") {
        // A psql script: each statement prepared as PostgreSQL gets it, then
        // EXPLAIN (ANALYZE, BUFFERS) with the benchmark's filters.
        vargo::ora::Translator pg(vargo::ora::Target::PostgreSQL);
        pg.setRoutines(vargo::dbserver::routineNames());
        pg.setInlineRoutines(vargo::dbserver::postgresInlineRoutines());
        const auto period = vargo::dbserver::demoPeriod();
        const std::pair<const char*, QStringList> statements[]
            = {{"main", vargo::commission::sqlRelatorio()}, {"deductions", vargo::commission::sqlSubRelatorio()}};
        for (const auto& [name, lines] : statements) {
            const auto& t = pg.translate(lines.join('\n').toStdString());
            std::string types, values;
            for (const std::string& n : t.parameters.back()) {
                const bool date = n.rfind(":DATA_", 0) == 0;
                const double v = n == ":DATA_INI" || n == ":DATA_INICIAL" ? period.firstInvoice
                    : date                                                ? period.lastSettlement
                    : n == ":AGRUPAMENTO"                                 ? 1
                    : n == ":CODIGO_REPRESENTANTE"                        ? 1
                                                                          : 0;
                types += std::string(types.empty() ? "" : ", ") + (date ? "timestamp" : "int8");
                values += std::string(values.empty() ? "" : ", ")
                    + (date ? "timestamp '1899-12-30' + interval '1 day' * " + std::to_string(v)
                            : std::to_string(int64_t(v)));
            }
            std::cout << "PREPARE " << name << "(" << types << ") AS " << t.statements.back() << ";\n"
                      << "EXPLAIN (ANALYZE, BUFFERS) EXECUTE " << name << "(" << values << ");\n";
        }
        sqlite3_close(db);
        return 0;
    }
    if (argc > 3 && std::string(argv[2]) == "--plan") {
        std::cout << plan(db, readFile(argv[3]));
        sqlite3_close(db);
        return 0;
    }
    if (timing) {
        const std::string sql = readFile(argv[3]);
        const double agent = argc > 4 ? std::atof(argv[4]) : 0;
        const auto period = vargo::dbserver::demoPeriod();
        sqlite3_exec(db, "PRAGMA cache_size = -65536; PRAGMA temp_store = MEMORY; PRAGMA mmap_size = 268435456", nullptr,
                     nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::cerr << sqlite3_errmsg(db) << "\n";
            return 1;
        }
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
            const std::string n = sqlite3_bind_parameter_name(st, i);
            const double v = n == ":DATA_INI" || n == ":DATA_INICIAL" ? period.firstInvoice
                : n == ":DATA_FIM" || n == ":DATA_FINAL"              ? period.lastSettlement
                : n == ":AGRUPAMENTO"                                 ? 1
                : n == ":AGENTE" || n == ":CODIGO_REPRESENTANTE"      ? agent
                                                                      : 0;
            sqlite3_bind_double(st, i, v);
        }
        // --rows after the agent prints every row (columns joined by tabs), to
        // compare what two variants return.
        const bool printRows = argc > 5 && std::string(argv[5]) == "--rows";
        long rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            if (!printRows)
                continue;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* t = sqlite3_column_text(st, c);
                std::cout << (c ? "\t" : "") << (t ? reinterpret_cast<const char*>(t) : "<null>");
            }
            std::cout << "\n";
        }
        std::cout << "vm steps " << sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0) << ", full-scan steps "
                  << sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) << ", sorts "
                  << sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 0) << ", automatic-index rows "
                  << sqlite3_stmt_status(st, SQLITE_STMTSTATUS_AUTOINDEX, 0) << "\n";
        sqlite3_finalize(st);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::cout << rows << " rows, " << wall * 1000 << " ms wall, " << double(std::clock() - c0) * 1000 / CLOCKS_PER_SEC
                  << " ms CPU\n";
        sqlite3_close(db);
        return 0;
    }
    const std::pair<const char*, QStringList> statements[]
        = {{"commission_main", vargo::commission::sqlRelatorio()},
           {"commission_deductions", vargo::commission::sqlSubRelatorio()}};
    for (const auto& [name, lines] : statements) {
        const std::string sql = tr.translate(lines.join('\n').toStdString()).statements.back();
        std::ofstream(outDir + "/" + name + ".sql") << sql << "\n";
        const std::string p = plan(db, sql);
        std::ofstream(outDir + "/" + name + ".plan") << p;
        std::cout << "== " << name << "\n" << p;
    }
    sqlite3_close(db);
    return 0;
}
