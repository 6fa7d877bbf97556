// Demo data: deterministic, refuses to overwrite, and holds data for every
// branch the mirrors and the commission statements take.

#include "db_test_util.h"
#include "vargo/commission/statements.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/dbserver/host_mirror_sql.h"
#include "vargo/oradialect/runtime.h"
#include "vargo/oradialect/translator.h"

#include <QImage>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <variant>

using namespace vargo;
using dbtest::scalar;

namespace {

using Summary = std::map<std::string, std::pair<long, uint64_t>>; // table -> rows, FNV-1a of content

Summary summarize(const std::string& path)
{
    auto db = dbtest::open(path);
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.get(),
                       "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", -1,
                       &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    Summary out;
    for (const std::string& t : tables) {
        uint64_t h = 1469598103934665603ull;
        long rows = 0;
        sqlite3_prepare_v2(db.get(), ("SELECT * FROM " + t + " ORDER BY rowid").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st, c));
                int n = sqlite3_column_bytes(st, c);
                for (int i = 0; i < n; ++i)
                    h = (h ^ p[i]) * 1099511628211ull;
                h = (h ^ 0xFFu) * 1099511628211ull; // column separator
            }
        }
        sqlite3_finalize(st);
        out[t] = {rows, h};
    }
    return out;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One demo database for the read-only checks of this file.
class DemoData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        m_dir = new dbtest::TempDir;
        m_path = m_dir->file("demo.db");
        dbserver::generateDemo(m_path, 1, 20251);
    }
    static void TearDownTestSuite()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    // Runs an Oracle statement through the dialect translator as the given
    // database user; binds by parameter name. Returns rows of text values.
    using Bind = std::variant<double, std::string>;
    using Row = std::map<std::string, std::string>; // column name in upper case -> text value

    static std::string upper(std::string s)
    {
        for (char& c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    static std::vector<Row> oracle(const std::string& sql, const std::string& user, const std::map<std::string, Bind>& binds)
    {
        auto db = dbtest::open(m_path);
        ora::SessionState session{user, 0};
        ora::installRuntime(db.get(), &session);
        dbserver::installServerRoutines(db.get(), {});
        ora::Translator tr;
        tr.setRoutines(dbserver::routineNames());
        std::vector<Row> rows;
        for (const std::string& s : tr.translate(sql).statements) {
            rows.clear();
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db.get(), s.c_str(), -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db.get()));
            for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
                // Parameter names match without regard to case, as in the database layer.
                std::string name = upper(std::string(sqlite3_bind_parameter_name(st, i)).substr(1));
                auto b = std::find_if(binds.begin(), binds.end(), [&](auto& kv) { return upper(kv.first) == name; });
                if (b == binds.end())
                    throw std::runtime_error("no value for parameter " + name);
                if (auto d = std::get_if<double>(&b->second))
                    sqlite3_bind_double(st, i, *d);
                else
                    sqlite3_bind_text(st, i, std::get<std::string>(b->second).c_str(), -1, SQLITE_TRANSIENT);
            }
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                Row row;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    auto t = sqlite3_column_text(st, c);
                    row[upper(sqlite3_column_name(st, c))] = t ? reinterpret_cast<const char*>(t) : "NULL";
                }
                rows.push_back(std::move(row));
            }
            std::string err = sqlite3_errmsg(db.get());
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                throw std::runtime_error("step: " + err);
        }
        db.reset();
        return rows;
    }

    static std::map<std::string, Bind> mainBinds(double agent = 0)
    {
        auto p = dbserver::demoPeriod();
        return {{"EMPRESA", 0.0},  {"AGENTE", agent},        {"DATA_INI", p.firstInvoice}, {"DATA_FIM", p.lastSettlement},
                {"COMISSAO", 0.0}, {"ID_EQUIPE_VENDA", 0.0}, {"AGRUPAMENTO", 1.0}};
    }

    static dbtest::TempDir* m_dir;
    static std::string m_path;
};

dbtest::TempDir* DemoData::m_dir = nullptr;
std::string DemoData::m_path;

} // namespace

TEST(DemoGeneration, SameSeedGivesSameContentAndOtherSeedDiffers)
{
    dbtest::TempDir dir;
    dbserver::generateDemo(dir.file("a.db"), 1, 99);
    dbserver::generateDemo(dir.file("b.db"), 1, 99);
    dbserver::generateDemo(dir.file("c.db"), 1, 100);
    Summary a = summarize(dir.file("a.db")), b = summarize(dir.file("b.db")), c = summarize(dir.file("c.db"));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_GT(a.at("VARGO_VEN__VENDA_BRUTA").first, 500);
}

TEST(DemoGeneration, LargerScaleGivesProportionallyMoreSales)
{
    dbtest::TempDir dir;
    dbserver::generateDemo(dir.file("s1.db"), 1, 5);
    dbserver::generateDemo(dir.file("s3.db"), 3, 5);
    double s1 = double(summarize(dir.file("s1.db")).at("VARGO_MAT__NOTA_SAIDA").first);
    double s3 = double(summarize(dir.file("s3.db")).at("VARGO_MAT__NOTA_SAIDA").first);
    EXPECT_GT(s3 / s1, 2.4);
    EXPECT_LT(s3 / s1, 3.2);
}

// Whatever the seed and scale, the invoices of the companies whose mirror
// prints one page fit the form's item area (Palmeno 15 lines, Borvale and
// Lavendro 22, Teviso 27), but for the one oversize invoice the demo keeps
// for each. Lines counted: every item row, a line more for each line break
// of a text row, and the Suframa discount row the item query adds.
TEST(DemoGeneration, InvoicesFitTheirMirrorItemAreaButOnePerLayout)
{
    dbtest::TempDir dir;
    for (unsigned seed : {5u, 77u}) {
        SCOPED_TRACE(seed);
        const std::string path = dir.file("area" + std::to_string(seed) + ".db");
        dbserver::generateDemo(path, 3, seed);
        auto db = dbtest::open(path);
        for (const auto& [empresa, area] : std::vector<std::pair<int, int>>{{1, 15}, {3, 22}, {4, 22}, {5, 27}}) {
            SCOPED_TRACE(empresa);
            const std::string linhas
                = "(SELECT COUNT(*) + SUM(LENGTH(COALESCE(I.OBSERVACAO_CORPO, '')) "
                  "                     - LENGTH(REPLACE(COALESCE(I.OBSERVACAO_CORPO, ''), char(13), ''))) "
                  "   FROM VARGO_VEN__ITEM_SAIDA_PRODUTO I WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA)"
                  " + (N.DESCONTO_SUFRAMA > 0)";
            EXPECT_EQ(dbtest::scalar(db.get(),
                                     "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA N WHERE N.ORIGEM = 'A' "
                                     "AND N.CODIGO_EMPRESA = "
                                         + std::to_string(empresa) + " AND " + linhas + " > " + std::to_string(area)),
                      "1");
        }
    }
}

TEST(DemoGeneration, RefusesExistingFileAndBadArguments)
{
    dbtest::TempDir dir;
    const std::string existing = dir.file("existing.db");
    {
        std::ofstream(existing) << "keep me";
    }
    try {
        dbserver::generateDemo(existing, 1, 1);
        FAIL() << "overwrote an existing file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(existing), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(existing), "keep me");

    EXPECT_THROW(dbserver::generateDemo(dir.file("zero.db"), 0, 1), std::runtime_error);
    EXPECT_FALSE(std::ifstream(dir.file("zero.db")).good());
    EXPECT_THROW(dbserver::generateDemo(dir.file("no/such/dir/x.db"), 1, 1), std::runtime_error);
}

TEST(DemoGeneration, ReportsProgressUpToHundred)
{
    dbtest::TempDir dir;
    std::vector<int> seen;
    dbserver::generateDemo(dir.file("p.db"), 1, 3, [&](int p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
    EXPECT_GE(seen.front(), 0);
}

TEST_F(DemoData, HoldsDataForEveryBranch)
{
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"logo is a PNG", "SELECT COUNT(*) FROM VARGO_FIS__EMPRESA WHERE hex(substr(LOGOTIPO,1,8)) = '89504E470D0A1A0A'"},
        {"company without logo", "SELECT COUNT(*) FROM VARGO_FIS__EMPRESA WHERE LOGOTIPO IS NULL"},
        {"business line SOAP", "SELECT COUNT(*) FROM VARGO_FIS__EMPRESA WHERE RAMO_ATIVIDADE = 'SOAP'"},
        {"company without business line", "SELECT COUNT(*) FROM VARGO_FIS__EMPRESA WHERE RAMO_ATIVIDADE IS NULL"},
        {"configuration row",
         "SELECT COUNT(*) FROM VARGO__CONFIG_VARGO WHERE CALCULO_FATURAMENTO = 'METODO_C' AND TABELA_PAUTA = 2"},
        {"invoice over 40 item rows",
         "SELECT COUNT(*) FROM (SELECT SEQUENCIAL_NOTA_SAIDA FROM VARGO_VEN__ITEM_SAIDA_PRODUTO GROUP BY 1 HAVING COUNT(*) "
         "> 40)"},
        {"invoice of exactly 10 products",
         "SELECT COUNT(*) FROM (SELECT SEQUENCIAL_NOTA_SAIDA FROM VARGO_VEN__ITEM_SAIDA_PRODUTO WHERE TIPO = 1 GROUP BY 1 "
         "HAVING COUNT(*) = 10)"},
        {"service invoice with items",
         "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA N WHERE ORIGEM = 'S' AND EXISTS (SELECT 1 FROM "
         "VARGO_MAT__ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA)"},
        {"promotional discount", "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA WHERE DESCONTO_PROMOCIONAL > 0"},
        {"granted discount", "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA WHERE DESCONTO_CONCEDIDO > 0"},
        {"CIF with freight", "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA WHERE TIPO_FRETE = 'C' AND FRETE > 0"},
        {"FOB", "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA WHERE TIPO_FRETE = 'F' AND ORIGEM = 'A'"},
        {"freight rows of every type", "SELECT COUNT(DISTINCT TIPO_FRETE) = 3 FROM VARGO_MAT__FRETE_NOTA_SAIDA"},
        {"long multi-line body observation",
         "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA WHERE LENGTH(OBSERVACOES_CORPO) > 450 AND INSTR(OBSERVACOES_CORPO, "
         "char(13,10)) > 0"},
        {"observation row over 140 characters",
         "SELECT COUNT(*) FROM VARGO_MAT__OBSERVACAO_NOTA_SAIDA WHERE LENGTH(OBSERVACAO) > 140"},
        {"multi-line observation row",
         "SELECT COUNT(*) FROM VARGO_MAT__OBSERVACAO_NOTA_SAIDA WHERE INSTR(OBSERVACAO, char(13)) > 0"},
        {"marchant or distribution observation",
         "SELECT COUNT(*) FROM VARGO_MAT__OBSERVACAO_NOTA_SAIDA WHERE TIPO_OBSERVACAO = 'M'"},
        {"blank volume species",
         "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA WHERE ORIGEM = 'A' AND TRIM(ESPECIE_VOLUMES) = ''"},
        {"tax substitution", "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA WHERE BASE_ICMS_SUBSTITUICAO > 0"},
        {"Suframa discount", "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA WHERE DESCONTO_SUFRAMA > 0"},
        {"company customer", "SELECT COUNT(*) FROM VARGO_FIN__CLIENTE WHERE TIPO_PESSOA = 'J' AND LENGTH(CGC) = 14"},
        {"person customer", "SELECT COUNT(*) FROM VARGO_FIN__CLIENTE WHERE TIPO_PESSOA = 'F' AND LENGTH(CGC) = 11"},
        {"foreign customer invoiced",
         "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA N JOIN VARGO_FIN__CLIENTE C USING (CODIGO_CLIENTE) WHERE C.TIPO_PESSOA "
         "= 'E' AND N.UF = 'EX'"},
        {"Suframa valid at emission",
         "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA N JOIN VARGO_FIN__CLIENTE C USING (CODIGO_CLIENTE) WHERE C.SUFRAMA IS "
         "NOT NULL AND N.DATA_EMISSAO <= C.DATA_VALIDADE_SUFRAMA"},
        {"Suframa expired at emission",
         "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA N JOIN VARGO_FIN__CLIENTE C USING (CODIGO_CLIENTE) WHERE C.SUFRAMA IS "
         "NOT NULL AND N.DATA_EMISSAO > C.DATA_VALIDADE_SUFRAMA"},
        {"invoice without customer state", "SELECT COUNT(*) FROM VARGO_MAT__NOTA_SAIDA WHERE UF IS NULL AND ORIGEM = 'A'"},
        {"load with driver",
         "SELECT COUNT(*) FROM VARGO_VEN__ROMANEIO R JOIN VARGO_RH__FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = "
         "R.CODIGO_MOTORISTA"},
        {"load without driver", "SELECT COUNT(*) FROM VARGO_VEN__ROMANEIO WHERE CODIGO_MOTORISTA IS NULL"},
        {"distribution load", "SELECT COUNT(*) FROM VARGO_VEN__ROMANEIO WHERE DISTRIBUICAO = 1"},
        {"marchant agent order",
         "SELECT COUNT(*) FROM VARGO_VEN__PEDIDO P JOIN VARGO_FIN__REPRESENTANTE R USING (CODIGO_REPRESENTANTE) WHERE "
         "R.ID_TIPO_COMISSAO = 3"},
        {"more than eight classifications",
         "SELECT COUNT(*) FROM (SELECT I.SEQUENCIAL_NOTA_SAIDA FROM VARGO_VEN__ITEM_SAIDA_PRODUTO I JOIN VARGO_VEN__PRODUTO "
         "P USING (SEQUENCIAL_PRODUTO) GROUP BY 1 HAVING COUNT(DISTINCT P.ID_CLASSIFICACAO_FISCAL) > 8)"},
        {"thirteen below guideline",
         "SELECT COUNT(*) FROM (SELECT I.SEQUENCIAL_NOTA_SAIDA FROM VARGO_VEN__ITEM_SAIDA_PRODUTO I JOIN "
         "VARGO_VEN__ITEM_PRECO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND P.SEQUENCIAL_TABELA_PRECO = 2 WHERE "
         "P.PRECO > I.VALOR_UNITARIO GROUP BY 1 HAVING COUNT(*) >= 13)"},
        {"text rows", "SELECT COUNT(*) FROM VARGO_VEN__ITEM_SAIDA_PRODUTO WHERE TIPO = 2 AND OBSERVACAO_CORPO IS NOT NULL"},
        {"loading-order rows", "SELECT COUNT(*) FROM VARGO_VEN__ITEM_SAIDA_PRODUTO WHERE TIPO = 3"},
        {"own billing unit",
         "SELECT COUNT(*) FROM VARGO_VEN__ITEM_SAIDA_PRODUTO WHERE CODIGO_UNIDADE_MEDIDA_FATURAM IS NOT NULL"},
        {"settled in six months or more",
         "SELECT COUNT(DISTINCT CAST((DATA_BAIXA - 45658) / 30.4 AS INTEGER)) >= 6 FROM VARGO_FIN__TITULO_RECEBER WHERE "
         "DATA_BAIXA IS NOT NULL"},
        {"open receivable", "SELECT COUNT(*) FROM VARGO_FIN__TITULO_RECEBER WHERE DATA_BAIXA IS NULL"},
        {"user who sees the team", "SELECT COUNT(*) FROM VARGO_VEN__EQUIPE_VENDA_USUARIO WHERE VISUALIZA_PEDIDO_EQUIPE = 1"},
        {"user who sees only himself",
         "SELECT COUNT(*) FROM VARGO_VEN__EQUIPE_VENDA_USUARIO U JOIN VARGO_RH__FUNCIONARIO F USING (USERNAME) JOIN "
         "VARGO_FIN__REPRESENTANTE R ON R.ID_ENTIDADE = F.ID_ENTIDADE WHERE U.VISUALIZA_PEDIDO_EQUIPE = 0"},
        {"user limited to regions",
         "SELECT COUNT(*) FROM VARGO_RH__FUNCIONARIO F WHERE VISUALIZAR_REGIOES = 0 AND EXISTS (SELECT 1 FROM "
         "VARGO_FIN__REGIAO_USUARIO R WHERE R.USUARIO = F.USERNAME)"},
        {"company filtering by region", "SELECT COUNT(*) FROM VARGO_VEN__PARAMETROS WHERE FILTRO_DIGITACAO_PEDIDO = 'R'"},
        {"agent without team",
         "SELECT COUNT(*) FROM VARGO_FIN__REPRESENTANTE R WHERE NOT EXISTS (SELECT 1 FROM VARGO_VEN__EQUIPE_VENDA_MEMBRO M "
         "WHERE M.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE)"},
        {"composition O with over-price rate",
         "SELECT COUNT(*) FROM VARGO_FIN__TIPO_COMISSAO WHERE COMPOSICAO = 'O' AND APLICAR_ALIQUOTA_SOBRE_PRECO = 1 AND "
         "ALIQUOTA_SOBREPRECO > 0"},
        {"type not paying on settlement", "SELECT COUNT(*) FROM VARGO_FIN__TIPO_COMISSAO WHERE LIQUIDACAO = 0"},
        {"account entries without order",
         "SELECT COUNT(*) FROM VARGO_FIN__CONTA_CORRENTE_AGENTE WHERE SEQUENCIAL_PEDIDO IS NULL"},
        {"commercial agreement instruction",
         "SELECT COUNT(*) FROM VARGO_FIN__INSTRUCAO_TITULO I JOIN VARGO_VEN__CONDICAO_DESCONTO D USING "
         "(CODIGO_INSTRUCAO_COBRANCA) WHERE I.SITUACAO_APROVACAO = 'A'"},
        {"brazilian amount text", "SELECT COUNT(*) FROM VARGO_FIN__INSTRUCAO_TITULO WHERE COMPLEMENTO LIKE 'R$ %,__'"},
        {"full-payment instruction",
         "SELECT COUNT(*) FROM VARGO_FIN__INSTRUCAO_TITULO I JOIN VARGO_FIN__PARAMETROS P ON P.CODIGO_INSTRUCAO_INTEGRAL = "
         "I.CODIGO_INSTRUCAO_COBRANCA"},
        {"cheque receipt with discount", "SELECT COUNT(*) FROM VARGO_FIN__RECEBIMENTO_TITULO_CHEQUE WHERE DESCONTO1 > 0"},
        {"export item freight",
         "SELECT COUNT(*) FROM VARGO_NFE__ITEM_NOTA I JOIN VARGO_MAT__NOTA_SAIDA N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL "
         "WHERE N.UF = 'EX' AND I.VALOR_FRETE > 0"},
    };
    auto db = dbtest::open(m_path);
    for (const Case& c : cases) {
        std::string got = scalar(db.get(), c.sql);
        EXPECT_TRUE(got != "0" && got.rfind("ERROR", 0) != 0 && got != "NO ROW") << c.name << ": " << got;
    }
}

TEST_F(DemoData, LogosLoadAsImages)
{
    auto db = dbtest::open(m_path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT LOGOTIPO FROM VARGO_FIS__EMPRESA WHERE LOGOTIPO IS NOT NULL", -1, &st, nullptr);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QImage img;
        EXPECT_TRUE(
            img.loadFromData(static_cast<const uchar*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0), "PNG"));
        EXPECT_EQ(img.width(), 160);
        ++n;
    }
    sqlite3_finalize(st);
    EXPECT_EQ(n, 4);
}

TEST_F(DemoData, CommissionMainDataCoversEveryComposition)
{
    const std::string sql = vargo::commission::sqlRelatorio().join('\n').toStdString();
    auto rows = oracle(sql, "VARGO", mainBinds());
    ASSERT_GT(rows.size(), 500u);
    std::set<std::string> compositions, teams;
    int withoutOrder = 0, reduced = 0, capped = 0;
    for (auto& r : rows) {
        compositions.insert(r["COMPOSICAO"]);
        teams.insert(r["CODIGO_EQUIPE_VENDA"]);
        withoutOrder += r["SEQUENCIAL_PEDIDO"] == "0";
        reduced += r["REDUZIDA"] == "*";
        capped += std::stod(r["PERCE"]) > 100 && std::stod(r["PERC"]) == 100;
        EXPECT_GT(std::stod(r["VALOR_COMISSAO"]), 0);
    }
    EXPECT_EQ(compositions, (std::set<std::string>{"N", "O", "P"}));
    EXPECT_GE(teams.size(), 4u);
    EXPECT_GT(withoutOrder, 0);
    EXPECT_GT(reduced, 0);
    EXPECT_GT(capped, 0);

    // The seller sees only himself; a user without a team sees nothing.
    std::set<std::string> agents;
    for (auto& r : oracle(sql, "VENDEDOR", mainBinds()))
        agents.insert(r["CODIGO_REPRESENTANTE"]);
    EXPECT_EQ(agents, std::set<std::string>{"101"});
    EXPECT_TRUE(oracle(sql, "CONSULTA", mainBinds()).empty());
    // The regional supervisor sees fewer lines than the administrator.
    EXPECT_LT(oracle(sql, "SUPERVISOR", mainBinds()).size(), rows.size());
}

TEST_F(DemoData, CommissionDeductionsHaveEverySource)
{
    const std::string sql = vargo::commission::sqlSubRelatorio().join('\n').toStdString();
    auto p = dbserver::demoPeriod();
    std::set<std::string> sources;
    for (int agent = 101; agent <= 112; ++agent) {
        auto rows = oracle(sql, "VARGO",
                           {{"CODIGO_REPRESENTANTE", double(agent)},
                            {"DATA_INICIAL", p.firstInvoice},
                            {"DATA_FINAL", p.lastSettlement},
                            {"CODIGO_EMPRESA", 0.0},
                            {"COMISSAO", 0.0}});
        for (auto& r : rows)
            sources.insert(r["TIPO"]);
    }
    EXPECT_EQ(sources, (std::set<std::string>{"Baixas", "Descontos", "Devoluções", "Fundersul", "Instruções"}));
}

TEST_F(DemoData, HostMirrorQueriesGiveEveryColumnTheLayoutsRead)
{
    const auto& q = dbserver::hostMirrorSql();
    {
        auto db = dbtest::open(m_path);
        // Invoices 1 (45 items, Suframa valid), 4 (21 items, text rows) and
        // the first service invoice, selected in another order than printed.
        dbtest::exec(db.get(), "DELETE FROM VARGO__CLAUSULA_IN");
        dbtest::exec(db.get(),
                     "INSERT INTO VARGO__CLAUSULA_IN (NUMERO, CHAVE) SELECT SEQUENCIAL_NOTA_SAIDA, 1 "
                     "FROM VARGO_MAT__NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA IN (4, 1) OR SEQUENCIAL_NOTA_SAIDA = "
                     "(SELECT MIN(SEQUENCIAL_NOTA_SAIDA) FROM VARGO_MAT__NOTA_SAIDA WHERE ORIGEM = 'S')");
        dbtest::exec(db.get(), "INSERT INTO VARGO__CLAUSULA_IN (NUMERO, CHAVE) VALUES (2, 7)"); // another key: ignored
    }
    const std::string header = q.imprimeNota
        + "\n AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM VARGO.CLAUSULA_IN WHERE CHAVE = 1)"
        + "\n ORDER BY NOTA_SAIDA.NOTA_SAIDA";
    auto heads = oracle(header, "VARGO", {});
    ASSERT_EQ(heads.size(), 3u);
    const char* headerColumns[] = {"EMPRESA",
                                   "EMDERECO",
                                   "CIDADE",
                                   "CNPJ",
                                   "INSCRICAO_ESTADUAL",
                                   "NOTA_SAIDA",
                                   "SEQUENCIAL_NOTA_SAIDA",
                                   "CODIGO_EMPRESA",
                                   "DESCRICAO_NATUREZA_OPERACAO",
                                   "CODIGO_NATUREZA_OPERACAO",
                                   "NOME_CLIENTE",
                                   "TIPO_PESSOA",
                                   "CGC_CLIENTE",
                                   "DATA_EMISSAO",
                                   "DATA_SAIDA",
                                   "ENDERECO_CLIENTE",
                                   "BAIRRO_CLIENTE",
                                   "CEP_CLIENTE",
                                   "CIDADE_CLIENTE",
                                   "FONE_CLIENTE",
                                   "UF_CLIENTE",
                                   "INSCRICAO_ESTADUAL_CLIENTE",
                                   "SELO_FISCAL",
                                   "ORIGEM",
                                   "DESCONTO_PROMOCIONAL",
                                   "DESCONTO_CONCEDIDO",
                                   "VALOR_TOTAL",
                                   "TOTAL_PRODUTOS",
                                   "BASE_ICMS",
                                   "IMPOSTO_ICMS",
                                   "BASE_ICMS_SUBSTITUICAO",
                                   "IMPOSTO_ICMS_SUBSTITUICAO",
                                   "VALOR_TOTAL_IPI",
                                   "FRETE",
                                   "DESPESAS_ACESSORIAS",
                                   "DESTACA_ICMS",
                                   "CATEGORIA_SEROSA",
                                   "CALCULA_ICMS_SOBRE_FRETE",
                                   "RAZAO_SOCIAL_TRANSPORTADORA",
                                   "TIPO_FRETE",
                                   "PLACA_VEICULO",
                                   "CGC_TRANSPORTADORA",
                                   "ENDERECO_TRANSPORTADORA",
                                   "CIDADE_TRANSPORTADORA",
                                   "UF_TRANSPORTADORA",
                                   "INSCRICAO_ESTADUAL_TRANSP",
                                   "QUANTIDADE_VOLUMES",
                                   "ESPECIE_VOLUMES",
                                   "MARCA",
                                   "PESO_BRUTO",
                                   "PESO_LIQUIDO",
                                   "OBSERVACOES",
                                   "OBSERVACOES_CORPO",
                                   "DADOS_PEDIDO",
                                   "SEQUENCIAL_ROMANEIO",
                                   "DATAS_VENCIMENTO",
                                   "REPRESENTANTE_FANTASIA",
                                   "NOME_FANTAZIA",
                                   "SUFRAMA",
                                   "DATA_VALIDADE_SUFRAMA",
                                   "ORDEM_CARREGAMENTO",
                                   "MENOR_ORDEM_CARREGAMENTO"};
    for (const char* c : headerColumns)
        EXPECT_TRUE(heads[0].count(c)) << "header column " << c;
    for (size_t i = 1; i < heads.size(); ++i)
        EXPECT_LE(std::stoi(heads[i - 1]["NOTA_SAIDA"]), std::stoi(heads[i]["NOTA_SAIDA"])) << "printed in invoice order";

    const char* itemColumns[] = {"CODIGO_PRODUTO",
                                 "DESCRICAO",
                                 "NCM",
                                 "CODIGO_CLASSIFICACAO",
                                 "CODIGO_SITUACAO_TRIBUTARIA",
                                 "CODIGO_UNIDADE_MEDIDA",
                                 "CODIGO_UNIDADE_MEDIDA_FATURAM",
                                 "QUANTIDADE",
                                 "PESO_LIQUIDO",
                                 "VALOR_UNITARIO",
                                 "TOTAL_ITEM",
                                 "ALIQUOTA_ICMS",
                                 "ALIQUOTA_IPI",
                                 "VALOR_IPI",
                                 "DESCONTO_SUFRAMA",
                                 "OBSERVACOES_CORPO",
                                 "TOTAL_PRODUTOS",
                                 "TIPO_FRETE",
                                 "SEQUENCIAL_PRODUTO",
                                 "TIPO",
                                 "OBSERVACAO_CORPO"};
    int discountRows = 0;
    std::set<std::string> billingUnits;
    for (auto& h : heads) {
        const double seq = std::stod(h["SEQUENCIAL_NOTA_SAIDA"]);
        const bool fromOrder = h["ORIGEM"] == "A";
        auto items = oracle(fromOrder ? q.itemNotaMetodoC : q.itemNotaServico, "VARGO", {{"sequencial_nota_saida", seq}});
        ASSERT_FALSE(items.empty()) << "invoice " << seq;
        for (const char* c : itemColumns)
            EXPECT_TRUE(items[0].count(c)) << "item column " << c;
        for (auto& it : items) {
            EXPECT_EQ(it["TOTAL_PRODUTOS"], items[0]["TOTAL_PRODUTOS"]);
            billingUnits.insert(it["CODIGO_UNIDADE_MEDIDA_FATURAM"]);
            discountRows += it["DESCRICAO"] == "DESCONTO ICMS SUFRAMA" && std::stod(it["DESCONTO_SUFRAMA"]) > 0;
            if (it["DESCRICAO"] == "DESCONTO ICMS SUFRAMA") {
                EXPECT_EQ(std::stod(it["TOTAL_ITEM"]), 0) << "the discount travels in DESCONTO_SUFRAMA only";
            }
        }
        if (seq == 1) {
            EXPECT_EQ(items.size(), 48u); // 45 products, a text row, a loading-order row, the Suframa discount
        }

        auto obs = oracle(q.observacaoMetodoC, "VARGO", {{"sequencial_nota_saida", seq}});
        for (auto& o : obs)
            EXPECT_LE(o["OBSERVACAO"].size(), 450u * 2); // 450 characters of UTF-8
        oracle(q.observacaoMarchant, "VARGO", {{"sequencial_nota_saida", seq}});
        auto weight = oracle(q.pesoNota, "VARGO", {{"sequencial_nota_saida", seq}});
        ASSERT_EQ(weight.size(), 1u);
        auto ufs = oracle(q.pesquisaEmpresa, "VARGO",
                          {{"codigo_empresa", std::stod(h["CODIGO_EMPRESA"])}, {"sequencial_nota_saida", seq}});
        ASSERT_EQ(ufs.size(), 1u);
        EXPECT_TRUE(ufs[0].count("UF_EMPRESA") && ufs[0].count("UF_NOTA"));
        if (fromOrder) {
            auto summary = oracle(q.resumo, "VARGO", {{"Sequencial_nota_saida", seq}});
            ASSERT_FALSE(summary.empty());
            for (const char* c : {"CODIGO_NATUREZA_OPERACAO", "BASE_CALCULO", "OBSERVACAO", "IMPOSTO_DEBITADO", "ALIQUOTA"})
                EXPECT_TRUE(summary[0].count(c)) << c;
            auto freight
                = oracle(q.frete, "VARGO", {{"sequencial_nota_saida", seq}, {"TIPO_FRETE", items.front()["TIPO_FRETE"]}});
            ASSERT_EQ(freight.size(), 1u) << "freight of type " << items.front()["TIPO_FRETE"];
            EXPECT_TRUE(freight[0].count("ALIQUOTA_ICMS"));
            const double load = std::stod(h["SEQUENCIAL_ROMANEIO"]);
            EXPECT_EQ(oracle(q.verificaMarchant, "VARGO", {{"sequencial_romaneio", load}}).size(), 1u);
            auto dist = oracle(q.verificaDistribuicao, "VARGO", {{"sequencial_romaneio", load}});
            ASSERT_EQ(dist.size(), 1u);
            EXPECT_TRUE(dist[0]["QUANTIDADE"] == "0" || dist[0]["QUANTIDADE"] == "1");
        }
    }
    EXPECT_EQ(discountRows, 2); // invoices 1 and 4 go to a customer with a valid Suframa enrolment
    // Marchant and distribution loads print their observations cut at 145
    // characters (the others at 450).
    auto longer = oracle("SELECT MIN(SEQUENCIAL_NOTA_SAIDA) S FROM VARGO_MAT.OBSERVACAO_NOTA_SAIDA "
                         "WHERE LENGTH(OBSERVACAO) > 145 AND TIPO_OBSERVACAO IN ('F', 'M')",
                         "VARGO", {});
    ASSERT_EQ(longer.size(), 1u);
    size_t longest = 0;
    for (auto& o : oracle(q.observacaoMarchant, "VARGO", {{"sequencial_nota_saida", std::stod(longer[0]["S"])}}))
        longest = std::max<size_t>(longest, static_cast<size_t>(QString::fromStdString(o["OBSERVACAO"]).size()));
    EXPECT_EQ(longest, 145u);
    EXPECT_TRUE(billingUnits.count("NULL") && billingUnits.count("CX")) << "items with and without a billing unit";
    auto params = oracle(q.parametros, "VARGO", {{"codigo_empresa", 1.0}});
    ASSERT_EQ(params.size(), 1u);
    for (const char* c : {"UTILIZA_SELO_FISCAL", "PERCENTUAL_BASE", "IMPRIME_IPI_NOTA", "IMPRIME_FRETE_NOTA"})
        EXPECT_TRUE(params[0].count(c)) << c;
    auto browse = oracle(q.notaSaida, "VARGO", {{"codigo_empresa", 2.0}});
    ASSERT_FALSE(browse.empty());
    std::set<std::string> codes;
    for (auto& b : browse)
        codes.insert(b["TIPO_FRETE"]);
    EXPECT_TRUE(codes.count("C") && codes.count("F"));
}
