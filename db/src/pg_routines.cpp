// The server routines of routines.cpp as PL/pgSQL and SQL functions: package
// SCHEMA.PKG.NAME is function "SCHEMA"."PKG__NAME". Where Oracle keeps
// package state, these keep it per session: the company and the role in
// custom settings (vargo.*, set with set_config), the pending accounting
// inconsistencies in a temporary table. Errors carry Oracle's message form
// ("ORA-nnnnn: ..."), as on the embedded engine.

#include "vargo/dbserver/pg_server.h"

namespace vargo::dbserver {

namespace {

// Needed before the tables: the session tables' rows default to it.
const char* const kSessionKey = R"SQL(
CREATE SCHEMA IF NOT EXISTS "VARGO";
-- The key of this session's rows in the session tables: made once per session.
CREATE OR REPLACE FUNCTION "VARGO"."SESSION_KEY"() RETURNS text LANGUAGE plpgsql VOLATILE AS $$
DECLARE k text := current_setting('vargo.session_key', true);
BEGIN
  IF k IS NULL OR k = '' THEN
    k := pg_backend_pid()::text || ':' || md5(random()::text || clock_timestamp()::text);
    PERFORM set_config('vargo.session_key', k, false);
  END IF;
  RETURN k;
END
$$;
)SQL";

const char* const kRoutines = R"SQL(
-- ---- VARGO.PKG_VARGO ----------------------------------------------------------
CREATE OR REPLACE FUNCTION "VARGO"."PKG_VARGO__SET_EMPRESA"(empresa numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF empresa IS NULL THEN
    PERFORM set_config('vargo.empresa', '', false);
    RETURN;
  END IF;
  IF empresa <> trunc(empresa) OR abs(empresa) > 1e15 THEN
    RAISE EXCEPTION 'ORA-06502: PL/SQL: numeric or value error: invalid company code ''%'' in VARGO.PKG_VARGO.SET_EMPRESA',
      empresa;
  END IF;
  -- The setting is no barrier (a session may set it itself): row-level
  -- security is. This tells the user at once instead of showing no rows.
  IF NOT "VARGO"."MAY_USE_COMPANY"(trunc(empresa)) THEN
    RAISE EXCEPTION 'ORA-20001: company % is not a company user % may work for', trunc(empresa),
      upper(session_user::text) USING ERRCODE = '42501';
  END IF;
  PERFORM set_config('vargo.empresa', trunc(empresa)::text, false);
END
$$;
CREATE OR REPLACE FUNCTION "VARGO"."PKG_VARGO__GET_EMPRESA"() RETURNS bigint LANGUAGE sql STABLE AS $$
  SELECT NULLIF(current_setting('vargo.empresa', true), '')::bigint
$$;
-- The statements need no session language settings of their own: the call is recorded.
CREATE OR REPLACE FUNCTION "VARGO"."SET_NLS_PARAMETERS"() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('vargo.nls_set', 'on', false);
END
$$;

-- ---- VARGO.PKG_ERRO.MENSAGEM_ERRO --------------------------------------------
-- The wording of a raw error message: the first row of ERRO_MENSAGEM (by
-- priority) whose code and pattern the message contains; "%s" becomes the
-- message text after the code's "...: " prefix, up to the end of its line.
CREATE OR REPLACE FUNCTION "VARGO"."PKG_ERRO__MENSAGEM_ERRO"(msg text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE r record; detail text; at int; rest text; nl int;
BEGIN
  IF msg IS NULL THEN RETURN NULL; END IF;
  FOR r IN SELECT "CODIGO_ERRO", "PADRAO", "MENSAGEM" FROM "VARGO"."ERRO_MENSAGEM"
            WHERE "CODIGO_ERRO" IS NOT NULL OR "PADRAO" IS NOT NULL ORDER BY "PRIORIDADE", "SEQUENCIAL" LOOP
    CONTINUE WHEN r."CODIGO_ERRO" IS NOT NULL AND position(r."CODIGO_ERRO" IN msg) = 0;
    CONTINUE WHEN r."PADRAO" IS NOT NULL AND position(r."PADRAO" IN msg) = 0;
    IF r."CODIGO_ERRO" IS NULL THEN
      detail := btrim(msg, E' \t\r\n');
    ELSE
      at := position(r."CODIGO_ERRO" IN msg);
      rest := substr(msg, at);
      IF position(':' IN rest) = 0 THEN
        detail := btrim(msg, E' \t\r\n');
      ELSE
        rest := substr(rest, position(':' IN rest) + 1);
        nl := least(NULLIF(position(E'\n' IN rest), 0), NULLIF(position(E'\r' IN rest), 0));
        IF nl IS NOT NULL THEN rest := left(rest, nl - 1); END IF;
        detail := btrim(rest, E' \t\r\n');
      END IF;
    END IF;
    RETURN CASE WHEN position('%s' IN r."MENSAGEM") > 0
                THEN overlay(r."MENSAGEM" PLACING detail FROM position('%s' IN r."MENSAGEM") FOR 2)
                ELSE r."MENSAGEM" END;
  END LOOP;
  RETURN NULL;
END
$$;

-- ---- VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL -------------------------------------
-- Pending inconsistencies of this session, until GRAVA_INCONSISTENCIA writes them.
CREATE OR REPLACE FUNCTION "VARGO_FIS"."PENDING_TABLE"() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF to_regclass('pg_temp.vargo_inconsistencia_pendente') IS NULL THEN
    CREATE TEMP TABLE vargo_inconsistencia_pendente (
      n serial, codigo_empresa bigint, data timestamp(0), chave numeric, especie text, documento text,
      descricao_erro text, gravada boolean DEFAULT false NOT NULL);
  END IF;
END
$$;
CREATE OR REPLACE FUNCTION "VARGO_FIS"."PKG_INCONSISTENCIA_CONTABIL__REGISTRA_INCONSISTENCIA"(
  chave numeric, especie text, documento text, descricao text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  PERFORM "VARGO_FIS"."PENDING_TABLE"();
  INSERT INTO vargo_inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES ("VARGO"."PKG_VARGO__GET_EMPRESA"(), date_trunc('second', clock_timestamp()::timestamp), chave,
          COALESCE(especie, ''), COALESCE(documento, ''), COALESCE(descricao, ''));
END
$$;
-- The inconsistencies the posting of an outgoing invoice meets.
CREATE OR REPLACE FUNCTION "VARGO_FIS"."CTB_ONLINE_INCONSISTENCIAS"(chave numeric)
RETURNS TABLE (codigo_empresa bigint, data timestamp, especie text, documento text, descricao_erro text)
LANGUAGE plpgsql STABLE AS $$
DECLARE nf record;
BEGIN
  SELECT "NOTA_SAIDA", "DATA_EMISSAO", "CODIGO_EMPRESA", "CODIGO_NATUREZA_OPERACAO" INTO nf
    FROM "VARGO_MAT"."NOTA_SAIDA" WHERE "SEQUENCIAL_NOTA_SAIDA" = chave;
  IF FOUND THEN
    codigo_empresa := nf."CODIGO_EMPRESA"; data := nf."DATA_EMISSAO"; especie := 'NOTA FISCAL SAIDA';
    documento := nf."NOTA_SAIDA"::text;
    descricao_erro := 'Conta contábil de receita não cadastrada para a natureza de operação '
      || COALESCE(nf."CODIGO_NATUREZA_OPERACAO", '') || ' na empresa ' || nf."CODIGO_EMPRESA" || '.';
    RETURN NEXT;
    descricao_erro := 'Histórico padrão não informado para o evento contábil VENDA DE PRODUTOS.';
    RETURN NEXT;
    descricao_erro := 'Lançamento contábil desbalanceado: o total dos débitos difere do total dos créditos da nota fiscal '
      || documento || '. Verifique as contas de impostos (ICMS, IPI, PIS e COFINS) da natureza de operação '
      || COALESCE(nf."CODIGO_NATUREZA_OPERACAO", '') || ', os centros de custo das contas de resultado e o parâmetro de '
      || 'contabilização on-line da empresa antes de reprocessar a contabilização deste documento.';
    RETURN NEXT;
  ELSE
    codigo_empresa := "VARGO"."PKG_VARGO__GET_EMPRESA"(); data := date_trunc('second', clock_timestamp()::timestamp);
    especie := 'DOCUMENTO'; documento := COALESCE(ora.txt(chave), '');
    descricao_erro := 'Documento não encontrado para a contabilização on-line.';
    RETURN NEXT;
  END IF;
END
$$;
-- The online-accounting fault on purpose: raises ORA-20100 with the
-- CTB_ONLINE marker. The failed statement takes back everything it wrote, so
-- the invoice is remembered in a session-level advisory lock (which outlives
-- the error) and GRAVA_INCONSISTENCIA finds its inconsistencies from there.
CREATE OR REPLACE FUNCTION "VARGO_FIS"."PKG_INCONSISTENCIA_CONTABIL__SIMULA_CTB_ONLINE"(chave numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE n int;
BEGIN
  SELECT count(*) INTO n FROM "VARGO_FIS"."CTB_ONLINE_INCONSISTENCIAS"(chave);
  IF chave IS NOT NULL AND chave = trunc(chave) AND abs(chave) < 2147483648 AND NOT EXISTS (
       SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid() AND classid = 76012
          AND objid::bigint = (chave::bigint & 4294967295) AND objsubid = 2) THEN
    PERFORM pg_advisory_lock(76012, chave::int);
  END IF;
  RAISE EXCEPTION 'ORA-20100: CTB_ONLINE: a contabilização on-line encontrou % inconsistência(s).', n;
END
$$;
CREATE OR REPLACE FUNCTION "VARGO_FIS"."PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA"() RETURNS void
LANGUAGE plpgsql AS $$
DECLARE l record;
BEGIN
  PERFORM "VARGO_FIS"."PENDING_TABLE"();
  FOR l IN SELECT objid FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid() AND classid = 76012
             AND objsubid = 2 ORDER BY objid LOOP
    INSERT INTO vargo_inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT i.codigo_empresa, i.data, l.objid::int, i.especie, i.documento, i.descricao_erro
      FROM "VARGO_FIS"."CTB_ONLINE_INCONSISTENCIAS"(l.objid::int) i;
    PERFORM pg_advisory_unlock(76012, l.objid::int);
  END LOOP;
  -- Written once: a second call does not duplicate rows.
  INSERT INTO "VARGO_FIS"."INCONSISTENCIA_CONTABILIZACAO"
    ("CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO")
  SELECT codigo_empresa, data, chave, NULLIF(especie, ''), NULLIF(documento, ''), NULLIF(descricao_erro, '')
    FROM vargo_inconsistencia_pendente WHERE NOT gravada ORDER BY n;
  UPDATE vargo_inconsistencia_pendente SET gravada = true WHERE NOT gravada;
END
$$;
CREATE OR REPLACE FUNCTION "VARGO_FIS"."PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA"() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM "VARGO_FIS"."PENDING_TABLE"();
  DELETE FROM vargo_inconsistencia_pendente;
  PERFORM pg_advisory_unlock(76012, objid::int) FROM pg_locks
    WHERE locktype = 'advisory' AND pid = pg_backend_pid() AND classid = 76012 AND objsubid = 2;
END
$$;

)SQL";

// ---- VARGO_VEN.PKG_COMISSAO.CALCULA_PREMIO_SOBRE_PRECO ------------------------
// Premium as a fraction of the table price; the most specific row wins (a
// line match outranks a condition match; a null line / condition matches
// any), the first written among equals; 0 when none applies. One scalar
// subquery: the function's body, and what the translator writes in place of
// a call (the planner never inlines a function holding a subquery).
const char* const kPremioSobrePreco
    = R"SQL(COALESCE((SELECT "PSP"."PERCENTUAL_PREMIO" / 100 FROM "VARGO_VEN"."PREMIO_SOBRE_PRECO" "PSP"
    WHERE "PSP"."ID_TIPO_COMISSAO" = $1
      AND ("PSP"."SEQUENCIAL_LINHA" IS NULL OR "PSP"."SEQUENCIAL_LINHA" = $2)
      AND ("PSP"."SEQUENCIAL_CONDICAO_PAGAMENTO" IS NULL OR "PSP"."SEQUENCIAL_CONDICAO_PAGAMENTO" = $3)
    ORDER BY CASE WHEN "PSP"."SEQUENCIAL_LINHA" IS NULL THEN 0 ELSE 2 END
             + CASE WHEN "PSP"."SEQUENCIAL_CONDICAO_PAGAMENTO" IS NULL THEN 0 ELSE 1 END DESC, "PSP".ctid
    LIMIT 1), 0))SQL";

const char* const kRoutinesTail = R"SQL(
-- ---- VARGO.TRANSFORMA_VALOR -------------------------------------------------------
-- The first number written in a text: "150", "150,50", "1.234,56",
-- "1,234.56", "R$ -12,30". With both separators the last one is the decimal
-- separator; one '.' or ',' alone is decimal; a repeated one groups thousands.
CREATE OR REPLACE FUNCTION "VARGO"."TRANSFORMA_VALOR"(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION "VARGO"."TRANSFORMA_VALOR"(s text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE i int; j int; tok text; negative boolean := false; dots int; commas int; dec text := ''; clean text := ''; c text;
BEGIN
  IF s IS NULL THEN RETURN NULL; END IF;
  IF s !~ '[0-9]' THEN RETURN NULL; END IF;
  i := length(substring(s FROM '^[^0-9]*')) + 1;
  negative := right(rtrim(left(s, i - 1), ' '), 1) = '-';
  tok := substring(substr(s, i) FROM '^[0-9.,]*');
  tok := rtrim(tok, '.,');
  dots := length(tok) - length(replace(tok, '.', ''));
  commas := length(tok) - length(replace(tok, ',', ''));
  IF dots > 0 AND commas > 0 THEN
    dec := CASE WHEN length(tok) - position('.' IN reverse(tok)) > length(tok) - position(',' IN reverse(tok))
                THEN '.' ELSE ',' END;
  ELSIF dots = 1 THEN dec := '.';
  ELSIF commas = 1 THEN dec := ',';
  END IF;
  FOR j IN 1..length(tok) LOOP
    c := substr(tok, j, 1);
    IF c ~ '[0-9]' THEN clean := clean || c; ELSIF c = dec THEN clean := clean || '.'; END IF;
  END LOOP;
  IF clean = '' OR clean = '.' THEN RETURN CASE WHEN negative THEN -0 ELSE 0 END; END IF;
  RETURN CASE WHEN negative THEN -clean::numeric ELSE clean::numeric END;
END
$$;

-- ---- SET ROLE -----------------------------------------------------------------------
-- The installation's password of role VARGO_USER never reaches the server:
-- the table holds its SCRAM-SHA-256 verifier (made by the client: salted,
-- 4096 rounds of PBKDF2), which only the schema's owner reads. SET ROLE is a
-- challenge and a proof: ROLE_CHALLENGE gives the rounds, the salt and a
-- nonce for this session; the client sends ClientKey XOR HMAC(StoredKey,
-- nonce) in hex, good once. An installation without a verifier refuses
-- every SET ROLE.
CREATE TABLE IF NOT EXISTS "VARGO"."ROLE_SECRET" ("ROLE" text PRIMARY KEY, "VERIFIER" text NOT NULL);
REVOKE ALL ON "VARGO"."ROLE_SECRET" FROM PUBLIC;
CREATE TABLE IF NOT EXISTS "VARGO"."ROLE_CHALLENGE" (
  "PID" int PRIMARY KEY, "NONCE" bytea NOT NULL, "MADE" timestamptz DEFAULT clock_timestamp() NOT NULL);
REVOKE ALL ON "VARGO"."ROLE_CHALLENGE" FROM PUBLIC;
CREATE OR REPLACE FUNCTION "VARGO"."HMAC_SHA256"(k bytea, m bytea) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog, pg_temp AS $$
DECLARE ki bytea; ko bytea; i int;
BEGIN
  IF length(k) > 64 THEN k := sha256(k); END IF;
  k := k || decode(repeat('00', 64 - length(k)), 'hex');
  ki := k; ko := k;
  FOR i IN 0..63 LOOP
    ki := set_byte(ki, i, get_byte(k, i) # 54);
    ko := set_byte(ko, i, get_byte(k, i) # 92);
  END LOOP;
  RETURN sha256(ko || sha256(ki || m));
END
$$;
-- "rounds:salt in base64:nonce in base64"; NULL when no password is set.
CREATE OR REPLACE FUNCTION "VARGO"."ROLE_CHALLENGE"(role text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE v text; n bytea;
BEGIN
  IF upper(COALESCE(role, '')) <> 'VARGO_USER' THEN
    RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', COALESCE(role, '');
  END IF;
  SELECT "VERIFIER" INTO v FROM "VARGO"."ROLE_SECRET" WHERE "ROLE" = 'VARGO_USER';
  IF v IS NULL THEN RETURN NULL; END IF;
  n := decode(replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', ''), 'hex');
  DELETE FROM "VARGO"."ROLE_CHALLENGE"
   WHERE "PID" = pg_backend_pid() OR "MADE" < clock_timestamp() - interval '5 minutes';
  INSERT INTO "VARGO"."ROLE_CHALLENGE" ("PID", "NONCE") VALUES (pg_backend_pid(), n);
  RETURN split_part(split_part(v, '$', 2), ':', 1) || ':' || split_part(split_part(v, '$', 2), ':', 2) || ':'
    || encode(n, 'base64');
END
$$;
CREATE OR REPLACE FUNCTION "VARGO"."SET_ROLE"(role text, password text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE v text; stored bytea; n bytea; sig bytea; proof bytea; ck bytea; i int; ok boolean := false;
BEGIN
  IF upper(COALESCE(role, '')) <> 'VARGO_USER' THEN
    RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', COALESCE(role, '');
  END IF;
  SELECT "VERIFIER" INTO v FROM "VARGO"."ROLE_SECRET" WHERE "ROLE" = 'VARGO_USER';
  DELETE FROM "VARGO"."ROLE_CHALLENGE"
   WHERE "PID" = pg_backend_pid() AND "MADE" > clock_timestamp() - interval '5 minutes'
  RETURNING "NONCE" INTO n;
  IF v IS NOT NULL AND n IS NOT NULL AND password ~ '^[0-9a-f]{64}$' THEN
    stored := decode(split_part(split_part(v, '$', 3), ':', 1), 'base64');
    sig := "VARGO"."HMAC_SHA256"(stored, n);
    proof := decode(password, 'hex');
    ck := proof;
    FOR i IN 0..31 LOOP
      ck := set_byte(ck, i, get_byte(proof, i) # get_byte(sig, i));
    END LOOP;
    ok := sha256(ck) = stored;
  END IF;
  IF NOT ok THEN
    PERFORM set_config('vargo.role_set', '', false);
    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''VARGO_USER''';
  END IF;
  PERFORM set_config('vargo.role_set', 'on', false);
END
$$;
)SQL";

} // namespace

std::string postgresSessionKeyScript()
{
    return kSessionKey;
}

std::string postgresRoutinesScript()
{
    return std::string(kRoutines)
        + "CREATE OR REPLACE FUNCTION \"VARGO_VEN\".\"PKG_COMISSAO__CALCULA_PREMIO_SOBRE_PRECO\"(numeric, numeric, "
          "numeric)\nRETURNS numeric LANGUAGE sql STABLE AS $$\n  SELECT "
        + kPremioSobrePreco + "\n$$;\n" + kRoutinesTail;
}

std::vector<std::pair<std::string, std::string>> postgresInlineRoutines()
{
    return {{"VARGO_VEN.PKG_COMISSAO.CALCULA_PREMIO_SOBRE_PRECO", kPremioSobrePreco}};
}

} // namespace vargo::dbserver
