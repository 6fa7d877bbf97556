// Tables, views, indexes and error wordings of the host database, described
// once and written for each engine.
//
// Columns are declared with Oracle's types. On SQLite, Oracle SCHEMA.NAME is
// stored as SCHEMA__NAME and the declared types tell the database access
// layer how to read a column: DATE (days since 1899-12-30 as REAL),
// NUMBER(p,s) / INTEGER, VARCHAR2(n), BLOB. On PostgreSQL the schemas are
// real schemas, names are Oracle's upper-case names (quoted), and the types
// become timestamp(0), numeric, bigint, varchar and bytea. Views are Oracle
// queries, written for each engine by the translator. Every statement uses
// IF NOT EXISTS / OR IGNORE (OR REPLACE for views on PostgreSQL) so running
// the schema twice changes nothing.

#include "vargo/dbserver/dbserver.h"
#include "schema_p.h"
#include "sqlite_util_p.h"

#include "vargo/oradialect/translator.h"

#include <sqlite3.h>

#include <set>

namespace vargo::dbserver {
namespace {

// One object of the schema.
struct Object {
    enum Kind {
        Dual, // Oracle's one-row table
        Table, // text: column definitions and table constraints
        SessionTable, // a table whose rows belong to one database session
        Index, // text: "TABLE (COLUMNS)"
        UniqueIndex,
        SessionIndex, // an index of a session table
        ServerIndex, // an index the server's plans need and the file's do not
        View, // text: the Oracle query
    } kind;
    const char* schema;
    const char* name;
    const char* text;
};

// One statement per entry so an error names the statement that failed.
const Object kObjects[] = {
    // ---- VARGO: shared objects --------------------------------------------------
    // Oracle's one-row table; our translator may drop "FROM DUAL", but statements
    // that keep it still work.
    {Object::Dual, "", "DUAL", ""},
    // Selection the host writes before a mirror export (CHAVE 1 = selected invoices).
    {Object::SessionTable, "VARGO", "CLAUSULA_IN", R"(
    NUMERO NUMBER NOT NULL,
    CHAVE  NUMBER NOT NULL)"},
    {Object::SessionIndex, "VARGO", "CLAUSULA_IN_I1", "CLAUSULA_IN (CHAVE, NUMERO)"},
    // System configuration: one row (the demo writes it; an empty table is legal).
    {Object::Table, "VARGO", "CONFIG_VARGO", R"(
    CALCULO_FATURAMENTO VARCHAR2(20),
    TABELA_PAUTA        INTEGER,
    NOME_SISTEMA        VARCHAR2(60),
    VERSAO_BANCO        VARCHAR2(20))"},
    // Hand-over rows the host writes before DBSync.
    {Object::SessionTable, "VARGO", "VARGO_SESSION", R"(
    NAME    VARCHAR2(200) NOT NULL,
    C_VALUE VARCHAR2(4000),
    N_VALUE NUMBER)"},
    // Companies each database user may work with.
    {Object::Table, "VARGO", "EMPRESA_USUARIO", R"(
    USERNAME       VARCHAR2(30) NOT NULL,
    CODIGO_EMPRESA INTEGER NOT NULL,
    PRIMARY KEY (USERNAME, CODIGO_EMPRESA))"},
    // The session user is Oracle's USER, which the dialect runtime provides as
    // ORA_USER() on every connection that runs translated statements.
    {Object::View, "VARGO", "EMPRESAS_PERMITIDAS", R"(SELECT CODIGO_EMPRESA, USERNAME
      FROM VARGO.EMPRESA_USUARIO
     WHERE USERNAME = USER)"},
    // Wording of raw error messages for VARGO.PKG_ERRO.MENSAGEM_ERRO. A row
    // matches when the message contains CODIGO_ERRO (if given) and PADRAO (if
    // given); the lowest PRIORIDADE wins. "%s" in MENSAGEM is replaced by the
    // message text after its "ORA-nnnnn: " prefix.
    {Object::Table, "VARGO", "ERRO_MENSAGEM", R"(
    SEQUENCIAL  INTEGER PRIMARY KEY,
    CODIGO_ERRO VARCHAR2(20),
    PADRAO      VARCHAR2(200),
    MENSAGEM    VARCHAR2(2000) NOT NULL,
    PRIORIDADE  INTEGER DEFAULT 100 NOT NULL)"},

    // ---- VARGO_FIS: companies, fiscal tables ------------------------------------
    {Object::Table, "VARGO_FIS", "EMPRESA", R"(
    CODIGO_EMPRESA     INTEGER PRIMARY KEY,
    RAZAO_SOCIAL       VARCHAR2(100) NOT NULL,
    NOME_FANTASIA      VARCHAR2(60),
    RAMO_ATIVIDADE     VARCHAR2(30),
    ENDERECO           VARCHAR2(100),
    BAIRRO             VARCHAR2(60),
    CIDADE             VARCHAR2(60),
    UF                 VARCHAR2(2),
    CEP                VARCHAR2(9),
    FONE               VARCHAR2(20),
    CNPJ               VARCHAR2(18),
    INSCRICAO_ESTADUAL VARCHAR2(20),
    LOGOTIPO           BLOB)"},
    {Object::Table, "VARGO_FIS", "INCONSISTENCIA_CONTABILIZACAO", R"(
    SEQUENCIAL     INTEGER PRIMARY KEY,
    CODIGO_EMPRESA INTEGER,
    DATA           DATE,
    CHAVE          NUMBER,
    ESPECIE        VARCHAR2(40),
    DOCUMENTO      VARCHAR2(40),
    DESCRICAO_ERRO VARCHAR2(4000))"},
    {Object::Table, "VARGO_FIS", "CLASSIFICACAO_FISCAL", R"(
    ID_CLASSIFICACAO_FISCAL INTEGER PRIMARY KEY,
    CODIGO_CLASSIFICACAO    VARCHAR2(10) NOT NULL,
    CODIGO_NCM              VARCHAR2(10) NOT NULL,
    DESCRICAO               VARCHAR2(100))"},
    {Object::Table, "VARGO_FIS", "NATUREZA_OPERACAO", R"(
    CODIGO_NATUREZA_OPERACAO VARCHAR2(10) PRIMARY KEY,
    DESCRICAO                VARCHAR2(100) NOT NULL,
    OBSERVACAO               VARCHAR2(60))"},

    // ---- VARGO_RH ----------------------------------------------------------------
    {Object::Table, "VARGO_RH", "FUNCIONARIO", R"(
    CODIGO_FUNCIONARIO INTEGER PRIMARY KEY,
    NOME               VARCHAR2(100) NOT NULL,
    USERNAME           VARCHAR2(30),
    ID_ENTIDADE        INTEGER,
    VISUALIZAR_REGIOES INTEGER DEFAULT 0 NOT NULL,
    CARGO              VARCHAR2(40))"},
    {Object::Index, "VARGO_RH", "FUNCIONARIO_I1", "FUNCIONARIO (USERNAME)"},

    // ---- VARGO_VEN: sales ---------------------------------------------------------
    {Object::Table, "VARGO_VEN", "PARAMETROS", R"(
    CODIGO_EMPRESA          INTEGER PRIMARY KEY,
    FILTRO_DIGITACAO_PEDIDO VARCHAR2(1),
    UTILIZA_SELO_FISCAL     INTEGER DEFAULT 0,
    PERCENTUAL_BASE         NUMBER(7,2) DEFAULT 0,
    IMPRIME_IPI_NOTA        INTEGER DEFAULT 0,
    IMPRIME_FRETE_NOTA      INTEGER DEFAULT 0)"},
    {Object::Table, "VARGO_VEN", "ENTIDADE", R"(
    ID_ENTIDADE   INTEGER PRIMARY KEY,
    NOME          VARCHAR2(100) NOT NULL,
    TIPO_ENTIDADE VARCHAR2(1))"},
    {Object::View, "VARGO_VEN", "V_ENTIDADE", R"(SELECT ID_ENTIDADE, NOME, TIPO_ENTIDADE FROM VARGO_VEN.ENTIDADE)"},
    {Object::Table, "VARGO_VEN", "EQUIPE_VENDA", R"(
    ID_EQUIPE_VENDA     INTEGER PRIMARY KEY,
    CODIGO_EQUIPE_VENDA VARCHAR2(10) NOT NULL,
    DESCRICAO           VARCHAR2(60) NOT NULL)"},
    {Object::Table, "VARGO_VEN", "EQUIPE_VENDA_MEMBRO", R"(
    ID_EQUIPE_VENDA      INTEGER NOT NULL,
    CODIGO_REPRESENTANTE INTEGER NOT NULL,
    PRIMARY KEY (ID_EQUIPE_VENDA, CODIGO_REPRESENTANTE))"},
    // The team is in the index so that the commission statements, which
    // look up every line's agent, find it without reading the table.
    {Object::Index, "VARGO_VEN", "EQUIPE_VENDA_MEMBRO_I1", "EQUIPE_VENDA_MEMBRO (CODIGO_REPRESENTANTE, ID_EQUIPE_VENDA)"},
    {Object::Table, "VARGO_VEN", "EQUIPE_VENDA_USUARIO", R"(
    ID_EQUIPE_VENDA         INTEGER NOT NULL,
    USERNAME                VARCHAR2(30) NOT NULL,
    VISUALIZA_PEDIDO_EQUIPE INTEGER DEFAULT 0 NOT NULL,
    PRIMARY KEY (ID_EQUIPE_VENDA, USERNAME))"},
    {Object::Index, "VARGO_VEN", "EQUIPE_VENDA_USUARIO_I1", "EQUIPE_VENDA_USUARIO (USERNAME)"},
    {Object::Table, "VARGO_VEN", "LINHA_PRODUTO", R"(
    SEQUENCIAL_LINHA INTEGER PRIMARY KEY,
    DESCRICAO        VARCHAR2(60) NOT NULL)"},
    {Object::Table, "VARGO_VEN", "PRODUTO", R"(
    SEQUENCIAL_PRODUTO          INTEGER PRIMARY KEY,
    CODIGO_PRODUTO              INTEGER NOT NULL,
    DESCRICAO                   VARCHAR2(100) NOT NULL,
    CODIGO_UNIDADE_MEDIDA       VARCHAR2(3) NOT NULL,
    PESO_LIQUIDO                NUMBER(12,3),
    ID_CLASSIFICACAO_FISCAL     INTEGER,
    SEQUENCIAL_LINHA            INTEGER,
    TIPO_FRETE                  INTEGER,
    PRECO_CUSTO                 NUMBER(12,4),
    CODIGO_SITUACAO_TRIBUTARIA  VARCHAR2(3),
    ALIQUOTA_IPI                NUMBER(5,2))"},
    {Object::UniqueIndex, "VARGO_VEN", "PRODUTO_U1", "PRODUTO (CODIGO_PRODUTO)"},
    {Object::Table, "VARGO_VEN", "TABELA_PRECO", R"(
    SEQUENCIAL_TABELA_PRECO INTEGER PRIMARY KEY,
    DESCRICAO               VARCHAR2(60) NOT NULL)"},
    {Object::Table, "VARGO_VEN", "ITEM_PRECO", R"(
    SEQUENCIAL_TABELA_PRECO INTEGER NOT NULL,
    SEQUENCIAL_PRODUTO      INTEGER NOT NULL,
    PRECO                   NUMBER(12,4),
    PRIMARY KEY (SEQUENCIAL_PRODUTO, SEQUENCIAL_TABELA_PRECO))"},
    {Object::Table, "VARGO_VEN", "CONDICAO_PAGAMENTO", R"(
    SEQUENCIAL_CONDICAO_PAGAMENTO INTEGER PRIMARY KEY,
    DESCRICAO                     VARCHAR2(60) NOT NULL,
    NUMERO_PARCELAS               INTEGER NOT NULL,
    PRAZO_DIAS                    INTEGER NOT NULL)"},
    // Over-price premium for VARGO_VEN.PKG_COMISSAO.CALCULA_PREMIO_SOBRE_PRECO. A
    // null line or payment condition is a wildcard; the most specific row wins.
    {Object::Table, "VARGO_VEN", "PREMIO_SOBRE_PRECO", R"(
    ID_TIPO_COMISSAO              INTEGER NOT NULL,
    SEQUENCIAL_LINHA              INTEGER,
    SEQUENCIAL_CONDICAO_PAGAMENTO INTEGER,
    PERCENTUAL_PREMIO             NUMBER(7,4) NOT NULL)"},
    {Object::Index, "VARGO_VEN", "PREMIO_SOBRE_PRECO_I1", "PREMIO_SOBRE_PRECO (ID_TIPO_COMISSAO)"},
    {Object::Table, "VARGO_VEN", "CATEGORIA_PEDIDO", R"(
    SEQUENCIAL_CATEGORIA_PEDIDO INTEGER PRIMARY KEY,
    DESCRICAO                   VARCHAR2(60) NOT NULL,
    OPERACAO                    VARCHAR2(1) NOT NULL)"},
    {Object::Table, "VARGO_VEN", "CONDICAO_DESCONTO", R"(
    SEQUENCIAL_CONDICAO_DESCONTO INTEGER PRIMARY KEY,
    CODIGO_INSTRUCAO_COBRANCA    INTEGER NOT NULL,
    DESCRICAO                    VARCHAR2(60),
    PERCENTUAL                   NUMBER(5,2))"},
    {Object::Table, "VARGO_VEN", "ROMANEIO", R"(
    SEQUENCIAL_ROMANEIO INTEGER PRIMARY KEY,
    CODIGO_EMPRESA      INTEGER,
    DATA_ROMANEIO       DATE,
    CODIGO_MOTORISTA    INTEGER,
    PLACA_VEICULO       VARCHAR2(8),
    DISTRIBUICAO        INTEGER DEFAULT 0 NOT NULL,
    DESCRICAO           VARCHAR2(60))"},
    {Object::Table, "VARGO_VEN", "PEDIDO", R"(
    SEQUENCIAL_PEDIDO             INTEGER PRIMARY KEY,
    NUMERO_PEDIDO                 INTEGER NOT NULL,
    CODIGO_EMPRESA                INTEGER NOT NULL,
    CODIGO_CLIENTE                INTEGER NOT NULL,
    CODIGO_REPRESENTANTE          INTEGER,
    SEQUENCIAL_CATEGORIA_PEDIDO   INTEGER NOT NULL,
    DATA_PEDIDO                   DATE,
    DATA_FATURAMENTO              DATE,
    DESCONTO_PROMOCIONAL          NUMBER(5,2) DEFAULT 0 NOT NULL,
    DESCONTO_CONCEDIDO            NUMBER(5,2) DEFAULT 0 NOT NULL,
    SEQUENCIAL_CONDICAO_PAGAMENTO INTEGER,
    SEQUENCIAL_ROMANEIO           INTEGER,
    ID_EQUIPE_VENDA               INTEGER,
    SEQUENCIAL_REGIAO_VENDA       INTEGER,
    ORDEM_COMPRA                  VARCHAR2(20))"},
    {Object::Index, "VARGO_VEN", "PEDIDO_I1", "PEDIDO (CODIGO_REPRESENTANTE, CODIGO_EMPRESA)"},
    {Object::Index, "VARGO_VEN", "PEDIDO_I2", "PEDIDO (SEQUENCIAL_ROMANEIO)"},
    {Object::Table, "VARGO_VEN", "ITEM_PEDIDO", R"(
    SEQUENCIAL_ITEM_PEDIDO INTEGER PRIMARY KEY,
    SEQUENCIAL_PEDIDO      INTEGER NOT NULL,
    SEQUENCIAL_PRODUTO     INTEGER NOT NULL,
    QUANTIDADE             NUMBER(12,3),
    QUANTIDADE_PESO        NUMBER(12,3),
    QUANTIDADE_EXPEDIDO    NUMBER(12,3),
    EXPEDIDO               INTEGER DEFAULT 0 NOT NULL,
    TIPO_UNIDADE_MEDIDA    VARCHAR2(1),
    VALOR_UNITARIO         NUMBER(12,4),
    VALOR_UNITARIO_TABELA  NUMBER(12,4),
    DESCONTO               NUMBER(12,2) DEFAULT 0 NOT NULL,
    DESCONTO_CONTRATUAL    NUMBER(5,2),
    COMISSAO               NUMBER(5,2))"},
    {Object::Index, "VARGO_VEN", "ITEM_PEDIDO_I1", "ITEM_PEDIDO (SEQUENCIAL_PEDIDO)"},
    // Sale lines as the commission statements read them (one row per order item,
    // denormalised with the order, customer, agent and team of the sale).
    {Object::Table, "VARGO_VEN", "VENDA_BRUTA", R"(
    SEQUENCIAL_VENDA              INTEGER PRIMARY KEY,
    CODIGO_EMPRESA                INTEGER NOT NULL,
    SEQUENCIAL_PEDIDO             INTEGER NOT NULL,
    NUMERO_PEDIDO                 INTEGER,
    DATA_FATURAMENTO              DATE,
    OPERACAO_CATEGORIA_PEDIDO     VARCHAR2(1),
    CODIGO_REPRESENTANTE          INTEGER,
    RAZAO_SOCIAL_REPRESENTANTE    VARCHAR2(100),
    ID_EQUIPE_VENDA               INTEGER,
    CODIGO_EQUIPE_VENDA           VARCHAR2(10),
    NOME_EQUIPE_VENDA             VARCHAR2(60),
    SEQUENCIAL_REGIAO_VENDA       INTEGER,
    CODIGO_CLIENTE                INTEGER,
    RAZAO_SOCIAL_CLIENTE          VARCHAR2(100),
    NOME_FANTASIA_CLIENTE         VARCHAR2(60),
    SEQUENCIAL_PRODUTO            INTEGER,
    CODIGO_PRODUTO                INTEGER,
    DESCRICAO_PRODUTO             VARCHAR2(100),
    UNIDADE_MEDIDA_PRODUTO        VARCHAR2(3),
    SEQUENCIAL_LINHA              INTEGER,
    SEQUENCIAL_CONDICAO_PAGAMENTO INTEGER,
    QUANTIDADE                    NUMBER(12,3),
    QUANTIDADE_PESO               NUMBER(12,3),
    QUANTIDADE_PESO_EXISTENTE     NUMBER(12,3),
    VALOR_UNITARIO                NUMBER(12,4),
    VALOR_UNITARIO_LIQUIDO        NUMBER(12,4),
    VALOR_UNITARIO_TABELA         NUMBER(12,4),
    VALOR_TOTAL_BRUTO             NUMBER(14,4),
    VALOR_TOTAL_TABELA            NUMBER(14,4),
    PRECO_CUSTO                   NUMBER(12,4),
    COMISSAO                      NUMBER(5,2),
    DESCONTO_PROMOCIONAL          NUMBER(5,2))"},
    {Object::Index, "VARGO_VEN", "VENDA_BRUTA_I1", "VENDA_BRUTA (SEQUENCIAL_PEDIDO)"},
    {Object::Index, "VARGO_VEN", "VENDA_BRUTA_I2", "VENDA_BRUTA (CODIGO_REPRESENTANTE, CODIGO_EMPRESA)"},
    {Object::Table, "VARGO_VEN", "ITEM_SAIDA_PRODUTO", R"(
    SEQUENCIAL_ITEM_SAIDA         INTEGER PRIMARY KEY,
    SEQUENCIAL_NOTA_SAIDA         INTEGER NOT NULL,
    SEQUENCIA                     INTEGER NOT NULL,
    TIPO                          INTEGER DEFAULT 1 NOT NULL,
    SEQUENCIAL_PRODUTO            INTEGER,
    DESCRICAO                     VARCHAR2(100),
    OBSERVACAO_CORPO              VARCHAR2(4000),
    CODIGO_NATUREZA_OPERACAO      VARCHAR2(10),
    CODIGO_SITUACAO_TRIBUTARIA    VARCHAR2(3),
    CODIGO_UNIDADE_MEDIDA_FATURAM VARCHAR2(3),
    QUANTIDADE                    NUMBER(12,3),
    PESO_LIQUIDO                  NUMBER(12,3),
    VALOR_UNITARIO                NUMBER(12,4),
    TOTAL_ITEM                    NUMBER(14,2),
    BASE_ICMS                     NUMBER(14,2),
    ALIQUOTA_ICMS                 NUMBER(5,2),
    VALOR_ICMS                    NUMBER(14,2),
    ALIQUOTA_IPI                  NUMBER(5,2),
    VALOR_IPI                     NUMBER(14,2),
    DESCONTO_SUFRAMA              NUMBER(14,2) DEFAULT 0 NOT NULL)"},
    {Object::Index, "VARGO_VEN", "ITEM_SAIDA_PRODUTO_I1", "ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA)"},

    // ---- VARGO_FIN: finance -------------------------------------------------------
    {Object::Table, "VARGO_FIN", "REGIAO_VENDA", R"(
    SEQUENCIAL_REGIAO_VENDA INTEGER PRIMARY KEY,
    DESCRICAO               VARCHAR2(60) NOT NULL)"},
    {Object::Table, "VARGO_FIN", "REGIAO_USUARIO", R"(
    SEQUENCIAL_REGIAO_VENDA INTEGER NOT NULL,
    USUARIO                 VARCHAR2(30) NOT NULL,
    PRIMARY KEY (USUARIO, SEQUENCIAL_REGIAO_VENDA))"},
    {Object::Table, "VARGO_FIN", "REGIAO_REPRESENTANTE", R"(
    SEQUENCIAL_REGIAO_VENDA INTEGER NOT NULL,
    CODIGO_REPRESENTANTE    INTEGER NOT NULL,
    PRIMARY KEY (CODIGO_REPRESENTANTE, SEQUENCIAL_REGIAO_VENDA))"},
    {Object::Table, "VARGO_FIN", "CLIENTE", R"(
    CODIGO_CLIENTE          INTEGER PRIMARY KEY,
    RAZAO_SOCIAL            VARCHAR2(100) NOT NULL,
    NOME_FANTAZIA           VARCHAR2(60),
    TIPO_PESSOA             VARCHAR2(1) NOT NULL,
    CGC                     VARCHAR2(14),
    INSCRICAO_ESTADUAL      VARCHAR2(20),
    ENDERECO                VARCHAR2(100),
    BAIRRO                  VARCHAR2(60),
    CEP                     VARCHAR2(9),
    CIDADE                  VARCHAR2(60),
    UF                      VARCHAR2(2),
    FONE                    VARCHAR2(20),
    SUFRAMA                 VARCHAR2(12),
    DATA_VALIDADE_SUFRAMA   DATE,
    SEQUENCIAL_REGIAO_VENDA INTEGER)"},
    {Object::Table, "VARGO_FIN", "TIPO_COMISSAO", R"(
    ID_TIPO_COMISSAO             INTEGER PRIMARY KEY,
    DESCRICAO                    VARCHAR2(60) NOT NULL,
    COMPOSICAO                   VARCHAR2(1),
    LIQUIDACAO                   INTEGER DEFAULT 0 NOT NULL,
    APLICAR_ALIQUOTA_SOBRE_PRECO INTEGER DEFAULT 0 NOT NULL,
    ALIQUOTA_SOBREPRECO          NUMBER(7,2) DEFAULT 0 NOT NULL,
    ESPECIE_COMISSAO_FUNDERSUL   INTEGER)"},
    {Object::Table, "VARGO_FIN", "ESPECIE_COMISSAO", R"(
    SEQUENCIAL_ESPECIE_COMISSAO INTEGER PRIMARY KEY,
    DESCRICAO                   VARCHAR2(60) NOT NULL,
    OPERACAO                    VARCHAR2(1) NOT NULL)"},
    {Object::Table, "VARGO_FIN", "REPRESENTANTE", R"(
    CODIGO_REPRESENTANTE INTEGER PRIMARY KEY,
    ID_ENTIDADE          INTEGER,
    RAZAO_SOCIAL         VARCHAR2(100) NOT NULL,
    NOME_FANTASIA        VARCHAR2(60),
    ID_TIPO_COMISSAO     INTEGER,
    ALIQUOTA_COMISSAO    NUMBER(5,2))"},
    {Object::Table, "VARGO_FIN", "TITULO_RECEBER", R"(
    SEQUENCIAL_TITULO_RECEBER INTEGER PRIMARY KEY,
    CODIGO_EMPRESA            INTEGER NOT NULL,
    NUMERO_TITULO             VARCHAR2(20) NOT NULL,
    CODIGO_CLIENTE            INTEGER,
    CODIGO_REPRESENTANTE      INTEGER,
    SEQUENCIAL_NOTA_SAIDA     INTEGER,
    DATA_EMISSAO              DATE,
    DATA_VENCIMENTO           DATE,
    DATA_BAIXA                DATE,
    VALOR                     NUMBER(14,2) NOT NULL,
    VALOR_ICMSST              NUMBER(14,2),
    ABATIMENTO                NUMBER(14,2) DEFAULT 0)"},
    {Object::Index, "VARGO_FIN", "TITULO_RECEBER_I1", "TITULO_RECEBER (DATA_BAIXA)"},
    {Object::Table, "VARGO_FIN", "RELACIONAMENTO_TITULO_RECEBER", R"(
    SEQUENCIAL_TITULO_RECEBER INTEGER NOT NULL,
    SEQUENCIAL_PEDIDO         INTEGER NOT NULL,
    PRIMARY KEY (SEQUENCIAL_PEDIDO, SEQUENCIAL_TITULO_RECEBER))"},
    // With the order: a settled title's orders without reading the table.
    {Object::Index, "VARGO_FIN", "RELACIONAMENTO_TITULO_RECEBER_I1",
     "RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO)"},
    {Object::Table, "VARGO_FIN", "CONTA_CORRENTE_AGENTE", R"(
    SEQUENCIAL_CONTA_CORRENTE   INTEGER PRIMARY KEY,
    CODIGO_EMPRESA              INTEGER NOT NULL,
    CODIGO_REPRESENTANTE        INTEGER NOT NULL,
    ID_TIPO_COMISSAO            INTEGER,
    SEQUENCIAL_ESPECIE_COMISSAO INTEGER,
    SEQUENCIAL_PEDIDO           INTEGER,
    SEQUENCIAL_TITULO_LIBERACAO INTEGER,
    TITULO_PAGAR_ESTORNO        INTEGER,
    DATA_LANCAMENTO             DATE,
    VALOR_BASE                  NUMBER(14,2),
    ALIQUOTA_COMISSAO           NUMBER(5,2),
    VALOR_COMISSAO              NUMBER(14,2),
    HISTORICO                   VARCHAR2(200))"},
    // ID_TIPO_COMISSAO last makes I1 cover the commission statement's
    // "commission types of the agent's account for this order and company" list,
    // evaluated once per sale line and commission type: no table row is read.
    {Object::Index, "VARGO_FIN", "CONTA_CORRENTE_AGENTE_I1",
     "CONTA_CORRENTE_AGENTE (SEQUENCIAL_PEDIDO, CODIGO_REPRESENTANTE, CODIGO_EMPRESA, ID_TIPO_COMISSAO)"},
    {Object::Index, "VARGO_FIN", "CONTA_CORRENTE_AGENTE_I2", "CONTA_CORRENTE_AGENTE (SEQUENCIAL_TITULO_LIBERACAO)"},
    // The deductions statement, run once per agent, asks for "the commission
    // types of the agent's account for this order and company" over all of
    // one agent's entries; without it the server reads the whole of I1 for
    // each agent.
    {Object::ServerIndex, "VARGO_FIN", "CONTA_CORRENTE_AGENTE_I3",
     "CONTA_CORRENTE_AGENTE (CODIGO_REPRESENTANTE, SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, ID_TIPO_COMISSAO)"},
    {Object::Table, "VARGO_FIN", "TIPO_BAIXA", R"(
    CODIGO_TIPO_BAIXA      INTEGER PRIMARY KEY,
    DESCRICAO              VARCHAR2(60) NOT NULL,
    GERAR_ESTORNO_COMISSAO INTEGER DEFAULT 0 NOT NULL)"},
    {Object::Table, "VARGO_FIN", "RECEBIMENTO_FATURA", R"(
    SEQUENCIAL_RECEBIMENTO    INTEGER PRIMARY KEY,
    SEQUENCIAL_TITULO_RECEBER INTEGER NOT NULL,
    CODIGO_TIPO_BAIXA         INTEGER NOT NULL,
    DATA_RECEBIMENTO          DATE,
    VALOR_LIQUIDO             NUMBER(14,2))"},
    {Object::Index, "VARGO_FIN", "RECEBIMENTO_FATURA_I1", "RECEBIMENTO_FATURA (SEQUENCIAL_TITULO_RECEBER)"},
    {Object::Table, "VARGO_FIN", "RECEBIMENTO_TITULO", R"(
    SEQUENCIAL_RECEBIMENTO_TITULO INTEGER PRIMARY KEY,
    SEQUENCIAL_TITULO_RECEBER     INTEGER NOT NULL,
    DATA_RECEBIMENTO              DATE,
    VALOR_RECEBIDO                NUMBER(14,2),
    DESCONTO1                     NUMBER(14,2),
    DESCONTO2                     NUMBER(14,2))"},
    {Object::Index, "VARGO_FIN", "RECEBIMENTO_TITULO_I1", "RECEBIMENTO_TITULO (SEQUENCIAL_TITULO_RECEBER)"},
    {Object::Table, "VARGO_FIN", "RECEBIMENTO_TITULO_CHEQUE", R"(
    SEQUENCIAL_RECEBIMENTO_CHEQUE INTEGER PRIMARY KEY,
    SEQUENCIAL_TITULO_RECEBER     INTEGER NOT NULL,
    NUMERO_CHEQUE                 VARCHAR2(20),
    DATA_RECEBIMENTO              DATE,
    VALOR_RECEBIDO                NUMBER(14,2),
    DESCONTO1                     NUMBER(14,2),
    DESCONTO2                     NUMBER(14,2))"},
    {Object::Index, "VARGO_FIN", "RECEBIMENTO_TITULO_CHEQUE_I1", "RECEBIMENTO_TITULO_CHEQUE (SEQUENCIAL_TITULO_RECEBER)"},
    // TIPO_MODIFICACAO: 'A' raises the abatement, 'S' lowers it, 'V' moves the
    // due date. CAMPO_MODIFICACAO: 'A' abatement, 'V' due date.
    {Object::Table, "VARGO_FIN", "INSTRUCAO_COBRANCA", R"(
    CODIGO_INSTRUCAO_COBRANCA INTEGER PRIMARY KEY,
    DESCRICAO                 VARCHAR2(60) NOT NULL,
    TIPO_MODIFICACAO          VARCHAR2(1),
    CAMPO_MODIFICACAO         VARCHAR2(1),
    GERA_ESTORNO_COMISSAO     INTEGER DEFAULT 0 NOT NULL)"},
    // COMPLEMENTO is free text holding an amount ("150.00", "R$ 1.234,56");
    // VARGO.TRANSFORMA_VALOR reads it.
    {Object::Table, "VARGO_FIN", "INSTRUCAO_TITULO", R"(
    SEQUENCIAL_INSTRUCAO_TITULO INTEGER PRIMARY KEY,
    SEQUENCIAL_TITULO_RECEBER   INTEGER NOT NULL,
    CODIGO_INSTRUCAO_COBRANCA   INTEGER NOT NULL,
    DATA_INSTRUCAO              DATE,
    COMPLEMENTO                 VARCHAR2(100),
    SITUACAO_APROVACAO          VARCHAR2(1),
    ID_BOLETIM_OCORRENCIA_DEV   INTEGER)"},
    {Object::Index, "VARGO_FIN", "INSTRUCAO_TITULO_I1", "INSTRUCAO_TITULO (SEQUENCIAL_TITULO_RECEBER)"},
    {Object::Table, "VARGO_FIN", "TITULO_PAGAR", R"(
    SEQUENCIAL_TITULO_PAGAR INTEGER PRIMARY KEY,
    CODIGO_EMPRESA          INTEGER,
    NUMERO_TITULO           VARCHAR2(20) NOT NULL,
    DATA_EMISSAO            DATE,
    DATA_BAIXA              DATE,
    VALOR                   NUMBER(14,2) NOT NULL)"},
    {Object::Table, "VARGO_FIN", "PARAMETROS", R"(
    CODIGO_EMPRESA            INTEGER PRIMARY KEY,
    REC_ABATE_COMISSAO_DESC1  INTEGER DEFAULT 0,
    REC_ABATE_COMISSAO_DESC2  INTEGER DEFAULT 0,
    CODIGO_INSTRUCAO_INTEGRAL INTEGER)"},

    // ---- VARGO_MAT: outgoing invoices ---------------------------------------------
    {Object::Table, "VARGO_MAT", "TRANSPORTADORA", R"(
    CODIGO_TRANSPORTADORA INTEGER PRIMARY KEY,
    RAZAO_SOCIAL          VARCHAR2(100) NOT NULL,
    CGC                   VARCHAR2(18),
    ENDERECO              VARCHAR2(100),
    CIDADE                VARCHAR2(60),
    UF                    VARCHAR2(2),
    INSCRICAO_ESTADUAL    VARCHAR2(20))"},
    // ORIGEM 'A': generated from an order (items in VARGO_VEN.ITEM_SAIDA_PRODUTO);
    // 'S': service invoice (items in VARGO_MAT.ITEM_NOTA_SERVICO). TIPO_FRETE is
    // the stored code 'C' (CIF) / 'F' (FOB). UF is the destination state ('EX'
    // abroad).
    {Object::Table, "VARGO_MAT", "NOTA_SAIDA", R"(
    SEQUENCIAL_NOTA_SAIDA     INTEGER PRIMARY KEY,
    NOTA_SAIDA                INTEGER NOT NULL,
    SERIE                     VARCHAR2(3),
    CODIGO_EMPRESA            INTEGER NOT NULL,
    ID_NOTA_FISCAL            INTEGER,
    SEQUENCIAL_PEDIDO         INTEGER,
    SEQUENCIAL_ROMANEIO       INTEGER,
    ORDEM_CARREGAMENTO        INTEGER,
    CODIGO_CLIENTE            INTEGER NOT NULL,
    CODIGO_REPRESENTANTE      INTEGER,
    CODIGO_TRANSPORTADORA     INTEGER,
    CODIGO_NATUREZA_OPERACAO  VARCHAR2(10),
    UF                        VARCHAR2(2),
    ORIGEM                    VARCHAR2(1),
    DATA_EMISSAO              DATE,
    DATA_SAIDA                DATE,
    SELO_FISCAL               VARCHAR2(20),
    DESCONTO_PROMOCIONAL      NUMBER(5,2) DEFAULT 0 NOT NULL,
    DESCONTO_CONCEDIDO        NUMBER(5,2) DEFAULT 0 NOT NULL,
    VALOR_TOTAL               NUMBER(14,2) NOT NULL,
    TOTAL_PRODUTOS            NUMBER(14,2),
    BASE_ICMS                 NUMBER(14,2),
    IMPOSTO_ICMS              NUMBER(14,2),
    BASE_ICMS_SUBSTITUICAO    NUMBER(14,2),
    IMPOSTO_ICMS_SUBSTITUICAO NUMBER(14,2),
    VALOR_TOTAL_IPI           NUMBER(14,2),
    FRETE                     NUMBER(14,2),
    DESPESAS_ACESSORIAS       NUMBER(14,2),
    DESCONTO_SUFRAMA          NUMBER(14,2) DEFAULT 0 NOT NULL,
    DESTACA_ICMS              INTEGER DEFAULT 1,
    CATEGORIA_SEROSA          INTEGER DEFAULT 0,
    CALCULA_ICMS_SOBRE_FRETE  INTEGER DEFAULT 0,
    TIPO_FRETE                VARCHAR2(1),
    PLACA_VEICULO             VARCHAR2(8),
    QUANTIDADE_VOLUMES        NUMBER(10),
    ESPECIE_VOLUMES           VARCHAR2(30),
    MARCA                     VARCHAR2(30),
    PESO_BRUTO                NUMBER(12,3),
    PESO_LIQUIDO              NUMBER(12,3),
    OBSERVACOES               VARCHAR2(200),
    OBSERVACOES_CORPO         VARCHAR2(4000),
    DATAS_VENCIMENTO          VARCHAR2(200))"},
    // With what the commission statement reads of an order's invoice (the
    // state, the total, the electronic invoice), for each of its lines.
    {Object::Index, "VARGO_MAT", "NOTA_SAIDA_I1", "NOTA_SAIDA (SEQUENCIAL_PEDIDO, UF, VALOR_TOTAL, ID_NOTA_FISCAL)"},
    {Object::Index, "VARGO_MAT", "NOTA_SAIDA_I2", "NOTA_SAIDA (SEQUENCIAL_ROMANEIO)"},
    {Object::Index, "VARGO_MAT", "NOTA_SAIDA_I3", "NOTA_SAIDA (CODIGO_EMPRESA, NOTA_SAIDA)"},
    {Object::Table, "VARGO_MAT", "ITEM_NOTA_SERVICO", R"(
    SEQUENCIAL_ITEM_SERVICO    INTEGER PRIMARY KEY,
    SEQUENCIAL_NOTA_SAIDA      INTEGER NOT NULL,
    SEQUENCIA                  INTEGER NOT NULL,
    CODIGO_SERVICO             INTEGER,
    DESCRICAO                  VARCHAR2(100) NOT NULL,
    CODIGO_UNIDADE_MEDIDA      VARCHAR2(3),
    CODIGO_SITUACAO_TRIBUTARIA VARCHAR2(3),
    QUANTIDADE                 NUMBER(12,3),
    VALOR_UNITARIO             NUMBER(12,4),
    TOTAL_ITEM                 NUMBER(14,2),
    ALIQUOTA_ICMS              NUMBER(5,2))"},
    {Object::Index, "VARGO_MAT", "ITEM_NOTA_SERVICO_I1", "ITEM_NOTA_SERVICO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA)"},
    // TIPO_OBSERVACAO 'F': fiscal observation; 'M': observation of marchant and
    // distribution loads.
    {Object::Table, "VARGO_MAT", "OBSERVACAO_NOTA_SAIDA", R"(
    SEQUENCIAL_OBSERVACAO INTEGER PRIMARY KEY,
    SEQUENCIAL_NOTA_SAIDA INTEGER NOT NULL,
    SEQUENCIA             INTEGER NOT NULL,
    TIPO_OBSERVACAO       VARCHAR2(1) NOT NULL,
    OBSERVACAO            VARCHAR2(4000))"},
    {Object::Index, "VARGO_MAT", "OBSERVACAO_NOTA_SAIDA_I1", "OBSERVACAO_NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA)"},
    // TIPO_FRETE 1 CIF, 2 FOB, 3 other (the code products carry).
    {Object::Table, "VARGO_MAT", "FRETE_NOTA_SAIDA", R"(
    SEQUENCIAL_NOTA_SAIDA INTEGER NOT NULL,
    TIPO_FRETE            INTEGER NOT NULL,
    VALOR_FRETE           NUMBER(14,2),
    BASE_ICMS             NUMBER(14,2),
    ALIQUOTA_ICMS         NUMBER(5,2),
    VALOR_ICMS            NUMBER(14,2),
    PRIMARY KEY (SEQUENCIAL_NOTA_SAIDA, TIPO_FRETE))"},

    // ---- VARGO_NFE: electronic invoice ---------------------------------------------
    {Object::Table, "VARGO_NFE", "NOTA_FISCAL", R"(
    ID_NOTA_FISCAL        INTEGER PRIMARY KEY,
    SEQUENCIAL_NOTA_SAIDA INTEGER,
    CHAVE_ACESSO          VARCHAR2(44),
    SITUACAO              VARCHAR2(1))"},
    {Object::Table, "VARGO_NFE", "ITEM_NOTA", R"(
    ID_ITEM_NOTA   INTEGER PRIMARY KEY,
    ID_NOTA_FISCAL INTEGER NOT NULL,
    CODIGO_PRODUTO INTEGER,
    QUANTIDADE     NUMBER(12,3),
    VALOR_TOTAL    NUMBER(14,2),
    VALOR_FRETE    NUMBER(14,2))"},
    {Object::Index, "VARGO_NFE", "ITEM_NOTA_I1", "ITEM_NOTA (ID_NOTA_FISCAL, CODIGO_PRODUTO)"},
};

// Wording of the errors users meet. Codes first, then SQLite's own texts for
// statements that fail inside the embedded engine.
struct Wording {
    int seq;
    const char* code;
    const char* pattern;
    const char* text;
    int priority;
};
const Wording kWordings[] = {
    {1, "ORA-00001", nullptr, "Registro já cadastrado. Verifique os dados informados.", 10},
    {2, nullptr, "UNIQUE constraint failed", "Registro já cadastrado. Verifique os dados informados.", 20},
    {3, "ORA-02292", nullptr, "O registro não pode ser excluído porque possui registros dependentes.", 10},
    {4, "ORA-02291", nullptr, "Registro relacionado não encontrado. Verifique os códigos informados.", 10},
    {5, nullptr, "FOREIGN KEY constraint failed", "Registro relacionado não encontrado ou com dependentes.", 20},
    {6, "ORA-01400", nullptr, "Campo obrigatório não informado.", 10},
    {7, nullptr, "NOT NULL constraint failed", "Campo obrigatório não informado.", 20},
    {8, "ORA-01476", nullptr, "Divisão por zero no cálculo. Verifique os valores dos documentos.", 10},
    {9, "ORA-01979", nullptr, "Senha da função de acesso ao banco de dados inválida. Contate o administrador.", 10},
    {10, "ORA-01919", nullptr, "Função de acesso ao banco de dados não existe. Contate o administrador.", 10},
    {11, "ORA-03113", nullptr, "A conexão com o banco de dados foi perdida. Entre novamente no sistema.", 10},
    {12, "ORA-03114", nullptr, "Sem conexão com o banco de dados. Entre novamente no sistema.", 10},
    {13, nullptr, "database is locked", "O banco de dados está ocupado por outra operação. Tente novamente.", 20},
    {14, "ORA-01722", nullptr, "Número inválido informado.", 10},
    {15, "ORA-01843", nullptr, "Data inválida informada.", 10},
    // Application errors raised by the server routines carry their own wording.
    {16, "ORA-20", nullptr, "%s", 50},
    {17, nullptr, "no such table", "Objeto do banco de dados não encontrado. Contate o suporte.", 30},
    {18, nullptr, "no such column", "Campo não encontrado no banco de dados. Contate o suporte.", 30},
    // The server's own texts for the same faults.
    {19, nullptr, "duplicate key value violates unique constraint", "Registro já cadastrado. Verifique os dados informados.",
     20},
    {20, nullptr, "violates foreign key constraint", "Registro relacionado não encontrado ou com dependentes.", 20},
    {21, nullptr, "violates not-null constraint", "Campo obrigatório não informado.", 20},
    {22, nullptr, "division by zero", "Divisão por zero no cálculo. Verifique os valores dos documentos.", 20},
    {23, nullptr, "could not obtain lock", "O banco de dados está ocupado por outra operação. Tente novamente.", 20},
};

// ---- writers -------------------------------------------------------------------

std::string sqliteName(const Object& o)
{
    return std::string(o.schema) + "__" + o.name;
}

std::string sqliteIndex(const Object& o, const char* prefix)
{
    const std::string text = o.text;
    return std::string(o.kind == Object::UniqueIndex ? "CREATE UNIQUE INDEX IF NOT EXISTS " : "CREATE INDEX IF NOT EXISTS ")
        + prefix + sqliteName(o) + " ON " + o.schema + "__" + text;
}

std::string translatedView(const Object& o, ora::Target target)
{
    ora::Translator t(target);
    return t.translate(o.text).statements.at(0);
}

std::string quoted(const std::string& name)
{
    return '"' + name + '"';
}

// Top-level comma-separated items of a column list.
std::vector<std::string> items(const std::string& text)
{
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (char c : text) {
        if (c == '(')
            ++depth;
        if (c == ')')
            --depth;
        if (c == ',' && depth == 0) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    for (std::string& s : out) {
        const size_t b = s.find_first_not_of(" \n");
        const size_t e = s.find_last_not_of(" \n");
        s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    }
    return out;
}

// "A, B" -> "\"A\", \"B\"".
std::string quotedList(const std::string& list)
{
    std::string out;
    for (const std::string& n : items(list))
        out += (out.empty() ? "" : ", ") + quoted(n);
    return out;
}

// An Oracle column type as PostgreSQL's.
std::string postgresType(const std::string& t)
{
    if (t == "INTEGER")
        return "bigint";
    if (t == "DATE")
        return "timestamp(0)";
    if (t == "BLOB")
        return "bytea";
    if (t.rfind("NUMBER", 0) == 0)
        return "numeric" + t.substr(6);
    // Texts compare and sort by their bytes, as on SQLite, whatever the
    // database's locale.
    if (t.rfind("VARCHAR2", 0) == 0)
        return "varchar" + t.substr(8) + " COLLATE \"C\"";
    throw std::runtime_error("schema: no PostgreSQL type for " + t);
}

// The column names of a table's definition (constraints left out).
std::vector<std::string> columnNames(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& item : items(text))
        if (item.rfind("PRIMARY KEY", 0) != 0)
            out.push_back(item.substr(0, item.find(' ')));
    return out;
}

std::string postgresColumns(const std::string& text)
{
    std::string out;
    for (const std::string& item : items(text)) {
        out += out.empty() ? "\n    " : ",\n    ";
        if (item.rfind("PRIMARY KEY", 0) == 0) {
            const size_t open = item.find('('), close = item.rfind(')');
            out += "PRIMARY KEY (" + quotedList(item.substr(open + 1, close - open - 1)) + ")";
            continue;
        }
        const size_t nameEnd = item.find(' ');
        size_t typeBegin = item.find_first_not_of(' ', nameEnd);
        size_t typeEnd = item.find(' ', typeBegin);
        const size_t paren = item.find('(', typeBegin);
        if (paren != std::string::npos && (typeEnd == std::string::npos || paren < typeEnd))
            typeEnd = item.find(')', paren) + 1;
        const std::string type
            = item.substr(typeBegin, typeEnd == std::string::npos ? std::string::npos : typeEnd - typeBegin);
        std::string rest = typeEnd == std::string::npos ? "" : item.substr(typeEnd);
        out += quoted(item.substr(0, nameEnd)) + " " + postgresType(type);
        // SQLite numbers a row whose INTEGER PRIMARY KEY is not given; so does an identity.
        if (type == "INTEGER" && rest == " PRIMARY KEY")
            rest = " GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
        out += rest;
    }
    return out;
}

} // namespace

std::vector<detail::TableName> detail::dataTables()
{
    std::vector<TableName> out;
    for (const Object& o : kObjects)
        if (o.kind == Object::Table)
            out.push_back({o.schema, o.name});
    return out;
}

std::vector<std::string> schemaStatements(ora::Target target)
{
    std::vector<std::string> out;
    if (target == ora::Target::SQLite) {
        for (const Object& o : kObjects) {
            switch (o.kind) {
            case Object::Dual:
                out.push_back("CREATE TABLE IF NOT EXISTS DUAL (DUMMY VARCHAR2(1))");
                out.push_back("INSERT INTO DUAL (DUMMY) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM DUAL)");
                break;
            case Object::Table:
            case Object::SessionTable:
                out.push_back("CREATE TABLE IF NOT EXISTS " + sqliteName(o) + " (" + o.text + ")");
                break;
            case Object::Index:
            case Object::UniqueIndex:
            case Object::SessionIndex:
                out.push_back(sqliteIndex(o, ""));
                break;
            case Object::View:
                out.push_back("CREATE VIEW IF NOT EXISTS " + sqliteName(o) + " AS " + translatedView(o, target));
                break;
            case Object::ServerIndex:
                break;
            }
        }
        return out;
    }
    std::set<std::string> schemas;
    for (const Object& o : kObjects)
        if (*o.schema && schemas.insert(o.schema).second)
            out.push_back("CREATE SCHEMA IF NOT EXISTS " + quoted(o.schema));
    for (const Object& o : kObjects) {
        const std::string name = quoted(o.schema) + "." + quoted(o.name);
        switch (o.kind) {
        case Object::Dual:
            out.push_back("CREATE OR REPLACE VIEW public.\"DUAL\" AS SELECT CAST('X' AS varchar(1)) AS \"DUMMY\"");
            break;
        case Object::Table:
            out.push_back("CREATE TABLE IF NOT EXISTS " + name + " (" + postgresColumns(o.text) + ")");
            break;
        case Object::SessionTable: {
            // Oracle keeps these rows private to the session: each row carries
            // its session's key in the table "<NAME>_ROWS", and the name the
            // statements use is a view of this session's rows (inserts fill the
            // key in). Row-level security says the same on the table (owners
            // included); the view holds for a role that bypasses row-level
            // security too.
            const std::string rows = quoted(o.schema) + "." + quoted(std::string(o.name) + "_ROWS");
            out.push_back("CREATE TABLE IF NOT EXISTS " + rows + " (" + postgresColumns(o.text)
                          + ",\n    \"SESSION_KEY\" text DEFAULT \"VARGO\".\"SESSION_KEY\"() NOT NULL)");
            out.push_back("ALTER TABLE " + rows + " ENABLE ROW LEVEL SECURITY");
            out.push_back("ALTER TABLE " + rows + " FORCE ROW LEVEL SECURITY");
            out.push_back("DROP POLICY IF EXISTS \"OWN_SESSION\" ON " + rows);
            out.push_back("CREATE POLICY \"OWN_SESSION\" ON " + rows
                          + " USING (\"SESSION_KEY\" = \"VARGO\".\"SESSION_KEY\"()) WITH CHECK (\"SESSION_KEY\" = "
                            "\"VARGO\".\"SESSION_KEY\"())");
            std::string columns;
            for (const std::string& c : columnNames(o.text))
                columns += (columns.empty() ? "" : ", ") + quoted(c);
            out.push_back("CREATE OR REPLACE VIEW " + name + " WITH (security_barrier) AS SELECT " + columns + " FROM "
                          + rows + " WHERE \"SESSION_KEY\" = \"VARGO\".\"SESSION_KEY\"() WITH CASCADED CHECK OPTION");
            break;
        }
        case Object::Index:
        case Object::UniqueIndex:
        case Object::SessionIndex:
        case Object::ServerIndex: {
            const std::string text = o.text;
            const size_t open = text.find('(');
            const std::string table = text.substr(0, text.find(' '));
            std::string cols = quotedList(text.substr(open + 1, text.rfind(')') - open - 1));
            if (o.kind == Object::SessionIndex)
                cols = "\"SESSION_KEY\", " + cols;
            out.push_back(std::string(o.kind == Object::UniqueIndex ? "CREATE UNIQUE INDEX IF NOT EXISTS "
                                                                    : "CREATE INDEX IF NOT EXISTS ")
                          + quoted(o.name) + " ON " + quoted(o.schema) + "."
                          + quoted(o.kind == Object::SessionIndex ? table + "_ROWS" : table) + " (" + cols + ")");
            break;
        }
        case Object::View:
            out.push_back("CREATE OR REPLACE VIEW " + name + " AS " + translatedView(o, target));
            break;
        }
    }
    return out;
}

void createSchema(sqlite3* db)
{
    if (!db)
        throw std::runtime_error("createSchema: no database connection");
    // A savepoint works both alone and inside a caller's transaction.
    detail::exec(db, "SAVEPOINT create_schema");
    try {
        for (const std::string& sql : schemaStatements(ora::Target::SQLite))
            detail::exec(db, sql.c_str());
        detail::Statement ins(db,
                              "INSERT OR IGNORE INTO VARGO__ERRO_MENSAGEM "
                              "(SEQUENCIAL, CODIGO_ERRO, PADRAO, MENSAGEM, PRIORIDADE) VALUES (?,?,?,?,?)");
        for (const Wording& w : kWordings) {
            ins.bind(1, w.seq);
            ins.bindText(2, w.code);
            ins.bindText(3, w.pattern);
            ins.bindText(4, w.text);
            ins.bind(5, w.priority);
            ins.run();
        }
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO create_schema; RELEASE create_schema", nullptr, nullptr, nullptr);
        throw;
    }
    detail::exec(db, "RELEASE create_schema");
}

// Rows that belong to one database session: the host's hand-over rows and
// its mirror selection. Oracle keeps such tables private to the session; the
// same names as connection-private temporary tables shadow the shared ones
// (SQLite looks in temp first), so a session neither sees nor waits for
// another's rows, and a read-only database file still takes them.
void installSessionTables(sqlite3* db)
{
    for (const Object& o : kObjects) {
        if (o.kind == Object::SessionTable)
            detail::exec(db, ("CREATE TEMP TABLE IF NOT EXISTS " + sqliteName(o) + " (" + o.text + ")").c_str());
        else if (o.kind == Object::SessionIndex)
            detail::exec(db, sqliteIndex(o, "temp.").c_str());
    }
}

bool isVargoDatabase(sqlite3* db)
{
    detail::Statement st(db,
                         "SELECT COUNT(*) FROM main.sqlite_schema WHERE type = 'table' AND name = 'VARGO__VARGO_SESSION'");
    return st.step() && st.int64(0) > 0;
}

} // namespace vargo::dbserver
