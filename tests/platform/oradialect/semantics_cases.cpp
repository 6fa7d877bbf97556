// The translator's semantics table: Oracle statements with the rows Oracle
// returns for the fixture. Run on both engines (translator_semantics_test.cpp
// on SQLite, translator_semantics_pg_test.cpp on PostgreSQL).
#include "semantics_cases.h"

namespace oratest {

const char* const kFixture = R"(
CREATE TABLE VARGO_FIS__EMPRESA (CODIGO_EMPRESA INTEGER, RAZAO_SOCIAL TEXT, RAMO_ATIVIDADE TEXT);
INSERT INTO VARGO_FIS__EMPRESA VALUES (1, 'Frigorífico Alfa', 'Carnes'), (2, 'beta distribuidora', NULL),
                                      (3, 'Gama', 'Laticínios');
CREATE TABLE PRODUTO (ID INTEGER, NOME TEXT, PRECO REAL, GRUPO TEXT);
INSERT INTO PRODUTO VALUES (1, 'Alcatra', 40, 'A'), (2, 'Picanha', 80, 'A'), (3, 'Linguiça', NULL, 'B'),
                           (4, 'alcatra moída', 25.5, 'B'), (5, NULL, 10, NULL);
CREATE TABLE PARCELA (ID INTEGER, VALOR REAL);
WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000) INSERT INTO PARCELA SELECT I, 0.1 FROM N;
INSERT INTO PARCELA VALUES (1001, 0.005), (1002, 2.675), (1003, 1.1), (1004, 0.35);
)";

// The same tables on PostgreSQL: schema VARGO_FIS is a real schema there.
const char* const kFixturePg = R"(
CREATE SCHEMA "VARGO_FIS";
CREATE TABLE "VARGO_FIS"."EMPRESA" ("CODIGO_EMPRESA" integer, "RAZAO_SOCIAL" varchar(100), "RAMO_ATIVIDADE" varchar(100));
INSERT INTO "VARGO_FIS"."EMPRESA" VALUES (1, 'Frigorífico Alfa', 'Carnes'), (2, 'beta distribuidora', NULL),
                                         (3, 'Gama', 'Laticínios');
CREATE TABLE "PRODUTO" ("ID" integer, "NOME" varchar(100), "PRECO" numeric, "GRUPO" varchar(10));
INSERT INTO "PRODUTO" VALUES (1, 'Alcatra', 40, 'A'), (2, 'Picanha', 80, 'A'), (3, 'Linguiça', NULL, 'B'),
                             (4, 'alcatra moída', 25.5, 'B'), (5, NULL, 10, NULL);
CREATE TABLE "PARCELA" ("ID" integer, "VALOR" numeric);
INSERT INTO "PARCELA" SELECT i, 0.1 FROM generate_series(1, 1000) i;
INSERT INTO "PARCELA" VALUES (1001, 0.005), (1002, 2.675), (1003, 1.1), (1004, 0.35);
)";

namespace {
const double kLeapDay = days(2024, 2, 29, 13, 5, 9);
} // namespace

const std::vector<Case> kCases = {
    {"DualAndAliasFolding", "select 1 x from dual", {}, "[1]\n", {"X"}},
    {"ColumnNamesAsOracle",
     "select p.nome, p.id + 1, p.nome \"Nome do Produto\", p.preco valor from produto p where p.id = 1",
     {},
     "[Alcatra|2|Alcatra|40]\n",
     {"NOME", "P.ID+1", "Nome do Produto", "VALOR"}},
    {"Nvl",
     "select id, nvl(nome, '(sem nome)') from produto where id in (1, 5) order by id",
     {},
     "[1|Alcatra]\n[5|(sem nome)]\n",
     {"ID", "NVL(NOME,'(SEM NOME)')"}},
    {"DecodeNullMatchesNull",
     "select id, decode(grupo, 'A', 'alfa', null, 'nenhum', 'outro') g from produto order by id",
     {},
     "[1|alfa]\n[2|alfa]\n[3|outro]\n[4|outro]\n[5|nenhum]\n",
     {}},
    {"DecodeDefaultIsLastOfEvenCount",
     "select decode(2, 1, 'um', 'padrão'), decode(3, 1, 'um', 2, 'dois') from dual",
     {},
     "[padrão|NULL]\n",
     {}},
    {"DecodeColumnSearchValues",
     "select decode(:a, null, 'nulo', :b, 'igual', 'diferente') from dual",
     {{":a", 2.0}, {":b", 2LL}},
     "[igual]\n",
     {}},
    {"DecodeIsLazy", "select decode(0, 0, 'zero', 1/0) from dual", {}, "[zero]\n", {}},
    {"EmptyStringIsNull", "select count(*) from produto where nome = '' or nome is null and '' is null", {}, "[1]\n", {}},
    {"EmptyStringInFunctions",
     "select nvl('', 'x'), length(''), 'a' || '' || 'b', nvl(trim('   '), 'vazio') from dual",
     {},
     "[x|NULL|ab|vazio]\n",
     {}},
    {"ConcatNullAndNumbers",
     "select 'n=' || null || 1.5 || '/' || 0.25 || '/' || :v || '/' || -0.5 from dual",
     {{":v", 3.0}},
     "[n=1.5/.25/3/-.5]\n",
     {}},
    {"ConcatBindsPrecedence", "select 1 + 2 || 'x' from dual", {}, "[3x]\n", {}},
    {"RealDivision", "select 7/2, 1/4, 6/3 from dual", {}, "[3.5|0.25|2]\n", {}},
    {"UnionMinusOrder",
     "select grupo from produto where grupo is not null union select 'C' from dual minus select 'B' from dual order by 1",
     {},
     "[A]\n[C]\n",
     {}},
    {"SetOperatorsReadLeftToRight",
     "select 1 x from dual union select 2 from dual intersect select 2 from dual order by 1",
     {},
     "[2]\n",
     {}},
    {"OuterJoinAfterACommaList",
     "select p.id, e.razao_social from vargo_fis.empresa e2, produto p, vargo_fis.empresa e "
     "where e2.codigo_empresa = 1 and e.codigo_empresa(+) = p.id and p.id < 5 order by p.id",
     {},
     "[1|Frigorífico Alfa]\n[2|beta distribuidora]\n[3|Gama]\n[4|NULL]\n",
     {}},
    // The hint ORDERED fixes the join order on SQLite; the rows stay Oracle's.
    {"OrderedHintWithOuterJoin",
     "select /*+ ORDERED */ p.id, e.razao_social from produto p, vargo_fis.empresa e2, vargo_fis.empresa e "
     "where e2.codigo_empresa = 1 and e.codigo_empresa(+) = p.id and p.id < 5 order by p.id",
     {},
     "[1|Frigorífico Alfa]\n[2|beta distribuidora]\n[3|Gama]\n[4|NULL]\n",
     {}},
    {"OrderedHintWithAnsiJoinsAndOtherHints",
     "select /*+ ordered use_nl(e) leading(e p) */ p.id, e.ramo_atividade, f.razao_social from produto p "
     "join vargo_fis.empresa e on e.codigo_empresa = p.id left join vargo_fis.empresa f on f.codigo_empresa = p.id - 1 "
     "order by p.id",
     {},
     "[1|Carnes|NULL]\n[2|NULL|Frigorífico Alfa]\n[3|Laticínios|beta distribuidora]\n",
     {}},
    {"OrderedHintInSubqueriesAndNotAfterSelect",
     "select /*+ ORDERED */ x.n, (select /*+ ORDERED */ count(*) from produto p2, vargo_fis.empresa e "
     "where e.codigo_empresa = p2.id and p2.grupo = x.g) c /*+ ORDERED */ "
     "from (select /*+ ORDERED */ grupo g, count(*) n from produto group by grupo) x, vargo_fis.empresa e3 "
     "where e3.codigo_empresa = x.n order by x.g",
     {},
     "[2|2]\n[2|1]\n[1|0]\n",
     {}},
    {"DecodeResultsTakeTheFirstResultsType",
     "select decode(id, 1, 'um', id) from produto where id <= 2 order by id",
     {},
     "[um]\n[2]\n",
     {}},
    {"UnionAllKeepsDuplicates",
     "select nome from produto where id < 3 union all select nome from produto where id = 1 order by 1",
     {},
     "[Alcatra]\n[Alcatra]\n[Picanha]\n",
     {}},
    {"Distinct", "select distinct grupo from produto order by grupo", {}, "[A]\n[B]\n[NULL]\n", {}},
    {"WithClause",
     "with g (grupo, n) as (select grupo, count(*) from produto group by grupo), "
     "caros as (select id from produto where preco > 30) "
     "select g.grupo, g.n, (select count(*) from caros) c from g where g.n > 1 order by 1",
     {},
     "[A|2|2]\n[B|2|2]\n",
     {"GRUPO", "N", "C"}},
    {"InlineViewStar",
     "select * from (select p.id, p.nome from produto p where p.preco > 30) order by id",
     {},
     "[1|Alcatra]\n[2|Picanha]\n",
     {"ID", "NOME"}},
    {"CorrelatedScalarSubquery",
     "select e.codigo_empresa, (select count(*) from produto p where p.id <= e.codigo_empresa) n "
     "from vargo_fis.empresa e order by 1",
     {},
     "[1|1]\n[2|2]\n[3|3]\n",
     {"CODIGO_EMPRESA", "N"}},
    {"ExistsAndInSubquery",
     "select p.id from produto p where exists (select 1 from vargo_fis.empresa e where e.codigo_empresa = p.id) "
     "and p.id in (select codigo_empresa from vargo_fis.empresa where ramo_atividade is not null) order by p.id",
     {},
     "[1]\n[3]\n",
     {}},
    {"NotInAndNotBetween", "select id from produto where id not in (1, 2) and id not between 4 and 9", {}, "[3]\n", {}},
    {"BetweenCaseLikeIsCaseSensitive",
     "select id, case when preco between 20 and 40 then 'médio' when preco > 40 then 'caro' else 'barato' end faixa "
     "from produto where nome like 'Al%' order by id",
     {},
     "[1|médio]\n",
     {"ID", "FAIXA"}},
    {"LikeUnderscoreIsOneCharacter",
     "select id from produto where nome like 'Lingui_a' or nome like 'Pic_'",
     {},
     "[3]\n",
     {}},
    {"LikeEscape",
     "select count(*) from dual where 'a_b' like 'a\\_b' escape '\\' and 'axb' not like 'a\\_b' escape '\\'",
     {},
     "[1]\n",
     {}},
    {"GroupByHaving",
     "select grupo, count(*) qtd, sum(preco) total from produto group by grupo having count(*) > 1 order by grupo",
     {},
     "[A|2|120]\n[B|2|25.5]\n",
     {"GRUPO", "QTD", "TOTAL"}},
    {"OrderByNullsLastAscending",
     "select nome from produto order by nome",
     {},
     "[Alcatra]\n[Linguiça]\n[Picanha]\n[alcatra moída]\n[NULL]\n",
     {}},
    {"OrderByNullsFirstDescending",
     "select nome from produto order by nome desc",
     {},
     "[NULL]\n[alcatra moída]\n[Picanha]\n[Linguiça]\n[Alcatra]\n",
     {}},
    {"OrderByExplicitNullsFirst",
     "select preco from produto order by preco nulls first",
     {},
     "[NULL]\n[10]\n[25.5]\n[40]\n[80]\n",
     {}},
    {"WindowFunctionsWithOracleNullOrder",
     "select id, sum(preco) over (partition by grupo) s, row_number() over (order by preco desc) rn "
     "from produto where grupo is not null order by id",
     {},
     "[1|120|3]\n[2|120|2]\n[3|25.5|1]\n[4|25.5|4]\n",
     {"ID", "S", "RN"}},
    {"CommentsAndMarkers",
     "SELECT /*PRG#7780*/ id -- the key\n  FROM produto\n/* Clausula WHERE */\nWHERE id = 2\n/* Clausula ORDER BY */\n",
     {},
     "[2]\n",
     {"ID"}},
    {"SearchDialogWrapping",
     "SELECT * FROM (\n select p.id \"Código\", p.nome \"Descrição\" from produto p\n)\n/* Clausula WHERE */\n"
     "WHERE Upper(\"Descrição\") LIKE 'ALCATRA%' \n/* Clausula ORDER BY */\nORDER BY \"Código\"",
     {},
     "[1|Alcatra]\n[4|alcatra moída]\n",
     {"Código", "Descrição"}},
    {"NamedAndNumberedBinds",
     "select nome from produto where id = :ID or id = :1 order by id",
     {{":ID", 2LL}, {":1", 3LL}},
     "[Picanha]\n[Linguiça]\n",
     {}},
    {"RowId",
     "select rowid, nome from produto where id = 2",
     {},
     "[2|Picanha]\n",
     {"ROWID", "NOME"},
     // PostgreSQL has no row number behind a row: ROWID is the row's place (ctid) as text.
     "[(0,2)|Picanha]\n"},
    {"SchemaTableNameAsQualifier",
     "select empresa.razao_social from vargo_fis.empresa where vargo_fis.empresa.codigo_empresa = 3",
     {},
     "[Gama]\n",
     {"RAZAO_SOCIAL"}},
    {"UserPseudoColumn", "select user, trim(user) u from dual where user = 'JOAO'", {}, "[JOAO|JOAO]\n", {"USER", "U"}},
    {"ToCharDates",
     "select to_char(:d, 'DD/MM/YYYY'), to_char(:d, 'HH24:MI:SS'), to_char(:d, 'MM/YYYY') from dual",
     {{":d", Day{kLeapDay}}},
     "[29/02/2024|13:05:09|02/2024]\n",
     {}},
    {"ToDateAndDateArithmetic",
     "select to_date('15/03/2025', 'DD/MM/YYYY') - to_date('01/03/2025', 'DD/MM/YYYY'), "
     "to_char(to_date('31/12/2024 23:59:58', 'DD/MM/YYYY HH24:MI:SS') + 2/86400, 'DD/MM/YYYY HH24:MI:SS') from dual",
     {},
     "[14|01/01/2025 00:00:00]\n",
     {}},
    {"TruncDateIsStartOfDay",
     "select to_char(trunc(:d) + 1, 'DD/MM/YYYY HH24:MI'), to_char(trunc(:d, 'MM'), 'DD/MM') from dual",
     {{":d", Day{kLeapDay}}},
     "[01/03/2024 00:00|01/02]\n",
     {}},
    {"DatesCompareAndBetween",
     "select count(*) from dual where :d between to_date('29/02/2024', 'DD/MM/YYYY') and to_date('01/03/2024', "
     "'DD/MM/YYYY')",
     {{":d", Day{kLeapDay}}},
     "[1]\n",
     {}},
    {"ToCharNumbers",
     "select to_char(12, '00000') || ' - X', to_char(1234.5, '999G990D00'), to_char(0.5), to_char(-3), "
     "to_char(7, 'FM990D00') from dual",
     {},
     "[ 00012 - X|   1.234,50|.5|-3|7,00]\n",
     {}},
    {"DecimalRounding",
     "select round(2.675, 2), round(1.005, 2), round(-2.5), trunc(2.679, 2), round(1234.5, -2), trunc(-7.9) from dual",
     {},
     "[2.68|1.01|-3|2.67|1200|-7]\n",
     {}},
    // Amounts as Oracle's decimal NUMBER gives them. Binary doubles would
    // give 99.9999999999986, 100.00, .0999999999999986, 0.30000000000000004,
    // 2.9999999999999996, 434.99999999999994, and a sum that drifts so far
    // that ROUND meets its half on the wrong side.
    {"DecimalSumsOfManyAmounts",
     "select sum(valor), round(sum(valor) + 0.005, 2), avg(valor), sum(valor * 3) / 3 from parcela where id <= 1000",
     {},
     "[100|100.01|0.1|100]\n",
     {}},
    {"DecimalSumMeetsAnExactHalf",
     "select round(sum(valor), 2), sum(valor) - 100 from parcela where id <= 1001",
     {},
     "[100.01|0.005]\n",
     {}},
    {"DecimalSumAsWindow",
     "select * from (select id, sum(valor) over () s, round(sum(valor) over (order by id), 2) r, "
     "sum(valor) over (order by id rows between 1 preceding and current row) w from parcela) where id >= 998 "
     "order by id",
     {},
     "[998|104.13|99.8|0.2]\n[999|104.13|99.9|0.2]\n[1000|104.13|100|0.2]\n[1001|104.13|100.01|0.105]\n"
     "[1002|104.13|102.68|2.68]\n[1003|104.13|103.78|3.775]\n[1004|104.13|104.13|1.45]\n",
     {}},
    {"DecimalProductsAndDivisions",
     "select 0.1 * 3, 0.1 + 0.2, 3.3 / 1.1, 1.1 * 1.1 * 1.1, 4.35 * 100, 1 - 0.9, 2.675 * 10 / 10, -(0.7 * 3) from dual",
     {},
     "[0.3|0.3|3|1.331|435|0.1|2.675|-2.1]\n",
     {}},
    {"DecimalProductOfThreeFactorsRounded",
     "select round(p.valor * 1.1 * 0.35, 3), round(p.valor * 100 * 0.35 / 100, 2) from parcela p where p.id = 1002",
     {},
     "[1.03|0.94]\n",
     {}},
    {"ComputedAmountsCompareAsDecimals",
     "select count(*) from parcela where valor * 3 = 0.3 or valor + 0.2 = 0.3 or valor * 11 = 1.1",
     {},
     "[1000]\n",
     {}},
    {"DecimalArithmeticKeepsIntegersAndNulls",
     "select 2 + 3 * 4, 7 - 10, 6 / 3, 1 + null, null / 0, 5 * 0.2 from dual",
     {},
     "[14|-3|2|NULL|NULL|1]\n",
     {}},
    // Oracle names an unaliased expression by its text; past PostgreSQL's
    // 63 bytes the two would be cut to one name.
    {"LongComputedColumnNames",
     "select nvl(p.preco, 0) * 1000 + nvl(p.id, 0) * 100 + length(nvl(p.nome, 'SEM_NOME_DO_PRODUTO')), "
     "nvl(p.preco, 0) * 1000 + nvl(p.id, 0) * 100 + length(nvl(p.nome, 'SEM_NOME_DO_PRODUTO')) + 1 "
     "from produto p where p.id = 1",
     {},
     "[40107|40108]\n",
     {"NVL(P.PRECO,0)*1000+NVL(P.ID,0)*100+LENGTH(NVL(P.NOME,'SEM_NOME_DO_PRODUTO'))",
      "NVL(P.PRECO,0)*1000+NVL(P.ID,0)*100+LENGTH(NVL(P.NOME,'SEM_NOME_DO_PRODUTO'))+1"}},
    {"Substr",
     "select substr('abcdef', 0, 2), substr('abcdef', -3), substr('abcdef', 3, 2), substr('ação', 2, 2), "
     "substr('abc', 5) from dual",
     {},
     "[ab|def|cd|çã|NULL]\n",
     {}},
    {"Instr",
     "select instr('banana', 'an'), instr('banana', 'an', 3), instr('banana', 'an', 1, 2), instr('banana', 'x'), "
     "instr('banana', 'an', -1) from dual",
     {},
     "[2|4|4|0|4]\n",
     {}},
    {"TextFunctions",
     "select upper('ação'), lower('ÁGUA'), trim('  x  '), ltrim('xxay', 'x'), rtrim('ayy', 'y'), lpad('7', 3, '0'), "
     "rpad('ab', 4, '*'), lpad('abcdef', 3), length('ação') from dual",
     {},
     "[AÇÃO|água|x|ay|a|007|ab**|abc|4]\n",
     {}},
    {"NumericFunctions",
     "select abs(-2), mod(10, 3), mod(-10, 3), mod(5, 0), greatest(1, 3, 2), least('b', 'a'), greatest(1, null), "
     "coalesce(null, null, 'c') from dual",
     {},
     "[2|1|-1|5|3|a|NULL|c]\n",
     {}},
};

} // namespace oratest
