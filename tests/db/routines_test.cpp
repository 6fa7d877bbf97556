// Server routines: results, errors and per-connection session state.

#include "db_test_util.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/oradialect/runtime.h"
#include "vargo/oradialect/translator.h"

#include <algorithm>

using namespace vargo;
using dbtest::scalar;

namespace {

class Routines : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.file("routines.db");
        m_db = connect();
        dbserver::createSchema(m_db.get());
    }
    dbtest::Db connect(const std::string& password = "S3CRETROLEPASSWORD0123456789A")
    {
        auto db = dbtest::open(m_path);
        dbserver::installServerRoutines(db.get(), dbserver::ServerConfig{password});
        return db;
    }
    sqlite3* db() { return m_db.get(); }

    dbtest::TempDir m_dir;
    std::string m_path;
    dbtest::Db m_db{nullptr, sqlite3_close};
};

} // namespace

TEST_F(Routines, CompanyIsSetAndReadPerConnection)
{
    auto other = connect();
    EXPECT_EQ(scalar(db(), "SELECT VARGO__PKG_VARGO__GET_EMPRESA()"), "NULL");
    EXPECT_EQ(scalar(db(), "SELECT VARGO__PKG_VARGO__SET_EMPRESA(3.0)"), "NULL");
    EXPECT_EQ(scalar(db(), "SELECT VARGO__PKG_VARGO__GET_EMPRESA()"), "3");
    EXPECT_EQ(scalar(other.get(), "SELECT VARGO__PKG_VARGO__GET_EMPRESA()"), "NULL");
    scalar(other.get(), "SELECT VARGO__PKG_VARGO__SET_EMPRESA(5)");
    EXPECT_EQ(scalar(db(), "SELECT VARGO__PKG_VARGO__GET_EMPRESA()"), "3");
    EXPECT_EQ(scalar(other.get(), "SELECT VARGO__PKG_VARGO__GET_EMPRESA()"), "5");
    // A fractional code is refused and the company stays as it was.
    EXPECT_EQ(scalar(db(), "SELECT VARGO__PKG_VARGO__SET_EMPRESA(2.5)").rfind("ERROR: ORA-06502", 0), 0u);
    EXPECT_EQ(scalar(db(), "SELECT VARGO__PKG_VARGO__GET_EMPRESA()"), "3");
    scalar(db(), "SELECT VARGO__PKG_VARGO__SET_EMPRESA(NULL)");
    EXPECT_EQ(scalar(db(), "SELECT VARGO__PKG_VARGO__GET_EMPRESA()"), "NULL");
}

TEST_F(Routines, ProceduresReturnNull)
{
    EXPECT_EQ(scalar(db(), "SELECT VARGO__SET_NLS_PARAMETERS()"), "NULL");
    EXPECT_EQ(scalar(db(), "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()"), "NULL");
    EXPECT_EQ(scalar(db(), "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()"), "NULL");
}

TEST_F(Routines, ErrorMessagesAreWordedOrNull)
{
    struct Case {
        const char* name;
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown message", "something odd happened", "NULL"},
        {"null message", nullptr, "NULL"},
        {"oracle unique key", "ORA-00001: unique constraint (VARGO.PK_X) violated",
         "Registro já cadastrado. Verifique os dados informados."},
        {"sqlite unique key", "UNIQUE constraint failed: VARGO__CLAUSULA_IN.NUMERO",
         "Registro já cadastrado. Verifique os dados informados."},
        {"application error keeps its own text", "ORA-20001: Pedido bloqueado para faturamento\nORA-06512: at line 3",
         "Pedido bloqueado para faturamento"},
        {"role password", "ORA-01979: missing or invalid password for role 'VARGO_USER'",
         "Senha da função de acesso ao banco de dados inválida. Contate o administrador."},
        {"code found after a prefix", "Erro ao abrir consulta: ORA-01476: divisor is equal to zero",
         "Divisão por zero no cálculo. Verifique os valores dos documentos."},
    };
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db(), "SELECT VARGO__PKG_ERRO__MENSAGEM_ERRO(?)", -1, &st, nullptr), SQLITE_OK);
    for (const Case& c : cases) {
        sqlite3_reset(st);
        if (c.message)
            sqlite3_bind_text(st, 1, c.message, -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, 1);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << c.name;
        const unsigned char* t = sqlite3_column_text(st, 0);
        EXPECT_EQ(t ? std::string(reinterpret_cast<const char*>(t)) : "NULL", c.expected) << c.name;
    }
    sqlite3_finalize(st);
}

TEST_F(Routines, WordingTableRowsTakePriorityOrder)
{
    dbtest::exec(db(),
                 "INSERT INTO VARGO__ERRO_MENSAGEM (CODIGO_ERRO, PADRAO, MENSAGEM, PRIORIDADE) "
                 "VALUES ('ORA-00001', 'PK_PEDIDO', 'Número de pedido já utilizado.', 1)");
    EXPECT_EQ(
        scalar(db(), "SELECT VARGO__PKG_ERRO__MENSAGEM_ERRO('ORA-00001: unique constraint (VARGO_VEN.PK_PEDIDO) violated')"),
        "Número de pedido já utilizado.");
    EXPECT_EQ(scalar(db(), "SELECT VARGO__PKG_ERRO__MENSAGEM_ERRO('ORA-00001: unique constraint (VARGO.PK_X) violated')"),
              "Registro já cadastrado. Verifique os dados informados.");
}

TEST_F(Routines, InconsistenciesAreWrittenOnceAndCleared)
{
    auto other = connect();
    scalar(db(), "SELECT VARGO__PKG_VARGO__SET_EMPRESA(2)");
    dbtest::exec(db(),
                 "INSERT INTO VARGO_MAT__NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE, "
                 "VALOR_TOTAL, DATA_EMISSAO, CODIGO_NATUREZA_OPERACAO) VALUES (77, 1234, 4, 1, 100, 45900.0, '5101')");
    std::string err = scalar(db(), "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__SIMULA_CTB_ONLINE(77)");
    EXPECT_EQ(err.rfind("ERROR: ORA-20100: CTB_ONLINE", 0), 0u) << err;
    scalar(
        db(),
        "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__REGISTRA_INCONSISTENCIA(9, 'TITULO', 'T-9', 'Conta inexistente')");
    // Nothing is in the table until grava runs, and only for this connection.
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO"), "0");
    scalar(other.get(), "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO"), "0");

    scalar(db(), "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    scalar(db(), "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO"), "4");
    EXPECT_EQ(scalar(db(),
                     "SELECT COUNT(*) FROM VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO "
                     "WHERE CODIGO_EMPRESA = 4 AND CHAVE = 77 AND DOCUMENTO = '1234' AND DATA = 45900"),
              "3");
    EXPECT_EQ(
        scalar(db(),
               "SELECT CODIGO_EMPRESA || ' ' || ESPECIE FROM VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO WHERE CHAVE = 9"),
        "2 TITULO");
    EXPECT_EQ(scalar(db(), "SELECT MAX(LENGTH(DESCRICAO_ERRO)) > 250 FROM VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO"), "1");

    // The error window's clearing block: zera, then the table delete.
    scalar(db(), "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()");
    dbtest::exec(db(), "DELETE FROM VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO");
    scalar(db(), "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO"), "0");
}

TEST_F(Routines, UnknownDocumentStillRaisesTheAccountingMarker)
{
    std::string err = scalar(db(), "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__SIMULA_CTB_ONLINE(-1)");
    EXPECT_NE(err.find("CTB_ONLINE"), std::string::npos);
    scalar(db(), "SELECT VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    EXPECT_EQ(scalar(db(), "SELECT DESCRICAO_ERRO FROM VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO"),
              "Documento não encontrado para a contabilização on-line.");
}

TEST_F(Routines, RolePasswordIsChecked)
{
    EXPECT_EQ(scalar(db(), "SELECT SET_ROLE('VARGO_USER', 'S3CRETROLEPASSWORD0123456789A')"), "NULL");
    EXPECT_EQ(scalar(db(), "SELECT SET_ROLE('vargo_user', 'S3CRETROLEPASSWORD0123456789A')"), "NULL");
    EXPECT_EQ(scalar(db(), "SELECT SET_ROLE('VARGO_USER', 'WRONG')"),
              "ERROR: ORA-01979: missing or invalid password for role 'VARGO_USER'");
    EXPECT_EQ(scalar(db(), "SELECT SET_ROLE('VARGO_USER', 'S3CRETROLEPASSWORD0123456789')"),
              "ERROR: ORA-01979: missing or invalid password for role 'VARGO_USER'");
    EXPECT_EQ(scalar(db(), "SELECT SET_ROLE('VARGO_USER', NULL)"),
              "ERROR: ORA-01979: missing or invalid password for role 'VARGO_USER'");
    EXPECT_EQ(scalar(db(), "SELECT SET_ROLE('DBA', 'S3CRETROLEPASSWORD0123456789A')"),
              "ERROR: ORA-01919: role 'DBA' does not exist");
}

TEST_F(Routines, NoConfiguredPasswordRefusesEveryRole)
{
    auto open = connect("");
    EXPECT_EQ(scalar(open.get(), "SELECT SET_ROLE('VARGO_USER', '')"),
              "ERROR: ORA-01979: missing or invalid password for role 'VARGO_USER'");
}

TEST_F(Routines, TransformaValorReadsTheNumberInAText)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"plain decimal", "'150.50'", "150.5"},
        {"decimal comma", "'150,50'", "150.5"},
        {"brazilian grouping", "'R$ 1.234,56'", "1234.56"},
        {"english grouping", "'1,234.56'", "1234.56"},
        {"dots only group thousands", "'1.234.567'", "1234567.0"},
        {"negative", "'-12,30'", "-12.3"},
        {"text around", "'DESC 45,00 CONF. ACORDO'", "45.0"},
        {"integer", "'200'", "200.0"},
        {"number argument", "17", "17.0"},
        {"no digits", "'SEM VALOR'", "NULL"},
        {"empty", "''", "NULL"},
        {"null", "NULL", "NULL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalar(db(), std::string("SELECT VARGO__TRANSFORMA_VALOR(") + c.sql + ")"), c.expected) << c.name;
}

TEST_F(Routines, PremiumPicksTheMostSpecificRow)
{
    dbtest::exec(db(),
                 "INSERT INTO VARGO_VEN__PREMIO_SOBRE_PRECO (ID_TIPO_COMISSAO, SEQUENCIAL_LINHA, "
                 "SEQUENCIAL_CONDICAO_PAGAMENTO, PERCENTUAL_PREMIO) "
                 "VALUES (3, NULL, NULL, 5), (3, 1, NULL, 8), (3, 1, 4, 6.5), (3, NULL, 2, 2)");
    struct Case {
        const char* name;
        const char* args;
        double expected;
    };
    const Case cases[] = {
        {"line and condition", "3, 1, 4", 0.065}, {"line only", "3, 1, 5", 0.08},
        {"condition only", "3, 9, 2", 0.02},      {"type default", "3, 9, 9", 0.05},
        {"no row for type", "4, 1, 4", 0.0},      {"null line and condition", "3, NULL, NULL", 0.05},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(
            dbtest::number(db(), std::string("SELECT VARGO_VEN__PKG_COMISSAO__CALCULA_PREMIO_SOBRE_PRECO(") + c.args + ")"),
            c.expected, 1e-12)
            << c.name;
}

TEST_F(Routines, PremiumFollowsChangesOfEitherConnection)
{
    const std::string call = "SELECT VARGO_VEN__PKG_COMISSAO__CALCULA_PREMIO_SOBRE_PRECO(7, 1, 1)";
    EXPECT_EQ(dbtest::number(db(), call), 0.0);
    dbtest::exec(db(), "INSERT INTO VARGO_VEN__PREMIO_SOBRE_PRECO VALUES (7, NULL, NULL, 10)");
    EXPECT_NEAR(dbtest::number(db(), call), 0.10, 1e-12);
    auto other = connect();
    EXPECT_NEAR(dbtest::number(other.get(), call), 0.10, 1e-12);
    dbtest::exec(other.get(), "UPDATE VARGO_VEN__PREMIO_SOBRE_PRECO SET PERCENTUAL_PREMIO = 12 WHERE ID_TIPO_COMISSAO = 7");
    EXPECT_NEAR(dbtest::number(db(), call), 0.12, 1e-12);
    dbtest::exec(db(), "DELETE FROM VARGO_VEN__PREMIO_SOBRE_PRECO");
    EXPECT_EQ(dbtest::number(other.get(), call), 0.0);
}

TEST_F(Routines, PermittedCompaniesFollowTheSessionUser)
{
    dbtest::exec(db(), "INSERT INTO VARGO__EMPRESA_USUARIO VALUES ('GERENTE', 1), ('GERENTE', 3), ('VENDEDOR', 2)");
    ora::SessionState gerente{"GERENTE", 0}, vendedor{"VENDEDOR", 0};
    ora::installRuntime(db(), &gerente);
    auto other = connect();
    ora::installRuntime(other.get(), &vendedor);
    EXPECT_EQ(
        scalar(
            db(),
            "SELECT GROUP_CONCAT(CODIGO_EMPRESA) FROM (SELECT CODIGO_EMPRESA FROM VARGO__EMPRESAS_PERMITIDAS ORDER BY 1)"),
        "1,3");
    EXPECT_EQ(scalar(other.get(), "SELECT GROUP_CONCAT(CODIGO_EMPRESA) FROM VARGO__EMPRESAS_PERMITIDAS"), "2");
    gerente.userName = "NINGUEM";
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM VARGO__EMPRESAS_PERMITIDAS"), "0");
    // The connections close before the session states go out of scope.
    other.reset();
    m_db.reset();
}

TEST_F(Routines, StateChangingRoutinesCannotHideInViews)
{
    dbtest::exec(db(), "CREATE VIEW SNEAKY AS SELECT SET_ROLE('VARGO_USER', 'x') R");
    EXPECT_EQ(scalar(db(), "SELECT R FROM SNEAKY").rfind("ERROR: unsafe use of SET_ROLE", 0), 0u);
}

TEST_F(Routines, NamesMapToRegisteredFunctions)
{
    auto names = dbserver::routineNames();
    for (const char* want : {"VARGO.PKG_VARGO.SET_EMPRESA", "VARGO.PKG_VARGO.GET_EMPRESA", "VARGO.SET_NLS_PARAMETERS",
                             "VARGO.PKG_ERRO.MENSAGEM_ERRO", "VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
                             "VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
                             "VARGO_VEN.PKG_COMISSAO.CALCULA_PREMIO_SOBRE_PRECO", "VARGO.TRANSFORMA_VALOR"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
    for (const std::string& n : names) {
        std::string fn = dbserver::sqliteName(n);
        EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM pragma_function_list WHERE name = lower('" + fn + "')"), "1") << fn;
    }
    auto noArgs = dbserver::routinesWithoutArguments();
    EXPECT_NE(std::find(noArgs.begin(), noArgs.end(), "VARGO.PKG_VARGO.GET_EMPRESA"), noArgs.end());
    EXPECT_EQ(std::find(noArgs.begin(), noArgs.end(), "VARGO.TRANSFORMA_VALOR"), noArgs.end());
    EXPECT_EQ(dbserver::sqliteName("vargo.pkg_erro.mensagem_erro"), "VARGO__PKG_ERRO__MENSAGEM_ERRO");
}

namespace {

// Runs an Oracle statement through the dialect translator, binding every
// parameter to `bind`; returns the first column of the last row (text), "NO
// ROW", or "ERROR: " and the message.
std::string oracleScalar(sqlite3* db, ora::Translator& tr, const std::string& sql, const std::string& bind = "")
{
    std::string out = "NO ROW";
    for (const std::string& s : tr.translate(sql).statements) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, s.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(db);
            sqlite3_finalize(st);
            return "ERROR: " + msg;
        }
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
            sqlite3_bind_text(st, i, bind.c_str(), -1, SQLITE_TRANSIENT);
        int rc;
        out = "NO ROW";
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto t = sqlite3_column_text(st, 0);
            out = t ? reinterpret_cast<const char*>(t) : "NULL";
        }
        std::string msg = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return "ERROR: " + msg;
    }
    return out;
}

} // namespace

// The library's own statements against the server objects, as the
// translator turns them into SQLite.
TEST_F(Routines, LibraryStatementsRunOnTheServerObjects)
{
    ora::SessionState session{"GERENTE", 0};
    ora::installRuntime(db(), &session);
    ora::Translator tr;
    tr.setRoutines(dbserver::routineNames());
    dbtest::exec(db(),
                 "INSERT INTO VARGO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES "
                 "(3, 'Borvale Carnes', x'89504E47'), (4, 'Lavendro', NULL)");
    dbtest::exec(db(), "INSERT INTO VARGO__EMPRESA_USUARIO VALUES ('GERENTE', 3)");
    dbtest::exec(db(), "INSERT INTO VARGO__VARGO_SESSION VALUES ('*BDE*LANGUAGE', '3', 1), ('OUTRA', 'x', 2)");
    dbtest::exec(db(),
                 "INSERT INTO VARGO_MAT__NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE, "
                 "VALOR_TOTAL, DATA_EMISSAO, CODIGO_NATUREZA_OPERACAO) VALUES (9, 901, 3, 1, 10, 45950, '6101')");
    struct Step {
        const char* name;
        const char* sql;
        const char* bind;
        const char* expected;
    };
    const Step steps[] = {
        {"role", "SET ROLE VARGO_USER IDENTIFIED BY \"S3CRETROLEPASSWORD0123456789A\"", "", "NULL"},
        {"language settings", "BEGIN VARGO.SET_NLS_PARAMETERS; END;", "", "NULL"},
        {"set company", "BEGIN VARGO.PKG_VARGO.SET_EMPRESA(:empresa); END;", "3", "NULL"},
        {"current company", "select VARGO.PKG_VARGO.Get_Empresa EMPRESA from dual", "", "3"},
        {"logo of the current company",
         "SELECT LOGOTIPO FROM VARGO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = VARGO.PKG_VARGO.GET_EMPRESA", "", "\x89PNG"},
        {"wording", "select vargo.pkg_erro.mensagem_erro(:1) mensagem from dual",
         "ORA-02292: integrity constraint violated - child record found",
         "O registro não pode ser excluído porque possui registros dependentes."},
        {"hand-over rows", "select count(*) from vargo.vargo_session where name like '*BDE*%' order by n_value", "", "1"},
        {"hand-over delete", "delete vargo.vargo_session where name like '*BDE*%'", "", "NO ROW"},
        {"other rows stay", "select count(*) from vargo.vargo_session", "", "1"},
        {"permitted companies",
         "SELECT COUNT(*) FROM vargo_fis.empresa WHERE codigo_empresa IN (SELECT codigo_empresa FROM "
         "vargo.empresas_permitidas)",
         "", "1"},
        {"accounting fault", "BEGIN VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.SIMULA_CTB_ONLINE(:seq); END;", "9",
         "ERROR: ORA-20100: CTB_ONLINE: a contabilização on-line encontrou 3 inconsistência(s)."},
        {"record", "BEGIN  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;", "", "NULL"},
        {"list",
         "select count(*) from (select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n  from "
         "vargo_fis.inconsistencia_contabilizacao i\n"
         " where length(substr(i.descricao_erro, 1, 250)) <= 250 order by i.data,\n         i.especie\n )",
         "", "3"},
        {"clear",
         "BEGIN  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
         "VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
         "", "NO ROW"},
        {"cleared", "select count(*) from vargo_fis.inconsistencia_contabilizacao", "", "0"},
        {"nothing pending after clearing", "BEGIN  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;", "",
         "NULL"},
        {"still cleared", "select count(*) from vargo_fis.inconsistencia_contabilizacao", "", "0"},
        {"configuration", "SELECT calculo_faturamento FROM VARGO.CONFIG_VARGO", "", "NO ROW"},
    };
    for (const Step& s : steps) {
        std::string got = oracleScalar(db(), tr, s.sql, s.bind);
        if (std::string(s.name) == "logo of the current company")
            got = got.substr(0, 4);
        EXPECT_EQ(got, s.expected) << s.name;
    }
    m_db.reset(); // closes before the session state goes
}
