// The two commission statements on a fixed scale-1 demo, run as the library
// runs them (access layer, adopted engine connection): a digest of every row
// must not move when indexes, statistics, the translator's output or the
// routines are tuned for speed.
//
// Row order among rows the ORDER BY leaves tied is not part of the result, so
// rows are digested as a sorted multiset. SEQUENCIAL_RESUMO only numbers the
// rows of each agent and rate (which row gets 1 is not defined), so it is
// checked to be 1..n per group instead of being digested. Numbers are digested
// with 12 significant digits: sums over a window may add in another order.

#include "../support/engine_db.h"

#include "vargo/commission/statements.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <string>
#include <map>
#include <variant>
#include <vector>

namespace {

using vargo::db::Query;

enum class Stmt { Main, Deductions };

// The texts the commission window runs.
QString statement(Stmt s)
{
    return (s == Stmt::Main ? vargo::commission::sqlRelatorio() : vargo::commission::sqlSubRelatorio()).join('\n');
}

struct Bind {
    const char* name;
    enum Kind { Float, Date, DateTime, Integer } kind;
    double value;
};

struct Case {
    std::string name;
    Stmt stmt;
    const char* user;
    std::vector<Bind> binds;
    size_t rows;
    uint64_t digest;
};

struct Result {
    size_t rows = 0;
    uint64_t digest = 1469598103934665603ull;
    std::string problem; // empty when SEQUENCIAL_RESUMO numbers every group 1..n
};

QString canonical(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 12);
    return v.toString();
}

Result run(vargo::db::Database& /*adopted*/, const QString& sql, const std::vector<Bind>& binds, Stmt stmt)
{
    Query q(vargo::db::kLibraryDatabase);
    q.sql().setText(sql);
    for (const Bind& b : binds) {
        auto& p = q.paramByName(QString::fromLatin1(b.name));
        switch (b.kind) {
        case Bind::Float:
            p.setAsFloat(b.value);
            break;
        case Bind::Date:
            p.setAsDate(b.value);
            break;
        case Bind::DateTime:
            p.setAsDateTime(b.value);
            break;
        case Bind::Integer:
            p.setAsInteger(qint64(b.value));
            break;
        }
    }
    q.open();
    int seqCol = -1;
    std::vector<int> groupCols;
    for (int c = 0; c < q.fieldCount(); ++c) {
        const QString n = q.field(c).fieldName().toUpper();
        if (n == QLatin1String("SEQUENCIAL_RESUMO"))
            seqCol = c;
        if ((stmt == Stmt::Main && n == QLatin1String("CODIGO_REPRESENTANTE")) || n == QLatin1String("COMISSAO"))
            groupCols.push_back(c);
    }
    std::vector<QString> rows;
    std::map<QString, std::vector<qint64>> groups;
    for (; !q.eof(); q.next()) {
        QString row, group;
        for (int c = 0; c < q.fieldCount(); ++c) {
            if (c == seqCol)
                continue;
            row += canonical(q.field(c).value());
            row += QChar(0x1f);
        }
        for (int c : groupCols)
            group += canonical(q.field(c).value()) + QChar(0x1f);
        if (seqCol >= 0)
            groups[group].push_back(q.field(seqCol).asInteger());
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    Result r;
    r.rows = rows.size();
    for (const QString& row : rows) {
        const QByteArray bytes = row.toUtf8();
        for (char ch : bytes)
            r.digest = (r.digest ^ uint8_t(ch)) * 1099511628211ull;
        r.digest = (r.digest ^ 0x1eu) * 1099511628211ull;
    }
    if (seqCol < 0)
        r.problem = "no SEQUENCIAL_RESUMO column";
    for (auto& [g, seqs] : groups) {
        std::sort(seqs.begin(), seqs.end());
        for (size_t i = 0; i < seqs.size(); ++i)
            if (seqs[i] != qint64(i + 1))
                r.problem = "SEQUENCIAL_RESUMO of group " + g.toStdString() + " is not 1..n";
    }
    return r;
}

class CommissionRows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        m_dir = new QTemporaryDir;
        ASSERT_TRUE(m_dir->isValid());
        vargo::engine::EngineConfig cfg;
        cfg.rolePassword = QStringLiteral("SENHADETESTE");
        vargo::engine::installEmbeddedEngine(cfg);
        vargo::dbserver::generateDemo(m_dir->filePath(QStringLiteral("demo.db")).toStdString(), 1, 20251);
    }
    static void TearDownTestSuite()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    Result runAs(const Case& c)
    {
        vargo::db::Connection::Options o;
        o.path = m_dir->filePath(QStringLiteral("demo.db"));
        o.userName = QString::fromLatin1(c.user);
        auto conn = vargo::db::Session::defaultSession().openConnection(o);
        vargo::db::Database db;
        db.setDatabaseName(vargo::db::kLibraryDatabase);
        db.setHandle(conn.get());
        const QString sql = statement(c.stmt);
        Result r = run(db, sql, c.binds, c.stmt);
        db.setHandle(nullptr);
        return r;
    }

    static QTemporaryDir* m_dir;
};
QTemporaryDir* CommissionRows::m_dir = nullptr;

std::vector<Bind> mainBinds(double agente, int agrupamento, double empresa = 0, double comissao = 0, double equipe = 0,
                            double from = 0, double to = 0)
{
    const auto p = vargo::dbserver::demoPeriod();
    return {{"EMPRESA", Bind::Float, empresa},
            {"AGENTE", Bind::Float, agente},
            {"DATA_INI", Bind::Date, from ? from : p.firstInvoice},
            {"DATA_FIM", Bind::Date, to ? to : p.lastSettlement},
            {"COMISSAO", Bind::Float, comissao},
            {"ID_EQUIPE_VENDA", Bind::Float, equipe},
            {"AGRUPAMENTO", Bind::Integer, double(agrupamento)}};
}

std::vector<Bind> deductionBinds(double agente, Bind::Kind dates, double empresa = 0, double comissao = 0)
{
    const auto p = vargo::dbserver::demoPeriod();
    return {{"CODIGO_REPRESENTANTE", Bind::Float, agente},
            {"DATA_INICIAL", dates, p.firstInvoice},
            {"DATA_FINAL", dates, p.lastSettlement},
            {"COMISSAO", Bind::Float, comissao},
            {"CODIGO_EMPRESA", Bind::Float, empresa}};
}

// Expected digests were taken from the statements as first made to run,
// before any tuning, and re-taken only where a correction of the statements
// or of the demo data changed the result (see the history of this file): the
// demo's two orders whose products were cut to their mirror form's item area
// changed main_all_agents_by_team, main_all_agents_no_team and
// deductions_agent_105; "all companies" as the companies the user may work
// for (SUPERVISOR 2 and 5, VENDEDOR 1 and 3) changed the cases of those two
// users.
std::vector<Case> cases()
{
    const auto p = vargo::dbserver::demoPeriod();
    std::vector<Case> c = {
        {"main_all_agents_by_team", Stmt::Main, "VARGO", mainBinds(0, 1), 1172, 5305010260962146166u},
        {"main_all_agents_no_team", Stmt::Main, "VARGO", mainBinds(0, 0), 1172, 3163410006325125067u},
        {"main_one_agent", Stmt::Main, "VARGO", mainBinds(101, 1), 243, 15073986405552819369u},
        {"main_company_rate_team", Stmt::Main, "VARGO", mainBinds(0, 1, 1, 1, 0), 42, 6896040721499069203u},
        {"main_one_month", Stmt::Main, "VARGO", mainBinds(0, 1, 0, 0, 0, p.lastSettlement - 30, p.lastSettlement), 16,
         10243960664330209079u},
        {"main_regional_supervisor", Stmt::Main, "SUPERVISOR", mainBinds(0, 1), 182, 2491020630339810251u},
        {"main_seller_himself", Stmt::Main, "VENDEDOR", mainBinds(0, 1), 53, 6581674256228096978u},
        // One team chosen: agent 102 belongs to teams 10 and 11 and sells
        // both with team 11 on the order and with none.
        {"main_team_10", Stmt::Main, "VARGO", mainBinds(0, 1, 0, 0, 10), 445, 13420644721315750127u},
        {"main_team_11", Stmt::Main, "VARGO", mainBinds(0, 1, 0, 0, 11), 277, 8530722209707027100u},
        {"main_team_10_seller", Stmt::Main, "VENDEDOR", mainBinds(0, 1, 0, 0, 10), 53, 6581674256228096978u},
        {"main_team_12_supervisor", Stmt::Main, "SUPERVISOR", mainBinds(0, 0, 0, 0, 12), 177, 7077298331766579793u},
        {"deductions_agent_101_datetime", Stmt::Deductions, "VARGO", deductionBinds(101, Bind::DateTime), 11,
         9070280389096622202u},
        {"deductions_agent_101_date_company_rate", Stmt::Deductions, "VARGO", deductionBinds(101, Bind::Date, 1, 1), 5,
         9988556806467357033u},
    };
    struct Agent {
        int code;
        size_t rows;
        uint64_t digest;
    };
    for (const Agent& a : std::vector<Agent>{{102, 7, 14305270104641392420u},
                                             {103, 8, 11896062253047902216u},
                                             {104, 5, 3524640910643815071u},
                                             {105, 10, 3158116300299059309u},
                                             {106, 5, 3077995993899797216u},
                                             {107, 8, 1403437527318325371u},
                                             {108, 0, 1469598103934665603u},
                                             {109, 2, 7794763274955698221u},
                                             {110, 4, 6333077911777564622u},
                                             {111, 7, 1638755557271824116u},
                                             {112, 7, 358607626258047549u}})
        c.push_back({"deductions_agent_" + std::to_string(a.code), Stmt::Deductions, "VARGO",
                     deductionBinds(a.code, Bind::Date), a.rows, a.digest});
    return c;
}

TEST_F(CommissionRows, EveryRowStaysAsFirstComputed)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Result r = runAs(c);
        EXPECT_EQ(r.problem, "");
        EXPECT_EQ(r.rows, c.rows);
        EXPECT_EQ(r.digest, c.digest);
    }
}

} // namespace
