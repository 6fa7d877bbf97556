// The two statements behind every amount of the commission report, in the
// Oracle dialect of the ERP's database, as the ERP runs them (the dialect
// translator takes them unchanged) apart from the corrections noted before
// mainDataText(). Line breaks and runs of blanks carry no meaning; everything
// else must stay as it is.
#include "statements_p.h"

namespace vargo::commission::detail {

// Corrections to the ERP's main statement:
// - The second source (account entries released without an order) takes the
//   agent filter on the row's agent, as the first source does: without it an
//   agent's report and export file carried every other agent's entries.
// - Both sources join the agent's sales-team memberships (for the team
//   columns and for what the user may see), so the line of an agent in two
//   teams came twice: twice the commission, a doubled RESUMO_VLR_COMISSAO,
//   and with team grouping the line under both teams. (The outer DISTINCT
//   removes nothing: ROW_NUMBER, computed before it, makes every row
//   distinct.) Each source now keeps, per line, the one membership of lowest
//   team id among those that pass the source's own team filter and
//   visibility test, repeated in the sub-select. A line is therefore kept
//   exactly when it was kept before, once; with team grouping it comes under
//   the team the sale records, or, when the sale records none (and for the
//   entries without an order), under the agent's lowest-id team the user
//   sees within the chosen team filter. A DISTINCT in the inner view would
//   not do: it leaves the copies under two teams apart, and it would merge
//   two equal lines of one order, which are two sales.
// - Lines the ERP's ORDER BY leaves tied (the items of one title) come in
//   product, weight, amount and commission order, and SEQUENCIAL_RESUMO
//   numbers each agent's rate group in the printed order: the ERP left both
//   to the engine's plan, so two engines (or two plans) printed the same
//   lines in another order.
// And two changes of plan, not of rows, in the sales source:
// - It lists its tables from the settled receivables on and carries the hint
//   ORDERED, so the embedded engine reads receivables by settlement date,
//   then their orders' lines, instead of repeating that range search for
//   every pair of sales team and commission type (the two smallest tables,
//   which its planner puts outermost).
// - The lowest team of the agent that the user sees is computed once per
//   agent, with the agent's row, instead of by a subquery for every line
//   (one line's membership passes the team filter and the visibility test,
//   so the agent has such a team; the team condition says when the lowest
//   one decides).
// - The commission types named by the order's account entries are a join
//   with those entries' distinct (agent, order, company, type) rows, not a
//   test IN the entries for each type: at most one such row matches a line
//   and a type, so the same lines come, with one search per line instead of
//   one per commission type.
// - "All companies" (:EMPRESA 0) means the companies the session user may
//   work for (VARGO.EMPRESAS_PERMITIDAS), and a company chosen by code is
//   one of them: the original statements took every company's lines. On a
//   server, row-level security says the same for every statement.
const char* mainDataText()
{
    // The function hands out a pointer to a string literal, so the text lives as long as the
    // program and the caller must not free or change it. Everything between the raw string's
    // delimiters is sent as it stands, including the SQL comments and the hint: a C++ comment put
    // in there would become part of the statement, and the closing delimiter must not occur inside
    // it. The binds are :EMPRESA, :AGENTE, :COMISSAO, :ID_EQUIPE_VENDA, :AGRUPAMENTO, :DATA_INI
    // and :DATA_FIM. Several occur more than once, so each needs the same value at every
    // occurrence.
    return R"SQL(SELECT DISTINCT V.*
    ,  TRIM(USER)USUARIO
    ,  DECODE(:EMPRESA,0,'<TODAS>',(SELECT CODIGO_EMPRESA || ' - '|| RAZAO_SOCIAL FROM VARGO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA)) EMPRESA
    ,  (TO_CHAR(:DATA_INI,'DD/MM/YYYY') || ' A ' || TO_CHAR(:DATA_FIM,'DD/MM/YYYY')) PERIODO
    ,  SUM(V.VALOR_COMISSAO) OVER(PARTITION BY V.CODIGO_REPRESENTANTE, V.COMISSAO) RESUMO_VLR_COMISSAO
    ,  ROW_NUMBER() OVER(PARTITION BY V.CODIGO_REPRESENTANTE, V.COMISSAO ORDER BY V.CODIGO_EQUIPE_VENDA, V.RAZAO_SOCIAL_CLIENTE, V.DATA_BAIXA, V.SEQUENCIAL_PEDIDO, V.NUMERO_TITULO, V.CODIGO_PRODUTO, V.QUANTIDADE_PESO, V.VALOR_TOTAL, V.VALOR_COMISSAO) SEQUENCIAL_RESUMO
    ,  (TO_CHAR(V.NUMERO_PEDIDO)||V.CODIGO_PRODUTO) CTRL_PEDIDO_PRODUTO
FROM (SELECT TMP.*
        ,    DECODE(TMP.COMPOSICAO, 'O', 'Comissão sobre Venda', 'Comissão') TIPO_LANCAMENTO
        ,    CASE WHEN (TMP.PERCE > 100) THEN
                 100
             ELSE
                TMP.PERCE
             END PERC
       ,     (ROUND(((CASE TMP.COMPOSICAO
                     WHEN 'O' THEN(TMP.QUANTIDADE_PESO * (TMP.VALOR_UNITARIO_LIQUIDO - TMP.VALOR_UNITARIO_TABELA_CALC))
                     WHEN 'P' THEN
                       CASE WHEN TMP.APLICAR_ALIQUOTA_SOBRE_PRECO> 0 AND TMP.ALIQUOTA_SOBREPRECO > 0 THEN
                                (TMP.QUANTIDADE_PESO * (TMP.VALOR_UNITARIO_LIQUIDO - TMP.VALOR_UNITARIO_TABELA_CALC))*ALIQUOTA_SOBREPRECO
                           ELSE
                                (TMP.QUANTIDADE_PESO * (TMP.VALOR_UNITARIO_LIQUIDO - TMP.VALOR_UNITARIO_TABELA_CALC))
                            END
                    ELSE
                       (TMP.VALOR_TOTAL * (1-(TMP.DESCONTO_PROMOCIONAL/100)))  * (TMP.COMISSAO / 100)
                    END )) * (TMP.PERCE / 100),3)+ TMP.SOBRE_PRECO)   VALOR_COMISSAO
       FROM(    SELECT /*+ ORDERED */ DECODE(:AGRUPAMENTO, 0, NULL, NVL(DECODE(REL.ID_EQUIPE_VENDA, NULL, EV.CODIGO_EQUIPE_VENDA, REL.CODIGO_EQUIPE_VENDA), '00')) CODIGO_EQUIPE_VENDA,
                       DECODE(:AGRUPAMENTO, 0, NULL, NVL(DECODE(REL.ID_EQUIPE_VENDA, NULL, EV.DESCRICAO, REL.NOME_EQUIPE_VENDA), 'SEM EQUIPE')) DESCRICAO_EQUIPE_VENDA,
                       REL.CODIGO_REPRESENTANTE,
                       REL.RAZAO_SOCIAL_REPRESENTANTE,
                       REL.DATA_FATURAMENTO,
                       REL.SEQUENCIAL_PEDIDO,
                       REL.NUMERO_PEDIDO,
                       REL.CODIGO_CLIENTE,
                       REL.RAZAO_SOCIAL_CLIENTE,
                       REL.NOME_FANTASIA_CLIENTE,
                       REL.CODIGO_PRODUTO,
                       REL.DESCRICAO_PRODUTO,
                       CASE WHEN (REL.UNIDADE_MEDIDA_PRODUTO = 'KG') AND (NVL(REL.QUANTIDADE_PESO, 0) <= 0) THEN REL.QUANTIDADE_PESO ELSE REL.QUANTIDADE *  PR.PESO_LIQUIDO END QUANTIDADE_PESO,
                       REL.VALOR_UNITARIO_LIQUIDO,
                       REL.VALOR_UNITARIO_TABELA,
                       CASE WHEN TC.COMPOSICAO IN('O','P') AND REL.COMISSAO = 0 THEN
                         ROUND(REL.VALOR_UNITARIO_TABELA*(1- VARGO_VEN.PKG_COMISSAO.CALCULA_PREMIO_SOBRE_PRECO(TC.ID_TIPO_COMISSAO, REL.SEQUENCIAL_LINHA, REL.SEQUENCIAL_CONDICAO_PAGAMENTO)),4)
                       ELSE
                         REL.VALOR_UNITARIO_TABELA
                       END VALOR_UNITARIO_TABELA_CALC ,
                       REL.PRECO_CUSTO,
                       trunc(REL.VALOR_TOTAL_BRUTO,2) +
                        CASE WHEN NF.UF='EX' THEN
                          (  SELECT I.VALOR_FRETE
                             FROM VARGO_NFE.ITEM_NOTA I
                            WHERE I.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL
                               AND I.CODIGO_PRODUTO = REL.CODIGO_PRODUTO )
                        ELSE
                            0
                        END VALOR_TOTAL ,
                       (DECODE(TC.COMPOSICAO,'P',0,
                              (CASE WHEN TC.APLICAR_ALIQUOTA_SOBRE_PRECO > 0 AND TC.ALIQUOTA_SOBREPRECO > 0 THEN
                                      CASE WHEN (REL.VALOR_TOTAL_BRUTO-REL.VALOR_TOTAL_TABELA)> 0 THEN
                                          (REL.VALOR_TOTAL_BRUTO-REL.VALOR_TOTAL_TABELA)
                                       ELSE
                                         0
                                       END
                                    ELSE
                                      0
                               END)
                              )*(TC.ALIQUOTA_SOBREPRECO)/100) SOBRE_PRECO,
                       T.NUMERO_TITULO,
                       T.DATA_BAIXA,
                       T.VALOR VALOR_TITULO,
                       NF.VALOR_TOTAL VALOR_NOTA,
                       ROUND( (T.VALOR * 100) /  NF.VALOR_TOTAL ,2) PERCE,
                       REL.COMISSAO,
                       (CASE WHEN (REL.VALOR_UNITARIO < REL.VALOR_UNITARIO_TABELA)
                            THEN '*'
                            ELSE NULL
                            END) REDUZIDA,
                       TC.COMPOSICAO,
                       REL.DESCONTO_PROMOCIONAL,
                       TC.APLICAR_ALIQUOTA_SOBRE_PRECO,
                       (TC.ALIQUOTA_SOBREPRECO/100) ALIQUOTA_SOBREPRECO
                  FROM VARGO_FIN.TITULO_RECEBER T,
                       VARGO_FIN.RELACIONAMENTO_TITULO_RECEBER RT,
                       VARGO_VEN.VENDA_BRUTA REL,
                       VARGO_MAT.NOTA_SAIDA NF,
                       VARGO_VEN.PRODUTO PR,
                       /* the agent, with its lowest-id team that the user sees (an agent
                          without one has no line here: see the team condition below) */
                       (SELECT R2.CODIGO_REPRESENTANTE,
                               R2.ID_ENTIDADE,
                               MIN(EVM2.ID_EQUIPE_VENDA) MENOR_EQUIPE_VENDA
                          FROM VARGO_FIN.REPRESENTANTE R2,
                               VARGO_VEN.EQUIPE_VENDA_MEMBRO EVM2,
                               VARGO_VEN.EQUIPE_VENDA EV2,
                               VARGO_VEN.EQUIPE_VENDA_USUARIO EVU2,
                               VARGO_RH.FUNCIONARIO F2
                         WHERE EVM2.CODIGO_REPRESENTANTE = R2.CODIGO_REPRESENTANTE
                           AND EV2.ID_EQUIPE_VENDA       = EVM2.ID_EQUIPE_VENDA
                           AND EVU2.ID_EQUIPE_VENDA      = EV2.ID_EQUIPE_VENDA
                           AND F2.USERNAME               = EVU2.USERNAME
                           AND F2.USERNAME               = TRIM(USER)
                           AND ((NVL(EVU2.VISUALIZA_PEDIDO_EQUIPE, 0) = 1) OR
                                (NVL(EVU2.VISUALIZA_PEDIDO_EQUIPE, 0) = 0 AND R2.ID_ENTIDADE = F2.ID_ENTIDADE))
                         GROUP BY R2.CODIGO_REPRESENTANTE, R2.ID_ENTIDADE) R,
                       (SELECT DISTINCT C.CODIGO_REPRESENTANTE,
                               C.SEQUENCIAL_PEDIDO,
                               C.CODIGO_EMPRESA,
                               C.ID_TIPO_COMISSAO
                          FROM VARGO_FIN.CONTA_CORRENTE_AGENTE C) CCT,
                       VARGO_FIN.TIPO_COMISSAO TC,
                       VARGO_RH.FUNCIONARIO FU,
                       VARGO_VEN.PARAMETROS PV,
                       VARGO_VEN.EQUIPE_VENDA_MEMBRO EVM,
                       VARGO_VEN.EQUIPE_VENDA EV,
                       (SELECT DISTINCT EVU.ID_EQUIPE_VENDA,
                               EVU.USERNAME,
                               EVU.VISUALIZA_PEDIDO_EQUIPE,
                               F.ID_ENTIDADE
                          FROM VARGO_VEN.EQUIPE_VENDA_USUARIO EVU,
                               VARGO_RH.FUNCIONARIO F
                         WHERE F.USERNAME = EVU.USERNAME
                           AND F.USERNAME = TRIM(USER)) EU
                 WHERE ((NVL(EU.VISUALIZA_PEDIDO_EQUIPE, 0) = 1) OR
                        (NVL(EU.VISUALIZA_PEDIDO_EQUIPE, 0) = 0 AND R.ID_ENTIDADE = EU.ID_ENTIDADE))
                   AND EU.ID_EQUIPE_VENDA(+)         = EV.ID_EQUIPE_VENDA
                   AND EV.ID_EQUIPE_VENDA(+)         = EVM.ID_EQUIPE_VENDA
                   AND EVM.CODIGO_REPRESENTANTE(+)   = REL.CODIGO_REPRESENTANTE
                   AND REL.SEQUENCIAL_PRODUTO        = PR.SEQUENCIAL_PRODUTO
                   AND REL.OPERACAO_CATEGORIA_PEDIDO = 'V'
                   AND REL.QUANTIDADE_PESO_EXISTENTE > 0
                   AND RT.SEQUENCIAL_PEDIDO          = REL.SEQUENCIAL_PEDIDO
                   AND T.SEQUENCIAL_TITULO_RECEBER   = RT.SEQUENCIAL_TITULO_RECEBER
                   AND PV.CODIGO_EMPRESA             = REL.CODIGO_EMPRESA
                   AND T.DATA_BAIXA                  BETWEEN :DATA_INI AND :DATA_FIM
                   AND CCT.CODIGO_REPRESENTANTE      = REL.CODIGO_REPRESENTANTE
                   AND CCT.SEQUENCIAL_PEDIDO         = REL.SEQUENCIAL_PEDIDO
                   AND CCT.CODIGO_EMPRESA            = REL.CODIGO_EMPRESA
                   AND TC.ID_TIPO_COMISSAO           = CCT.ID_TIPO_COMISSAO
                   AND TC.LIQUIDACAO                 > 0
                   AND NF.SEQUENCIAL_PEDIDO          = REL.SEQUENCIAL_PEDIDO
                   AND REL.CODIGO_EMPRESA            = DECODE(:EMPRESA,0,REL.CODIGO_EMPRESA,:EMPRESA)
                   AND (NOT EXISTS (SELECT 1 FROM VARGO_FIS.EMPRESA EPX WHERE EPX.CODIGO_EMPRESA NOT IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
                        OR REL.CODIGO_EMPRESA IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
                   AND REL.CODIGO_REPRESENTANTE      = R.CODIGO_REPRESENTANTE
                   AND R.CODIGO_REPRESENTANTE        = DECODE(:AGENTE,0,REL.CODIGO_REPRESENTANTE,:AGENTE)
                   AND REL.COMISSAO                  = DECODE(:COMISSAO,0,REL.COMISSAO,:COMISSAO)
                   AND FU.USERNAME                   = USER

                   AND NVL(REL.ID_EQUIPE_VENDA, EV.ID_EQUIPE_VENDA) = DECODE(:ID_EQUIPE_VENDA, 0,EV.ID_EQUIPE_VENDA,:ID_EQUIPE_VENDA)

                   /* one team membership per line: the lowest team id among the memberships
                      that pass the team filter above and that the user sees. When the sale
                      records a team and no team is chosen, or records none and one is chosen,
                      the filter above leaves one membership (the team recorded or chosen);
                      otherwise every membership the user sees passes it, and the lowest is
                      R.MENOR_EQUIPE_VENDA. A line's own membership passes both, so its agent
                      has a lowest team */
                   AND EV.ID_EQUIPE_VENDA = DECODE(NVL2(REL.ID_EQUIPE_VENDA, 1, 0), DECODE(:ID_EQUIPE_VENDA, 0, 0, 1),
                                                   R.MENOR_EQUIPE_VENDA, EV.ID_EQUIPE_VENDA)

                   AND ( /* por regiao venda */
                         ( (PV.FILTRO_DIGITACAO_PEDIDO = 'R') AND
                           (((FU.VISUALIZAR_REGIOES = 0) AND
                              EXISTS (SELECT 1 FROM VARGO_FIN.REGIAO_USUARIO RU
                                       WHERE RU.SEQUENCIAL_REGIAO_VENDA = REL.SEQUENCIAL_REGIAO_VENDA
                                         AND RU.USUARIO                 = FU.USERNAME))
                              OR
                             (FU.VISUALIZAR_REGIOES = 1)
                           )
                          )
                          OR
                          /* por equipe venda */
                          ( (NVL(PV.FILTRO_DIGITACAO_PEDIDO,'X') <> 'R') )
                        )

                UNION ALL

                SELECT DECODE(:AGRUPAMENTO, 0, NULL, NVL(EV.CODIGO_EQUIPE_VENDA, '00')) CODIGO_EQUIPE_VENDA,
                       DECODE(:AGRUPAMENTO, 0, NULL, NVL(EV.DESCRICAO, 'SEM EQUIPE')) DESCRICAO_EQUIPE_VENDA,
                       T.CODIGO_REPRESENTANTE,
                       R.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE,
                       T.DATA_EMISSAO DATA_FATURAMENTO,
                       0 SEQUENCIAL_PEDIDO,
                       '' NUMERO_PEDIDO,
                       T.CODIGO_CLIENTE,
                       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,
                       NVL(C.NOME_FANTAZIA,C.RAZAO_SOCIAL) NOME_FANTASIA_CLIENTE,
                       '' CODIGO_PRODUTO,
                       '' DESCRICAO_PRODUTO,
                       0 QUANTIDADE_PESO,
                       0 VALOR_UNITARIO_LIQUIDO,
                       0 VALOR_UNITARIO_TABELA,
                       0 VALOR_UNITARIO_TABELA_CALC,
                       0 PRECO_CUSTO,
                       T.VALOR VALOR_TOTAL,
                       0 SOBRE_PRECO,
                       T.NUMERO_TITULO,
                       T.DATA_BAIXA,
                       T.VALOR VALOR_TITULO,
                       T.VALOR VALOR_NOTA,
                       100 PERCE,
                       CC.ALIQUOTA_COMISSAO COMISSAO,
                       NULL REDUZIDA,
                       TC.COMPOSICAO,
                       0 DESCONTO_PROMOCIONAL,
                       TC.APLICAR_ALIQUOTA_SOBRE_PRECO,
                       TC.ALIQUOTA_SOBREPRECO
                  FROM VARGO_FIN.CONTA_CORRENTE_AGENTE CC,
                       VARGO_FIN.TITULO_RECEBER T,
                       VARGO_FIN.REPRESENTANTE R,
                       VARGO_FIN.CLIENTE C,
                       VARGO_FIN.TIPO_COMISSAO TC,
                       VARGO_RH.FUNCIONARIO FU,
                       VARGO_VEN.PARAMETROS PV,
                       VARGO_VEN.EQUIPE_VENDA_MEMBRO EVM,
                       VARGO_VEN.EQUIPE_VENDA EV,
                       (SELECT DISTINCT EVU.ID_EQUIPE_VENDA,
                               EVU.USERNAME,
                               EVU.VISUALIZA_PEDIDO_EQUIPE,
                               F.ID_ENTIDADE
                          FROM VARGO_VEN.EQUIPE_VENDA_USUARIO EVU,
                               VARGO_RH.FUNCIONARIO F
                         WHERE F.USERNAME = EVU.USERNAME
                           AND F.USERNAME = TRIM(USER)) EU
                 WHERE ((NVL(EU.VISUALIZA_PEDIDO_EQUIPE, 0) = 1) OR
                        (NVL(EU.VISUALIZA_PEDIDO_EQUIPE, 0) = 0 AND R.ID_ENTIDADE = EU.ID_ENTIDADE))
                   AND EU.ID_EQUIPE_VENDA(+)          = EV.ID_EQUIPE_VENDA
                   AND EV.ID_EQUIPE_VENDA(+)          = EVM.ID_EQUIPE_VENDA
                   AND EVM.CODIGO_REPRESENTANTE(+)    = CC.CODIGO_REPRESENTANTE
                   AND CC.SEQUENCIAL_PEDIDO           IS NULL
                   AND CC.SEQUENCIAL_TITULO_LIBERACAO = T.SEQUENCIAL_TITULO_RECEBER
                   AND T.CODIGO_REPRESENTANTE         = R.CODIGO_REPRESENTANTE
                   AND T.CODIGO_CLIENTE               = C.CODIGO_CLIENTE
                   AND TC.ID_TIPO_COMISSAO            = CC.ID_TIPO_COMISSAO
                   AND PV.CODIGO_EMPRESA              = CC.CODIGO_EMPRESA
                   AND TC.LIQUIDACAO                  > 0
                   AND T.DATA_BAIXA                   BETWEEN :DATA_INI AND :DATA_FIM
                   AND CC.CODIGO_EMPRESA              = DECODE(:EMPRESA,0,CC.CODIGO_EMPRESA,:EMPRESA)
                   AND (NOT EXISTS (SELECT 1 FROM VARGO_FIS.EMPRESA EPX WHERE EPX.CODIGO_EMPRESA NOT IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
                        OR CC.CODIGO_EMPRESA IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
                   AND R.CODIGO_REPRESENTANTE         = DECODE(:AGENTE,0,R.CODIGO_REPRESENTANTE,:AGENTE)
                   AND CC.ALIQUOTA_COMISSAO           = DECODE(:COMISSAO,0,CC.ALIQUOTA_COMISSAO,:COMISSAO)
                   AND FU.USERNAME                    = USER

                   AND EV.ID_EQUIPE_VENDA = DECODE(:ID_EQUIPE_VENDA, 0,EV.ID_EQUIPE_VENDA,:ID_EQUIPE_VENDA)

                   /* one team membership per line: the lowest team id among the memberships
                      that pass the team filter above and that the user sees */
                   AND EV.ID_EQUIPE_VENDA = (SELECT MIN(EVM2.ID_EQUIPE_VENDA)
                                               FROM VARGO_VEN.EQUIPE_VENDA_MEMBRO EVM2,
                                                    VARGO_VEN.EQUIPE_VENDA EV2,
                                                    VARGO_VEN.EQUIPE_VENDA_USUARIO EVU2,
                                                    VARGO_RH.FUNCIONARIO F2
                                              WHERE EVM2.CODIGO_REPRESENTANTE = CC.CODIGO_REPRESENTANTE
                                                AND EV2.ID_EQUIPE_VENDA       = EVM2.ID_EQUIPE_VENDA
                                                AND EVU2.ID_EQUIPE_VENDA      = EV2.ID_EQUIPE_VENDA
                                                AND F2.USERNAME               = EVU2.USERNAME
                                                AND F2.USERNAME               = TRIM(USER)
                                                AND ((NVL(EVU2.VISUALIZA_PEDIDO_EQUIPE, 0) = 1) OR
                                                     (NVL(EVU2.VISUALIZA_PEDIDO_EQUIPE, 0) = 0 AND R.ID_ENTIDADE = F2.ID_ENTIDADE))
                                                AND EVM2.ID_EQUIPE_VENDA = DECODE(:ID_EQUIPE_VENDA, 0,EVM2.ID_EQUIPE_VENDA,:ID_EQUIPE_VENDA))

                   AND ( /* por regiao venda */
                         ( (PV.FILTRO_DIGITACAO_PEDIDO = 'R') AND
                           (((FU.VISUALIZAR_REGIOES = 0) AND
                              EXISTS (SELECT 1 FROM VARGO_FIN.REGIAO_REPRESENTANTE RRE, VARGO_FIN.REGIAO_USUARIO RU
                                       WHERE RRE.CODIGO_REPRESENTANTE   = R.CODIGO_REPRESENTANTE
                                         AND RU.SEQUENCIAL_REGIAO_VENDA = RRE.SEQUENCIAL_REGIAO_VENDA
                                         AND RU.USUARIO                 = FU.USERNAME))
                              OR
                             (FU.VISUALIZAR_REGIOES = 1)
                           )
                          )
                          OR
                          /* por equipe venda */
                          ( (NVL(PV.FILTRO_DIGITACAO_PEDIDO,'X') <> 'R') )

                        )
     )TMP
) V
 WHERE V.VALOR_COMISSAO > 0
ORDER BY V.CODIGO_EQUIPE_VENDA
      ,  V.DESCRICAO_EQUIPE_VENDA
      ,  V.CODIGO_REPRESENTANTE
      ,  V.RAZAO_SOCIAL_REPRESENTANTE
      ,  V.RAZAO_SOCIAL_CLIENTE
      ,  V.DATA_BAIXA
      ,  V.SEQUENCIAL_PEDIDO
      ,  V.NUMERO_TITULO
      ,  V.COMISSAO
      ,  V.CODIGO_PRODUTO
      ,  V.QUANTIDADE_PESO
      ,  V.VALOR_TOTAL
      ,  V.VALOR_COMISSAO
)SQL";
}

// Corrections to the ERP's deductions statement: the first two ROWNUM = 1
// terms (the row that takes the ICMS-ST remainder, and the one that takes
// the base's rounding difference) read their sources in order, by kind,
// order, title, rate, movement and amount; the ERP left that to the engine's
// plan, so another plan gave the remainder to another line. The last one
// (the row that takes the order's commission rounding cent) reads the
// windowed rows by order, kind, title, rate, movement and amount, then
// composition, settlement date and base (rows those first keys leave tied
// still print apart): the order the window over the order number gives them
// on an engine whose sort keeps ties as they come; a sort that does not (a
// server's) gave the cent to another line. SEQUENCIAL_RESUMO numbers each
// rate's rows in that same order (ROWNUM breaks the rate's ties), so the row
// that opens a rate's summary, and whether a dropped row takes that number,
// is the same on every engine. The settlements', instructions' and Fundersul
// parts name the receivable and its title link first in FROM: their joins
// are estimated at one row throughout, and a server then keeps the first
// order it tries, which now filters the titles by settlement date before it
// reads the order lines instead of after (about a quarter of the time per
// agent at the demo's scale 1000). The discounts part tests each title's
// discount (the VALOR_LIQUIDO > 0 the outer query keeps) before it reads the
// title's order lines: that amount depends only on the title and on the
// company's parameters, both among the part's groups, so the test drops whole
// groups the outer query dropped and nothing else; it reads the parameters by
// the order's company, as the outer join does. The part lists its tables
// from the order on with the hint ORDERED, so the embedded engine tests the
// commission types once per title instead of once per order line. Together
// they took the part from two thirds of the statement's time to a third.
const char* deductionsText()
{
    // This text is a literal with the life of the program, like the main one, but its binds have
    // other names: :CODIGO_REPRESENTANTE, :DATA_INICIAL, :DATA_FINAL, :CODIGO_EMPRESA and
    // :COMISSAO. Company and rate accept 0 for "no filter". The agent does not: it is compared
    // directly in every part of the union, so one execution covers one agent, and a value of 0
    // would look for an agent with code 0.
    return R"SQL(  SELECT T6.*,
         'Descontos' TIPO_LANCAMENTO
            FROM (
            SELECT  T5.TIPO
                   ,TO_CHAR(T5.CODIGO_MOVIMENTACAO, '00000') || ' - ' ||T5.DESCRICAO_MOVIMENTACAO DESCRICAO_MOVIMENTACAO
                   ,T5.DATA_FATURAMENTO
                   ,T5.NUMERO_PEDIDO
                   ,T5.CODIGO_CLIENTE
                   ,T5.RAZAO_SOCIAL_CLIENTE
                   ,T5.VENDA_LIQUIDA
                   ,T5.VALOR_LIQUIDO
                   ,T5.NUMERO_TITULO
                   ,T5.DATA_BAIXA
                   ,T5.TOTAL_ITEM
                   ,T5.VALOR_BASE
                   ,T5.COMISSAO
                   ,DECODE(T5.COMPOSICAO, 'O',DECODE(T5.ACORDO_COMERCIAL, 0, ROUND((T5.VALOR_LIQUIDO / T5.VALOR_TITULO) * (T5.VENDA_LIQUIDA - T5.VENDA_LIQUIDA_TABELA),3), T5.VALOR_LIQUIDO) ,DECODE(ROWNUM,1,T5.VALOR_COMISSAO_ITEM + T5.DIFERENCA_COMISSAO, T5.VALOR_COMISSAO_ITEM)) VALOR_COMISSAO
                   ,SUM(DECODE(T5.COMPOSICAO, 'O',DECODE(T5.ACORDO_COMERCIAL, 0, ROUND((T5.VALOR_LIQUIDO / T5.VALOR_TITULO) * (T5.VENDA_LIQUIDA - T5.VENDA_LIQUIDA_TABELA),3), T5.VALOR_LIQUIDO) ,DECODE(ROWNUM,1,T5.VALOR_COMISSAO_ITEM + T5.DIFERENCA_COMISSAO, T5.VALOR_COMISSAO_ITEM))) OVER(PARTITION BY T5.COMISSAO) RESUMO_VLR_COMISSAO,
                    ROW_NUMBER() OVER(PARTITION BY T5.COMISSAO ORDER BY T5.COMISSAO, ROWNUM) SEQUENCIAL_RESUMO
              FROM (
              SELECT  T4.TIPO
                     ,T4.CODIGO_MOVIMENTACAO
                     ,T4.DESCRICAO_MOVIMENTACAO
                     ,T4.DATA_FATURAMENTO
                     ,T4.NUMERO_PEDIDO
                     ,T4.CODIGO_CLIENTE
                     ,T4.RAZAO_SOCIAL_CLIENTE
                     ,T4.VENDA_LIQUIDA
                     ,T4.VENDA_LIQUIDA_TABELA
                     ,T4.ACORDO_COMERCIAL
                     ,T4.COMPOSICAO
                     ,T4.VALOR_LIQUIDO
                     ,T4.NUMERO_TITULO
                     ,T4.VALOR_TITULO
                     ,T4.DATA_BAIXA
                     ,T4.TOTAL_ITEM
                     ,T4.VALOR_BASE
                     ,T4.COMISSAO
                   ,ROUND(SUM(T4.VALOR_BASE * (T4.COMISSAO / 100)) OVER(PARTITION BY T4.NUMERO_PEDIDO),2) VALOR_COMISSAO_TOTAL
                   ,ROUND(T4.VALOR_BASE * (T4.COMISSAO / 100),2) VALOR_COMISSAO_ITEM
                   ,SUM(ROUND(T4.VALOR_BASE * (T4.COMISSAO / 100),2))OVER(PARTITION BY T4.NUMERO_PEDIDO) VALOR_COMISSAO_ITEM_TOTAL
                   ,ROUND(SUM(T4.VALOR_BASE * (T4.COMISSAO / 100)) OVER(PARTITION BY T4.NUMERO_PEDIDO),2) - SUM(ROUND(T4.VALOR_BASE * (T4.COMISSAO / 100),2))OVER(PARTITION BY T4.NUMERO_PEDIDO) DIFERENCA_COMISSAO

              FROM (
              SELECT  T3.TIPO
                     ,T3.CODIGO_MOVIMENTACAO
                     ,T3.DESCRICAO_MOVIMENTACAO
                     ,T3.DATA_FATURAMENTO
                     ,T3.NUMERO_PEDIDO
                     ,T3.CODIGO_CLIENTE
                     ,T3.RAZAO_SOCIAL_CLIENTE
                     ,T3.VENDA_LIQUIDA
                     ,T3.VENDA_LIQUIDA_TABELA
                     ,T3.ACORDO_COMERCIAL
                     ,T3.COMPOSICAO
                     ,T3.VALOR_LIQUIDO
                     ,T3.NUMERO_TITULO
                     ,T3.VALOR_TITULO
                     ,T3.DATA_BAIXA
                     ,T3.TOTAL_ITEM
                     ,T3.COMISSAO
                     ,DECODE(ROWNUM,1,T3.VALOR_BASE + T3.DIFERENCA_BASE, T3.VALOR_BASE) - T3.VALOR_ICMSST  VALOR_BASE

              FROM (
              SELECT  T1.TIPO
                     ,T1.CODIGO_MOVIMENTACAO
                     ,T1.DESCRICAO_MOVIMENTACAO
                     ,T1.DATA_FATURAMENTO
                     ,T1.NUMERO_PEDIDO
                     ,T1.CODIGO_CLIENTE
                     ,T1.RAZAO_SOCIAL_CLIENTE
                     ,T1.VENDA_LIQUIDA
                     ,T1.VENDA_LIQUIDA_TABELA
                     ,T1.ACORDO_COMERCIAL
                     ,T1.COMPOSICAO
                     ,T1.VALOR_LIQUIDO
                     ,T1.NUMERO_TITULO
                     ,T1.VALOR_TITULO
                     ,T1.DATA_BAIXA
                     ,T1.TOTAL_ITEM
                     ,T1.COMISSAO
                     ,T1.TOTAL
                    ,DECODE (T1.TIPO, 'Instruções', T1.VALOR_LIQUIDO,
                             DECODE(T1.TIPO,'Descontos',ROUND(((T1.TOTAL_ITEM / T1.TOTAL) * (SUM(T1.VALOR_LIQUIDO)OVER(PARTITION BY T1.TIPO,T1.NUMERO_PEDIDO)/COUNT(T1.NUMERO_PEDIDO)OVER(PARTITION BY T1.NUMERO_PEDIDO))),2),
                                    ROUND(((T1.TOTAL_ITEM / T1.TOTAL) * T1.VALOR_LIQUIDO),2)
                                    )
                             ) VALOR_BASE
                     ,DECODE (T1.TIPO, 'Instruções', 0,
                              DECODE(T1.TIPO,'Descontos',(SUM(T1.VALOR_LIQUIDO) OVER(PARTITION BY T1.TIPO,T1.NUMERO_PEDIDO)/COUNT(T1.NUMERO_PEDIDO)OVER(PARTITION BY T1.NUMERO_PEDIDO)) - SUM(ROUND(((T1.TOTAL_ITEM / T1.TOTAL) * T1.VALOR_LIQUIDO),2)) OVER(PARTITION BY T1.NUMERO_PEDIDO),
                                     SUM(T1.VALOR_LIQUIDO) OVER(PARTITION BY T1.TIPO) - SUM(ROUND(((T1.TOTAL_ITEM / T1.TOTAL) * T1.VALOR_LIQUIDO),2)) OVER(PARTITION BY T1.TIPO)
                                    )
                              ) DIFERENCA_BASE
                     ,T1.VALOR_ICMSST
              FROM (
              SELECT  T.TIPO
                     ,T.CODIGO_MOVIMENTACAO
                     ,T.DESCRICAO_MOVIMENTACAO
                     ,T.DATA_FATURAMENTO
                     ,T.NUMERO_PEDIDO
                     ,T.CODIGO_CLIENTE
                     ,T.RAZAO_SOCIAL_CLIENTE
                     ,T.VENDA_LIQUIDA
                     ,T.VENDA_LIQUIDA_TABELA
                     ,T.ACORDO_COMERCIAL
                     ,T.COMPOSICAO
                     ,T.VALOR_LIQUIDO
                     ,T.NUMERO_TITULO
                     ,T.VALOR_TITULO
                     ,T.DATA_BAIXA
                     ,T.TOTAL_ITEM
                     ,T.COMISSAO
                     ,SUM(T.TOTAL_ITEM) OVER(PARTITION BY T.NUMERO_PEDIDO, T.TIPO) TOTAL
                     ,NVL(DECODE(ROWNUM,1,T.VALOR_ICMSST_SEM_RATEIO - SUM(T.VALOR_ICMSST_RATEADO)OVER()+T.VALOR_ICMSST_RATEADO,T.VALOR_ICMSST_RATEADO),0) VALOR_ICMSST
              FROM (
  SELECT  'Baixas' TIPO
      ,PD.DATA_FATURAMENTO
      ,PD.NUMERO_PEDIDO
      ,PD.SEQUENCIAL_PEDIDO
      ,CL.CODIGO_CLIENTE
      ,CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE
      ,SUM(CASE WHEN ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IT.QUANTIDADE_PESO,IT.QUANTIDADE_EXPEDIDO),2) * (IT.VALOR_UNITARIO * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IT.DESCONTO - DECODE(NVL(IT.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IT.QUANTIDADE_PESO,2) * IT.VALOR_UNITARIO, IT.QUANTIDADE_EXPEDIDO * IT.VALOR_UNITARIO) * NVL(IT.DESCONTO_CONTRATUAL,0))/100,3))),2) BETWEEN - 0.09 AND 0.09 THEN 0
 ELSE ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IT.QUANTIDADE_PESO,IT.QUANTIDADE_EXPEDIDO),2) * (IT.VALOR_UNITARIO * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IT.DESCONTO - DECODE(NVL(IT.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IT.QUANTIDADE_PESO,2) * IT.VALOR_UNITARIO, IT.QUANTIDADE_EXPEDIDO * IT.VALOR_UNITARIO) * NVL(IT.DESCONTO_CONTRATUAL,0))/100,3))),2)
 END) VENDA_LIQUIDA
      ,SUM(CASE WHEN ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IT.QUANTIDADE_PESO,IT.QUANTIDADE_EXPEDIDO),2) * (IT.VALOR_UNITARIO_TABELA * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IT.DESCONTO - DECODE(NVL(IT.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IT.QUANTIDADE_PESO,2) * IT.VALOR_UNITARIO_TABELA, IT.QUANTIDADE_EXPEDIDO * IT.VALOR_UNITARIO_TABELA) * NVL(IT.DESCONTO_CONTRATUAL,0))/100,3))),2) BETWEEN - 0.09 AND 0.09 THEN 0
 ELSE ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IT.QUANTIDADE_PESO,IT.QUANTIDADE_EXPEDIDO),2) * (IT.VALOR_UNITARIO_TABELA * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IT.DESCONTO - DECODE(NVL(IT.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IT.QUANTIDADE_PESO,2) * IT.VALOR_UNITARIO_TABELA, IT.QUANTIDADE_EXPEDIDO * IT.VALOR_UNITARIO_TABELA) * NVL(IT.DESCONTO_CONTRATUAL,0))/100,3))),2)
 END) VENDA_LIQUIDA_TABELA
      ,0 ACORDO_COMERCIAL
      ,TC.COMPOSICAO
      ,NVL(RF.VALOR_LIQUIDO, 0) VALOR_LIQUIDO
      ,TR.NUMERO_TITULO
      ,TR.DATA_BAIXA
      ,TR.VALOR VALOR_TITULO
      ,TB.CODIGO_TIPO_BAIXA CODIGO_MOVIMENTACAO
      ,TB.DESCRICAO DESCRICAO_MOVIMENTACAO
      ,SUM(NVL(DECODE(IT.EXPEDIDO,1,DECODE(IT.TIPO_UNIDADE_MEDIDA, 'U', DECODE(PR.CODIGO_UNIDADE_MEDIDA,'KG',(DECODE(NVL(IT.QUANTIDADE_PESO,0),0,(IT.QUANTIDADE * PR.PESO_LIQUIDO), IT.QUANTIDADE_PESO) * IT.VALOR_UNITARIO)
 ,(DECODE(NVL(IT.QUANTIDADE_EXPEDIDO,0),0,IT.QUANTIDADE, NVL(IT.QUANTIDADE_EXPEDIDO,0)) * IT.VALOR_UNITARIO))
 ,(DECODE(NVL(IT.QUANTIDADE_PESO,0),0,IT.QUANTIDADE, NVL(IT.QUANTIDADE_PESO,0)) * IT.VALOR_UNITARIO))
 ,DECODE(IT.TIPO_UNIDADE_MEDIDA, 'U', DECODE(PR.CODIGO_UNIDADE_MEDIDA,'KG',(IT.QUANTIDADE * PR.PESO_LIQUIDO * IT.VALOR_UNITARIO)
 ,(IT.QUANTIDADE * IT.VALOR_UNITARIO))
 , (NVL(IT.QUANTIDADE,0) * IT.VALOR_UNITARIO)) ),0)) TOTAL_ITEM
      ,IT.COMISSAO
      ,TR.VALOR_ICMSST VALOR_ICMSST_SEM_RATEIO
      ,NVL(ROUND((NVL(TR.VALOR_ICMSST,0) * (RF.VALOR_LIQUIDO * 100 / TR.VALOR))/100,2),0) VALOR_ICMSST_RATEADO
 FROM VARGO_FIN.RELACIONAMENTO_TITULO_RECEBER RT,
      VARGO_FIN.TITULO_RECEBER TR,
      VARGO_FIN.CLIENTE CL,
      VARGO_VEN.ITEM_PEDIDO IT ,
      VARGO_VEN.CATEGORIA_PEDIDO CP,
      VARGO_VEN.PEDIDO PD,
      VARGO_VEN.PRODUTO PR,
      VARGO_FIN.TIPO_BAIXA TB,
      VARGO_FIN.RECEBIMENTO_FATURA RF,
      VARGO_FIN.REPRESENTANTE RP,
      VARGO_FIN.TIPO_COMISSAO TC
WHERE CL.CODIGO_CLIENTE              = PD.CODIGO_CLIENTE
  AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO
  AND CP.OPERACAO                    = 'V'
  AND IT.SEQUENCIAL_PRODUTO          = PR.SEQUENCIAL_PRODUTO
  AND IT.SEQUENCIAL_PEDIDO           = PD.SEQUENCIAL_PEDIDO
  AND PD.SEQUENCIAL_PEDIDO           = RT.SEQUENCIAL_PEDIDO
  AND TR.SEQUENCIAL_TITULO_RECEBER   = RF.SEQUENCIAL_TITULO_RECEBER
  AND TR.SEQUENCIAL_TITULO_RECEBER   = RT.SEQUENCIAL_TITULO_RECEBER
  AND TB.CODIGO_TIPO_BAIXA           = RF.CODIGO_TIPO_BAIXA
  AND TB.GERAR_ESTORNO_COMISSAO      = 1
  AND RT.SEQUENCIAL_TITULO_RECEBER   = TR.SEQUENCIAL_TITULO_RECEBER
  AND RP.CODIGO_REPRESENTANTE        = PD.CODIGO_REPRESENTANTE
  AND TC.ID_TIPO_COMISSAO           IN(SELECT C.ID_TIPO_COMISSAO
                                        FROM  VARGO_FIN.CONTA_CORRENTE_AGENTE C
                                       WHERE C.CODIGO_REPRESENTANTE = PD.CODIGO_REPRESENTANTE
                                         AND C.SEQUENCIAL_PEDIDO    = PD.SEQUENCIAL_PEDIDO
                                         AND C.CODIGO_EMPRESA       = PD.CODIGO_EMPRESA
                                        )
  AND TC.LIQUIDACAO                  > 0
  AND PD.CODIGO_REPRESENTANTE        = :CODIGO_REPRESENTANTE
  AND TR.DATA_BAIXA                  BETWEEN :DATA_INICIAL AND :DATA_FINAL
  AND PD.CODIGO_EMPRESA              = DECODE(:CODIGO_EMPRESA,0,PD.CODIGO_EMPRESA,:CODIGO_EMPRESA)
  AND (NOT EXISTS (SELECT 1 FROM VARGO_FIS.EMPRESA EPX WHERE EPX.CODIGO_EMPRESA NOT IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
       OR PD.CODIGO_EMPRESA IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
GROUP BY PD.DATA_FATURAMENTO
        ,PD.NUMERO_PEDIDO
        ,PD.SEQUENCIAL_PEDIDO
        ,CL.CODIGO_CLIENTE
        ,CL.RAZAO_SOCIAL
        ,RF.VALOR_LIQUIDO
        ,TR.NUMERO_TITULO
        ,TR.DATA_BAIXA
        ,IT.COMISSAO
        ,TR.ABATIMENTO
        ,TB.CODIGO_TIPO_BAIXA
        ,TB.DESCRICAO
        ,TC.COMPOSICAO
        ,TR.VALOR
        ,TR.VALOR_ICMSST

UNION ALL
  SELECT  'Instruções' TIPO
      ,PD.DATA_FATURAMENTO
      ,PD.NUMERO_PEDIDO
      ,PD.SEQUENCIAL_PEDIDO
      ,CL.CODIGO_CLIENTE
      ,CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE
      ,SUM(CASE WHEN ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2) BETWEEN - 0.09 AND 0.09 THEN 0
 ELSE ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2)
 END) VENDA_LIQUIDA
      ,SUM(CASE WHEN ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO_TABELA * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO_TABELA, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO_TABELA) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2) BETWEEN - 0.09 AND 0.09 THEN 0
 ELSE ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO_TABELA * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO_TABELA, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO_TABELA) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2)
 END) VENDA_LIQUIDA_TABELA
      ,NVL((SELECT MAX(1) FROM VARGO_VEN.CONDICAO_DESCONTO CD WHERE CD.CODIGO_INSTRUCAO_COBRANCA = IC.CODIGO_INSTRUCAO_COBRANCA), 0) ACORDO_COMERCIAL
      ,TC.COMPOSICAO
      ,nvl(vargo.transforma_valor(IT.COMPLEMENTO), 0) VALOR_LIQUIDO
      ,TR.NUMERO_TITULO
      ,TR.DATA_BAIXA
      ,TR.VALOR VALOR_TITULO
      ,IC.CODIGO_INSTRUCAO_COBRANCA CODIGO_MOVIMENTACAO
      ,IC.DESCRICAO DESCRICAO_MOVIMENTACAO
      ,SUM(NVL(DECODE(IP.EXPEDIDO,1,DECODE(IP.TIPO_UNIDADE_MEDIDA, 'U', DECODE(PR.CODIGO_UNIDADE_MEDIDA,'KG',(DECODE(NVL(IP.QUANTIDADE_PESO,0),0,(IP.QUANTIDADE * PR.PESO_LIQUIDO), IP.QUANTIDADE_PESO) * IP.VALOR_UNITARIO)
 ,(DECODE(NVL(IP.QUANTIDADE_EXPEDIDO,0),0,IP.QUANTIDADE, NVL(IP.QUANTIDADE_EXPEDIDO,0)) * IP.VALOR_UNITARIO))
 ,(DECODE(NVL(IP.QUANTIDADE_PESO,0),0,IP.QUANTIDADE, NVL(IP.QUANTIDADE_PESO,0)) * IP.VALOR_UNITARIO))
 ,DECODE(IP.TIPO_UNIDADE_MEDIDA, 'U', DECODE(PR.CODIGO_UNIDADE_MEDIDA,'KG',(IP.QUANTIDADE * PR.PESO_LIQUIDO * IP.VALOR_UNITARIO)
 ,(IP.QUANTIDADE * IP.VALOR_UNITARIO))
 , (NVL(IP.QUANTIDADE,0) * IP.VALOR_UNITARIO)) ),0)) TOTAL_ITEM
      ,IP.COMISSAO
      ,TR.VALOR_ICMSST VALOR_ICMSST_SEM_RATEIO
      ,NVL(ROUND((NVL(TR.VALOR_ICMSST,0) * (nvl(vargo.transforma_valor(IT.COMPLEMENTO), 0) * 100 / TR.VALOR))/100,2),0) VALOR_ICMSST_RATEADO
 FROM VARGO_FIN.RELACIONAMENTO_TITULO_RECEBER RT,
      VARGO_FIN.TITULO_RECEBER TR,
      VARGO_FIN.CLIENTE CL,
      VARGO_VEN.ITEM_PEDIDO IP,
      VARGO_VEN.CATEGORIA_PEDIDO CP,
      VARGO_VEN.PEDIDO PD,
      VARGO_VEN.PRODUTO PR,
      VARGO_FIN.INSTRUCAO_TITULO IT,
      VARGO_FIN.INSTRUCAO_COBRANCA IC,
      VARGO_FIN.REPRESENTANTE RP,
      VARGO_FIN.TIPO_COMISSAO TC,
      VARGO_FIN.CONTA_CORRENTE_AGENTE CCA,
      VARGO_FIN.ESPECIE_COMISSAO EC
WHERE CL.CODIGO_CLIENTE              = PD.CODIGO_CLIENTE
  AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO
  AND CP.OPERACAO                    = 'V'
  AND IP.SEQUENCIAL_PRODUTO          = PR.SEQUENCIAL_PRODUTO
  AND IP.SEQUENCIAL_PEDIDO           = PD.SEQUENCIAL_PEDIDO
  AND TR.SEQUENCIAL_TITULO_RECEBER   = IT.SEQUENCIAL_TITULO_RECEBER
  AND IT.CODIGO_INSTRUCAO_COBRANCA   = IC.CODIGO_INSTRUCAO_COBRANCA
  AND IC.TIPO_MODIFICACAO            = 'A'
  AND IT.SITUACAO_APROVACAO          = 'A'
  AND CCA.SEQUENCIAL_ESPECIE_COMISSAO = EC.SEQUENCIAL_ESPECIE_COMISSAO
  AND CCA.SEQUENCIAL_PEDIDO           = PD.SEQUENCIAL_PEDIDO
  AND cca.sequencial_titulo_liberacao = tr.sequencial_titulo_receber
  AND EC.OPERACAO                     = 'D'
  AND NVL(CCA.VALOR_BASE,0)           = NVL(VARGO.TRANSFORMA_VALOR(IT.COMPLEMENTO), 0)
  AND PD.SEQUENCIAL_PEDIDO           = RT.SEQUENCIAL_PEDIDO
  AND RT.SEQUENCIAL_TITULO_RECEBER   = TR.SEQUENCIAL_TITULO_RECEBER
  AND RP.CODIGO_REPRESENTANTE        = PD.CODIGO_REPRESENTANTE
  AND TC.ID_TIPO_COMISSAO           = CCA.ID_TIPO_COMISSAO
  AND TC.LIQUIDACAO                  > 0
  AND IC.GERA_ESTORNO_COMISSAO       =  0
  AND PD.CODIGO_REPRESENTANTE        = :CODIGO_REPRESENTANTE
  AND TR.DATA_BAIXA                  BETWEEN :DATA_INICIAL AND :DATA_FINAL
  AND PD.CODIGO_EMPRESA              = DECODE(:CODIGO_EMPRESA,0,PD.CODIGO_EMPRESA,:CODIGO_EMPRESA)
  AND (NOT EXISTS (SELECT 1 FROM VARGO_FIS.EMPRESA EPX WHERE EPX.CODIGO_EMPRESA NOT IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
       OR PD.CODIGO_EMPRESA IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
GROUP BY PD.DATA_FATURAMENTO
        ,PD.NUMERO_PEDIDO
        ,PD.SEQUENCIAL_PEDIDO
        ,CL.CODIGO_CLIENTE
        ,CL.RAZAO_SOCIAL
        ,IT.COMPLEMENTO
        ,TR.NUMERO_TITULO
        ,TR.DATA_BAIXA
        ,IP.COMISSAO
        ,TR.ABATIMENTO
        ,IC.CODIGO_INSTRUCAO_COBRANCA
        ,IC.DESCRICAO
        ,TIPO_MODIFICACAO
        ,TC.COMPOSICAO
        ,TR.VALOR
        ,TR.VALOR_ICMSST

UNION ALL
  SELECT  'Fundersul' TIPO
      ,PD.DATA_FATURAMENTO
      ,PD.NUMERO_PEDIDO
      ,PD.SEQUENCIAL_PEDIDO
      ,CL.CODIGO_CLIENTE
      ,CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE
      ,SUM(CASE WHEN ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2) BETWEEN - 0.09 AND 0.09 THEN 0
 ELSE ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2)
 END) VENDA_LIQUIDA
      ,SUM(CASE WHEN ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO_TABELA * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO_TABELA, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO_TABELA) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2) BETWEEN - 0.09 AND 0.09 THEN 0
 ELSE ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO_TABELA * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO_TABELA, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO_TABELA) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2)
 END) VENDA_LIQUIDA_TABELA
      ,0 ACORDO_COMERCIAL
      ,TC.COMPOSICAO
      ,cca.valor_base VALOR_LIQUIDO
      ,TR.NUMERO_TITULO
      ,TR.DATA_BAIXA
      ,TR.VALOR VALOR_TITULO
      ,0 CODIGO_MOVIMENTACAO
      ,'Abatimento Referente a Fundersul' DESCRICAO_MOVIMENTACAO
      ,SUM(NVL(DECODE(IP.EXPEDIDO,1,DECODE(IP.TIPO_UNIDADE_MEDIDA, 'U', DECODE(PR.CODIGO_UNIDADE_MEDIDA,'KG',(DECODE(NVL(IP.QUANTIDADE_PESO,0),0,(IP.QUANTIDADE * PR.PESO_LIQUIDO), IP.QUANTIDADE_PESO) * IP.VALOR_UNITARIO)
 ,(DECODE(NVL(IP.QUANTIDADE_EXPEDIDO,0),0,IP.QUANTIDADE, NVL(IP.QUANTIDADE_EXPEDIDO,0)) * IP.VALOR_UNITARIO))
 ,(DECODE(NVL(IP.QUANTIDADE_PESO,0),0,IP.QUANTIDADE, NVL(IP.QUANTIDADE_PESO,0)) * IP.VALOR_UNITARIO))
 ,DECODE(IP.TIPO_UNIDADE_MEDIDA, 'U', DECODE(PR.CODIGO_UNIDADE_MEDIDA,'KG',(IP.QUANTIDADE * PR.PESO_LIQUIDO * IP.VALOR_UNITARIO)
 ,(IP.QUANTIDADE * IP.VALOR_UNITARIO))
 , (NVL(IP.QUANTIDADE,0) * IP.VALOR_UNITARIO)) ),0)) TOTAL_ITEM
      ,IP.COMISSAO
      ,TR.VALOR_ICMSST VALOR_ICMSST_SEM_RATEIO
      ,0 VALOR_ICMSST_RATEADO
 FROM VARGO_FIN.RELACIONAMENTO_TITULO_RECEBER RT,
      VARGO_FIN.TITULO_RECEBER TR,
      VARGO_FIN.CLIENTE CL,
      VARGO_VEN.ITEM_PEDIDO IP,
      VARGO_VEN.CATEGORIA_PEDIDO CP,
      VARGO_VEN.PEDIDO PD,
      VARGO_VEN.PRODUTO PR,
      VARGO_FIN.REPRESENTANTE RP,
      VARGO_FIN.TIPO_COMISSAO TC,
      VARGO_FIN.CONTA_CORRENTE_AGENTE CCA,
      VARGO_FIN.ESPECIE_COMISSAO EC
WHERE CL.CODIGO_CLIENTE              = PD.CODIGO_CLIENTE
  AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO
  AND CP.OPERACAO                    = 'V'
  AND IP.SEQUENCIAL_PRODUTO          = PR.SEQUENCIAL_PRODUTO
  AND IP.SEQUENCIAL_PEDIDO           = PD.SEQUENCIAL_PEDIDO
  AND CCA.SEQUENCIAL_ESPECIE_COMISSAO = EC.SEQUENCIAL_ESPECIE_COMISSAO
  AND CCA.SEQUENCIAL_PEDIDO           = PD.SEQUENCIAL_PEDIDO
  AND cca.sequencial_titulo_liberacao = tr.sequencial_titulo_receber
  AND EC.sequencial_especie_comissao  = TC.ESPECIE_COMISSAO_FUNDERSUL
  AND PD.SEQUENCIAL_PEDIDO           = RT.SEQUENCIAL_PEDIDO
  AND RT.SEQUENCIAL_TITULO_RECEBER   = TR.SEQUENCIAL_TITULO_RECEBER
  AND RP.CODIGO_REPRESENTANTE        = PD.CODIGO_REPRESENTANTE
  AND TC.ID_TIPO_COMISSAO           = CCA.ID_TIPO_COMISSAO
  AND TC.LIQUIDACAO                  > 0
  AND PD.CODIGO_REPRESENTANTE        = :CODIGO_REPRESENTANTE
  AND TR.DATA_BAIXA                  BETWEEN :DATA_INICIAL AND :DATA_FINAL
  AND PD.CODIGO_EMPRESA              = DECODE(:CODIGO_EMPRESA,0,PD.CODIGO_EMPRESA,:CODIGO_EMPRESA)
  AND (NOT EXISTS (SELECT 1 FROM VARGO_FIS.EMPRESA EPX WHERE EPX.CODIGO_EMPRESA NOT IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
       OR PD.CODIGO_EMPRESA IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
GROUP BY PD.DATA_FATURAMENTO
        ,PD.NUMERO_PEDIDO
        ,PD.SEQUENCIAL_PEDIDO
        ,CL.CODIGO_CLIENTE
        ,CL.RAZAO_SOCIAL
        ,TR.NUMERO_TITULO
        ,TR.DATA_BAIXA
        ,IP.COMISSAO
        ,TR.ABATIMENTO
        ,cca.valor_base
        ,TC.COMPOSICAO
        ,TR.VALOR
        ,TR.VALOR_ICMSST

UNION ALL
  SELECT  'Devoluções' TIPO
      ,PD.DATA_FATURAMENTO
      ,PD.NUMERO_PEDIDO
      ,PD.SEQUENCIAL_PEDIDO
      ,CL.CODIGO_CLIENTE
      ,CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE
      ,SUM(CASE WHEN ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2) BETWEEN - 0.09 AND 0.09 THEN 0
 ELSE ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2)
 END) VENDA_LIQUIDA
      ,SUM(CASE WHEN ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO_TABELA * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO_TABELA, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO_TABELA) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2) BETWEEN - 0.09 AND 0.09 THEN 0
 ELSE ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IP.QUANTIDADE_PESO,IP.QUANTIDADE_EXPEDIDO),2) * (IP.VALOR_UNITARIO_TABELA * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IP.DESCONTO - DECODE(NVL(IP.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IP.QUANTIDADE_PESO,2) * IP.VALOR_UNITARIO_TABELA, IP.QUANTIDADE_EXPEDIDO * IP.VALOR_UNITARIO_TABELA) * NVL(IP.DESCONTO_CONTRATUAL,0))/100,3))),2)
 END) VENDA_LIQUIDA_TABELA
      , 0 ACORDO_COMERCIAL
      ,TC.COMPOSICAO
      ,TP.VALOR VALOR_LIQUIDO
      ,TP.NUMERO_TITULO
      ,TP.DATA_BAIXA
      ,TP.VALOR VALOR_TITULO
      ,0 CODIGO_MOVIMENTACAO
      ,'Abatimento Devolução' DESCRICAO_MOVIMENTACAO
      ,SUM(NVL(DECODE(IP.EXPEDIDO,1,DECODE(IP.TIPO_UNIDADE_MEDIDA, 'U', DECODE(PR.CODIGO_UNIDADE_MEDIDA,'KG',(DECODE(NVL(IP.QUANTIDADE_PESO,0),0,(IP.QUANTIDADE * PR.PESO_LIQUIDO), IP.QUANTIDADE_PESO) * IP.VALOR_UNITARIO)
 ,(DECODE(NVL(IP.QUANTIDADE_EXPEDIDO,0),0,IP.QUANTIDADE, NVL(IP.QUANTIDADE_EXPEDIDO,0)) * IP.VALOR_UNITARIO))
 ,(DECODE(NVL(IP.QUANTIDADE_PESO,0),0,IP.QUANTIDADE, NVL(IP.QUANTIDADE_PESO,0)) * IP.VALOR_UNITARIO))
 ,DECODE(IP.TIPO_UNIDADE_MEDIDA, 'U', DECODE(PR.CODIGO_UNIDADE_MEDIDA,'KG',(IP.QUANTIDADE * PR.PESO_LIQUIDO * IP.VALOR_UNITARIO)
 ,(IP.QUANTIDADE * IP.VALOR_UNITARIO))
 , (NVL(IP.QUANTIDADE,0) * IP.VALOR_UNITARIO)) ),0)) TOTAL_ITEM
      ,IP.COMISSAO
      ,0 VALOR_ICMSST_SEM_RATEIO
      ,0 VALOR_ICMSST_RATEADO
 FROM VARGO_FIN.CLIENTE CL,
      VARGO_VEN.ITEM_PEDIDO IP,
      VARGO_VEN.CATEGORIA_PEDIDO CP,
      VARGO_VEN.PEDIDO PD,
      VARGO_VEN.PRODUTO PR,
      VARGO_FIN.REPRESENTANTE RP,
      VARGO_FIN.TIPO_COMISSAO TC,
      VARGO_FIN.CONTA_CORRENTE_AGENTE CCP,
      VARGO_FIN.TITULO_PAGAR TP
WHERE CL.CODIGO_CLIENTE              = PD.CODIGO_CLIENTE
  AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO
  AND CP.OPERACAO                    = 'V'
  AND IP.SEQUENCIAL_PRODUTO          = PR.SEQUENCIAL_PRODUTO
  AND IP.SEQUENCIAL_PEDIDO           = PD.SEQUENCIAL_PEDIDO
  AND CCP.SEQUENCIAL_PEDIDO          = PD.SEQUENCIAL_PEDIDO
  AND CCP.TITULO_PAGAR_ESTORNO       = TP.SEQUENCIAL_TITULO_PAGAR
  AND RP.CODIGO_REPRESENTANTE        = PD.CODIGO_REPRESENTANTE
  AND TC.ID_TIPO_COMISSAO            = RP.ID_TIPO_COMISSAO
  AND TC.ID_TIPO_COMISSAO            = CCP.ID_TIPO_COMISSAO
  AND TC.LIQUIDACAO                  > 0
  AND PD.CODIGO_REPRESENTANTE        = :CODIGO_REPRESENTANTE
  AND PD.CODIGO_EMPRESA              = DECODE(:CODIGO_EMPRESA,0,PD.CODIGO_EMPRESA,:CODIGO_EMPRESA)
  AND (NOT EXISTS (SELECT 1 FROM VARGO_FIS.EMPRESA EPX WHERE EPX.CODIGO_EMPRESA NOT IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
       OR PD.CODIGO_EMPRESA IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
  AND EXISTS( SELECT 1
                FROM VARGO_FIN.RELACIONAMENTO_TITULO_RECEBER RT,
                     VARGO_FIN.TITULO_RECEBER TR,
                     VARGO_FIN.CONTA_CORRENTE_AGENTE CCA,
                     VARGO_FIN.ESPECIE_COMISSAO EC
               WHERE cca.sequencial_titulo_liberacao = tr.sequencial_titulo_receber
                 AND PD.SEQUENCIAL_PEDIDO           = RT.SEQUENCIAL_PEDIDO
                 AND RT.SEQUENCIAL_TITULO_RECEBER   = TR.SEQUENCIAL_TITULO_RECEBER
                 AND TR.DATA_BAIXA                  BETWEEN :DATA_INICIAL AND :DATA_FINAL
                 AND CCA.SEQUENCIAL_ESPECIE_COMISSAO = EC.SEQUENCIAL_ESPECIE_COMISSAO
                 AND CCA.SEQUENCIAL_PEDIDO           = PD.SEQUENCIAL_PEDIDO
                 AND EC.OPERACAO                     = 'D')
GROUP BY PD.DATA_FATURAMENTO
        ,PD.NUMERO_PEDIDO
        ,PD.SEQUENCIAL_PEDIDO
        ,CL.CODIGO_CLIENTE
        ,CL.RAZAO_SOCIAL
        ,IP.COMISSAO
        ,TP.DATA_BAIXA
        ,TC.COMPOSICAO
        ,TP.NUMERO_TITULO
        ,TP.VALOR

UNION ALL
  SELECT /*+ ORDERED */ 'Descontos' TIPO
      ,PD.DATA_FATURAMENTO
      ,PD.NUMERO_PEDIDO
      ,PD.SEQUENCIAL_PEDIDO
      ,CL.CODIGO_CLIENTE
      ,CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE
      ,SUM(CASE WHEN ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IT.QUANTIDADE_PESO,IT.QUANTIDADE_EXPEDIDO),2) * (IT.VALOR_UNITARIO * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IT.DESCONTO - DECODE(NVL(IT.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IT.QUANTIDADE_PESO,2) * IT.VALOR_UNITARIO, IT.QUANTIDADE_EXPEDIDO * IT.VALOR_UNITARIO) * NVL(IT.DESCONTO_CONTRATUAL,0))/100,3))),2) BETWEEN - 0.09 AND 0.09 THEN 0
 ELSE ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IT.QUANTIDADE_PESO,IT.QUANTIDADE_EXPEDIDO),2) * (IT.VALOR_UNITARIO * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IT.DESCONTO - DECODE(NVL(IT.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IT.QUANTIDADE_PESO,2) * IT.VALOR_UNITARIO, IT.QUANTIDADE_EXPEDIDO * IT.VALOR_UNITARIO) * NVL(IT.DESCONTO_CONTRATUAL,0))/100,3))),2)
 END) VENDA_LIQUIDA
      ,SUM(CASE WHEN ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IT.QUANTIDADE_PESO,IT.QUANTIDADE_EXPEDIDO),2) * (IT.VALOR_UNITARIO_TABELA * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IT.DESCONTO - DECODE(NVL(IT.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IT.QUANTIDADE_PESO,2) * IT.VALOR_UNITARIO_TABELA, IT.QUANTIDADE_EXPEDIDO * IT.VALOR_UNITARIO_TABELA) * NVL(IT.DESCONTO_CONTRATUAL,0))/100,3))),2) BETWEEN - 0.09 AND 0.09 THEN 0
 ELSE ROUND(ROUND((ROUND(DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG',IT.QUANTIDADE_PESO,IT.QUANTIDADE_EXPEDIDO),2) * (IT.VALOR_UNITARIO_TABELA * (1-(PD.DESCONTO_PROMOCIONAL/100)) * (1-(PD.DESCONTO_CONCEDIDO/100)) )),2) - IT.DESCONTO - DECODE(NVL(IT.DESCONTO_CONTRATUAL,0),0,0,(ROUND((DECODE(PR.CODIGO_UNIDADE_MEDIDA, 'KG', ROUND(IT.QUANTIDADE_PESO,2) * IT.VALOR_UNITARIO_TABELA, IT.QUANTIDADE_EXPEDIDO * IT.VALOR_UNITARIO_TABELA) * NVL(IT.DESCONTO_CONTRATUAL,0))/100,3))),2)
 END) VENDA_LIQUIDA_TABELA
      ,0 ACORDO_COMERCIAL
      ,TC.COMPOSICAO
      ,NVL((SELECT (SUM(nvl(RCT.DESCONTO1, 0)) * NVL(P.REC_ABATE_COMISSAO_DESC1, 0)) + (SUM(nvl(RCT.DESCONTO2, 0)) * NVL(P.REC_ABATE_COMISSAO_DESC2, 0)) FROM VARGO_FIN.RECEBIMENTO_TITULO RCT WHERE RCT.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER),0) +
       NVL((SELECT (SUM(nvl(RCC.DESCONTO1, 0)) * NVL(P.REC_ABATE_COMISSAO_DESC1, 0)) + (SUM(nvl(RCC.DESCONTO2, 0)) * NVL(P.REC_ABATE_COMISSAO_DESC2, 0)) FROM VARGO_FIN.RECEBIMENTO_TITULO_CHEQUE RCC WHERE RCC.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER),0) +
       (SELECT NVL(SUM(ITR.COMPLEMENTO),0) FROM VARGO_FIN.INSTRUCAO_TITULO ITR, VARGO_FIN.INSTRUCAO_COBRANCA ITC
       WHERE ITR.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER
         AND ITR.CODIGO_INSTRUCAO_COBRANCA = ITC.CODIGO_INSTRUCAO_COBRANCA
         AND ITR.SITUACAO_APROVACAO          = 'A'
         AND ITC.GERA_ESTORNO_COMISSAO       =  1
         AND ITC.TIPO_MODIFICACAO            = 'A'
         AND ITC.CAMPO_MODIFICACAO           = 'A')
       - (SELECT NVL(SUM(ITR.COMPLEMENTO),0)
            FROM VARGO_FIN.INSTRUCAO_TITULO ITR
               , VARGO_FIN.INSTRUCAO_COBRANCA ITC
       WHERE ITR.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER
         AND ITR.CODIGO_INSTRUCAO_COBRANCA = ITC.CODIGO_INSTRUCAO_COBRANCA
         AND ITR.SITUACAO_APROVACAO          = 'A'
         AND ITC.GERA_ESTORNO_COMISSAO       =  1
         AND ITC.TIPO_MODIFICACAO            = 'S'
         AND ITC.CAMPO_MODIFICACAO           = 'A'
         AND ITR.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL
         )
        VALOR_LIQUIDO
      ,TR.NUMERO_TITULO
      ,TR.DATA_BAIXA
      ,TR.VALOR VALOR_TITULO
      ,000 CODIGO_MOVIMENTACAO
      ,'DESCONTOS' DESCRICAO_MOVIMENTACAO
      ,SUM(NVL(DECODE(IT.EXPEDIDO,1,DECODE(IT.TIPO_UNIDADE_MEDIDA, 'U', DECODE(PR.CODIGO_UNIDADE_MEDIDA,'KG',(DECODE(NVL(IT.QUANTIDADE_PESO,0),0,(IT.QUANTIDADE * PR.PESO_LIQUIDO), IT.QUANTIDADE_PESO) * IT.VALOR_UNITARIO)
 ,(DECODE(NVL(IT.QUANTIDADE_EXPEDIDO,0),0,IT.QUANTIDADE, NVL(IT.QUANTIDADE_EXPEDIDO,0)) * IT.VALOR_UNITARIO))
 ,(DECODE(NVL(IT.QUANTIDADE_PESO,0),0,IT.QUANTIDADE, NVL(IT.QUANTIDADE_PESO,0)) * IT.VALOR_UNITARIO))
 ,DECODE(IT.TIPO_UNIDADE_MEDIDA, 'U', DECODE(PR.CODIGO_UNIDADE_MEDIDA,'KG',(IT.QUANTIDADE * PR.PESO_LIQUIDO * IT.VALOR_UNITARIO)
 ,(IT.QUANTIDADE * IT.VALOR_UNITARIO))
 , (NVL(IT.QUANTIDADE,0) * IT.VALOR_UNITARIO)) ),0)) TOTAL_ITEM
      ,IT.COMISSAO
      ,TR.VALOR_ICMSST VALOR_ICMSST_SEM_RATEIO
      ,TR.VALOR_ICMSST VALOR_ICMSST_RATEADO
 FROM VARGO_VEN.PEDIDO PD,
      VARGO_VEN.CATEGORIA_PEDIDO CP,
      VARGO_FIN.REPRESENTANTE RP,
      VARGO_FIN.CLIENTE CL,
      VARGO_FIN.RELACIONAMENTO_TITULO_RECEBER RT,
      VARGO_FIN.TITULO_RECEBER TR,
      VARGO_FIN.TIPO_COMISSAO TC,
      VARGO_VEN.ITEM_PEDIDO IT ,
      VARGO_VEN.PRODUTO PR,
      VARGO_FIN.PARAMETROS P
WHERE CL.CODIGO_CLIENTE              = PD.CODIGO_CLIENTE
  AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO
  AND CP.OPERACAO                    = 'V'
  AND IT.SEQUENCIAL_PRODUTO          = PR.SEQUENCIAL_PRODUTO
  AND IT.SEQUENCIAL_PEDIDO           = PD.SEQUENCIAL_PEDIDO
  AND PD.SEQUENCIAL_PEDIDO           = RT.SEQUENCIAL_PEDIDO
  AND TR.SEQUENCIAL_TITULO_RECEBER   = RT.SEQUENCIAL_TITULO_RECEBER
  AND RT.SEQUENCIAL_TITULO_RECEBER   = TR.SEQUENCIAL_TITULO_RECEBER
  AND RP.CODIGO_REPRESENTANTE        = PD.CODIGO_REPRESENTANTE
  AND TC.ID_TIPO_COMISSAO           IN(SELECT C.ID_TIPO_COMISSAO
                                        FROM  VARGO_FIN.CONTA_CORRENTE_AGENTE C
                                       WHERE C.CODIGO_REPRESENTANTE = PD.CODIGO_REPRESENTANTE
                                         AND C.SEQUENCIAL_PEDIDO    = PD.SEQUENCIAL_PEDIDO
                                         AND C.CODIGO_EMPRESA       = PD.CODIGO_EMPRESA
                                        )
  AND PD.CODIGO_EMPRESA              = P.CODIGO_EMPRESA(+)
  AND TC.LIQUIDACAO                  > 0
  AND PD.CODIGO_REPRESENTANTE        = :CODIGO_REPRESENTANTE
  AND TR.DATA_BAIXA                  BETWEEN :DATA_INICIAL AND :DATA_FINAL
  AND PD.CODIGO_EMPRESA              = DECODE(:CODIGO_EMPRESA,0,PD.CODIGO_EMPRESA,:CODIGO_EMPRESA)
  AND (NOT EXISTS (SELECT 1 FROM VARGO_FIS.EMPRESA EPX WHERE EPX.CODIGO_EMPRESA NOT IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
       OR PD.CODIGO_EMPRESA IN (SELECT EPR.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS EPR))
  /* the discounts of a title the outer VALOR_LIQUIDO > 0 keeps, tested per title
     before its order lines are read */
  AND (NVL((SELECT (SUM(nvl(RCT.DESCONTO1, 0)) * NVL((SELECT PE.REC_ABATE_COMISSAO_DESC1 FROM VARGO_FIN.PARAMETROS PE WHERE PE.CODIGO_EMPRESA = PD.CODIGO_EMPRESA), 0)) + (SUM(nvl(RCT.DESCONTO2, 0)) * NVL((SELECT PE.REC_ABATE_COMISSAO_DESC2 FROM VARGO_FIN.PARAMETROS PE WHERE PE.CODIGO_EMPRESA = PD.CODIGO_EMPRESA), 0)) FROM VARGO_FIN.RECEBIMENTO_TITULO RCT WHERE RCT.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER),0) +
       NVL((SELECT (SUM(nvl(RCC.DESCONTO1, 0)) * NVL((SELECT PE.REC_ABATE_COMISSAO_DESC1 FROM VARGO_FIN.PARAMETROS PE WHERE PE.CODIGO_EMPRESA = PD.CODIGO_EMPRESA), 0)) + (SUM(nvl(RCC.DESCONTO2, 0)) * NVL((SELECT PE.REC_ABATE_COMISSAO_DESC2 FROM VARGO_FIN.PARAMETROS PE WHERE PE.CODIGO_EMPRESA = PD.CODIGO_EMPRESA), 0)) FROM VARGO_FIN.RECEBIMENTO_TITULO_CHEQUE RCC WHERE RCC.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER),0) +
       (SELECT NVL(SUM(ITR.COMPLEMENTO),0) FROM VARGO_FIN.INSTRUCAO_TITULO ITR, VARGO_FIN.INSTRUCAO_COBRANCA ITC
       WHERE ITR.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER
         AND ITR.CODIGO_INSTRUCAO_COBRANCA = ITC.CODIGO_INSTRUCAO_COBRANCA
         AND ITR.SITUACAO_APROVACAO          = 'A'
         AND ITC.GERA_ESTORNO_COMISSAO       =  1
         AND ITC.TIPO_MODIFICACAO            = 'A'
         AND ITC.CAMPO_MODIFICACAO           = 'A')
       - (SELECT NVL(SUM(ITR.COMPLEMENTO),0)
            FROM VARGO_FIN.INSTRUCAO_TITULO ITR
               , VARGO_FIN.INSTRUCAO_COBRANCA ITC
       WHERE ITR.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER
         AND ITR.CODIGO_INSTRUCAO_COBRANCA = ITC.CODIGO_INSTRUCAO_COBRANCA
         AND ITR.SITUACAO_APROVACAO          = 'A'
         AND ITC.GERA_ESTORNO_COMISSAO       =  1
         AND ITC.TIPO_MODIFICACAO            = 'S'
         AND ITC.CAMPO_MODIFICACAO           = 'A'
         AND ITR.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL
         )) > 0
  AND NOT EXISTS (SELECT 1
                    FROM VARGO_FIN.INSTRUCAO_TITULO I,
                         VARGO_FIN.PARAMETROS P
                   WHERE I.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER
                     AND I.CODIGO_INSTRUCAO_COBRANCA = P.CODIGO_INSTRUCAO_INTEGRAL
                     AND P.CODIGO_EMPRESA            = PD.CODIGO_EMPRESA)
GROUP BY PD.DATA_FATURAMENTO
        ,PD.NUMERO_PEDIDO
        ,PD.SEQUENCIAL_PEDIDO
        ,CL.CODIGO_CLIENTE
        ,CL.RAZAO_SOCIAL
        ,TR.ABATIMENTO
        ,TR.NUMERO_TITULO
        ,TR.SEQUENCIAL_TITULO_RECEBER
        ,TR.DATA_BAIXA
        ,IT.COMISSAO
        ,TR.ABATIMENTO
        ,P.REC_ABATE_COMISSAO_DESC1
        ,P.REC_ABATE_COMISSAO_DESC2
        ,TC.COMPOSICAO
        ,TR.VALOR
        ,TR.VALOR_ICMSST
ORDER BY TIPO, NUMERO_PEDIDO, NUMERO_TITULO, COMISSAO, CODIGO_MOVIMENTACAO, TOTAL_ITEM, VALOR_LIQUIDO
) T
                         WHERE T.VALOR_LIQUIDO > 0 )T1
                         ORDER BY T1.TIPO, T1.NUMERO_PEDIDO, T1.NUMERO_TITULO, T1.COMISSAO, T1.CODIGO_MOVIMENTACAO, T1.TOTAL_ITEM, T1.VALOR_LIQUIDO )T3 )T4 WHERE T4.VALOR_BASE >= 0
                         ORDER BY T4.NUMERO_PEDIDO, T4.TIPO, T4.NUMERO_TITULO, T4.COMISSAO, T4.CODIGO_MOVIMENTACAO, T4.TOTAL_ITEM, T4.VALOR_LIQUIDO, T4.COMPOSICAO, T4.DATA_BAIXA, T4.VALOR_BASE)T5
                           )T6
                         WHERE ROUND(T6.VALOR_COMISSAO,2) >= 0
                           and t6.comissao = DECODE(:COMISSAO, 0, T6.COMISSAO, :COMISSAO)

ORDER BY T6.TIPO, T6.RAZAO_SOCIAL_CLIENTE, T6.DATA_BAIXA, T6.NUMERO_PEDIDO, T6.NUMERO_TITULO, T6.COMISSAO, T6.DESCRICAO_MOVIMENTACAO, T6.VALOR_BASE, T6.VALOR_COMISSAO
)SQL";
}

} // namespace vargo::commission::detail
