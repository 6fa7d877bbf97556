// Each layout's mirror of 1,000 invoices of 20 items each, on a scale-10
// demo database, written as plain text and as PDF. Peak memory (VmHWM) is
// reported as a counter in MB.
//
// The demo's invoices have from 3 to 30 items, so the benchmark adds 1,000
// invoices of exactly 20 items, each a copy of a demo invoice's header,
// freight and observations with 20 product lines.

#include "mirror/espelho_host.h"

#include "vargo/db/database.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/engine/engine.h"
#include "vargo/mirror/layouts.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kNotas = 1000;
constexpr int kItens = 20;
constexpr int kPrimeiraChave = 5000000;

void exec(sqlite3* db, const std::string& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        std::string m = erro ? erro : "?";
        sqlite3_free(erro);
        throw std::runtime_error(m + " in " + sql);
    }
}

std::vector<std::string> colunas(sqlite3* db, const char* tabela)
{
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (std::string("PRAGMA table_info(") + tabela + ")").c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return out;
}

// 1,000 invoices of company 1 with 20 items, numbered from 900001, selected
// under key 1 of the selection table.
void acrescentaNotas(sqlite3* db)
{
    exec(db, "BEGIN");
    std::string lista;
    for (const std::string& c : colunas(db, "VARGO_MAT__NOTA_SAIDA")) {
        lista += lista.empty() ? "" : ", ";
        lista += c == "SEQUENCIAL_NOTA_SAIDA" ? "?1" : c == "NOTA_SAIDA" ? "?2" : c == "CODIGO_EMPRESA" ? "1" : c;
    }
    std::vector<long long> fontes;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT SEQUENCIAL_NOTA_SAIDA FROM VARGO_MAT__NOTA_SAIDA WHERE ORIGEM = 'A' ORDER BY 1", -1,
                           &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            fontes.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    if (fontes.empty())
        throw std::runtime_error("demo database without product invoices");
    sqlite3_stmt* nota = nullptr;
    sqlite3_prepare_v2(db,
                       ("INSERT INTO VARGO_MAT__NOTA_SAIDA SELECT " + lista
                        + " FROM VARGO_MAT__NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = ?3")
                           .c_str(),
                       -1, &nota, nullptr);
    sqlite3_stmt* item = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO VARGO_VEN__ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, TIPO, SEQUENCIAL_PRODUTO, "
        "CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, QUANTIDADE, PESO_LIQUIDO, VALOR_UNITARIO, TOTAL_ITEM, "
        "BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, ALIQUOTA_IPI, VALOR_IPI) "
        "SELECT ?1, ?2, 1, P.SEQUENCIAL_PRODUTO, '5101', P.CODIGO_SITUACAO_TRIBUTARIA, 12, 12 * P.PESO_LIQUIDO, 25.5, "
        "306, 306, 12, 36.72, 0, 0 FROM VARGO_VEN__PRODUTO P ORDER BY P.SEQUENCIAL_PRODUTO LIMIT 1 OFFSET ?3",
        -1, &item, nullptr);
    sqlite3_stmt* copia = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO VARGO_MAT__OBSERVACAO_NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, TIPO_OBSERVACAO, OBSERVACAO) "
        "SELECT ?1, SEQUENCIA, TIPO_OBSERVACAO, OBSERVACAO FROM VARGO_MAT__OBSERVACAO_NOTA_SAIDA WHERE "
        "SEQUENCIAL_NOTA_SAIDA = ?2",
        -1, &copia, nullptr);
    sqlite3_stmt* frete = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO VARGO_MAT__FRETE_NOTA_SAIDA SELECT ?1, TIPO_FRETE, VALOR_FRETE, BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS "
        "FROM VARGO_MAT__FRETE_NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = ?2",
        -1, &frete, nullptr);
    int produtos = 0;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM VARGO_VEN__PRODUTO", -1, &st, nullptr);
        sqlite3_step(st);
        produtos = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    exec(db, "DELETE FROM VARGO__CLAUSULA_IN WHERE CHAVE = 1");
    for (int k = 0; k < kNotas; ++k) {
        const long long chave = kPrimeiraChave + k;
        const long long fonte = fontes[size_t(k) % fontes.size()];
        auto run = [&](sqlite3_stmt* st) {
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(st);
        };
        sqlite3_bind_int64(nota, 1, chave);
        sqlite3_bind_int64(nota, 2, 900001 + k);
        sqlite3_bind_int64(nota, 3, fonte);
        run(nota);
        for (int j = 0; j < kItens; ++j) {
            sqlite3_bind_int64(item, 1, chave);
            sqlite3_bind_int(item, 2, j + 1);
            sqlite3_bind_int(item, 3, (k + j) % produtos);
            run(item);
        }
        for (sqlite3_stmt* st : {copia, frete}) {
            sqlite3_bind_int64(st, 1, chave);
            sqlite3_bind_int64(st, 2, fonte);
            run(st);
        }
        exec(db, "INSERT INTO VARGO__CLAUSULA_IN (NUMERO, CHAVE) VALUES (" + std::to_string(chave) + ", 1)");
    }
    exec(db,
         "UPDATE VARGO_MAT__NOTA_SAIDA SET TOTAL_PRODUTOS = 6120 WHERE SEQUENCIAL_NOTA_SAIDA >= "
             + std::to_string(kPrimeiraChave));
    for (sqlite3_stmt* st : {nota, item, copia, frete})
        sqlite3_finalize(st);
    exec(db, "COMMIT");
}

struct Ambiente {
    Ambiente()
    {
        static int argc = 1;
        static char nome[] = "mirror_bench";
        static char* argv[] = {nome, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        const std::string caminho = dir.filePath(QStringLiteral("demo10.db")).toStdString();
        vargo::engine::installEmbeddedEngine();
        vargo::dbserver::generateDemo(caminho, 10, 20251);
        vargo::db::Connection::Options o;
        o.path = QString::fromStdString(caminho);
        o.userName = QStringLiteral("VENDAS1");
        conexao = vargo::db::Session::defaultSession().openConnection(o);
        acrescentaNotas(conexao->native());
        base = std::make_unique<vargo::db::Database>();
        base->setDatabaseName(vargo::db::kLibraryDatabase);
        base->setHandle(conexao.get());
        janela = std::make_unique<EspelhoHost>();
        janela->abreEmpresa(1);
    }
    std::unique_ptr<QGuiApplication> app;
    QTemporaryDir dir;
    std::unique_ptr<vargo::db::Connection> conexao;
    std::unique_ptr<vargo::db::Database> base;
    std::unique_ptr<EspelhoHost> janela;
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

template <void (*layout)(vargo::mirror::TF_Espelho_Nota_Saida**)> void exporta(void* janela)
{
    layout(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(janela));
}

double picoMemoriaMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

void espelho(benchmark::State& state, void (*exportar)(void*), const char* nome, const char* extensao)
{
    Ambiente& a = ambiente();
    const QString saida = a.dir.filePath(QLatin1String(nome) + QLatin1Char('.') + QLatin1String(extensao));
    for (auto _ : state)
        imprimeEspelhoEmArquivo(exportar, *a.janela, saida);
    const int paginas = int(QFile(saida).size() > 0);
    state.counters["invoices"] = kNotas;
    state.counters["peak_MB"] = picoMemoriaMb();
    state.counters["file_KB"] = double(QFile(saida).size()) / 1024.0;
    benchmark::DoNotOptimize(paginas);
}

using namespace vargo::mirror;
BENCHMARK_CAPTURE(espelho, PalmenoTexto, exporta<ImpressaoEspelhoPalmeno>, "palmeno", "txt")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(espelho, PalmenoPdf, exporta<ImpressaoEspelhoPalmeno>, "palmeno", "pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(espelho, CorantilTexto, exporta<ImpressaoEspelhoCorantil>, "corantil", "txt")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(espelho, CorantilPdf, exporta<ImpressaoEspelhoCorantil>, "corantil", "pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(espelho, BorvaleTexto, exporta<ImpressaoEspelhoBorvale>, "borvale", "txt")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(espelho, BorvalePdf, exporta<ImpressaoEspelhoBorvale>, "borvale", "pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(espelho, LavendroTexto, exporta<ImpressaoEspelhoLavendro>, "lavendro", "txt")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(espelho, LavendroPdf, exporta<ImpressaoEspelhoLavendro>, "lavendro", "pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(espelho, TevisoTexto, exporta<ImpressaoEspelhoTeviso>, "teviso", "txt")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(espelho, TevisoPdf, exporta<ImpressaoEspelhoTeviso>, "teviso", "pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
