// Deterministic demo data for the host database.
//
// Everything random comes from one std::mt19937 seeded by the caller and is
// drawn with plain modulo arithmetic (the engine's output is fixed by the
// standard; library distributions are not), so a scale and seed give the same
// file on every machine. Amounts written as text are formatted from integer
// cents, never through the C locale, which a Qt host may have switched to
// Brazilian separators.
//
// Fixed cases come first (special invoices the layouts and reports have
// branches for), then scale-proportional bulk orders.

#include "vargo/dbserver/dbserver.h"
#include "demo_logo_p.h"
#include "sqlite_util_p.h"
#include "vargo/io/file_name.h"
#include "vargo/io/staged_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <unistd.h>
#include <vector>

namespace vargo::dbserver {
namespace {

// ---- small helpers ------------------------------------------------------------

// Days since 1899-12-30 for a civil date (proleptic Gregorian).
double delphiDate(int y, int m, int d)
{
    // Years are counted from March, so the leap day falls at a year's end and the month formula
    // needs no table. 2025-01-02 becomes year 2024, era 5, yoe 24, doy 307, doe 9073 and 20090
    // days since 1970. Adding 25569, the distance from 1899-12-30 to 1970-01-01, gives 45659.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days1970 = long(era) * 146097 + long(doe) - 719468;
    return double(days1970 + 25569);
}

void civilFromDelphi(double dd, int& y, int& m, int& d)
{
    // The inverse of delphiDate, with the same March-based years. floor() drops the time of day,
    // also for dates before 1899-12-30, where a plain cast would round towards zero and land a day
    // late. 45659.75 gives z 739558, era 5, doe 9073, yoe 24, doy 307, mp 10, and so 2 January
    // 2025.
    long z = long(std::floor(dd)) - 25569 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(long(yoe) + era * 400 + (m <= 2));
}

std::string two(int v)
{
    // Pads to two digits and cuts nothing: 7 gives "07", 123 would stay "123". Callers pass values
    // that are not negative; plainAmount strips the sign before it gets here.
    return (v < 10 ? "0" : "") + std::to_string(v);
}

std::string dateText(double dd)
{
    // Day, month and year as DD/MM/YYYY, built from integers so that no locale has a part in it.
    // order() joins several of these with a space for the invoice's due dates.
    int y, m, d;
    civilFromDelphi(dd, y, m, d);
    return two(d) + "/" + two(m) + "/" + std::to_string(y);
}

double round2(double v)
{
    // Halves go away from zero, judged on the binary value: 1.005 * 100 is slightly under 100.5,
    // so it gives 1.00. Amounts are rounded at each step, not just at the end, so that stored
    // parts and totals are whole cents.
    return std::round(v * 100.0) / 100.0;
}
double round3(double v)
{
    // Three decimals, for quantities and weights, so a weight in kilograms keeps its grams.
    return std::round(v * 1000.0) / 1000.0;
}
double round4(double v)
{
    // Four decimals, for unit prices and the values taken from them. A line total multiplies the
    // rounded price and is then cut to cents by round2, so a reader of the stored price arrives at
    // the same total.
    return std::round(v * 10000.0) / 10000.0;
}

// "1234.50" from an amount, without the C library's locale.
std::string plainAmount(double v)
{
    // The sign is taken off before the division, because cents / 100 loses it for amounts under
    // one: -0.05 is -5 cents, which gives "-", "0" and "05", hence "-0.05".
    long long cents = std::llround(v * 100.0);
    std::string sign = cents < 0 ? "-" : "";
    cents = cents < 0 ? -cents : cents;
    return sign + std::to_string(cents / 100) + "." + two(int(cents % 100));
}

// "R$ 1.234,50": Brazilian form, for texts that VARGO.TRANSFORMA_VALOR reads.
std::string brazilianAmount(double v)
{
    // Expects an amount that is not negative: the grouping below counts the characters of the
    // whole part, and a minus sign would count as a digit.
    long long cents = std::llround(v * 100.0);
    std::string ip = std::to_string(cents / 100), grouped;
    for (size_t i = 0; i < ip.size(); ++i) {
        // A dot goes in where the number of digits still to come is a multiple of three, but not
        // before the first one. For "1234" that holds at i = 1 with three digits left, which gives
        // "1.234"; "123" gets no dot.
        if (i && (ip.size() - i) % 3 == 0)
            grouped += '.';
        grouped += ip[i];
    }
    return "R$ " + grouped + "," + two(int(cents % 100));
}

std::string digits(std::mt19937& rng, int n)
{
    // Takes exactly n draws from the generator, so changing the length of any such text shifts
    // every random value after it. The result stays text because leading zeros count.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char('0' + rng() % 10);
    return s;
}

using Value = std::variant<std::monostate, int64_t, double, std::string, std::vector<unsigned char>>;
struct V {
    // One cell of a row. The implicit constructors let add() take a braced list of mixed types;
    // V() and nullptr both become SQL NULL, and int is widened so that integers have a single
    // binding. A const char* must not be null, since std::string is built from it: optional texts
    // are tested first and passed as V() when absent.
    Value v;
    V() = default;
    V(std::nullptr_t) { }
    V(int x) : v(int64_t(x)) { }
    V(int64_t x) : v(x) { }
    V(double x) : v(x) { }
    V(const char* x) : v(std::string(x)) { }
    V(std::string x) : v(std::move(x)) { }
    V(std::vector<unsigned char> x) : v(std::move(x)) { }
};

// Prepared INSERT for one table; add() binds the values in column order.
class Inserter {
public:
    // Builds "INSERT INTO T (A,B) VALUES (?,?)" and prepares it once, so add() repeats the same
    // statement for each row. Table and column names are put into the text as they are, which is
    // why callers pass literals.
    Inserter(sqlite3* db, const std::string& table, const std::vector<std::string>& cols)
        : m_table(table), m_ncols(cols.size())
    {
        std::string sql = "INSERT INTO " + table + " (", q;
        for (size_t i = 0; i < cols.size(); ++i) {
            sql += (i ? "," : "") + cols[i];
            q += i ? ",?" : "?";
        }
        m_stmt = std::make_unique<detail::Statement>(db, sql + ") VALUES (" + q + ")");
    }
    void add(std::initializer_list<V> values)
    {
        // A wrong count stops the run before anything is bound. The order of the values is not
        // checked, so a column moved in the constructor's list must move in each matching add()
        // call too. generateDemo() turns this exception into a std::runtime_error with its own
        // text.
        if (values.size() != m_ncols)
            throw std::logic_error("demo: wrong value count for " + m_table);
        // SQLite numbers its parameters from 1.
        int i = 1;
        for (const V& val : values) {
            std::visit(
                [&](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    // Picks the binding for the type held in the variant at compile time. The
                    // values live in the caller's braced list, which lasts until add() returns, so
                    // texts and blobs are still there when run() executes below.
                    if constexpr (std::is_same_v<T, std::monostate>)
                        m_stmt->bindNull(i);
                    else if constexpr (std::is_same_v<T, int64_t>)
                        m_stmt->bind(i, x);
                    else if constexpr (std::is_same_v<T, double>)
                        m_stmt->bind(i, x);
                    else if constexpr (std::is_same_v<T, std::string>)
                        m_stmt->bindText(i, x);
                    else
                        m_stmt->bindBlob(i, x.data(), int(x.size()));
                },
                val.v);
            ++i;
        }
        m_stmt->run();
    }

private:
    std::string m_table;
    size_t m_ncols;
    std::unique_ptr<detail::Statement> m_stmt;
};

// ---- reference data -------------------------------------------------------------

struct Company {
    // Must be the row's position plus one: order() reads kCompanies[company - 1] to find the
    // state, and other places write the codes 1 to 5 as literals.
    int code;
    const char* name;
    const char* fantasy;
    const char* branch; // RAMO_ATIVIDADE; nullptr = none
    const char* city;
    const char* uf;
    // Letter and colour are the inputs of drawLogoPng for the company's logo; they go into no
    // column of their own.
    char letter;
    unsigned color;
    // False stores NULL as the logo, which gives the readers a company without a picture.
    bool logo;
};
// One company per customer mirror layout; Lavendro has no logo on purpose.
const Company kCompanies[] = {
    {1, "Palmeno Indústria de Alimentos Ltda", "PALMENO", "SOAP", "CAMPO GRANDE", "MS", 'P', 0x8B1A1A, true},
    {2, "Corantil Frigoríficos S/A", "CORANTIL", "FRIGORIFICO", "PRESIDENTE PRUDENTE", "SP", 'C', 0x1F4E79, true},
    {3, "Borvale Carnes e Derivados Ltda", "BORVALE", nullptr, "RIO VERDE", "GO", 'B', 0x2E7D32, true},
    {4, "Lavendro Distribuidora de Alimentos Ltda", "LAVENDRO", "DISTRIBUIDORA", "CUIABÁ", "MT", 'L', 0x6A1B9A, false},
    {5, "Teviso Frigorífico Exportador Ltda", "TEVISO", "FRIGORIFICO", "MARINGÁ", "PR", 'T', 0xE65100, true},
};

const char* const kCuts[] = {
    "PICANHA BOVINA RESFRIADA",
    "ALCATRA COMPLETA BOVINA",
    "CONTRAFILÉ BOVINO",
    "COXÃO MOLE BOVINO",
    "COXÃO DURO BOVINO",
    "PATINHO BOVINO",
    "FRALDINHA BOVINA",
    "MAMINHA BOVINA",
    "CUPIM BOVINO",
    "COSTELA BOVINA JANELA",
    "ACÉM BOVINO",
    "PALETA BOVINA",
    "MÚSCULO BOVINO",
    "FILÉ MIGNON BOVINO",
    "LOMBO SUÍNO",
    "PERNIL SUÍNO",
    "COSTELA SUÍNA",
    "BARRIGA SUÍNA",
    "PANCETA SUÍNA",
    "COPA LOMBO SUÍNO",
    "FILÉ DE PEITO DE FRANGO",
    "COXA E SOBRECOXA DE FRANGO",
    "ASA DE FRANGO",
    "FRANGO INTEIRO CONGELADO",
    "LINGUIÇA TOSCANA",
    "LINGUIÇA CALABRESA",
    "SALSICHA HOT DOG",
    "MORTADELA DEFUMADA",
    "PRESUNTO COZIDO",
    "BACON EM MANTA",
    "FÍGADO BOVINO",
    "CORAÇÃO DE FRANGO",
    "BUCHO BOVINO",
    "RABADA BOVINA",
    "LÍNGUA BOVINA",
    "MOCOTÓ BOVINO",
    "HAMBÚRGUER BOVINO",
    "CARNE MOÍDA BOVINA",
    "CHARQUE DIANTEIRO",
    "CARNE DE SOL",
};
// Counted by the compiler, so the list can grow at its end without a second number to change;
// kProducts then has to be looked at, as it is twice this count.
constexpr int kCutCount = int(sizeof(kCuts) / sizeof(kCuts[0]));
// Two products for each of the 40 names: the first 40 carry the plain name, the next 40 the name
// with a suffix for the box or frozen variant. It also sets the size of the pool order() draws
// distinct products from.
constexpr int kProducts = 80;

// What order() needs of a product after its row is written. seq is the key the tables join on (300
// and up), code the number shown to users (1001, 1004, ...). line is 1 to 5, classif 1 to 12, and
// freight 1 to 3, the type under which freight is summed per invoice.
struct Product {
    int seq, code, line, freight, classif;
    std::string desc, unit, cst;
    double weight; // kg per unit
    double price; // table price per base unit (kg for KG products)
    double pauta; // fiscal guideline price
    double ipi;
};

// Customer data kept for the order stage. person is "J" for a company, "F" for a person and "E"
// for a foreigner. Empty fantasy, cgc, uf or suframa is stored as NULL, while an empty ie stays an
// empty text.
struct Customer {
    int code;
    std::string name, fantasy, person, cgc, ie, uf, city, suframa;
    // Last valid day of the enrolment, inclusive. It counts only where suframa is not empty;
    // order() tests both before it grants the tax relief.
    double suframaValid = 0;
    int region;
};

// code is what orders refer to and entity the key shared with the employee table, by which a user
// and an agent can be the same person. type is 1 to 7 and is used as kTypes[type - 1], so it must
// stay in that range. rate is a percentage.
struct Agent {
    int code, entity, type, team; // team 0 = none
    double rate;
    std::string name, fantasy;
};

// A truck load that consecutive orders of one company share. The last element of m_loads is the
// one still open, and orders counts those already on it, so the count after adding an order is
// that order's loading position.
struct Load {
    int seq, company, driver; // driver 0 = none
    std::string plate;
    int distribution;
    int orders = 0;
};

// Commission types: id, description, composition, pays on settlement,
// apply over-price rate, over-price rate.
struct CommissionType {
    // Must be the position plus one, because order() looks a type up as kTypes[agent.type - 1].
    int id;
    const char* desc;
    // The first letter decides the sale line's commission in order(): with 'N' the line takes the
    // agent's own rate, with 'O' or 'P' it is mostly zero.
    const char* comp;
    int liq;
    int apply;
    double rate;
};
// Each of the seven types is given to at least one agent through typeCycle in people(), so the
// demo has sales under every composition. A new type needs an entry there as well.
const CommissionType kTypes[] = {
    {1, "COMISSÃO PADRÃO SOBRE VENDA", "N", 1, 0, 0}, {2, "COMISSÃO COM SOBREPREÇO", "N", 1, 1, 30},
    {3, "MARCHANT - SOBREPREÇO", "O", 1, 0, 0},       {4, "SOBREPREÇO COM ALÍQUOTA", "P", 1, 1, 50},
    {5, "SOBREPREÇO SEM ALÍQUOTA", "P", 1, 0, 0},     {6, "COMISSÃO NO FATURAMENTO", "N", 0, 0, 0},
    {7, "MARCHANT COM SOBREPREÇO", "O", 1, 1, 20},
};

// Keys of the entry kinds in the agents' current account. reference() inserts a row for each,
// marked "C" or "D"; the entries written later keep to it, with a positive commission for kCredito
// and a negative one for the other three, while the base value is stored positive in every case.
enum Especie { kCredito = 1, kDebito = 2, kFundersul = 3, kEstorno = 4 };

// Writes the demo rows into an open database whose schema exists, inside the caller's transaction.
// Every random value comes from m_rng, so the order of draws is part of the result: one draw
// added, removed or moved changes all the data after it. The stages hand each other what they need
// through the vectors and counters below.
class Generator {
public:
    // Stores its arguments and does no database work. The connection is borrowed and must outlive
    // the object; scale must be 1 or more, which generateDemo() checks beforehand.
    Generator(sqlite3* db, int scale, unsigned seed, std::function<void(int)> progress)
        : m_db(db), m_scale(scale), m_rng(seed), m_progress(std::move(progress))
    {
    }
    // Meant for one call per object: the counters and vectors carry on from where they stand,
    // while the fixed keys of the reference rows would be inserted again.
    void run();

private:
    // One draw, result 0 to n - 1. n must be above zero, or the modulo has no divisor.
    int pick(int n) { return int(m_rng() % unsigned(n)); }
    // Both ends are included: between(2, 6) is 2 + pick(5), so 2 to 6.
    int between(int lo, int hi) { return lo + pick(hi - lo + 1); }
    // Takes a draw whatever the percentage, but an expression such as "!flags && chance(12)" skips
    // it when the left side decides. Swapping the two sides would keep the meaning and still
    // change the demo data.
    bool chance(int percent) { return pick(100) < percent; }
    // One draw in 10001 steps, so both ends can occur. fraction(8.0, 65.0) with a draw of 5000
    // gives 36.5.
    double fraction(double lo, double hi) { return lo + (hi - lo) * double(m_rng() % 10001) / 10000.0; }
    void report(int p)
    {
        // An empty callback is allowed; calling it unchecked would throw std::bad_function_call.
        if (m_progress)
            m_progress(p);
    }

    void reference();
    void people();
    void catalogue();
    void orders();
    // Writes one order with all that follows from it: invoice, item and sale rows, freight,
    // observations, receivables, receipts, collection instructions and account entries. index
    // counts all orders from 0, customerIndex and agentIndex are positions in the vectors. flags 0
    // means an ordinary order, whose features are left to chance; any flag makes it a fixed case.
    void order(int index, int company, int items, int customerIndex, int agentIndex, double date, int flags,
               int instruction = 0, int settlement = 0);
    void serviceInvoices();
    void unorderedEntries();

    sqlite3* m_db;
    int m_scale;
    std::mt19937 m_rng;
    std::function<void(int)> m_progress;

    // Copies of the inserted master rows, so the order stage need not read the database. They are
    // filled by people() and catalogue() and not resized afterwards, which keeps order()'s
    // references to their elements valid.
    std::vector<Product> m_products;
    std::vector<Customer> m_customers;
    std::vector<Agent> m_agents;
    std::vector<Load> m_loads;
    // A company not yet seen starts from 0, so its first invoice is number 1. Goods and service
    // invoices share this count, so a number occurs once per company even though their series
    // differ.
    std::map<int, int> m_invoiceNumber; // company -> last number
    // Last key given out per table, raised before use, so keys start at 1. They are kept here
    // because later rows of the same order refer to them.
    int m_seqPedido = 0, m_seqNota = 0, m_seqTitulo = 0, m_seqCca = 0, m_seqTp = 0, m_seqBoletim = 0;

    // Prepared by orders(), except m_servico, which serviceInvoices() makes. m_nota, m_titulo and
    // m_cca are used again by the stages after orders(), so it has to run before them, or they
    // would go through null pointers.
    std::unique_ptr<Inserter> m_pedido, m_itemPedido, m_vendaBruta, m_nota, m_itemSaida, m_itemNota, m_nfe, m_observacao,
        m_frete, m_titulo, m_relTitulo, m_recFatura, m_recTitulo, m_recCheque, m_instrucao, m_cca, m_tituloPagar, m_servico,
        m_romaneio;
};

// Products an ordinary order of `company` takes at most, so that its
// invoice's item rows fit the item area of the company's mirror layout
// (Palmeno 15 lines, Borvale and Lavendro 22, Teviso 27; Corantil breaks its
// pages, so any count fits) with room for the two rows without product an
// invoice may add: the loading-order row and the Suframa discount row.
int ordinaryItemLimit(int company)
{
    // Gives 13 for company 1, 20 for companies 3 and 4, and 25 for company 5. Company 2 falls to
    // the default: 1000 is more than the 80 products there are, so nothing is cut.
    switch (company) {
    case 1:
        return 15 - 2;
    case 3:
    case 4:
        return 22 - 2;
    case 5:
        return 27 - 2;
    default:
        return 1000;
    }
}

// Flags of the fixed orders.
enum : int {
    // Each flag is one bit, so they combine with |, and a new one takes the next free power of
    // two, 16384. Any flag at all also turns off the random variations of ordinary orders, because
    // order() tests flags as a whole.
    kPromo = 1, // promotional discount
    kGranted = 2, // granted discount
    kTextRows = 4, // text rows in the invoice body
    kBelowPauta = 8, // every product sold below its fiscal guideline price
    kPartial40 = 16, // first receivable is 40 % of the invoice
    kOverTotal = 32, // single receivable above the invoice total
    kLongObs = 64, // long, multi-line body observation
    kCif = 128, // CIF freight with a value
    kFob = 256, // FOB freight
    kSt = 512, // ICMS tax substitution
    kFundersulEntry = 1024, // Fundersul entry in the agent's account
    kReturn = 2048, // goods returned: payable reversing the commission
    kDiscount = 4096, // discounts given at receipt (receipt and cheque)
    kOversizeRows = 8192, // text rows after the products that take the invoice past its mirror's item area
};

// The text rows of kOversizeRows: a description (what Lavendro and Teviso
// print) and the same text as the row's body (what Borvale prints).
const char* const kOversizeTexts[] = {
    "LOTE 4471 - VALIDADE 30/04/2026",
    "CONFERIR A TEMPERATURA NO RECEBIMENTO",
    "PALETES PBR: 3 - DEVOLVER NA PROXIMA ENTREGA",
};

void Generator::reference()
{
    // Writes the code tables with keys set by hand. The later stages use these keys as plain
    // numbers (carrier 1 to 4, instruction 1 to 5, region 6 for foreigners), so changing one here
    // means finding its uses there.
    Inserter cfg(m_db, "VARGO__CONFIG_VARGO", {"CALCULO_FATURAMENTO", "TABELA_PAUTA", "NOME_SISTEMA", "VERSAO_BANCO"});
    // TABELA_PAUTA 2 is the key of the price list "PAUTA FISCAL" inserted further down, the list
    // that catalogue() fills with the guideline prices.
    cfg.add({"METODO_C", 2, "VARGO - SISTEMAS CORPORATIVOS", "2025.12"});

    Inserter emp(m_db, "VARGO_FIS__EMPRESA",
                 {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "RAMO_ATIVIDADE", "ENDERECO", "BAIRRO", "CIDADE", "UF",
                  "CEP", "FONE", "CNPJ", "INSCRICAO_ESTADUAL", "LOGOTIPO"});
    for (const Company& c : kCompanies) {
        // The first two digits come from the company code, so they differ for each company: 17 for
        // company 1, 24 for company 2. The rest is random, including the last two digits, which
        // are not computed as check digits.
        std::string cnpj
            = two(10 + c.code * 7) + "." + digits(m_rng, 3) + "." + digits(m_rng, 3) + "/0001-" + digits(m_rng, 2);
        emp.add({c.code, c.name, c.fantasy, c.branch ? V(c.branch) : V(),
                 "RODOVIA BR-" + std::to_string(100 + c.code * 63) + ", KM " + std::to_string(between(2, 90)),
                 "DISTRITO INDUSTRIAL", c.city, c.uf, digits(m_rng, 5) + "-" + digits(m_rng, 3),
                 "(" + two(60 + c.code) + ") 3" + digits(m_rng, 3) + "-" + digits(m_rng, 4), cnpj, digits(m_rng, 9),
                 c.logo ? V(detail::drawLogoPng(c.letter, c.color)) : V()});
    }
    // Freight and printing parameters differ per company so each branch of
    // the mirrors has a company that takes it.
    Inserter pv(m_db, "VARGO_VEN__PARAMETROS",
                {"CODIGO_EMPRESA", "FILTRO_DIGITACAO_PEDIDO", "UTILIZA_SELO_FISCAL", "PERCENTUAL_BASE", "IMPRIME_IPI_NOTA",
                 "IMPRIME_FRETE_NOTA"});
    // UTILIZA_SELO_FISCAL is 1 for companies 1 and 5, the same two for which order() writes a seal
    // number on the invoice. A change here needs the same change there. V() leaves the order-entry
    // filter NULL for companies 2 and 4.
    pv.add({1, "R", 1, 0.0, 0, 1});
    pv.add({2, V(), 0, 20.0, 1, 1});
    pv.add({3, "E", 0, 0.0, 0, 1});
    pv.add({4, V(), 0, -1.0, 1, 0});
    pv.add({5, "R", 1, 30.0, 0, 0});
    Inserter pf(m_db, "VARGO_FIN__PARAMETROS",
                {"CODIGO_EMPRESA", "REC_ABATE_COMISSAO_DESC1", "REC_ABATE_COMISSAO_DESC2", "CODIGO_INSTRUCAO_INTEGRAL"});
    // The two middle columns cover on/on, on/off and off/on across the companies. The last one
    // names instruction 5, "PAGAMENTO INTEGRAL", and is NULL for company 5, so the case without
    // such an instruction occurs too.
    pf.add({1, 1, 1, 5});
    pf.add({2, 1, 0, 5});
    pf.add({3, 0, 1, 5});
    pf.add({5, 1, 1, V()}); // company 4 has no row: the outer join gives nulls

    Inserter nat(m_db, "VARGO_FIS__NATUREZA_OPERACAO", {"CODIGO_NATUREZA_OPERACAO", "DESCRICAO", "OBSERVACAO"});
    // Holds every operation code that order() and serviceInvoices() write on an invoice. A code
    // added to the choice there needs a row here, or the invoice has no description to join.
    nat.add({"5101", "VENDA DE PRODUÇÃO DO ESTABELECIMENTO", "VENDA DENTRO DO ESTADO"});
    nat.add({"6101", "VENDA DE PRODUÇÃO DO ESTABELECIMENTO - INTERESTADUAL", "VENDA FORA DO ESTADO"});
    nat.add({"6109", "VENDA DE PRODUÇÃO DESTINADA À ZONA FRANCA DE MANAUS", "VENDA ZFM/ALC"});
    nat.add({"7101", "VENDA DE PRODUÇÃO DO ESTABELECIMENTO - EXPORTAÇÃO", "EXPORTAÇÃO"});
    nat.add({"5405", "VENDA DE MERCADORIA COM ICMS RETIDO POR SUBSTITUIÇÃO", "VENDA COM ST"});
    nat.add({"5910", "REMESSA EM BONIFICAÇÃO, DOAÇÃO OU BRINDE", "BONIFICAÇÃO"});
    nat.add({"5933", "PRESTAÇÃO DE SERVIÇO TRIBUTADO PELO ISSQN", "SERVIÇOS"});

    Inserter cf(m_db, "VARGO_FIS__CLASSIFICACAO_FISCAL",
                {"ID_CLASSIFICACAO_FISCAL", "CODIGO_CLASSIFICACAO", "CODIGO_NCM", "DESCRICAO"});
    const char* ncm[] = {"02013000", "02023000", "02031900", "02032900", "02071400", "02071200",
                         "16010000", "16024900", "02062100", "02061000", "02109911", "16025000"};
    // Keys 1 to 12, matching the 1 + i % 12 by which catalogue() spreads the products over them.
    for (int i = 0; i < 12; ++i)
        cf.add({i + 1, two(i + 1), ncm[i], "CLASSIFICAÇÃO " + two(i + 1)});

    Inserter tc(m_db, "VARGO_FIN__TIPO_COMISSAO",
                {"ID_TIPO_COMISSAO", "DESCRICAO", "COMPOSICAO", "LIQUIDACAO", "APLICAR_ALIQUOTA_SOBRE_PRECO",
                 "ALIQUOTA_SOBREPRECO", "ESPECIE_COMISSAO_FUNDERSUL"});
    for (const CommissionType& t : kTypes)
        tc.add({t.id, t.desc, t.comp, t.liq, t.apply, t.rate, int(kFundersul)});
    Inserter ec(m_db, "VARGO_FIN__ESPECIE_COMISSAO", {"SEQUENCIAL_ESPECIE_COMISSAO", "DESCRICAO", "OPERACAO"});
    // The letter agrees with the sign of VALOR_COMISSAO in the entries order() writes: "C" rows
    // carry a positive commission, "D" rows a negative one.
    ec.add({int(kCredito), "COMISSÃO SOBRE VENDA", "C"});
    ec.add({int(kDebito), "DÉBITO DE COMISSÃO", "D"});
    ec.add({int(kFundersul), "FUNDERSUL", "D"});
    ec.add({int(kEstorno), "ESTORNO POR DEVOLUÇÃO", "D"});
    Inserter tb(m_db, "VARGO_FIN__TIPO_BAIXA", {"CODIGO_TIPO_BAIXA", "DESCRICAO", "GERAR_ESTORNO_COMISSAO"});
    // Types 2 and 3 are marked as reversing commission. order() treats the same two apart: their
    // receipt row carries 5 to 30 % of the receivable, the others the whole value.
    tb.add({1, "LIQUIDAÇÃO NORMAL", 0});
    tb.add({2, "BAIXA POR DEVOLUÇÃO", 1});
    tb.add({3, "BAIXA POR ACORDO", 1});
    tb.add({4, "LIQUIDAÇÃO EM CARTÓRIO", 0});
    Inserter ic(
        m_db, "VARGO_FIN__INSTRUCAO_COBRANCA",
        {"CODIGO_INSTRUCAO_COBRANCA", "DESCRICAO", "TIPO_MODIFICACAO", "CAMPO_MODIFICACAO", "GERA_ESTORNO_COMISSAO"});
    // order() writes codes 1 to 5 on receivables; 6 is there as a code without use. The last
    // column marks 3 and 4 as reversing commission, while 1 and 2 go with a debit entry in the
    // agent's account.
    ic.add({1, "CONCESSÃO DE ABATIMENTO", "A", "A", 0});
    ic.add({2, "ACORDO COMERCIAL", "A", "A", 0});
    ic.add({3, "ABATIMENTO COM ESTORNO DE COMISSÃO", "A", "A", 1});
    ic.add({4, "CANCELAMENTO DE ABATIMENTO POR DEVOLUÇÃO", "S", "A", 1});
    ic.add({5, "PAGAMENTO INTEGRAL", "V", "V", 0});
    ic.add({6, "PRORROGAÇÃO DE VENCIMENTO", "V", "V", 0});
    Inserter cd(m_db, "VARGO_VEN__CONDICAO_DESCONTO",
                {"SEQUENCIAL_CONDICAO_DESCONTO", "CODIGO_INSTRUCAO_COBRANCA", "DESCRICAO", "PERCENTUAL"});
    // Refers to instruction 2, the commercial agreement, inserted just before.
    cd.add({1, 2, "ACORDO COMERCIAL REDE SUPERMERCADOS", 3.0});
    Inserter cp(m_db, "VARGO_VEN__CATEGORIA_PEDIDO", {"SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO", "OPERACAO"});
    // The letters must stay in step with order(), which writes "V", "B" or "T" into the gross
    // sales row from the category number, without reading this table.
    cp.add({1, "VENDA", "V"});
    cp.add({2, "BONIFICAÇÃO", "B"});
    cp.add({3, "TROCA", "T"});
    Inserter pg(m_db, "VARGO_VEN__CONDICAO_PAGAMENTO",
                {"SEQUENCIAL_CONDICAO_PAGAMENTO", "DESCRICAO", "NUMERO_PARCELAS", "PRAZO_DIAS"});
    // The same terms stand in order() as the arrays installments, firstDue and step, indexed by
    // this key, and both must agree. PRAZO_DIAS is the whole term for a single instalment and the
    // interval between them for several: condition 3 is due after 28 and 42 days, 14 apart.
    pg.add({1, "À VISTA", 1, 0});
    pg.add({2, "28 DIAS", 1, 28});
    pg.add({3, "28/42 DIAS", 2, 14});
    pg.add({4, "28/42/56 DIAS", 3, 14});
    pg.add({5, "30/60/90/120 DIAS", 4, 30});
    Inserter ln(m_db, "VARGO_VEN__LINHA_PRODUTO", {"SEQUENCIAL_LINHA", "DESCRICAO"});
    const char* lines[] = {"BOVINOS", "SUÍNOS", "AVES", "EMBUTIDOS", "MIÚDOS"};
    for (int i = 0; i < 5; ++i)
        ln.add({i + 1, lines[i]});
    Inserter ps(m_db, "VARGO_VEN__PREMIO_SOBRE_PRECO",
                {"ID_TIPO_COMISSAO", "SEQUENCIAL_LINHA", "SEQUENCIAL_CONDICAO_PAGAMENTO", "PERCENTUAL_PREMIO"});
    ps.add({3, V(), V(), 5.0});
    ps.add({3, 1, V(), 8.0});
    ps.add({3, 1, 4, 6.5});
    ps.add({4, V(), V(), 4.0});
    ps.add({5, 2, V(), 3.0});
    ps.add({7, V(), V(), 5.0});
    Inserter tp(m_db, "VARGO_VEN__TABELA_PRECO", {"SEQUENCIAL_TABELA_PRECO", "DESCRICAO"});
    tp.add({1, "TABELA PADRÃO DE VENDA"});
    tp.add({2, "PAUTA FISCAL"});
    Inserter rv(m_db, "VARGO_FIN__REGIAO_VENDA", {"SEQUENCIAL_REGIAO_VENDA", "DESCRICAO"});
    const char* regions[] = {"CAPITAL", "INTERIOR NORTE", "INTERIOR SUL", "TRIÂNGULO", "NORTE", "EXTERIOR"};
    for (int i = 0; i < 6; ++i)
        rv.add({i + 1, regions[i]});
    Inserter tr(m_db, "VARGO_MAT__TRANSPORTADORA",
                {"CODIGO_TRANSPORTADORA", "RAZAO_SOCIAL", "CGC", "ENDERECO", "CIDADE", "UF", "INSCRICAO_ESTADUAL"});
    // Exactly the keys 1 to 4 that order() draws with 1 + pick(4). The third has "." and empty
    // texts where data is missing, the fourth a NULL state enrolment, so readers meet both forms
    // of absence.
    tr.add({1, "TRANSPORTES RODOBOI LTDA", "12.345.678/0001-90", "AV. DOS FRIGORÍFICOS, 1200", "CAMPO GRANDE", "MS",
            "283456789"});
    tr.add({2, "EXPRESSO FRIO SUL LTDA", "23.456.789/0001-01", "RUA DA LOGÍSTICA, 45", "LONDRINA", "PR", "9012345678"});
    tr.add({3, "O MESMO", ".", "", "", "", "0"});
    tr.add({4, "LOGÍSTICA PANTANAL TRANSPORTES", "34.567.890/0001-12", "RODOVIA BR-163, KM 12", "RONDONÓPOLIS", "MT", V()});
    report(5);
}

void Generator::people()
{
    // Order matters in this method: teams come first, then agents, then users, because one user
    // takes the entity of the first agent, and customers last. The name lists made for the agents
    // serve again for customers who are persons.
    Inserter ent(m_db, "VARGO_VEN__ENTIDADE", {"ID_ENTIDADE", "NOME", "TIPO_ENTIDADE"});
    Inserter fun(m_db, "VARGO_RH__FUNCIONARIO",
                 {"CODIGO_FUNCIONARIO", "NOME", "USERNAME", "ID_ENTIDADE", "VISUALIZAR_REGIOES", "CARGO"});
    Inserter eu(m_db, "VARGO__EMPRESA_USUARIO", {"USERNAME", "CODIGO_EMPRESA"});
    Inserter team(m_db, "VARGO_VEN__EQUIPE_VENDA", {"ID_EQUIPE_VENDA", "CODIGO_EQUIPE_VENDA", "DESCRICAO"});
    Inserter evu(m_db, "VARGO_VEN__EQUIPE_VENDA_USUARIO", {"ID_EQUIPE_VENDA", "USERNAME", "VISUALIZA_PEDIDO_EQUIPE"});
    Inserter evm(m_db, "VARGO_VEN__EQUIPE_VENDA_MEMBRO", {"ID_EQUIPE_VENDA", "CODIGO_REPRESENTANTE"});
    Inserter ru(m_db, "VARGO_FIN__REGIAO_USUARIO", {"SEQUENCIAL_REGIAO_VENDA", "USUARIO"});
    Inserter rr(m_db, "VARGO_FIN__REGIAO_REPRESENTANTE", {"SEQUENCIAL_REGIAO_VENDA", "CODIGO_REPRESENTANTE"});
    Inserter rep(
        m_db, "VARGO_FIN__REPRESENTANTE",
        {"CODIGO_REPRESENTANTE", "ID_ENTIDADE", "RAZAO_SOCIAL", "NOME_FANTASIA", "ID_TIPO_COMISSAO", "ALIQUOTA_COMISSAO"});

    // Teams: ids 10.. with codes "1".."4" so id and code differ.
    const char* teams[] = {"EQUIPE CAPITAL", "EQUIPE INTERIOR", "EQUIPE ATACADO", "EQUIPE EXPORTAÇÃO"};
    // Ids run from 10 to 13 and codes from "1" to "4". order() goes from one to the other with
    // team - 9, so the two ranges must move together.
    for (int i = 0; i < 4; ++i)
        team.add({10 + i, std::to_string(i + 1), teams[i]});

    // Agents. Agent 1 is the same entity as user VENDEDOR; the last agent
    // belongs to no team; agent 2 is in two teams.
    const char* first[]
        = {"JOÃO", "MARIA", "ANTÔNIO", "FRANCISCO", "ANA", "CARLOS", "PAULO", "LÚCIA", "JOSÉ", "MÁRCIO", "RITA", "SÉRGIO"};
    const char* last[]
        = {"SILVA", "SOUZA", "OLIVEIRA", "PEREIRA", "LIMA", "COSTA", "RIBEIRO", "ALMEIDA", "NOGUEIRA", "BARBOSA"};
    // Twelve entries for the twelve agents of scale 1, with types 1 to 7 all present. Agents past
    // the twelfth repeat the cycle.
    const int typeCycle[] = {1, 2, 3, 4, 5, 7, 1, 6, 1, 2, 3, 1};
    const double rates[] = {1.0, 1.5, 2.0, 2.5, 3.0};
    // 12 agents at scale 1 and two more for each further step, so 210 at scale 100. The fixed
    // orders use positions up to 11, which is why it must not fall below 12.
    int nAgents = 12 + 2 * (m_scale - 1);
    for (int i = 0; i < nAgents; ++i) {
        Agent a;
        a.code = 101 + i;
        a.entity = 1000 + i;
        a.type = typeCycle[i % 12];
        // Position 11 gets no team, here and in its rows below; the fixed order without a team
        // relies on exactly this one. The others go round the ids 10 to 13.
        a.team = (i == 11) ? 0 : 10 + (i % 4);
        a.rate = rates[i % 5];
        a.name = std::string(first[i % 12]) + " " + last[(i / 3) % 10] + " REPRESENTAÇÕES LTDA";
        a.fantasy = std::string(first[i % 12]) + " " + last[(i / 3) % 10];
        // The names repeat after the first twelve, so later agents get their number appended to
        // stay distinguishable in lists.
        if (i >= 12)
            a.fantasy += " " + std::to_string(i + 1);
        ent.add({a.entity, a.name, "R"});
        rep.add({a.code, a.entity, a.name, a.fantasy, a.type, a.rate});
        if (a.team)
            evm.add({a.team, a.code});
        // This agent's own team is 11 (10 + 1 % 4), so the extra row for team 10 makes a double
        // membership. A join through the member table gives its sales twice unless the reader
        // allows for that.
        if (i == 1)
            evm.add({10, a.code});
        rr.add({1 + i % 6, a.code});
        m_agents.push_back(a);
    }

    // Users: VARGO and VENDAS1 see everything; GERENTE sees teams 1 and 2, filtered by
    // region where the company asks; VENDEDOR sees only himself (agent 101);
    // SUPERVISOR sees teams 3 and 4 with regions; CONSULTA has no team.
    struct User {
        int code;
        const char* name;
        const char* user;
        int entity;
        // Goes into VISUALIZAR_REGIOES: 1 for the users VARGO and VENDAS1, 0 for the other four.
        int regions;
    };
    const User users[] = {
        {1, "ADMINISTRADOR DO SISTEMA", "VARGO", 1, 1},       {2, "GERENTE COMERCIAL", "GERENTE", 2, 0},
        {3, "JOÃO SILVA", "VENDEDOR", m_agents[0].entity, 0}, {4, "SUPERVISOR REGIONAL", "SUPERVISOR", 4, 0},
        {5, "USUÁRIO DE CONSULTA", "CONSULTA", 5, 0},         {6, "GERENTE DE VENDAS", "VENDAS1", 6, 1},
    };
    for (const User& u : users) {
        // Entities from 1000 up belong to agents and were inserted above. The user VENDEDOR
        // carries the first agent's entity, so another row here would repeat its key; only the
        // users' own small numbers need one.
        if (u.entity < 1000)
            ent.add({u.entity, u.name, "F"});
        fun.add({u.code, u.name, u.user, u.entity, u.regions, "USUÁRIO"});
    }
    for (int c = 1; c <= 5; ++c) {
        eu.add({"VARGO", c});
        eu.add({"VENDAS1", c});
    }
    for (int c = 1; c <= 3; ++c)
        eu.add({"GERENTE", c});
    // The seller's own lines are settled mostly in companies 3 and 2, so he
    // works for 1 and 3: company 2's lines are not his to see.
    eu.add({"VENDEDOR", 1});
    // Together with the row above, this leaves out company 2, so a statement that forgets to
    // filter by company shows this user lines he should not have.
    eu.add({"VENDEDOR", 3});
    eu.add({"SUPERVISOR", 2});
    eu.add({"SUPERVISOR", 5});
    eu.add({"CONSULTA", 1});
    // The last column is VISUALIZA_PEDIDO_EQUIPE. VENDEDOR is the one user with 0 in his team row
    // below: he belongs to team 10 without the view of the team's orders.
    for (int t = 10; t < 14; ++t) {
        evu.add({t, "VARGO", 1});
        evu.add({t, "VENDAS1", 1});
    }
    evu.add({10, "GERENTE", 1});
    evu.add({11, "GERENTE", 1});
    evu.add({10, "VENDEDOR", 0});
    evu.add({12, "SUPERVISOR", 1});
    evu.add({13, "SUPERVISOR", 1});
    for (int r : {1, 2, 3})
        ru.add({r, "GERENTE"});
    for (int r : {4, 6})
        ru.add({r, "SUPERVISOR"});
    ru.add({1, "VENDEDOR"});

    // Drivers (no database user).
    const char* drivers[] = {"JOSÉ CARLOS MOTORISTA", "VALDIR APARECIDO DOS SANTOS", "ROBERVAL DE SOUZA", "ADEMIR FERREIRA",
                             "CLÉBER ANTUNES DA ROCHA"};
    // Codes 20 to 24, the range order() draws a load's driver from with 20 + pick(5). User name
    // and entity are NULL, so queries that join employees to users must cope with employees who
    // are none.
    for (int i = 0; i < 5; ++i)
        fun.add({20 + i, drivers[i], V(), V(), 0, "MOTORISTA"});

    // Customers: companies, persons, foreigners and Suframa enrolments (valid
    // until the end of 2025, or expired in 2024), one without a state.
    Inserter cli(m_db, "VARGO_FIN__CLIENTE",
                 {"CODIGO_CLIENTE", "RAZAO_SOCIAL", "NOME_FANTAZIA", "TIPO_PESSOA", "CGC", "INSCRICAO_ESTADUAL", "ENDERECO",
                  "BAIRRO", "CEP", "CIDADE", "UF", "FONE", "SUFRAMA", "DATA_VALIDADE_SUFRAMA", "SEQUENCIAL_REGIAO_VENDA"});
    const char* shops[] = {"SUPERMERCADO", "AÇOUGUE",   "CASA DE CARNES", "RESTAURANTE",
                           "CHURRASCARIA", "MERCEARIA", "ATACADÃO",       "PADARIA E CONVENIÊNCIA"};
    const char* names[] = {"BOM PREÇO", "SÃO JORGE", "DO ZÉ",         "PANTANAL",    "BOI GORDO",
                           "ESTRELA",   "CENTRAL",   "NOSSA SENHORA", "TRÊS IRMÃOS", "PRIMAVERA"};
    const char* cities[][2] = {{"CAMPO GRANDE", "MS"}, {"DOURADOS", "MS"}, {"SÃO PAULO", "SP"}, {"GOIÂNIA", "GO"},
                               {"CUIABÁ", "MT"},       {"CURITIBA", "PR"}, {"UBERLÂNDIA", "MG"}};
    // 40 customers at scale 1, ten more per step, so 1030 at scale 100. The steps of ten keep the
    // mix of kinds below the same at every scale.
    int nCustomers = 40 + 10 * (m_scale - 1);
    for (int i = 0; i < nCustomers; ++i) {
        Customer c;
        c.code = 5001 + i;
        // The last digit of the position sets the kind: 0-5 companies, 6-7 persons, 8 foreigners,
        // 9 companies in Manaus with a Suframa enrolment. The fixed orders count on this, with
        // customers 6, 8, 9, 13 and 19, so the pattern cannot move without them.
        int kind = i % 10;
        c.region = 1 + i % 5;
        // Drawn for everybody, also for persons and foreigners, who overwrite it further down.
        // Drawing it just where it is kept would shift the random values of all later customers.
        c.ie = digits(m_rng, 9);
        c.city = cities[i % 7][0];
        c.uf = cities[i % 7][1];
        if (kind <= 5 || kind == 9) {
            c.person = "J";
            c.name = std::string(shops[i % 8]) + " " + names[(i / 8) % 10] + " LTDA";
            // Every seventh position has no trade name, and neither do persons, who leave it
            // empty. It is stored as NULL, so the readers' fallback for a missing name gets data.
            c.fantasy = (i % 7 == 3) ? "" : std::string(shops[i % 8]) + " " + names[(i / 8) % 10];
            c.cgc = digits(m_rng, 8) + "0001" + digits(m_rng, 2);
        } else if (kind <= 7) {
            c.person = "F";
            c.name = std::string(first[i % 12]) + " " + last[i % 10] + " DE " + last[(i + 3) % 10];
            c.cgc = digits(m_rng, 11);
            c.ie = "ISENTO";
        } else {
            c.person = "E";
            c.name = (i % 20 == 8) ? "IMPORTADORA DEL PARAGUAY S.A." : "CARNES DEL PLATA S.R.L.";
            c.fantasy = (i % 20 == 8) ? "IMPORT PY" : "DEL PLATA";
            c.city = (i % 20 == 8) ? "ASUNCIÓN" : "BUENOS AIRES";
            c.uf = "EX";
            c.ie = "";
            c.region = 6;
        }
        // Runs after the kinds above, as kind 9 has taken the company branch and here has its
        // place of business replaced. Positions 9 and 29 are enrolled until the end of 2025, 19
        // and 39 have run out in June 2024, so the latter get no relief on any invoice of 2025.
        if (kind == 9) {
            c.uf = "AM";
            c.city = "MANAUS";
            c.suframa = "2" + digits(m_rng, 8);
            c.suframaValid = (i % 20 == 9) ? delphiDate(2025, 12, 31) : delphiDate(2024, 6, 30);
        }
        if (i == 13)
            c.uf = ""; // no state: the mirrors skip the ICMS summary
        // The calls inside a braced list are evaluated from left to right, so the draws happen in
        // column order: house number, postal code, telephone. Moving a column therefore changes
        // the random data as well as the layout.
        cli.add({c.code, c.name, c.fantasy.empty() ? V() : V(c.fantasy), c.person, c.cgc.empty() ? V() : V(c.cgc), c.ie,
                 "RUA " + std::string(names[i % 10]) + ", " + std::to_string(between(10, 2500)), "CENTRO",
                 digits(m_rng, 5) + "-" + digits(m_rng, 3), c.city, c.uf.empty() ? V() : V(c.uf),
                 "(" + digits(m_rng, 2) + ") 9" + digits(m_rng, 4) + "-" + digits(m_rng, 4),
                 c.suframa.empty() ? V() : V(c.suframa), c.suframa.empty() ? V() : V(c.suframaValid), c.region});
        m_customers.push_back(c);
    }
    report(10);
}

void Generator::catalogue()
{
    // Writes each product with its two prices and keeps a copy for order(). One draw per product
    // sets the price; everything else follows from the position i.
    Inserter prod(m_db, "VARGO_VEN__PRODUTO",
                  {"SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO", "CODIGO_UNIDADE_MEDIDA", "PESO_LIQUIDO",
                   "ID_CLASSIFICACAO_FISCAL", "SEQUENCIAL_LINHA", "TIPO_FRETE", "PRECO_CUSTO", "CODIGO_SITUACAO_TRIBUTARIA",
                   "ALIQUOTA_IPI"});
    Inserter price(m_db, "VARGO_VEN__ITEM_PRECO", {"SEQUENCIAL_TABELA_PRECO", "SEQUENCIAL_PRODUTO", "PRECO"});
    const char* csts[] = {"000", "010", "020", "040", "060"};
    for (int i = 0; i < kProducts; ++i) {
        Product p;
        p.seq = 300 + i;
        p.code = 1001 + i * 3;
        p.desc = kCuts[i % kCutCount];
        // From position 40 the names repeat, so a suffix tells the variants apart: even positions
        // are 20 kg boxes, odd ones frozen goods. The unit below uses the same test, which keeps
        // "CAIXA 20 KG" and "CX" together.
        if (i >= kCutCount)
            p.desc += i % 2 ? " CONGELADO" : " - CAIXA 20 KG";
        // Boxes are decided first, then every thirteenth position from 5 is sold by the piece.
        // That leaves pieces at 5, 18, 31 and 57, because 44 and 70 are boxes already.
        p.unit = (i >= kCutCount && i % 2 == 0) ? "CX" : (i % 13 == 5 ? "UN" : "KG");
        p.weight = p.unit == "CX" ? 20.0 : (p.unit == "UN" ? 0.5 : 1.0);
        int cut = i % kCutCount;
        // Turns the place in kCuts into a product line by the upper bounds 14, 20, 24 and 30.
        // Using the place in the list, not i, gives both variants of a name the same line.
        p.line = cut < 14 ? 1 : cut < 20 ? 2 : cut < 24 ? 3 : cut < 30 ? 4 : 5;
        p.freight = 1 + i % 3;
        p.classif = 1 + i % 12;
        p.cst = csts[i % 5];
        p.price = round2(fraction(8.0, 65.0));
        // The drawn price is per kilogram; a box holds 20 kg, so its price per unit is twenty
        // times as much: 12.50 becomes 250.00.
        if (p.unit == "CX")
            p.price = round2(p.price * 20.0);
        // Half the products have a guideline price above what they sell for.
        p.pauta = round2(p.price * (i % 2 ? 1.25 : 0.85));
        // Eight or nine products carry 5 % IPI (positions 4, 13, 22, ...), so most invoices mix
        // taxed and untaxed lines.
        p.ipi = i % 9 == 4 ? 5.0 : 0.0;
        prod.add(
            {p.seq, p.code, p.desc, p.unit, p.weight, p.classif, p.line, p.freight, round4(p.price * 0.7), p.cst, p.ipi});
        // List 1 is the sales table and list 2 the guideline. At 1.25 times the table price, an
        // odd product listed at 10.00 has a guideline of 12.50, while order() sells at 1.18 times
        // the table price at most, so it is always below.
        price.add({1, p.seq, p.price});
        price.add({2, p.seq, p.pauta});
        m_products.push_back(p);
    }
    report(15);
}

// Goes into the invoice's body observation for kLongObs. The CR LF pairs are part of the stored
// text, so a layout has to break at them as well as at its own width.
const char* const kLongBody
    = "MERCADORIA TRANSPORTADA SOB REFRIGERAÇÃO ENTRE 0 E 4 GRAUS CELSIUS. CONFERIR A TEMPERATURA NO ATO DO "
      "RECEBIMENTO.\r\nPRODUTO INSPECIONADO PELO SERVIÇO DE INSPEÇÃO FEDERAL - SIF 1234. NÃO RECEBER COM A "
      "EMBALAGEM VIOLADA.\r\nEM CASO DE DIVERGÊNCIA DE PESO OU QUANTIDADE, REGISTRAR NO VERSO DO CANHOTO E "
      "COMUNICAR O DEPARTAMENTO COMERCIAL EM ATÉ 24 HORAS APÓS A ENTREGA, SOB PENA DE NÃO SER ACEITA A "
      "RECLAMAÇÃO. PAGAMENTO EM BOLETO BANCÁRIO; NÃO ACEITAMOS DEPÓSITO EM CONTA SEM AUTORIZAÇÃO PRÉVIA.";

// order() takes from one to four of these, starting at its index modulo 4 and wrapping round, so
// successive invoices begin with different texts. The count of 4 is written out there.
const char* const kFiscalObs[] = {
    "ICMS DIFERIDO CONFORME ARTIGO 8 DO ANEXO III DO RICMS.",
    "BASE DE CÁLCULO REDUZIDA CONFORME CONVÊNIO ICMS 89/2005. VALOR DA REDUÇÃO DESTACADO NOS DADOS "
    "ADICIONAIS DA NOTA FISCAL ELETRÔNICA CORRESPONDENTE A ESTE DOCUMENTO.",
    "DOCUMENTO EMITIDO POR EMPRESA OPTANTE PELO REGIME DE APURAÇÃO NORMAL.\r\nPRODUTO DE ORIGEM ANIMAL "
    "SUJEITO A FISCALIZAÇÃO SANITÁRIA.\r\nMANTER CONGELADO A -18 GRAUS.",
    "CONTRIBUINTE SUBSTITUTO TRIBUTÁRIO - ICMS RETIDO NA FONTE CONFORME PROTOCOLO ICMS 46/2000.",
};

// instruction / settlement, when not 0, force the collection instruction
// (1..5) and settlement type of the first receivable.
void Generator::order(int index, int company, int items, int customerIndex, int agentIndex, double date, int flags,
                      int instruction, int settlement)
{
    // Fixed cases have all receivables paid and no products cut, and skip the random returns and
    // Fundersul entries. These values must not depend on chance, since each fixed case exists to
    // show a given branch.
    const bool fixedCase = flags != 0;
    const Customer& cust = m_customers[size_t(customerIndex)];
    const Agent& agent = m_agents[size_t(agentIndex)];
    const CommissionType& type = kTypes[agent.type - 1];
    const int seqPedido = ++m_seqPedido;
    const int number = 20000 + seqPedido;
    // Fixed orders are always sales. Of the rest, 4 % are bonuses and 3 % of what remains are
    // exchanges; these carry no commission and leave the method before the agent's credit is
    // written.
    const int category = (flags || index < 12) ? 1 : (chance(4) ? 2 : chance(3) ? 3 : 1);
    const bool sale = category == 1;
    // The flags need a matching payment condition: kPartial40 works on two instalments, hence 3
    // (28/42 days), and kOverTotal on a single one, hence 2 (28 days). Any other order draws one
    // of the five, fixed ones included.
    const int condition = (flags & (kPartial40 | kOverTotal)) ? ((flags & kPartial40) ? 3 : 2) : between(1, 5);
    const double promo = (flags & kPromo) ? 5.0 : (!flags && chance(12) ? 3.0 : 0.0);
    const double granted = (flags & kGranted) ? 2.0 : (!flags && chance(8) ? 1.5 : 0.0);
    // About a third of the sales of team members carry no team, so the team on the sale and the
    // team of the agent can differ. An agent without a team takes no draw here.
    const bool teamOnSale = agent.team && chance(70);
    const bool suframaValid = !cust.suframa.empty() && date <= cust.suframaValid;

    // Load: a few orders share one; a fifth of the loads have no driver and
    // some are distribution loads.
    if (m_loads.empty() || m_loads.back().company != company || m_loads.back().orders >= between(2, 6)) {
        Load l;
        // Keys run on from 7000 by the number of loads so far, so entries of m_loads must not be
        // removed.
        l.seq = 7000 + int(m_loads.size());
        l.company = company;
        l.driver = chance(20) ? 0 : 20 + pick(5);
        l.plate = std::string(1, char('A' + pick(26))) + char('A' + pick(26)) + char('A' + pick(26)) + digits(m_rng, 4);
        l.distribution = chance(25) ? 1 : 0;
        m_romaneio->add({l.seq, company, date - 1, l.driver ? V(l.driver) : V(), l.plate, l.distribution,
                         "CARGA " + std::to_string(l.seq)});
        m_loads.push_back(l);
    }
    // Taken after the possible push_back, which could move the vector's elements and leave an
    // earlier reference dangling.
    Load& load = m_loads.back();
    const int loadOrder = ++load.orders;

    // The order is dated two days before the invoice and the load one day before it, so the three
    // dates stay in their natural sequence. date itself becomes the billing day.
    m_pedido->add({seqPedido, number, company, cust.code, agent.code, category, date - 2, date, promo, granted, condition,
                   load.seq, teamOnSale ? V(agent.team) : V(), cust.region, chance(40) ? V("OC-" + digits(m_rng, 6)) : V()});

    // Items: distinct products (the electronic-invoice freight lookup keys on
    // invoice and product).
    std::vector<int> pool;
    // For kBelowPauta just the products whose guideline is above the table price come in, the 40
    // at odd positions. Since that flag sells at up to 1.15 times the table price and the
    // guideline is 1.25 times, every line ends up below it.
    for (int i = 0; i < kProducts; ++i)
        if (!(flags & kBelowPauta) || m_products[size_t(i)].pauta > m_products[size_t(i)].price)
            pool.push_back(i);
    // Shuffles the entire pool whatever the number of items, so it takes 79 draws for the full
    // list and the item count does not shift later values. Taking the first entries afterwards
    // gives products without repeats.
    for (size_t i = 0; i + 1 < pool.size(); ++i)
        std::swap(pool[i], pool[i + size_t(pick(int(pool.size() - i)))]);
    // Distinct products cannot outnumber the pool: with kBelowPauta at most 40, otherwise 80.
    items = std::min<int>(items, int(pool.size()));
    // An ordinary order takes no more products than its company's mirror
    // form holds (ordinaryItemLimit). The products drawn past that are drawn
    // all the same, every random value of theirs in its place, and then
    // dropped: so every other order of the demo keeps exactly the data it
    // had, and with it what the commission statements read.
    const int kept = fixedCase ? items : std::min(items, ordinaryItemLimit(company));

    const int seqNota = ++m_seqNota;
    const int nf = ++m_invoiceNumber[company];
    const std::string companyUf = kCompanies[company - 1].uf;
    // The first test that holds wins: bonuses and exchanges, then exports, then a valid Suframa
    // enrolment, then tax substitution, then inside or outside the state. So kSt has no effect on
    // the code of an export, and a customer without a state counts as being in the company's own.
    const std::string cfop = !sale                  ? "5910"
        : cust.uf == "EX"                           ? "7101"
        : suframaValid                              ? "6109"
        : (flags & kSt)                             ? "5405"
        : (cust.uf == companyUf || cust.uf.empty()) ? "5101"
                                                    : "6101";
    // 0 % for exports and valid enrolments, 17 % inside the state, 12 % outside. It tests the
    // customer again and not the operation code, so bonuses are taxed by the same rule although
    // all of them share code 5910.
    const double icmsRate = cust.uf == "EX" || suframaValid ? 0.0 : (cust.uf == companyUf || cust.uf.empty()) ? 17.0 : 12.0;
    // kCif and kFob settle the matter without a draw, kCif first; otherwise 60 % are CIF. An FOB
    // invoice has no freight value, so its freight rows below are written with zeros.
    const bool cif = (flags & kCif) || (!(flags & kFob) && chance(60));
    double totalProducts = 0, totalIpi = 0, totalWeight = 0;
    std::map<int, double> freightByType;

    struct Line {
        // Position in m_products, not the product's key.
        int product;
        double qty, weight, price, total;
    };
    std::vector<Line> lines;
    for (int k = 0; k < items; ++k) {
        const Product& p = m_products[size_t(pool[size_t(k)])];
        Line l;
        l.product = pool[size_t(k)];
        // Either way one draw, so the unit does not disturb the sequence. Goods by weight get 20
        // to 900 kg with three decimals, boxes and pieces a whole number from 2 to 60.
        l.qty = p.unit == "KG" ? round3(fraction(20.0, 900.0)) : double(between(2, 60));
        l.weight = round3(l.qty * p.weight);
        // Spread around the table price, so that sales below and above it both occur and the
        // over-price commission types have something to work on.
        double factor = (flags & kBelowPauta) ? fraction(0.95, 1.15) : fraction(0.9, 1.18);
        l.price = round4(p.price * factor);
        l.total = round2(l.qty * l.price);
        // Comes after the two draws of this product and before anything is added up. Ending the
        // loop at kept instead would save nothing but the draws and so change every later order.
        if (k >= kept)
            continue;
        lines.push_back(l);
        totalProducts += l.total;
        totalWeight += l.weight;
    }
    totalProducts = round2(totalProducts);
    // The granted discount applies to what the promotional one leaves. Products of 1000.00 with 5
    // % and 2 % give 50.00 + 19.00 = 69.00, not 70.00. Each part is rounded on its own.
    const double discount
        = round2(totalProducts * promo / 100.0) + round2(totalProducts * (1 - promo / 100.0) * granted / 100.0);
    const double freight = cif ? round2(totalProducts * fraction(0.01, 0.04)) : 0.0;
    const double suframaDiscount = suframaValid ? round2(totalProducts * 0.07) : 0.0;
    // Tax substitution comes with the flag, or by chance on 8 % of ordinary sales inside the
    // state. The base is the products plus a 30 % margin.
    const double stBase
        = (flags & kSt) || (sale && !flags && cfop == "5101" && chance(8)) ? round2(totalProducts * 1.3) : 0.0;
    // 17 % of the raised base less the ICMS of the sale itself: for products of 1000.00 at 17 %,
    // 221.00 - 170.00 = 51.00. Without a base it comes out zero or negative, so each use below
    // first tests stBase > 0.
    const double stTax = round2(stBase * 0.17 - totalProducts * icmsRate / 100.0);
    // The random parts of a sale line, in the order they are drawn.
    struct SaleDraws {
        double commission;
        bool noStock, contractual, shipped, lineDiscount;
    };
    // Kept in one place so that kept and dropped products take the same draws in the same order.
    // With a composition of 'O' or 'P' the commission costs one draw (85 % get 0, the others 1.0);
    // otherwise it is the agent's rate and costs none.
    const auto drawSale = [&] {
        SaleDraws d{};
        d.commission = (type.comp[0] == 'O' || type.comp[0] == 'P') ? (chance(85) ? 0.0 : 1.0) : agent.rate;
        d.noStock = chance(3);
        d.contractual = chance(10);
        d.shipped = chance(90);
        d.lineDiscount = chance(10);
        return d;
    };
    int seqItem = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line& l = lines[k];
        const Product& p = m_products[size_t(l.product)];
        const double ipi = round2(l.total * p.ipi / 100.0);
        totalIpi += ipi;
        // The line's part of the products' value, by which the freight is spread. The test guards
        // the division.
        const double share = totalProducts > 0 ? l.total / totalProducts : 0;
        // Each part is rounded to cents, so their sum can miss the invoice's freight slightly:
        // 10.00 over three equal lines gives 9.99.
        freightByType[p.freight] += round2(freight * share);
        const double icms = round2(l.total * icmsRate / 100.0);
        // The fourth value is the row type: 1 for a product, 2 for text, 3 for the loading order.
        // seqItem numbers all types in one run, which fixes where text rows stand among the
        // products. The billing unit is filled for boxes and NULL for the rest.
        m_itemSaida->add(
            {V(),   seqNota,  ++seqItem, 1,       p.seq,   V(),      V(),  cfop,  p.cst, p.unit == "CX" ? V("CX") : V(),
             l.qty, l.weight, l.price,   l.total, l.total, icmsRate, icms, p.ipi, ipi,   0.0});
        // Puts the text row in the middle of the products: of 21 lines it follows the eleventh.
        // Its amounts are zero, so sums over the invoice's rows stay right.
        if ((flags & kTextRows) && k == lines.size() / 2)
            m_itemSaida->add(
                {V(),  seqNota, ++seqItem, 2,   V(), V(), "PRODUTOS DA LINHA CONGELADOS\r\nMANTER A -18 GRAUS CELSIUS",
                 cfop, V(),     V(),       0.0, 0.0, 0.0, 0.0,
                 0.0,  0.0,     0.0,       0.0, 0.0, 0.0});
        // Joined by the product's code, not its key, unlike the other item tables. Freight is set
        // for foreign customers alone and is 0 elsewhere.
        m_itemNota->add({V(), seqNota, p.code, l.qty, l.total, cust.uf == "EX" ? round2(freight * share) : 0.0});

        // Sale line as the commission statements read it.
        const SaleDraws d = drawSale();
        double commission = d.commission;
        // The draw has already been taken, so a bonus or exchange uses as much randomness as a
        // sale.
        if (!sale)
            commission = 0.0;
        // Both discounts in sequence, as in the invoice's total: 10.00 less 5 % and 2 % is 9.31.
        const double net = round4(l.price * (1 - promo / 100.0) * (1 - granted / 100.0));
        const double base = p.unit == "KG" ? l.weight : l.qty;
        // Zero stock for 3 % of the lines, the full weight for the others, so a report comparing
        // sold and existing weight finds differences.
        const double existing = d.noStock ? 0.0 : l.weight;
        const double contractual = d.contractual ? 2.0 : 0.0;
        m_itemPedido->add({V(), seqPedido, p.seq, l.qty, l.weight, l.qty, d.shipped ? 1 : 0, p.unit == "KG" ? "K" : "U",
                           l.price, p.price, d.lineDiscount ? round2(l.total * 0.01) : 0.0,
                           contractual ? V(contractual) : V(), commission});
        // Repeats the names of agent, team, customer and product beside their codes, and the costs
        // and totals as they were at the sale. The team's code is its id less 9, so 10 becomes
        // "1", and its name here is made from that code, not read from the team table.
        m_vendaBruta->add({V(),
                           company,
                           seqPedido,
                           number,
                           date,
                           sale ? "V" : (category == 2 ? "B" : "T"),
                           agent.code,
                           agent.name,
                           teamOnSale ? V(agent.team) : V(),
                           teamOnSale ? V(std::to_string(agent.team - 9)) : V(),
                           teamOnSale ? V(std::string("EQUIPE ") + std::to_string(agent.team - 9)) : V(),
                           cust.region,
                           cust.code,
                           cust.name,
                           cust.fantasy.empty() ? V() : V(cust.fantasy),
                           p.seq,
                           p.code,
                           p.desc,
                           p.unit,
                           p.line,
                           condition,
                           l.qty,
                           l.weight,
                           existing,
                           l.price,
                           net,
                           p.price,
                           round4(base * l.price),
                           round4(base * p.price),
                           round4(p.price * 0.7),
                           commission,
                           promo});
    }
    // Nothing else in the item loop above draws, so these calls continue the sequence exactly as
    // if the dropped products had been written.
    for (int k = kept; k < items; ++k)
        drawSale(); // the dropped products' sale lines, drawn all the same (see kept)
    // Text rows only: no sale line, nothing the totals or the commission read.
    if (flags & kOversizeRows)
        for (const char* t : kOversizeTexts)
            m_itemSaida->add(
                {V(), seqNota, ++seqItem, 2, V(), t, t, cfop, V(), V(), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    // Loading-order row (as the Corantil body shows it) on loads of several orders.
    if (loadOrder > 1 || (flags & kTextRows))
        m_itemSaida->add({V(),       seqNota,
                          ++seqItem, 3,
                          V(),       "ORDEM DE CARREGAMENTO " + std::to_string(loadOrder),
                          V(),       cfop,
                          V(),       V(),
                          0.0,       0.0,
                          0.0,       loadOrder % 2 ? 0.0 : 1.5,
                          0.0,       0.0,
                          0.0,       0.0,
                          0.0,       0.0});
    // Rounded once more, because adding doubles that are whole cents can leave a tiny remainder.
    totalIpi = round2(totalIpi);
    const double expenses = chance(10) ? round2(fraction(10, 80)) : 0.0;
    // ICMS is contained in the prices and is not added; IPI and the substitution tax come on top,
    // and the Suframa relief is taken off.
    double total
        = round2(totalProducts - discount + freight + expenses + totalIpi + (stBase > 0 ? stTax : 0.0) - suframaDiscount);
    // Keeps the receivables positive and the division by total further down defined.
    if (total <= 0)
        total = totalProducts;

    // Due dates from the payment condition.
    static const int installments[] = {0, 1, 1, 2, 3, 4};
    // All three arrays are indexed by the condition's key, with an unused entry for 0. Condition 4
    // gives three instalments, due 28, 42 and 56 days after the invoice.
    static const int firstDue[] = {0, 0, 28, 28, 28, 30};
    static const int step[] = {0, 0, 0, 14, 14, 30};
    const int n = installments[condition];
    std::vector<double> dues, values;
    std::string dueText;
    double rest = total;
    for (int k = 0; k < n; ++k) {
        double due = date + firstDue[condition] + step[condition] * k;
        // The last instalment takes what is left, so the parts add up to the total: 100.00 in
        // three gives 33.33, 33.33 and 33.34.
        double v = k + 1 == n ? round2(rest) : round2(total / n);
        // The second part is computed as the remainder of the rounded first one, so no cent is
        // lost: 100.01 splits into 40.00 and 60.01.
        if ((flags & kPartial40) && n == 2)
            v = k == 0 ? round2(total * 0.4) : round2(total - round2(total * 0.4));
        // Overrides the split: an invoice of 100.00 gets a receivable of 110.00. The flag brings a
        // condition with one instalment, so this happens once.
        if (flags & kOverTotal)
            v = round2(total * 1.1); // interest charged on top of the invoice
        rest -= v;
        dues.push_back(due);
        values.push_back(v);
        dueText += (k ? " " : "") + dateText(due);
    }

    // Stays empty, and is stored as NULL, for most ordinary invoices. The second random text holds
    // a line break, so two-line bodies also occur outside the fixed cases.
    std::string body;
    if (flags & kLongObs)
        body = kLongBody;
    else if (chance(30))
        body = chance(50) ? "ENTREGAR NO PERÍODO DA MANHÃ" : "PEDIDO DO CLIENTE CONFERIDO POR TELEFONE.\r\nENTREGA AGENDADA";
    // One invoice in about seven has no species of volumes, half of these as an empty text and
    // half as three spaces, so a reader has to trim before testing for emptiness.
    const std::string species = chance(15) ? (chance(50) ? "" : "   ") : "CAIXAS";
    // ID_NOTA_FISCAL repeats the invoice key, and the electronic invoice's row below uses the same
    // number for both. Several values are drawn inside the list, in column order. The seal is
    // written for the two companies whose parameters ask for it.
    m_nota->add({seqNota,
                 nf,
                 "1",
                 company,
                 seqNota,
                 seqPedido,
                 load.seq,
                 loadOrder,
                 cust.code,
                 agent.code,
                 1 + pick(4),
                 cfop,
                 cust.uf.empty() ? V() : V(cust.uf),
                 "A",
                 date,
                 date + (chance(70) ? 0 : 1),
                 company == 1 || company == 5 ? V("SF" + digits(m_rng, 8)) : V(),
                 promo,
                 granted,
                 total,
                 totalProducts,
                 icmsRate > 0 ? totalProducts : 0.0,
                 round2(totalProducts * icmsRate / 100.0),
                 stBase,
                 stBase > 0 ? stTax : 0.0,
                 totalIpi,
                 freight,
                 expenses,
                 suframaDiscount,
                 chance(90) ? 1 : 0,
                 chance(30) ? 1 : 0,
                 chance(50) ? 1 : 0,
                 cif ? "C" : "F",
                 load.plate,
                 between(1, 80),
                 species,
                 chance(50) ? V("VARGO") : V(),
                 round3(totalWeight * 1.05),
                 round3(totalWeight),
                 chance(40) ? V("REF. PEDIDO " + std::to_string(number)) : V(),
                 body.empty() ? V() : V(body),
                 dueText});
    // An access key of 44 characters: the fixed prefix and 40 random digits, with no check digit
    // worked out.
    m_nfe->add({seqNota, seqNota, "5025" + digits(m_rng, 40), "A"});
    // One row per freight type among the products, in ascending order of type, at most three. Type
    // 2 is taxed at 7 % and the others at 12 %, each on its whole value.
    for (auto& [t, value] : freightByType)
        m_frete->add(
            {seqNota, t, round2(value), round2(value), t == 2 ? 7.0 : 12.0, round2(value * (t == 2 ? 0.07 : 0.12))});
    // All four texts for a long observation, otherwise none to two.
    int obs = (flags & kLongObs) ? 4 : pick(3);
    for (int k = 0; k < obs; ++k)
        m_observacao->add({V(), seqNota, k + 1, "F", kFiscalObs[(k + index) % 4]});
    // A second kind of observation, marked "M", for distribution loads and for agents of type 3.
    // Its number follows the fiscal ones, so the sequence has no gap even when there are none.
    if (load.distribution || agent.type == 3)
        m_observacao->add({V(), seqNota, obs + 1, "M",
                           "CARGA " + std::to_string(load.seq)
                               + " - ENTREGA FRACIONADA CONFORME ROTEIRO DE DISTRIBUIÇÃO. "
                                 "CONFERIR OS VOLUMES DE CADA CLIENTE NO ATO DA ENTREGA."});

    // Receivables, settlements and the agent's current account.
    std::vector<int> settled;
    // Key of the first receivable, paid or not; the commission's credit entry refers to it.
    // settled lists the paid ones, which the Fundersul and return entries need.
    int firstTitle = 0;
    for (int k = 0; k < n; ++k) {
        const int seqT = ++m_seqTitulo;
        if (!firstTitle)
            firstTitle = seqT;
        const bool paid = fixedCase ? true : chance(85);
        // Drawn also for receivables that stay open. 70 % are paid within three days of the due
        // date, the others 4 to 45 days late.
        const double paidOn = dues[size_t(k)] + (chance(70) ? between(-3, 3) : between(4, 45));
        // Each receivable bears its part of the substitution tax in proportion to its value.
        const double icmsst = stBase > 0 ? round2(stTax * values[size_t(k)] / total) : 0.0;
        m_titulo->add({seqT, company, std::to_string(nf) + "/" + std::to_string(k + 1), cust.code, agent.code, seqNota, date,
                       dues[size_t(k)], paid ? V(paidOn) : V(), values[size_t(k)], stBase > 0 ? V(icmsst) : V(), 0.0});
        m_relTitulo->add({seqT, seqPedido});
        // An open receivable has no receipt, no instruction and no place in settled. It also skips
        // all draws below.
        if (!paid)
            continue;
        settled.push_back(seqT);
        const int kind = pick(100);
        // Out of 100: 6 returns, 4 agreements, 4 through the notary and 86 ordinary settlements. A
        // forced settlement replaces the result for the first receivable, after the draw.
        int baixa = kind < 6 ? 2 : kind < 10 ? 3 : kind < 14 ? 4 : 1;
        if (k == 0 && settlement)
            baixa = settlement;
        m_recFatura->add({V(), seqT, baixa, paidOn,
                          baixa == 2 || baixa == 3 ? round2(values[size_t(k)] * fraction(0.05, 0.3)) : values[size_t(k)]});
        const bool forcedDiscount = k == 0 && (flags & kDiscount);
        // A receipt goes to the cheque table or to the plain one, never both with a value. The
        // forced discount picks the plain one and adds a cheque row of its own below.
        const bool cheque = forcedDiscount ? false : chance(20);
        const double d1 = forcedDiscount || chance(15) ? round2(values[size_t(k)] * fraction(0.005, 0.03)) : 0.0;
        const double d2 = forcedDiscount || chance(8) ? round2(fraction(5, 40)) : 0.0;
        // A cheque with nothing received but a discount, beside the plain receipt written below.
        // Statements that add up discounts over both tables thus have a receivable with one in
        // each. It needs more than one instalment.
        if (forcedDiscount && n > 1)
            m_recCheque->add({V(), seqT, digits(m_rng, 6), paidOn, 0.0, round2(fraction(3, 20)), 0.0});
        if (cheque)
            m_recCheque->add({V(), seqT, digits(m_rng, 6), paidOn, values[size_t(k)] - d1 - d2, d1, d2});
        else
            m_recTitulo->add({V(), seqT, paidOn, values[size_t(k)] - d1 - d2, d1, d2});

        // Instructions of collection on the receivable.
        static const int forcedDraw[] = {0, 0, 6, 10, 12, 14};
        // A wanted instruction is turned into a draw that lands in its branch below: 1 to 0, 2 to
        // 6, 3 to 10, 4 to 12 and 5 to 14. If the limits of those branches change, forcedDraw must
        // follow.
        const int ins = (k == 0 && instruction) ? forcedDraw[instruction] : pick(100);
        // Taken by sales alone. For a bonus or exchange a draw under 7 goes on to the next branch
        // and is recorded as instruction 3, without an account entry.
        if (ins < 7 && sale) {
            // Abatement (or commercial agreement) matched by a debit entry
            // of the same base value.
            const int code = ins < 5 ? 1 : 2;
            const double amount = round2(values[size_t(k)] * fraction(0.02, 0.06));
            // The amount is stored as text, in the Brazilian form for odd draws and the plain one
            // for even, so 1234.50 appears as "R$ 1.234,50" or "1234.50" and both readings get
            // exercised.
            m_instrucao->add(
                {V(), seqT, code, paidOn - 2, ins % 2 ? brazilianAmount(amount) : plainAmount(amount), "A", V()});
            // The base equals the instruction's amount and the commission is negative: 50.00 at 2
            // % takes back 1.00. The release title is this receivable, by which the two rows can
            // be matched.
            m_cca->add({++m_seqCca, company, agent.code, agent.type, int(kDebito), seqPedido, seqT, V(), paidOn, amount,
                        agent.rate, round2(-amount * agent.rate / 100.0),
                        "ABATIMENTO CONCEDIDO NO TÍTULO " + std::to_string(nf)});
        } else if (ins < 12) {
            // Instruction 3 reverses commission by itself, so no account entry goes with it.
            m_instrucao->add({V(), seqT, 3, paidOn - 1, plainAmount(round2(fraction(10, 90))), "A", V()});
        } else if (ins < 14) {
            // The raise is at least 40.00 and the cancellation after it at most 30.00, so some
            // abatement is always left. Only the cancellation carries the number of a return
            // occurrence.
            m_instrucao->add({V(), seqT, 3, paidOn - 1, plainAmount(round2(fraction(40, 90))), "A", V()});
            m_instrucao->add({V(), seqT, 4, paidOn - 1, plainAmount(round2(fraction(5, 30))), "A", ++m_seqBoletim});
        } else if (ins < 16) {
            // A full payment has no amount, so the complement is NULL and a reader must not
            // convert it unseen.
            m_instrucao->add({V(), seqT, 5, paidOn - 1, V(), "A", V()});
        } else if (ins < 18) {
            // The state "P" sets it apart from the approved "A" rows; its code and amount look the
            // same, so a query without that filter counts it.
            m_instrucao->add({V(), seqT, 1, paidOn - 1, plainAmount(round2(fraction(10, 50))), "P", V()}); // not approved
        }
    }
    if (!sale)
        return;
    // The agent's commission on the whole invoice: 1000.00 at 1.5 % gives 15.00. It is dated on
    // the invoice day and released by the first receivable, which may still be open.
    m_cca->add({++m_seqCca, company, agent.code, agent.type, int(kCredito), seqPedido, firstTitle, V(), date, total,
                agent.rate, round2(total * agent.rate / 100.0), "COMISSÃO DO PEDIDO " + std::to_string(number)});
    // Needs a settled receivable to refer to and takes the last one. Ordinary orders get it just
    // for company 1, in 35 % of the cases.
    if (!settled.empty() && ((flags & kFundersulEntry) || (!fixedCase && company == 1 && chance(35)))) {
        const double amount = round2(total * fraction(0.005, 0.02));
        m_cca->add({++m_seqCca, company, agent.code, agent.type, int(kFundersul), seqPedido, settled.back(), V(), date,
                    amount, agent.rate, round2(-amount * agent.rate / 100.0), "CONTRIBUIÇÃO FUNDERSUL"});
    }
    // Goods returned: a payable worth 5 to 25 % of the invoice, closed ten days after its issue,
    // and an account entry that takes back the commission on that amount. The entry names the
    // payable and the first settled receivable, so it can be traced from both sides.
    if (!settled.empty() && ((flags & kReturn) || (!fixedCase && chance(4)))) {
        const int seqTp = ++m_seqTp;
        const double amount = round2(total * fraction(0.05, 0.25));
        m_tituloPagar->add({seqTp, company, "DEV-" + std::to_string(nf), date + 10, date + 20, amount});
        m_cca->add({++m_seqCca, company, agent.code, agent.type, int(kEstorno), seqPedido, settled.front(), seqTp, date + 10,
                    amount, agent.rate, round2(-amount * agent.rate / 100.0), "ESTORNO POR DEVOLUÇÃO DE MERCADORIA"});
    }
}

void Generator::orders()
{
    // The statements are prepared once here and used for every order. The column lists must keep
    // the order of the add() calls in order(). The vector type is spelled out because make_unique
    // cannot deduce it from a bare braced list.
    m_pedido = std::make_unique<Inserter>(
        m_db, "VARGO_VEN__PEDIDO",
        std::vector<std::string>{"SEQUENCIAL_PEDIDO", "NUMERO_PEDIDO", "CODIGO_EMPRESA", "CODIGO_CLIENTE",
                                 "CODIGO_REPRESENTANTE", "SEQUENCIAL_CATEGORIA_PEDIDO", "DATA_PEDIDO", "DATA_FATURAMENTO",
                                 "DESCONTO_PROMOCIONAL", "DESCONTO_CONCEDIDO", "SEQUENCIAL_CONDICAO_PAGAMENTO",
                                 "SEQUENCIAL_ROMANEIO", "ID_EQUIPE_VENDA", "SEQUENCIAL_REGIAO_VENDA", "ORDEM_COMPRA"});
    m_itemPedido = std::make_unique<Inserter>(
        m_db, "VARGO_VEN__ITEM_PEDIDO",
        std::vector<std::string>{"SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PEDIDO", "SEQUENCIAL_PRODUTO", "QUANTIDADE",
                                 "QUANTIDADE_PESO", "QUANTIDADE_EXPEDIDO", "EXPEDIDO", "TIPO_UNIDADE_MEDIDA",
                                 "VALOR_UNITARIO", "VALOR_UNITARIO_TABELA", "DESCONTO", "DESCONTO_CONTRATUAL", "COMISSAO"});
    m_vendaBruta = std::make_unique<Inserter>(m_db, "VARGO_VEN__VENDA_BRUTA",
                                              std::vector<std::string>{"SEQUENCIAL_VENDA",
                                                                       "CODIGO_EMPRESA",
                                                                       "SEQUENCIAL_PEDIDO",
                                                                       "NUMERO_PEDIDO",
                                                                       "DATA_FATURAMENTO",
                                                                       "OPERACAO_CATEGORIA_PEDIDO",
                                                                       "CODIGO_REPRESENTANTE",
                                                                       "RAZAO_SOCIAL_REPRESENTANTE",
                                                                       "ID_EQUIPE_VENDA",
                                                                       "CODIGO_EQUIPE_VENDA",
                                                                       "NOME_EQUIPE_VENDA",
                                                                       "SEQUENCIAL_REGIAO_VENDA",
                                                                       "CODIGO_CLIENTE",
                                                                       "RAZAO_SOCIAL_CLIENTE",
                                                                       "NOME_FANTASIA_CLIENTE",
                                                                       "SEQUENCIAL_PRODUTO",
                                                                       "CODIGO_PRODUTO",
                                                                       "DESCRICAO_PRODUTO",
                                                                       "UNIDADE_MEDIDA_PRODUTO",
                                                                       "SEQUENCIAL_LINHA",
                                                                       "SEQUENCIAL_CONDICAO_PAGAMENTO",
                                                                       "QUANTIDADE",
                                                                       "QUANTIDADE_PESO",
                                                                       "QUANTIDADE_PESO_EXISTENTE",
                                                                       "VALOR_UNITARIO",
                                                                       "VALOR_UNITARIO_LIQUIDO",
                                                                       "VALOR_UNITARIO_TABELA",
                                                                       "VALOR_TOTAL_BRUTO",
                                                                       "VALOR_TOTAL_TABELA",
                                                                       "PRECO_CUSTO",
                                                                       "COMISSAO",
                                                                       "DESCONTO_PROMOCIONAL"});
    // serviceInvoices() adds rows through this one too, so a change to the columns touches two
    // add() calls.
    m_nota = std::make_unique<Inserter>(m_db, "VARGO_MAT__NOTA_SAIDA",
                                        std::vector<std::string>{"SEQUENCIAL_NOTA_SAIDA",
                                                                 "NOTA_SAIDA",
                                                                 "SERIE",
                                                                 "CODIGO_EMPRESA",
                                                                 "ID_NOTA_FISCAL",
                                                                 "SEQUENCIAL_PEDIDO",
                                                                 "SEQUENCIAL_ROMANEIO",
                                                                 "ORDEM_CARREGAMENTO",
                                                                 "CODIGO_CLIENTE",
                                                                 "CODIGO_REPRESENTANTE",
                                                                 "CODIGO_TRANSPORTADORA",
                                                                 "CODIGO_NATUREZA_OPERACAO",
                                                                 "UF",
                                                                 "ORIGEM",
                                                                 "DATA_EMISSAO",
                                                                 "DATA_SAIDA",
                                                                 "SELO_FISCAL",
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
                                                                 "DESCONTO_SUFRAMA",
                                                                 "DESTACA_ICMS",
                                                                 "CATEGORIA_SEROSA",
                                                                 "CALCULA_ICMS_SOBRE_FRETE",
                                                                 "TIPO_FRETE",
                                                                 "PLACA_VEICULO",
                                                                 "QUANTIDADE_VOLUMES",
                                                                 "ESPECIE_VOLUMES",
                                                                 "MARCA",
                                                                 "PESO_BRUTO",
                                                                 "PESO_LIQUIDO",
                                                                 "OBSERVACOES",
                                                                 "OBSERVACOES_CORPO",
                                                                 "DATAS_VENCIMENTO"});
    m_itemSaida = std::make_unique<Inserter>(m_db, "VARGO_VEN__ITEM_SAIDA_PRODUTO",
                                             std::vector<std::string>{"SEQUENCIAL_ITEM_SAIDA",
                                                                      "SEQUENCIAL_NOTA_SAIDA",
                                                                      "SEQUENCIA",
                                                                      "TIPO",
                                                                      "SEQUENCIAL_PRODUTO",
                                                                      "DESCRICAO",
                                                                      "OBSERVACAO_CORPO",
                                                                      "CODIGO_NATUREZA_OPERACAO",
                                                                      "CODIGO_SITUACAO_TRIBUTARIA",
                                                                      "CODIGO_UNIDADE_MEDIDA_FATURAM",
                                                                      "QUANTIDADE",
                                                                      "PESO_LIQUIDO",
                                                                      "VALOR_UNITARIO",
                                                                      "TOTAL_ITEM",
                                                                      "BASE_ICMS",
                                                                      "ALIQUOTA_ICMS",
                                                                      "VALOR_ICMS",
                                                                      "ALIQUOTA_IPI",
                                                                      "VALOR_IPI",
                                                                      "DESCONTO_SUFRAMA"});
    m_itemNota = std::make_unique<Inserter>(m_db, "VARGO_NFE__ITEM_NOTA",
                                            std::vector<std::string>{"ID_ITEM_NOTA", "ID_NOTA_FISCAL", "CODIGO_PRODUTO",
                                                                     "QUANTIDADE", "VALOR_TOTAL", "VALOR_FRETE"});
    m_nfe = std::make_unique<Inserter>(
        m_db, "VARGO_NFE__NOTA_FISCAL",
        std::vector<std::string>{"ID_NOTA_FISCAL", "SEQUENCIAL_NOTA_SAIDA", "CHAVE_ACESSO", "SITUACAO"});
    m_observacao = std::make_unique<Inserter>(m_db, "VARGO_MAT__OBSERVACAO_NOTA_SAIDA",
                                              std::vector<std::string>{"SEQUENCIAL_OBSERVACAO", "SEQUENCIAL_NOTA_SAIDA",
                                                                       "SEQUENCIA", "TIPO_OBSERVACAO", "OBSERVACAO"});
    m_frete = std::make_unique<Inserter>(m_db, "VARGO_MAT__FRETE_NOTA_SAIDA",
                                         std::vector<std::string>{"SEQUENCIAL_NOTA_SAIDA", "TIPO_FRETE", "VALOR_FRETE",
                                                                  "BASE_ICMS", "ALIQUOTA_ICMS", "VALOR_ICMS"});
    // Shared with unorderedEntries(), which writes receivables that have no invoice.
    m_titulo = std::make_unique<Inserter>(
        m_db, "VARGO_FIN__TITULO_RECEBER",
        std::vector<std::string>{"SEQUENCIAL_TITULO_RECEBER", "CODIGO_EMPRESA", "NUMERO_TITULO", "CODIGO_CLIENTE",
                                 "CODIGO_REPRESENTANTE", "SEQUENCIAL_NOTA_SAIDA", "DATA_EMISSAO", "DATA_VENCIMENTO",
                                 "DATA_BAIXA", "VALOR", "VALOR_ICMSST", "ABATIMENTO"});
    m_relTitulo = std::make_unique<Inserter>(m_db, "VARGO_FIN__RELACIONAMENTO_TITULO_RECEBER",
                                             std::vector<std::string>{"SEQUENCIAL_TITULO_RECEBER", "SEQUENCIAL_PEDIDO"});
    m_recFatura
        = std::make_unique<Inserter>(m_db, "VARGO_FIN__RECEBIMENTO_FATURA",
                                     std::vector<std::string>{"SEQUENCIAL_RECEBIMENTO", "SEQUENCIAL_TITULO_RECEBER",
                                                              "CODIGO_TIPO_BAIXA", "DATA_RECEBIMENTO", "VALOR_LIQUIDO"});
    m_recTitulo = std::make_unique<Inserter>(m_db, "VARGO_FIN__RECEBIMENTO_TITULO",
                                             std::vector<std::string>{"SEQUENCIAL_RECEBIMENTO_TITULO",
                                                                      "SEQUENCIAL_TITULO_RECEBER", "DATA_RECEBIMENTO",
                                                                      "VALOR_RECEBIDO", "DESCONTO1", "DESCONTO2"});
    m_recCheque = std::make_unique<Inserter>(
        m_db, "VARGO_FIN__RECEBIMENTO_TITULO_CHEQUE",
        std::vector<std::string>{"SEQUENCIAL_RECEBIMENTO_CHEQUE", "SEQUENCIAL_TITULO_RECEBER", "NUMERO_CHEQUE",
                                 "DATA_RECEBIMENTO", "VALOR_RECEBIDO", "DESCONTO1", "DESCONTO2"});
    m_instrucao = std::make_unique<Inserter>(
        m_db, "VARGO_FIN__INSTRUCAO_TITULO",
        std::vector<std::string>{"SEQUENCIAL_INSTRUCAO_TITULO", "SEQUENCIAL_TITULO_RECEBER", "CODIGO_INSTRUCAO_COBRANCA",
                                 "DATA_INSTRUCAO", "COMPLEMENTO", "SITUACAO_APROVACAO", "ID_BOLETIM_OCORRENCIA_DEV"});
    // Used for four kinds of entry in order() and again in unorderedEntries(). The release title
    // and the reversing payable are separate columns; the payable is filled for returns alone.
    m_cca = std::make_unique<Inserter>(
        m_db, "VARGO_FIN__CONTA_CORRENTE_AGENTE",
        std::vector<std::string>{"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "CODIGO_REPRESENTANTE", "ID_TIPO_COMISSAO",
                                 "SEQUENCIAL_ESPECIE_COMISSAO", "SEQUENCIAL_PEDIDO", "SEQUENCIAL_TITULO_LIBERACAO",
                                 "TITULO_PAGAR_ESTORNO", "DATA_LANCAMENTO", "VALOR_BASE", "ALIQUOTA_COMISSAO",
                                 "VALOR_COMISSAO", "HISTORICO"});
    m_tituloPagar
        = std::make_unique<Inserter>(m_db, "VARGO_FIN__TITULO_PAGAR",
                                     std::vector<std::string>{"SEQUENCIAL_TITULO_PAGAR", "CODIGO_EMPRESA", "NUMERO_TITULO",
                                                              "DATA_EMISSAO", "DATA_BAIXA", "VALOR"});
    m_romaneio = std::make_unique<Inserter>(m_db, "VARGO_VEN__ROMANEIO",
                                            std::vector<std::string>{"SEQUENCIAL_ROMANEIO", "CODIGO_EMPRESA",
                                                                     "DATA_ROMANEIO", "CODIGO_MOTORISTA", "PLACA_VEICULO",
                                                                     "DISTRIBUICAO", "DESCRICAO"});

    // Fixed invoices first: each gives a layout or report branch its data.
    // Customer indexes: 0 company, 6 person, 8 foreigner, 9 Suframa valid,
    // 19 Suframa expired, 13 no state.
    const double jan = delphiDate(2025, 1, 6);
    // Instructions: 1 abatement, 2 commercial agreement, 3 abatement with
    // reversal, 4 raise and lower with a return occurrence, 5 full payment.
    // Settlement 2 and 3 reverse commission.
    struct Fixed {
        // customer and agent are positions in the vectors, not codes; day is added to 6 January
        // 2025. instruction and settlement apply to the first receivable, with 0 leaving them to
        // chance.
        int company, items, customer, agent, day, flags, instruction, settlement;
    };
    // Every other invoice of a company fits its layout's item area; one per
    // single-page layout is oversize on purpose (marked "oversize"), so the
    // demo shows the mirror run's warning once for each.
    const Fixed fixed[] = {
        {2, 45, 9, 2, 0, kTextRows | kLongObs | kCif, 2, 2}, // Corantil: three pages, Suframa valid
        {2, 40, 8, 0, 1, kFob | kDiscount, 1, 0}, // Corantil: break after row 40, foreign
        {1, 25, 0, 3, 2, kPromo | kGranted | kCif | kLongObs | kFundersulEntry, 3, 0}, // Palmeno: 25 items, oversize
        {3, 21, 9, 4, 3, kTextRows | kCif, 4, 3}, // Borvale: Suframa discount row, text rows; oversize
        {4, 14, 13, 5, 4, kBelowPauta | kPromo | kLongObs | kReturn, 0, 0}, // Lavendro: 13+ below guideline
        {5, 27, 19, 6, 5, kLongObs | kFob | kPartial40 | kDiscount | kOversizeRows, 5,
         0}, // Teviso: 27 items, Suframa expired; oversize
        {1, 6, 6, 0, 6, kOverTotal | kSt | kFundersulEntry | kReturn, 0, 2}, // receivable above the invoice
        {2, 9, 1, 1, 7, kPartial40 | kGranted | kDiscount, 1, 0}, // 40 % receivable
        {3, 12, 2, 9, 8, kBelowPauta | kFob, 2, 0}, // Borvale: guideline list of 12
        {5, 8, 8, 10, 9, kCif, 3, 0}, // export with freight
        {4, 20, 3, 11, 10, kTextRows | kOversizeRows, 0, 3}, // agent without team; Lavendro oversize
        {1, 10, 4, 7, 11, kPromo, 4, 0}, // exactly ten items (Palmeno)
    };
    // Runs on from the fixed orders into the bulk ones, so the first ordinary order has index 12,
    // just past the range order() keeps as sales.
    int index = 0;
    // With at least 40 customers and 12 agents the modulo changes nothing; it keeps the positions
    // inside the vectors if those lists were ever shortened.
    for (const Fixed& f : fixed)
        order(index++, f.company, f.items, f.customer % int(m_customers.size()), f.agent % int(m_agents.size()), jan + f.day,
              f.flags, f.instruction, f.settlement);

    const int bulk = 70 * m_scale;
    const double span = delphiDate(2025, 12, 20) - delphiDate(2025, 1, 2);
    for (int i = 0; i < bulk; ++i) {
        // Spreads the orders evenly over the 352 days of span, with dates that never go back, so
        // keys and dates rise together. Of 70 orders, number 35 falls on day 176, which is 27 June
        // 2025.
        double date = delphiDate(2025, 1, 2) + std::floor(span * i / bulk);
        int company = 1 + pick(5);
        // 4 % are large orders of 21 to 30 products. Except for company 2 these are then cut to
        // the company's limit, while 3 to 12 fit every layout.
        int items = chance(4) ? between(21, 30) : between(3, 12);
        order(index++, company, items, pick(int(m_customers.size())), pick(int(m_agents.size())), date, 0);
        // Reports about sixty times however large the scale; the max() avoids a modulo by zero.
        // The values go from 15 to 74, between those of catalogue() and serviceInvoices().
        if (i % std::max(1, bulk / 60) == 0)
            report(15 + 60 * i / bulk);
    }
}

void Generator::serviceInvoices()
{
    // Service invoices have no order, load, agent or receivable: the method writes item rows and
    // invoice rows and nothing else. It relies on orders() having prepared m_nota.
    m_servico = std::make_unique<Inserter>(
        m_db, "VARGO_MAT__ITEM_NOTA_SERVICO",
        std::vector<std::string>{"SEQUENCIAL_ITEM_SERVICO", "SEQUENCIAL_NOTA_SAIDA", "SEQUENCIA", "CODIGO_SERVICO",
                                 "DESCRICAO", "CODIGO_UNIDADE_MEDIDA", "CODIGO_SITUACAO_TRIBUTARIA", "QUANTIDADE",
                                 "VALOR_UNITARIO", "TOTAL_ITEM", "ALIQUOTA_ICMS"});
    const char* services[] = {"ARMAZENAGEM FRIGORIFICADA (POR TONELADA/DIA)", "ABATE POR CONTA DE TERCEIROS",
                              "DESOSSA E EMBALAGEM A VÁCUO", "FRETE DE ENTREGA REFRIGERADO", "CONGELAMENTO RÁPIDO EM TÚNEL"};
    const int count = 6 * m_scale;
    for (int i = 0; i < count; ++i) {
        const int company = 1 + i % 5;
        // Continues the key and number counters of the goods invoices, so neither can collide with
        // theirs.
        const int seqNota = ++m_seqNota;
        const int nf = ++m_invoiceNumber[company];
        const Customer& c = m_customers[size_t(pick(int(m_customers.size())))];
        // Days 5 to 24, which exist in every month.
        const double date = delphiDate(2025, 1 + i % 12, 5 + pick(20));
        const int items = between(1, 4);
        double total = 0;
        for (int k = 0; k < items; ++k) {
            double qty = double(between(1, 30)), price = round2(fraction(50, 400));
            // Code and description come from the same remainder and so always belong together.
            // With at most four items out of five services, none occurs twice on an invoice.
            m_servico->add({V(), seqNota, k + 1, 900 + (i + k) % 5, services[(i + k) % 5], "SV", "090", qty, price,
                            round2(qty * price), 0.0});
            total += round2(qty * price);
        }
        total = round2(total);
        // Series "2" and origin "S" set these apart from the goods invoices with "1" and "A". The
        // columns for order, load, agent and carrier are NULL, so an inner join on any of them
        // drops these rows.
        m_nota->add({seqNota,
                     nf,
                     "2",
                     company,
                     seqNota,
                     V(),
                     V(),
                     V(),
                     c.code,
                     V(),
                     V(),
                     "5933",
                     c.uf.empty() ? V() : V(c.uf),
                     "S",
                     date,
                     date,
                     V(),
                     0.0,
                     0.0,
                     total,
                     total,
                     0.0,
                     0.0,
                     0.0,
                     0.0,
                     0.0,
                     0.0,
                     0.0,
                     0.0,
                     0,
                     0,
                     0,
                     "F",
                     V(),
                     V(),
                     V(),
                     V(),
                     0.0,
                     0.0,
                     V(),
                     i % 2 ? V("SERVIÇO PRESTADO CONFORME CONTRATO " + std::to_string(300 + i)) : V(),
                     dateText(date + 30)});
    }
    report(80);
}

// Current-account entries of agents that belong to no order, released by a
// stand-alone receivable (commission on a renegotiated debt, for example).
void Generator::unorderedEntries()
{
    // Twenty per unit of scale. The rows go through the statements orders() prepared and carry on
    // its counters for receivables and account entries.
    const int count = 20 * m_scale;
    for (int i = 0; i < count; ++i) {
        const Agent& a = m_agents[size_t(pick(int(m_agents.size())))];
        const Customer& c = m_customers[size_t(pick(int(m_customers.size())))];
        const int company = 1 + pick(5);
        // Days 1 to 27, valid in February too.
        const double date = delphiDate(2025, 1 + i % 12, 1 + pick(27));
        const double value = round2(fraction(300, 6000));
        const int seqT = ++m_seqTitulo;
        const bool paid = chance(85);
        // The invoice is NULL and no row links the receivable to an order. The prefix keeps its
        // number apart from those made of invoice number and instalment. Paid ones are settled 28
        // to 50 days after issue.
        m_titulo->add({seqT, company, "AV-" + std::to_string(seqT), c.code, a.code, V(), date, date + 30,
                       paid ? V(date + 30 + between(-2, 20)) : V(), value, V(), 0.0});
        // Every third entry has a rate of its own, so a reader must take the rate from the entry
        // and not from the agent. For an agent whose rate is 2.5 the two agree.
        const double rate = i % 3 == 0 ? 2.5 : a.rate;
        m_cca->add({++m_seqCca, company, a.code, a.type, int(kCredito), V(), seqT, V(), date, value, rate,
                    round2(value * rate / 100.0), "COMISSÃO SOBRE RENEGOCIAÇÃO DE DÍVIDA"});
    }
    report(85);
}

void Generator::run()
{
    // The sequence is binding: people() and catalogue() fill the vectors orders() picks from, and
    // orders() prepares statements the last two stages share. Even a harmless-looking swap would
    // change the demo, as all stages draw from one generator.
    reference();
    people();
    catalogue();
    orders();
    serviceInvoices();
    unorderedEntries();
}

} // namespace

DemoPeriod demoPeriod()
{
    // Constants, not values read from the generated rows: 45659 and 46112. If the dates in
    // orders() or the payment terms move, these have to be looked at by hand.
    return {delphiDate(2025, 1, 2), delphiDate(2026, 3, 31)};
}

void generateDemo(const std::string& path, int scale, unsigned seed, std::function<void(int)> progress)
{
    // Refused before any file is touched. A scale of 0 or less would also break the generator's
    // counts.
    if (scale < 1)
        throw std::runtime_error("generateDemo: scale must be 1 or more, got " + std::to_string(scale));
    // The database is built under a temporary name beside the target
    // ("<name>.partial-<pid>-<random>") and takes the target's name only when
    // complete, never over an existing file: an interrupted run leaves no
    // half-built database under the name, and its temporary file goes with
    // a signal (or, after a kill, with the next output into the folder).
    const QString target = io::fileNameFromBytes(QByteArray::fromStdString(path));
    const std::string shown = io::displayName(target).toStdString();
    // Optional because it is made inside the try block but has to live until commit() at the end.
    // Being declared before the connection's guard, it is destroyed after it, so on an error the
    // database is closed before the temporary file is given up.
    std::optional<io::StagedName> staged;
    try {
        staged.emplace(target);
    } catch (const io::WriteError& e) {
        // Recognised by the wording of the reason, so a change of that text in the staging code
        // would send this case to the general message below.
        if (e.reason() == QLatin1String("already exists"))
            throw std::runtime_error("generateDemo: output file already exists: " + shown);
        throw std::runtime_error("generateDemo: cannot create " + shown + ": " + e.reason().toStdString());
    }
    // A reference into the staged object, valid as long as that lives.
    const std::string& temp = staged->path();

    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so the file must be there already: the staging step has
    // made it, and a missing one is an error here instead of a new file under some other name.
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Set up before the result is tested, because sqlite3_open_v2 usually returns a handle even
    // when it fails, and that has to be closed too. The handle is null just when memory ran out,
    // hence the test before sqlite3_errmsg.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        throw std::runtime_error("generateDemo: cannot create " + shown + ": " + msg);
    }
    try {
        // Nothing to protect while the file is being built: no journal, no syncs.
        detail::exec(db, "PRAGMA journal_mode=OFF");
        // Without a journal SQLite cannot roll back, so a failure anywhere below makes the file
        // useless. That is acceptable because the whole temporary file is dropped then.
        detail::exec(db, "PRAGMA synchronous=OFF");
        // One transaction around schema and data, so SQLite does not commit after each of the many
        // inserts.
        detail::exec(db, "BEGIN");
        createSchema(db);
        // A temporary object on purpose: it is destroyed at the end of this statement, and its
        // prepared inserts with it, before the COMMIT and well before the connection is closed.
        // sqlite3_close refuses while statements are still open.
        Generator(db, scale, seed, progress).run();
        detail::exec(db, "COMMIT");
        if (progress)
            progress(90);
        // Statistics for the planner: the commission statements join a dozen tables.
        detail::exec(db, "ANALYZE");
        // Write-ahead logging, as the access layer uses it: many programs read
        // while one writes.
        detail::exec(db, "PRAGMA journal_mode=WAL");
        // Everything on disk before the name is taken.
        detail::exec(db, "PRAGMA synchronous=FULL");
        // Copies the write-ahead log into the database file and cuts the log to zero length, so
        // the main file holds everything. It runs after synchronous is FULL, so that its writes
        // are synced.
        detail::exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const std::exception& e) {
        // Turns every standard exception, the generator's logic_error included, into the
        // std::runtime_error callers are promised, and names the target instead of the temporary
        // file.
        throw std::runtime_error(std::string("generateDemo: ") + e.what() + " (nothing written to " + shown + ")");
    }
    // Has to come before the sync and the renaming: the last connection to close removes the log
    // beside the file, which would otherwise be left under the temporary name.
    guard.reset(); // closed: the write-ahead log is folded in and gone
    if (const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        // errno is saved at once, since close() may overwrite it. A failed sync is an error,
        // because the data might not be on the disk when the name appears.
        const int err = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        if (err != 0)
            throw std::runtime_error("generateDemo: cannot write " + shown + ": " + std::strerror(err));
    }
    try {
        // The target name appears here and not earlier. Another program may have taken it
        // meanwhile, so the failure is reported like one at the start.
        staged->commit();
    } catch (const io::WriteError& e) {
        throw std::runtime_error("generateDemo: cannot create " + shown + ": " + e.reason().toStdString());
    }
    // 100 is reported after the file has its name, so a caller may open it on that signal.
    if (progress)
        progress(100);
}

} // namespace vargo::dbserver
