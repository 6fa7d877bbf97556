SELECT DISTINCT V.*
    ,  TRIM(USER)USUARIO
    ,  DECODE(:EMPRESA,0,'<TODAS>',(SELECT CODIGO_EMPRESA || ' - '|| RAZAO_SOCIAL FROM VARGO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA)) EMPRESA
    ,  (TO_CHAR(:DATA_INI,'DD/MM/YYYY') || ' A ' || TO_CHAR(:DATA_FIM,'DD/MM/YYYY')) PERIODO
    ,  SUM(V.VALOR_COMISSAO) OVER(PARTITION BY V.CODIGO_REPRESENTANTE, V.COMISSAO) RESUMO_VLR_COMISSAO
    ,  ROW_NUMBER() OVER(PARTITION BY V.CODIGO_REPRESENTANTE, V.COMISSAO ORDER BY V.CODIGO_REPRESENTANTE, V.COMISSAO) SEQUENCIAL_RESUMO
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
       FROM(    SELECT DECODE(:AGRUPAMENTO, 0, NULL, NVL(DECODE(REL.ID_EQUIPE_VENDA, NULL, EV.CODIGO_EQUIPE_VENDA, REL.CODIGO_EQUIPE_VENDA), '00')) CODIGO_EQUIPE_VENDA,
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
                  FROM VARGO_VEN.VENDA_BRUTA REL,
                       VARGO_VEN.PRODUTO PR,
                       VARGO_FIN.TITULO_RECEBER T,
                       VARGO_FIN.RELACIONAMENTO_TITULO_RECEBER RT,
                       VARGO_FIN.TIPO_COMISSAO TC,
                       VARGO_MAT.NOTA_SAIDA NF,
                       VARGO_RH.FUNCIONARIO FU,
                       VARGO_VEN.PARAMETROS PV,
                       VARGO_FIN.REPRESENTANTE R,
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
                   AND TC.ID_TIPO_COMISSAO           IN(SELECT C.ID_TIPO_COMISSAO
                                                         FROM  VARGO_FIN.CONTA_CORRENTE_AGENTE C
                                                        WHERE C.CODIGO_REPRESENTANTE = REL.CODIGO_REPRESENTANTE
                                                          AND C.SEQUENCIAL_PEDIDO    = REL.SEQUENCIAL_PEDIDO
                                                          AND C.CODIGO_EMPRESA       = REL.CODIGO_EMPRESA
                                                         )
                   AND TC.LIQUIDACAO                 > 0
                   AND NF.SEQUENCIAL_PEDIDO          = REL.SEQUENCIAL_PEDIDO
                   AND REL.CODIGO_EMPRESA            = DECODE(:EMPRESA,0,REL.CODIGO_EMPRESA,:EMPRESA)
                   AND REL.CODIGO_REPRESENTANTE      = R.CODIGO_REPRESENTANTE
                   AND R.CODIGO_REPRESENTANTE        = DECODE(:AGENTE,0,REL.CODIGO_REPRESENTANTE,:AGENTE)
                   AND REL.COMISSAO                  = DECODE(:COMISSAO,0,REL.COMISSAO,:COMISSAO)
                   AND FU.USERNAME                   = USER

                   AND NVL(REL.ID_EQUIPE_VENDA, EV.ID_EQUIPE_VENDA) = DECODE(:ID_EQUIPE_VENDA, 0,EV.ID_EQUIPE_VENDA,:ID_EQUIPE_VENDA)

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
                   AND CC.ALIQUOTA_COMISSAO           = DECODE(:COMISSAO,0,CC.ALIQUOTA_COMISSAO,:COMISSAO)
                   AND FU.USERNAME                    = USER

                   AND EV.ID_EQUIPE_VENDA = DECODE(:ID_EQUIPE_VENDA, 0,EV.ID_EQUIPE_VENDA,:ID_EQUIPE_VENDA)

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
