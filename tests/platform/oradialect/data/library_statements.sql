-- Statements of the library, one per section. A section starts with a line
-- "@@ name"; its text runs to the next such line. The commission statements
-- are not copied here: the tests read them from the commission module's
-- source (libraryStatements() in library_statements.cpp).
@@ session_read
select * from vargo.vargo_session where name like '*BDE*%' order by n_value
@@ session_delete
delete vargo.vargo_session where name like '*BDE*%'
@@ set_role
SET ROLE VARGO_USER IDENTIFIED BY ROLEPASSWORD1234567890ABCDEFGH
@@ set_nls
BEGIN VARGO.SET_NLS_PARAMETERS; END;
@@ set_empresa
BEGIN VARGO.PKG_VARGO.SET_EMPRESA(:empresa); END;
@@ nome_empresa
select RAZAO_SOCIAL NOME from VARGO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa
@@ logotipo
SELECT LOGOTIPO FROM VARGO_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = VARGO.PKG_VARGO.GET_EMPRESA
@@ configuracao
SELECT calculo_faturamento FROM VARGO.CONFIG_VARGO
@@ empresa_atual
select VARGO.PKG_VARGO.Get_Empresa EMPRESA from dual
@@ data_servidor
SELECT SYSDATE "Data" FROM DUAL
@@ ramo_atividade
SELECT RAMO_ATIVIDADE FROM VARGO_FIS.EMPRESA 
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA 
@@ mensagem_erro
select vargo.pkg_erro.mensagem_erro(:1) mensagem from dual
@@ grava_inconsistencia
BEGIN  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;
@@ zera_inconsistencia
BEGIN  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;
@@ inconsistencias
select i.*,
       substr(i.descricao_erro, 1, 250) descricao
  from vargo_fis.inconsistencia_contabilizacao i
order by i.data,
         i.especie
 
@@ mirror_selection
SELECT NOTA_SAIDA.NOTA_SAIDA, NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA FROM VARGO_MAT.NOTA_SAIDA WHERE NOTA_SAIDA.NOTA_SAIDA > 0
 AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM VARGO.CLAUSULA_IN WHERE CHAVE = 1)
 ORDER BY NOTA_SAIDA.NOTA_SAIDA
@@ tabela_pauta
SELECT /*PRG#7780*/ C.tabela_pauta  
  FROM vargo.config_vargo C
@@ preco_pauta
 SELECT /*PRG#4492*/ I.preco 
   FROM vargo_ven.item_preco I 
  WHERE I.sequencial_produto      = :sequencial_produto 
    AND I.sequencial_tabela_preco = :sequencial_tabela_preco 
    AND I.preco                   > 0 
@@ motorista
 SELECT /*PRG#7780*/ R.SEQUENCIAL_ROMANEIO, 
        R.CODIGO_MOTORISTA, F.NOME NOME_MOTORISTA 
   FROM VARGO_VEN.ROMANEIO R, 
        VARGO_RH.FUNCIONARIO F
  WHERE R.CODIGO_MOTORISTA     = F.CODIGO_FUNCIONARIO 
    AND R.SEQUENCIAL_ROMANEIO  = :SEQUENCIAL_ROMANEIO 
@@ empresas
SELECT 0 "Código", /*PRG#8342*/
       '<Todas>' "Razão Social"
  FROM DUAL
UNION ALL
SELECT *   FROM(
      SELECT codigo_empresa "Código",
             codigo_empresa || ' - ' || razao_social "Razão Social"
        FROM vargo_fis.empresa
       WHERE codigo_empresa IN (SELECT codigo_empresa
                                  FROM vargo.empresas_permitidas)
  ) ORDER BY "Razão Social"
@@ equipe_pesquisa
 select e.codigo_equipe_venda "Código", e.Descricao "Descricao"
   from vargo_ven.equipe_venda e ,
        vargo_ven.equipe_venda_usuario eu
  where e.id_equipe_venda = eu.id_equipe_venda
    and eu.username = user
@@ equipe_saida
 select e.id_equipe_venda
      , e.Descricao
   from vargo_ven.equipe_venda e ,
        vargo_ven.equipe_venda_usuario eu
  where e.id_equipe_venda = eu.id_equipe_venda
    and e.codigo_equipe_venda = :codigo_equipe_venda
    and eu.username = user
@@ agente_pesquisa
SELECT DISTINCT R.CODIGO_REPRESENTANTE "Código",
                R.NOME_FANTASIA        "Nome Fantasia",
                R.RAZAO_SOCIAL         "Razão Social"
  FROM VARGO_VEN.V_ENTIDADE           E,
       VARGO_FIN.REPRESENTANTE        R,
       VARGO_VEN.EQUIPE_VENDA_MEMBRO  EVM,
       VARGO_VEN.EQUIPE_VENDA         EV,
       (SELECT DISTINCT EVU.ID_EQUIPE_VENDA,
               EVU.USERNAME,
               EVU.VISUALIZA_PEDIDO_EQUIPE,
               F.ID_ENTIDADE
          FROM VARGO_VEN.EQUIPE_VENDA_USUARIO EVU,
               VARGO_RH.FUNCIONARIO F
         WHERE F.USERNAME = EVU.USERNAME
           AND F.USERNAME = TRIM(USER)) EU
 WHERE E.ID_ENTIDADE = R.ID_ENTIDADE
   AND R.CODIGO_REPRESENTANTE = EVM.CODIGO_REPRESENTANTE
   AND EVM.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA
   AND EV.ID_EQUIPE_VENDA  = EU.ID_EQUIPE_VENDA
   AND ((EU.VISUALIZA_PEDIDO_EQUIPE = 1) OR
        (EU.VISUALIZA_PEDIDO_EQUIPE = 0 AND R.ID_ENTIDADE = EU.ID_ENTIDADE))
AND EV.CODIGO_EQUIPE_VENDA =  DECODE('0', '0', EV.CODIGO_EQUIPE_VENDA, '0') 
@@ agente_saida
SELECT DISTINCT R.CODIGO_REPRESENTANTE,
                R.NOME_FANTASIA,
                R.RAZAO_SOCIAL
  FROM VARGO_VEN.V_ENTIDADE           E,
       VARGO_FIN.REPRESENTANTE        R,
       VARGO_VEN.EQUIPE_VENDA_MEMBRO  EVM,
       VARGO_VEN.EQUIPE_VENDA         EV,
       (SELECT DISTINCT EVU.ID_EQUIPE_VENDA,
               EVU.USERNAME,
               EVU.VISUALIZA_PEDIDO_EQUIPE,
               F.ID_ENTIDADE
          FROM VARGO_VEN.EQUIPE_VENDA_USUARIO EVU,
               VARGO_RH.FUNCIONARIO F
         WHERE F.USERNAME = EVU.USERNAME
           AND F.USERNAME = TRIM(USER)) EU
 WHERE E.ID_ENTIDADE = R.ID_ENTIDADE
   AND R.CODIGO_REPRESENTANTE = EVM.CODIGO_REPRESENTANTE
   AND EVM.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA
   AND EV.ID_EQUIPE_VENDA  = EU.ID_EQUIPE_VENDA
   AND ((EU.VISUALIZA_PEDIDO_EQUIPE = 1) OR
        (EU.VISUALIZA_PEDIDO_EQUIPE = 0 AND R.ID_ENTIDADE = EU.ID_ENTIDADE))
AND EV.CODIGO_EQUIPE_VENDA =  DECODE('0', '0', EV.CODIGO_EQUIPE_VENDA, '0')
   AND R.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE
@@ pesquisa_equipe_localizar
SELECT * FROM (
 select e.codigo_equipe_venda "Código", e.Descricao "Descricao"    from vargo_ven.equipe_venda e ,         vargo_ven.equipe_venda_usuario eu   where e.id_equipe_venda = eu.id_equipe_venda     and eu.username = user
)
/* Clausula WHERE */
WHERE Upper("Descricao") LIKE 'NOR%' 
/* Clausula ORDER BY */
ORDER BY "Código"
@@ pesquisa_equipe_titulo
SELECT * FROM (
 select e.codigo_equipe_venda "Código", e.Descricao "Descricao"    from vargo_ven.equipe_venda e ,         vargo_ven.equipe_venda_usuario eu   where e.id_equipe_venda = eu.id_equipe_venda     and eu.username = user
)
/* Clausula WHERE */
/* Clausula ORDER BY */
ORDER BY "Descricao"
@@ pesquisa_relatorio_ativos
SELECT T.*  FROM (
SELECT 0 SEL, E.CODIGO_EQUIPE_VENDA CODIGO, E.DESCRICAO, 1 ATIVO FROM VARGO_VEN.EQUIPE_VENDA E
) T 
/* Clausula WHERE */
WHERE Upper("DESCRICAO") LIKE '%NOR%' 
/* Clausula ORDER BY */
 AND ATIVO = 1 
