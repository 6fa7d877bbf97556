// Who may do what on a server database. Three roles that cannot log in:
// vargo_owner owns every schema object (no login role owns anything),
// vargo_clerk holds what the programs' jobs and windows need, vargo_admin
// the same (granted to it directly, not as a member of vargo_clerk, so that
// the clerks' row policies never apply to it) plus the rights and user
// tables. Each person logs in with a role of
// their own, a member of one group without ADMIN OPTION. Row-level security
// shows a clerk the rows of the companies VARGO.EMPRESA_USUARIO gives the
// login; administrators see every row. Logins are added and removed through
// SECURITY DEFINER routines that only administrators may call.

#include "vargo/dbserver/pg_server.h"

namespace vargo::dbserver {

namespace {

// Cluster-wide: the three groups. Another database's fill may create them
// at the same time, so the caller retries.
const char* const kGroups = R"SQL(
DO $groups$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vargo_owner') THEN
    CREATE ROLE vargo_owner NOLOGIN CREATEROLE;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vargo_clerk') THEN
    CREATE ROLE vargo_clerk NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vargo_admin') THEN
    CREATE ROLE vargo_admin NOLOGIN;
  END IF;
  -- A group that can log in would be a shared login: never.
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname IN ('vargo_owner', 'vargo_clerk', 'vargo_admin')
                AND (rolcanlogin OR rolsuper OR rolbypassrls)) THEN
    RAISE EXCEPTION 'a role vargo_owner, vargo_clerk or vargo_admin exists and can log in or bypass the rights: '
      'these groups must be NOLOGIN NOSUPERUSER NOBYPASSRLS';
  END IF;
  IF NOT (SELECT rolcreaterole FROM pg_roles WHERE rolname = 'vargo_owner') THEN
    ALTER ROLE vargo_owner CREATEROLE;
  END IF;
  -- Administrators hold the clerks' rights directly, not as members: a
  -- clerk's row policies then never reach an administrator's statements.
  IF EXISTS (SELECT 1 FROM pg_auth_members WHERE roleid = 'vargo_clerk'::regrole AND member = 'vargo_admin'::regrole) THEN
    REVOKE vargo_clerk FROM vargo_admin;
  END IF;
  -- The filling role hands the objects over to vargo_owner.
  IF NOT (SELECT rolsuper FROM pg_roles WHERE rolname = current_user)
     AND NOT pg_has_role(current_user, 'vargo_owner', 'MEMBER') THEN
    EXECUTE format('GRANT vargo_owner TO %I', current_user);
  END IF;
END $groups$
)SQL";

// Per database, run by the role that filled it (a superuser, or a member of
// vargo_owner that owns the database): ownership, rights, policies and the
// user routines. $DB$ is the database's quoted name.
const char* const kRights = R"SQL(
-- Every object of the schemas goes to vargo_owner.
DO $own$ DECLARE r record; BEGIN
  FOR r IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'VARGO%' OR nspname = 'ora' LOOP
    EXECUTE format('ALTER SCHEMA %I OWNER TO vargo_owner', r.nspname);
  END LOOP;
  FOR r IN SELECT c.oid::regclass AS t FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE (n.nspname LIKE 'VARGO%' OR n.nspname = 'ora' OR (n.nspname = 'public' AND c.relname = 'DUAL'))
              AND c.relkind IN ('r', 'v', 'm', 'p') LOOP
    EXECUTE format('ALTER TABLE %s OWNER TO vargo_owner', r.t);
  END LOOP;
  FOR r IN SELECT p.oid::regprocedure AS f FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
            WHERE n.nspname LIKE 'VARGO%' OR n.nspname = 'ora' LOOP
    EXECUTE format('ALTER ROUTINE %s OWNER TO vargo_owner', r.f);
  END LOOP;
END $own$;
-- Views read with the reader's rights, so row-level security holds through them.
DO $views$ DECLARE r record; BEGIN
  FOR r IN SELECT c.oid::regclass AS v FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname LIKE 'VARGO%' AND c.relkind = 'v' LOOP
    EXECUTE format('ALTER VIEW %s SET (security_invoker = true)', r.v);
  END LOOP;
END $views$;

REVOKE ALL ON DATABASE $DB$ FROM PUBLIC;
GRANT CONNECT, TEMPORARY ON DATABASE $DB$ TO vargo_clerk, vargo_admin;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA "VARGO", "VARGO_FIS", "VARGO_RH", "VARGO_VEN", "VARGO_FIN", "VARGO_MAT", "VARGO_NFE", ora
  TO vargo_clerk, vargo_admin;
-- Clerks read the business tables and write only the session, selection and
-- inconsistency tables (GRAVA_INCONSISTENCIA writes with the caller's rights);
-- administrators may do the same.
GRANT SELECT ON ALL TABLES IN SCHEMA "VARGO", "VARGO_FIS", "VARGO_RH", "VARGO_VEN", "VARGO_FIN", "VARGO_MAT",
  "VARGO_NFE" TO vargo_clerk, vargo_admin;
GRANT SELECT ON public."DUAL" TO PUBLIC;
GRANT INSERT, UPDATE, DELETE ON "VARGO"."VARGO_SESSION", "VARGO"."CLAUSULA_IN", "VARGO"."VARGO_SESSION_ROWS",
  "VARGO"."CLAUSULA_IN_ROWS" TO vargo_clerk, vargo_admin;
GRANT INSERT, DELETE ON "VARGO_FIS"."INCONSISTENCIA_CONTABILIZACAO" TO vargo_clerk, vargo_admin;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA "VARGO", "VARGO_FIS" TO vargo_clerk, vargo_admin;
-- Administrators also keep the users and their rights.
GRANT INSERT, UPDATE, DELETE ON "VARGO"."EMPRESA_USUARIO", "VARGO_RH"."FUNCIONARIO",
  "VARGO_VEN"."EQUIPE_VENDA_USUARIO", "VARGO_FIN"."REGIAO_USUARIO", "VARGO"."ERRO_MENSAGEM" TO vargo_admin;
REVOKE ALL ON "VARGO"."ROLE_SECRET", "VARGO"."ROLE_CHALLENGE" FROM vargo_clerk, vargo_admin, PUBLIC;

-- Companies: a clerk's rows are those of the companies the login may work for.
ALTER TABLE "VARGO"."EMPRESA_USUARIO" ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS "PROPRIO_USUARIO" ON "VARGO"."EMPRESA_USUARIO";
CREATE POLICY "PROPRIO_USUARIO" ON "VARGO"."EMPRESA_USUARIO" FOR SELECT TO vargo_clerk
  USING ("USERNAME" = upper(session_user::text));
DROP POLICY IF EXISTS "ADMINISTRADOR" ON "VARGO"."EMPRESA_USUARIO";
CREATE POLICY "ADMINISTRADOR" ON "VARGO"."EMPRESA_USUARIO" FOR ALL TO vargo_admin USING (true) WITH CHECK (true);
DO $rls$ DECLARE r record; BEGIN
  FOR r IN SELECT c.oid::regclass AS t FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
             JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'CODIGO_EMPRESA' AND NOT a.attisdropped
            WHERE n.nspname LIKE 'VARGO%' AND c.relkind = 'r'
              AND NOT (n.nspname = 'VARGO' AND c.relname = 'EMPRESA_USUARIO') LOOP
    EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', r.t);
    EXECUTE format('DROP POLICY IF EXISTS "EMPRESA_PERMITIDA" ON %s', r.t);
    EXECUTE format('CREATE POLICY "EMPRESA_PERMITIDA" ON %s FOR ALL TO vargo_clerk '
                   'USING ("CODIGO_EMPRESA" IN (SELECT u."CODIGO_EMPRESA" FROM "VARGO"."EMPRESA_USUARIO" u '
                   'WHERE u."USERNAME" = upper(session_user::text))) '
                   'WITH CHECK ("CODIGO_EMPRESA" IN (SELECT u."CODIGO_EMPRESA" FROM "VARGO"."EMPRESA_USUARIO" u '
                   'WHERE u."USERNAME" = upper(session_user::text)))', r.t);
    EXECUTE format('DROP POLICY IF EXISTS "ADMINISTRADOR" ON %s', r.t);
    EXECUTE format('CREATE POLICY "ADMINISTRADOR" ON %s FOR ALL TO vargo_admin USING (true) WITH CHECK (true)', r.t);
  END LOOP;
END $rls$;

REVOKE EXECUTE ON FUNCTION "VARGO"."USER_ADD"(text, text, boolean, text), "VARGO"."USER_GRANT"(text, text),
  "VARGO"."USER_REMOVE"(text), "VARGO"."USER_LIST"(), "VARGO"."SET_USER_COMPANIES"(text, text),
  "VARGO"."OUR_LOGIN"(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION "VARGO"."USER_ADD"(text, text, boolean, text), "VARGO"."USER_GRANT"(text, text),
  "VARGO"."USER_REMOVE"(text), "VARGO"."USER_LIST"() TO vargo_admin;
)SQL";

// The user routines (created before kRights, which hands them to vargo_owner).
const char* const kUserRoutines = R"SQL(
-- May the session's login work for this company? Administrators may for every one.
CREATE OR REPLACE FUNCTION "VARGO"."MAY_USE_COMPANY"(empresa numeric) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT pg_has_role(session_user, 'vargo_admin', 'USAGE')
      OR EXISTS (SELECT 1 FROM "VARGO"."EMPRESA_USUARIO"
                  WHERE "USERNAME" = upper(session_user::text) AND "CODIGO_EMPRESA" = empresa)
$$;

CREATE OR REPLACE FUNCTION "VARGO"."REQUIRE_ADMIN"() RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NOT pg_has_role(session_user, 'vargo_admin', 'USAGE') THEN
    RAISE EXCEPTION 'ORA-01031: insufficient privileges: only an administrator (vargo_admin) manages users'
      USING ERRCODE = '42501';
  END IF;
END
$$;

-- A login this program manages: one that logs in, holds no attribute beyond
-- that (an administrator may hold BYPASSRLS: it sees every row anyway), and
-- is a member of vargo_clerk or vargo_admin. NULL: no such role.
CREATE OR REPLACE FUNCTION "VARGO"."LOGIN_NAME"(login text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE name text := lower(btrim(COALESCE(login, '')));
BEGIN
  IF name !~ '^[a-z][a-z0-9_]{0,29}$' OR name LIKE 'pg\_%' OR name IN ('vargo_owner', 'vargo_clerk', 'vargo_admin') THEN
    RAISE EXCEPTION 'ORA-20010: invalid login name "%": a letter, then letters, digits or "_", at most 30',
      COALESCE(login, '') USING ERRCODE = '22023';
  END IF;
  RETURN name;
END
$$;
CREATE OR REPLACE FUNCTION "VARGO"."OUR_LOGIN"(login text) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE name text := "VARGO"."LOGIN_NAME"(login); r record;
BEGIN
  SELECT * INTO r FROM pg_roles WHERE rolname = name;
  IF NOT FOUND THEN RETURN NULL; END IF;
  IF NOT r.rolcanlogin OR r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication
     OR (r.rolbypassrls AND NOT pg_has_role(name, 'vargo_admin', 'MEMBER'))
     OR NOT (pg_has_role(name, 'vargo_clerk', 'MEMBER') OR pg_has_role(name, 'vargo_admin', 'MEMBER')) THEN
    RAISE EXCEPTION 'ORA-20011: role % is not a login of this program (a member of vargo_clerk or vargo_admin '
      'with no other attribute); it is left alone', name USING ERRCODE = '42501';
  END IF;
  RETURN name;
END
$$;

-- The company rights of a login, as a list "1,3" (empty: none).
CREATE OR REPLACE FUNCTION "VARGO"."SET_USER_COMPANIES"(name text, companies text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE codes bigint[]; missing bigint;
BEGIN
  IF COALESCE(btrim(companies), '') = '' THEN
    codes := '{}';
  ELSIF companies !~ '^\s*[0-9]{1,9}\s*(,\s*[0-9]{1,9}\s*)*$' THEN
    RAISE EXCEPTION 'ORA-20012: companies must be codes separated by commas, got "%"', companies USING ERRCODE = '22023';
  ELSE
    codes := string_to_array(regexp_replace(companies, '\s', '', 'g'), ',')::bigint[];
  END IF;
  SELECT c INTO missing FROM unnest(codes) c
   WHERE NOT EXISTS (SELECT 1 FROM "VARGO_FIS"."EMPRESA" e WHERE e."CODIGO_EMPRESA" = c) LIMIT 1;
  IF missing IS NOT NULL THEN
    RAISE EXCEPTION 'ORA-20013: company % does not exist', missing USING ERRCODE = '23503';
  END IF;
  DELETE FROM "VARGO"."EMPRESA_USUARIO" WHERE "USERNAME" = upper(name);
  INSERT INTO "VARGO"."EMPRESA_USUARIO" ("USERNAME", "CODIGO_EMPRESA")
  SELECT DISTINCT upper(name), c FROM unnest(codes) c;
END
$$;

-- A new login in its group (no ADMIN OPTION), its password given as a
-- SCRAM-SHA-256 verifier made by the client, and its ERP user and company rows.
CREATE OR REPLACE FUNCTION "VARGO"."USER_ADD"(login text, verifier text, is_admin boolean, companies text)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE name text;
BEGIN
  PERFORM "VARGO"."REQUIRE_ADMIN"();
  name := "VARGO"."LOGIN_NAME"(login);
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
    RAISE EXCEPTION 'ORA-01920: user name ''%'' conflicts with another user or role name', upper(name)
      USING ERRCODE = '42710';
  END IF;
  IF verifier IS NULL OR verifier !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' THEN
    RAISE EXCEPTION 'ORA-20014: the password must reach the server as a SCRAM-SHA-256 verifier' USING ERRCODE = '22023';
  END IF;
  EXECUTE format('CREATE ROLE %I LOGIN INHERIT PASSWORD %L IN ROLE %I', name, verifier,
                 CASE WHEN is_admin THEN 'vargo_admin' ELSE 'vargo_clerk' END);
  PERFORM "VARGO"."SET_USER_COMPANIES"(name, companies);
  IF NOT EXISTS (SELECT 1 FROM "VARGO_RH"."FUNCIONARIO" WHERE "USERNAME" = upper(name)) THEN
    INSERT INTO "VARGO_RH"."FUNCIONARIO" ("CODIGO_FUNCIONARIO", "NOME", "USERNAME", "CARGO")
    SELECT COALESCE(max("CODIGO_FUNCIONARIO"), 0) + 1, upper(name), upper(name), 'USUÁRIO' FROM "VARGO_RH"."FUNCIONARIO";
  END IF;
END
$$;

CREATE OR REPLACE FUNCTION "VARGO"."USER_GRANT"(login text, companies text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE name text;
BEGIN
  PERFORM "VARGO"."REQUIRE_ADMIN"();
  name := "VARGO"."OUR_LOGIN"(login);
  IF name IS NULL THEN
    RAISE EXCEPTION 'ORA-01918: user ''%'' does not exist', upper(btrim(login)) USING ERRCODE = '42704';
  END IF;
  PERFORM "VARGO"."SET_USER_COMPANIES"(name, companies);
END
$$;

-- Drops the login (it owns nothing) and its rights rows; the ERP's employee
-- row stays, without a user name.
CREATE OR REPLACE FUNCTION "VARGO"."USER_REMOVE"(login text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE name text;
BEGIN
  PERFORM "VARGO"."REQUIRE_ADMIN"();
  name := "VARGO"."OUR_LOGIN"(login);
  IF name IS NULL THEN
    RAISE EXCEPTION 'ORA-01918: user ''%'' does not exist', upper(btrim(login)) USING ERRCODE = '42704';
  END IF;
  IF name = session_user::text THEN
    RAISE EXCEPTION 'ORA-01940: cannot drop the user that is connected (%)', upper(name) USING ERRCODE = '55006';
  END IF;
  DELETE FROM "VARGO"."EMPRESA_USUARIO" WHERE "USERNAME" = upper(name);
  DELETE FROM "VARGO_VEN"."EQUIPE_VENDA_USUARIO" WHERE "USERNAME" = upper(name);
  DELETE FROM "VARGO_FIN"."REGIAO_USUARIO" WHERE "USUARIO" = upper(name);
  UPDATE "VARGO_RH"."FUNCIONARIO" SET "USERNAME" = NULL WHERE "USERNAME" = upper(name);
  EXECUTE format('DROP ROLE %I', name);
END
$$;

CREATE OR REPLACE FUNCTION "VARGO"."USER_LIST"()
RETURNS TABLE ("LOGIN" text, "GRUPO" text, "EMPRESAS" text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  PERFORM "VARGO"."REQUIRE_ADMIN"();
  RETURN QUERY
  SELECT upper(r.rolname::text),
         CASE WHEN pg_has_role(r.oid, 'vargo_admin', 'MEMBER') THEN 'vargo_admin' ELSE 'vargo_clerk' END,
         COALESCE((SELECT string_agg(u."CODIGO_EMPRESA"::text, ',' ORDER BY u."CODIGO_EMPRESA")
                     FROM "VARGO"."EMPRESA_USUARIO" u WHERE u."USERNAME" = upper(r.rolname::text)), '')
    FROM pg_roles r
   WHERE r.rolcanlogin AND NOT r.rolsuper
     AND (pg_has_role(r.oid, 'vargo_clerk', 'MEMBER') OR pg_has_role(r.oid, 'vargo_admin', 'MEMBER'))
   ORDER BY 1;
END
$$;
)SQL";

} // namespace

std::string postgresGroupRolesScript()
{
    return kGroups;
}

std::string postgresUserRoutinesScript()
{
    return kUserRoutines;
}

std::string postgresRightsScript(const std::string& quotedDatabase)
{
    std::string s = kRights;
    for (size_t at = s.find("$DB$"); at != std::string::npos; at = s.find("$DB$", at + quotedDatabase.size()))
        s.replace(at, 4, quotedDatabase);
    return s;
}

} // namespace vargo::dbserver
