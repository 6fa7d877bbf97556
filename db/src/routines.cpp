// Server routines of the host database as SQLite application functions.
//
// Oracle keeps package state per session; here each connection gets one
// SessionState shared by all its functions (through a shared_ptr per
// registration, so it lives until the last function is dropped when the
// connection closes). Errors use Oracle's message form ("ORA-nnnnn: ...")
// because the library's error window words messages by their code.

#include "vargo/dbserver/dbserver.h"
#include "sqlite_util_p.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vargo::dbserver {
namespace {

struct Inconsistency {
    std::optional<int64_t> company;
    double date = 0;
    std::optional<double> key;
    std::string kind;
    std::string document;
    std::string description;
    bool written = false;
};

// Rows of VARGO_VEN.PREMIO_SOBRE_PRECO held in memory: the premium routine
// runs once per sale line of the commission statement, and preparing a
// query per call would dominate its cost. The copy is valid while neither
// this connection (total changes) nor another one (the pager's data version)
// has written to the database. The data version is only refreshed when a
// read transaction starts, so a call made outside one reloads.
struct PremiumRow {
    int64_t type;
    std::optional<int64_t> line, condition;
    double percent;
};
struct PremiumCache {
    bool loaded = false;
    int64_t totalChanges = -1;
    unsigned dataVersion = 0;
    std::vector<PremiumRow> rows;
};

struct SessionState {
    ServerConfig cfg;
    PremiumCache premium;
    std::optional<int64_t> company;
    bool nlsSet = false;
    bool roleSet = false;
    std::vector<Inconsistency> pending;
};

using StatePtr = std::shared_ptr<SessionState>;

SessionState& state(sqlite3_context* ctx)
{
    return **static_cast<StatePtr*>(sqlite3_user_data(ctx));
}

void deleteState(void* p)
{
    delete static_cast<StatePtr*>(p);
}

std::optional<std::string> argText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string(p ? p : "", size_t(sqlite3_value_bytes(v)));
}

void resultError(sqlite3_context* ctx, const std::string& msg)
{
    sqlite3_result_error(ctx, msg.c_str(), int(msg.size()));
}

// SYSDATE as a Delphi date number (days since 1899-12-30, local time).
double nowAsDelphiDate()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::time_t local = t + tm.tm_gmtoff;
    return double(local) / 86400.0 + 25569.0;
}

// ---- VARGO.PKG_VARGO -------------------------------------------------------

void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionState& s = state(ctx);
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        s.company.reset();
        sqlite3_result_null(ctx);
        return;
    }
    int t = sqlite3_value_numeric_type(v);
    double d = sqlite3_value_double(v);
    if ((t != SQLITE_INTEGER && t != SQLITE_FLOAT) || d != std::floor(d) || std::fabs(d) > 1e15) {
        resultError(ctx,
                    "ORA-06502: PL/SQL: numeric or value error: invalid company code '" + argText(v).value_or("")
                        + "' in VARGO.PKG_VARGO.SET_EMPRESA");
        return;
    }
    s.company = int64_t(d);
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    SessionState& s = state(ctx);
    if (s.company)
        sqlite3_result_int64(ctx, *s.company);
    else
        sqlite3_result_null(ctx);
}

// The statements this schema serves need no session language settings of
// their own (dates are numbers, texts are UTF-8), so this only records the call.
void setNlsParameters(sqlite3_context* ctx, int, sqlite3_value**)
{
    state(ctx).nlsSet = true;
    sqlite3_result_null(ctx);
}

// ---- VARGO.PKG_ERRO.MENSAGEM_ERRO -----------------------------------------

std::string trim(std::string s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Text of the message after the first "<code...>nnn: " prefix, up to the
// end of its line (a following ORA-06512 backtrace line is dropped).
std::string messageDetail(const std::string& msg, const std::string& code)
{
    size_t at = msg.find(code);
    if (at == std::string::npos)
        return trim(msg);
    size_t colon = msg.find(':', at);
    if (colon == std::string::npos)
        return trim(msg);
    std::string rest = msg.substr(colon + 1);
    size_t nl = rest.find_first_of("\r\n");
    if (nl != std::string::npos)
        rest = rest.substr(0, nl);
    return trim(rest);
}

void mensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto msg = argText(argv[0]);
    if (!msg) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3* db = sqlite3_context_db_handle(ctx);
    try {
        detail::Statement q(db,
                            "SELECT CODIGO_ERRO, PADRAO, MENSAGEM FROM VARGO__ERRO_MENSAGEM "
                            "WHERE CODIGO_ERRO IS NOT NULL OR PADRAO IS NOT NULL "
                            "ORDER BY PRIORIDADE, SEQUENCIAL");
        while (q.step()) {
            bool hasCode = !q.isNull(0), hasPattern = !q.isNull(1);
            std::string code = q.text(0), pattern = q.text(1);
            if (hasCode && msg->find(code) == std::string::npos)
                continue;
            if (hasPattern && msg->find(pattern) == std::string::npos)
                continue;
            std::string text = q.text(2);
            size_t p = text.find("%s");
            if (p != std::string::npos)
                text.replace(p, 2, hasCode ? messageDetail(*msg, code) : trim(*msg));
            sqlite3_result_text(ctx, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
            return;
        }
        sqlite3_result_null(ctx);
    } catch (const std::exception& e) {
        resultError(ctx, std::string("ORA-20010: VARGO.PKG_ERRO.MENSAGEM_ERRO: ") + e.what());
    }
}

// ---- VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL ----------------------------------

void gravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    SessionState& s = state(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    try {
        detail::Statement ins(db,
                              "INSERT INTO VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO "
                              "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (?,?,?,?,?,?)");
        for (Inconsistency& i : s.pending) {
            if (i.written)
                continue;
            if (i.company)
                ins.bind(1, *i.company);
            ins.bind(2, i.date);
            if (i.key)
                ins.bind(3, *i.key);
            ins.bindText(4, i.kind);
            ins.bindText(5, i.document);
            ins.bindText(6, i.description);
            ins.run();
            // Written once: a second call does not duplicate rows.
            i.written = true;
        }
        sqlite3_result_null(ctx);
    } catch (const std::exception& e) {
        resultError(ctx, std::string("ORA-20011: VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA: ") + e.what());
    }
}

void zeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    state(ctx).pending.clear();
    sqlite3_result_null(ctx);
}

// REGISTRA_INCONSISTENCIA(chave, especie, documento, descricao): adds one
// pending inconsistency for the current company, dated now.
void registraInconsistencia(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionState& s = state(ctx);
    Inconsistency i;
    i.company = s.company;
    i.date = nowAsDelphiDate();
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        i.key = sqlite3_value_double(argv[0]);
    i.kind = argText(argv[1]).value_or("");
    i.document = argText(argv[2]).value_or("");
    i.description = argText(argv[3]).value_or("");
    s.pending.push_back(std::move(i));
    sqlite3_result_null(ctx);
}

// SIMULA_CTB_ONLINE(sequencial_nota_saida): the online-accounting fault on
// purpose. Records the inconsistencies the posting of that outgoing invoice
// would meet and raises ORA-20100 with the CTB_ONLINE marker, as the real
// accounting trigger does when a posting is rejected.
void simulaCtbOnline(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionState& s = state(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    std::vector<Inconsistency> found;
    try {
        std::optional<double> key;
        if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
            key = sqlite3_value_double(argv[0]);
        detail::Statement q(db,
                            "SELECT NOTA_SAIDA, DATA_EMISSAO, CODIGO_EMPRESA, CODIGO_NATUREZA_OPERACAO "
                            "FROM VARGO_MAT__NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = ?");
        if (key)
            q.bind(1, *key);
        else
            q.bindNull(1);
        if (q.step()) {
            Inconsistency base;
            base.company = q.int64(2);
            base.date = q.real(1);
            base.key = key;
            base.kind = "NOTA FISCAL SAIDA";
            base.document = q.text(0);
            std::string cfop = q.text(3);
            Inconsistency a = base, b = base, c = base;
            a.description = "Conta contábil de receita não cadastrada para a natureza de operação " + cfop + " na empresa "
                + std::to_string(*base.company) + ".";
            b.description = "Histórico padrão não informado para o evento contábil VENDA DE PRODUTOS.";
            c.description = "Lançamento contábil desbalanceado: o total dos débitos difere do total dos créditos "
                            "da nota fiscal "
                + base.document
                + ". Verifique as contas de impostos (ICMS, IPI, "
                  "PIS e COFINS) da natureza de operação "
                + cfop
                + ", os centros de custo das contas "
                  "de resultado e o parâmetro de contabilização on-line da empresa antes de "
                  "reprocessar a contabilização deste documento.";
            found = {a, b, c};
        } else {
            Inconsistency i;
            i.company = s.company;
            i.date = nowAsDelphiDate();
            i.key = key;
            i.kind = "DOCUMENTO";
            i.document = argText(argv[0]).value_or("");
            i.description = "Documento não encontrado para a contabilização on-line.";
            found = {i};
        }
    } catch (const std::exception& e) {
        resultError(ctx, std::string("ORA-20012: VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.SIMULA_CTB_ONLINE: ") + e.what());
        return;
    }
    for (auto& i : found)
        s.pending.push_back(i);
    resultError(ctx,
                "ORA-20100: CTB_ONLINE: a contabilização on-line encontrou " + std::to_string(found.size())
                    + " inconsistência(s).");
}

// ---- VARGO_VEN.PKG_COMISSAO.CALCULA_PREMIO_SOBRE_PRECO ----------------------

// Premium as a fraction of the table price for a commission type, product
// line and payment condition; the most specific row of
// VARGO_VEN.PREMIO_SOBRE_PRECO wins (a row's null line / condition matches
// any; a line match outranks a condition match); 0 when no row applies.
void loadPremiums(sqlite3* db, PremiumCache& cache)
{
    int64_t changes = sqlite3_total_changes64(db);
    unsigned version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    const bool reading = sqlite3_txn_state(db, "main") != SQLITE_TXN_NONE;
    if (cache.loaded && reading && cache.totalChanges == changes && cache.dataVersion == version)
        return;
    cache.rows.clear();
    detail::Statement q(db,
                        "SELECT ID_TIPO_COMISSAO, SEQUENCIAL_LINHA, SEQUENCIAL_CONDICAO_PAGAMENTO, PERCENTUAL_PREMIO "
                        "FROM VARGO_VEN__PREMIO_SOBRE_PRECO WHERE ID_TIPO_COMISSAO IS NOT NULL");
    while (q.step()) {
        PremiumRow r;
        r.type = q.int64(0);
        if (!q.isNull(1))
            r.line = q.int64(1);
        if (!q.isNull(2))
            r.condition = q.int64(2);
        r.percent = q.real(3);
        cache.rows.push_back(r);
    }
    cache.loaded = true;
    cache.totalChanges = changes;
    cache.dataVersion = version;
}

std::optional<int64_t> argInt(sqlite3_value* v)
{
    int t = sqlite3_value_numeric_type(v);
    if (t != SQLITE_INTEGER && t != SQLITE_FLOAT)
        return std::nullopt;
    double d = sqlite3_value_double(v);
    if (d != std::floor(d))
        return std::nullopt; // no key is fractional: nothing can match
    return int64_t(d);
}

void calculaPremioSobrePreco(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionState& s = state(ctx);
    try {
        loadPremiums(sqlite3_context_db_handle(ctx), s.premium);
    } catch (const std::exception& e) {
        s.premium.loaded = false;
        resultError(ctx, std::string("ORA-20013: VARGO_VEN.PKG_COMISSAO.CALCULA_PREMIO_SOBRE_PRECO: ") + e.what());
        return;
    }
    auto type = argInt(argv[0]), line = argInt(argv[1]), condition = argInt(argv[2]);
    const PremiumRow* best = nullptr;
    int bestRank = -1;
    if (type) {
        for (const PremiumRow& r : s.premium.rows) {
            if (r.type != *type || (r.line && r.line != line) || (r.condition && r.condition != condition))
                continue;
            int rank = (r.line ? 2 : 0) + (r.condition ? 1 : 0);
            if (rank > bestRank) {
                best = &r;
                bestRank = rank;
            }
        }
    }
    sqlite3_result_double(ctx, best ? best->percent / 100.0 : 0.0);
}

// ---- VARGO.TRANSFORMA_VALOR -----------------------------------------------

// Reads the first number written in a text. Accepted forms: "150", "150.5",
// "150,50", "1.234,56", "1,234.56", "R$ -12,30". With both separators the
// last one is the decimal separator; a single '.' or ',' alone is decimal; a
// separator repeated alone ("1.234.567") groups thousands. No digit: nullopt.
std::optional<double> parseValor(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i])))
        ++i;
    if (i == s.size())
        return std::nullopt;
    bool negative = false;
    for (size_t k = i; k > 0; --k) {
        char c = s[k - 1];
        if (c == '-') {
            negative = true;
            break;
        }
        if (c != ' ')
            break;
    }
    size_t j = i;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.' || s[j] == ','))
        ++j;
    std::string tok(s.substr(i, j - i));
    while (!tok.empty() && (tok.back() == '.' || tok.back() == ','))
        tok.pop_back();
    size_t dots = 0, commas = 0;
    for (char c : tok) {
        dots += c == '.';
        commas += c == ',';
    }
    char decimal = 0;
    if (dots && commas)
        decimal = tok.rfind('.') > tok.rfind(',') ? '.' : ',';
    else if (dots == 1)
        decimal = '.';
    else if (commas == 1)
        decimal = ',';
    std::string clean;
    for (char c : tok) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            clean += c;
        else if (c == decimal)
            clean += '.';
    }
    double v = std::strtod(clean.c_str(), nullptr);
    return negative ? -v : v;
}

void transformaValor(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(v));
        return;
    default:
        break;
    }
    auto r = parseValor(argText(v).value_or(""));
    if (r)
        sqlite3_result_double(ctx, *r);
    else
        sqlite3_result_null(ctx);
}

// ---- SET ROLE ---------------------------------------------------------------

bool sameSecret(const std::string& a, const std::string& b)
{
    // Compare every byte so the time taken does not reveal the matching prefix.
    unsigned diff = unsigned(a.size() ^ b.size());
    for (size_t i = 0; i < a.size(); ++i)
        diff |= unsigned(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(i < b.size() ? b[i] : 0));
    return diff == 0;
}

void setRole(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionState& s = state(ctx);
    std::string role = argText(argv[0]).value_or("");
    std::string upper = role;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "VARGO_USER") {
        resultError(ctx, "ORA-01919: role '" + role + "' does not exist");
        return;
    }
    auto pw = argText(argv[1]);
    // An installation without a configured password refuses every attempt.
    if (s.cfg.rolePassword.empty() || !pw || !sameSecret(*pw, s.cfg.rolePassword)) {
        s.roleSet = false;
        resultError(ctx, "ORA-01979: missing or invalid password for role 'VARGO_USER'");
        return;
    }
    s.roleSet = true;
    sqlite3_result_null(ctx);
}

struct Routine {
    const char* qualified; // Oracle name; nullptr for functions of our own
    const char* sqlName;
    int nArgs;
    bool directOnly; // changes session state: not callable from views/triggers
    bool deterministic;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

const Routine kRoutines[] = {
    {"VARGO.PKG_VARGO.SET_EMPRESA", nullptr, 1, true, false, setEmpresa},
    {"VARGO.PKG_VARGO.GET_EMPRESA", nullptr, 0, false, false, getEmpresa},
    {"VARGO.SET_NLS_PARAMETERS", nullptr, 0, true, false, setNlsParameters},
    {"VARGO.PKG_ERRO.MENSAGEM_ERRO", nullptr, 1, false, false, mensagemErro},
    {"VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", nullptr, 0, true, false, gravaInconsistencia},
    {"VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", nullptr, 0, true, false, zeraInconsistencia},
    {"VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA", nullptr, 4, true, false, registraInconsistencia},
    {"VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.SIMULA_CTB_ONLINE", nullptr, 1, true, false, simulaCtbOnline},
    {"VARGO_VEN.PKG_COMISSAO.CALCULA_PREMIO_SOBRE_PRECO", nullptr, 3, false, false, calculaPremioSobrePreco},
    {"VARGO.TRANSFORMA_VALOR", nullptr, 1, false, true, transformaValor},
    {nullptr, "SET_ROLE", 2, true, false, setRole},
};

} // namespace

std::string sqliteName(std::string_view qualifiedName)
{
    std::string out;
    for (char c : qualifiedName) {
        if (c == '.')
            out += "__";
        else
            out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::vector<std::string> routineNames()
{
    std::vector<std::string> names;
    for (const Routine& r : kRoutines)
        if (r.qualified)
            names.emplace_back(r.qualified);
    return names;
}

std::vector<std::string> routinesWithoutArguments()
{
    std::vector<std::string> names;
    for (const Routine& r : kRoutines)
        if (r.qualified && r.nArgs == 0)
            names.emplace_back(r.qualified);
    return names;
}

void installServerRoutines(sqlite3* db, const ServerConfig& cfg)
{
    if (!db)
        throw std::runtime_error("installServerRoutines: no database connection");
    auto st = std::make_shared<SessionState>();
    st->cfg = cfg;
    for (const Routine& r : kRoutines) {
        std::string name = r.qualified ? sqliteName(r.qualified) : std::string(r.sqlName);
        int flags = SQLITE_UTF8;
        if (r.directOnly)
            flags |= SQLITE_DIRECTONLY;
        if (r.deterministic)
            flags |= SQLITE_DETERMINISTIC;
        auto* holder = new StatePtr(st);
        // On failure SQLite calls the destructor itself, so holder is not leaked.
        int rc = sqlite3_create_function_v2(db, name.c_str(), r.nArgs, flags, holder, r.fn, nullptr, nullptr, deleteState);
        if (rc != SQLITE_OK)
            throw std::runtime_error("installServerRoutines: cannot register " + name + ": " + sqlite3_errmsg(db));
    }
}

} // namespace vargo::dbserver
