// The server engine: a PostgreSQL server over libpq.
//
// Rows are read through a cursor (DECLARE ... WITH HOLD, FETCH in batches), so
// a large result never sits whole in this process, and several statements of
// one connection can be open at once, as on the embedded engine. Outside a
// program transaction a cursor lives in a transaction of its own, committed as
// soon as the cursor is done or anything else runs on the connection (a held
// cursor keeps its remaining rows past that commit). Inside a program
// transaction every statement runs in a savepoint, so that a failing statement
// leaves the transaction and its other cursors as they were (as SQLite does).
//
// A statement run again on its connection is prepared on the server (named
// per connection, dropped with the statement) and runs on its generic plan,
// planned once. A cursor cannot be declared over a prepared statement, so a
// kept statement whose last run was small (a batch or less) reads its rows
// whole in the one round trip; one with more rows keeps its cursor.

#include "engines_p.h"

#include "vargo/db/types.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cctype>
#include <charconv>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <libpq-fe.h>
#include <optional>

namespace vargo::db::detail {

namespace {

// Type OIDs of the server's built-in types (pg_type), as the protocol sends them.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kText = 25;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kDate = 1082;
constexpr Oid kTimestamp = 1114;
constexpr Oid kTimestampTz = 1184;
constexpr Oid kNumeric = 1700;

// Rows per FETCH: a small first batch so the first row comes at once, then
// larger ones to save round trips. Memory holds one batch at a time.
constexpr int kFirstBatch = 200;
constexpr int kBatch = 4000;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

QString collapse(const char* text)
{
    return QString::fromUtf8(text).simplified();
}

// ---------------------------------------------------------------- dates

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

const qint64 kEpochDays = daysFromCivil(1899, 12, 30);

template <typename T> bool number(std::string_view& s, size_t digits, T& out)
{
    if (s.size() < digits)
        return false;
    const auto r = std::from_chars(s.data(), s.data() + digits, out);
    if (r.ec != std::errc() || r.ptr != s.data() + digits)
        return false;
    s.remove_prefix(digits);
    return true;
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]][+TZ][ BC]" (DateStyle ISO) to a DateTime
// number; false for what is no such text ("infinity").
bool parseTimestamp(std::string_view s, double& out)
{
    qint64 year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const size_t dash = s.find('-', 1);
    if (dash == std::string_view::npos || !number(s, dash, year) || s.empty() || s[0] != '-')
        return false;
    s.remove_prefix(1);
    if (!number(s, 2, month) || s.empty() || s[0] != '-')
        return false;
    s.remove_prefix(1);
    if (!number(s, 2, day))
        return false;
    double fraction = 0;
    if (s.size() >= 9 && s[0] == ' ' && s[3] == ':') {
        s.remove_prefix(1);
        if (!number(s, 2, hour) || s.empty() || s[0] != ':')
            return false;
        s.remove_prefix(1);
        if (!number(s, 2, minute) || s.empty() || s[0] != ':')
            return false;
        s.remove_prefix(1);
        if (!number(s, 2, second))
            return false;
        if (!s.empty() && s[0] == '.') {
            size_t n = 1;
            while (n < s.size() && s[n] >= '0' && s[n] <= '9')
                ++n;
            std::from_chars(s.data(), s.data() + n, fraction);
            s.remove_prefix(n);
        }
    }
    if (s.size() >= 3 && s.substr(s.size() - 3) == " BC")
        year = 1 - year;
    const qint64 days = daysFromCivil(year, month, day) - kEpochDays;
    const double time = (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
    // Before the epoch the Delphi rule holds: the integral part is the day,
    // the absolute fraction the time of day.
    out = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
    return true;
}

// A DateTime number as a timestamp parameter.
QByteArray timestampText(double value)
{
    const QDateTime dt = fromDateTime(value);
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
}

QByteArray numericText(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, static_cast<qsizetype>(r.ptr - buf));
}

// ---------------------------------------------------------------- parameters

bool isParamChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'
        || static_cast<unsigned char>(c) >= 0x80;
}

// Rewrites ":name" placeholders to "$n" (one number per distinct name, in
// order of first appearance), leaving quotes, quoted names, dollar-quoted
// bodies, comments and "::" casts alone.
std::string numberParameters(const std::string& sql, std::vector<QString>& names)
{
    std::string out;
    out.reserve(sql.size());
    const size_t n = sql.size();
    size_t i = 0;
    const auto copyUntil = [&](size_t end) {
        out.append(sql, i, end - i);
        i = end;
    };
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const bool escapes
                = c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !isParamChar(sql[i - 2]));
            size_t j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == '\\') {
                    j += 2;
                    continue;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            copyUntil(std::min(n, j + 1));
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const size_t end = sql.find('\n', i);
            copyUntil(end == std::string::npos ? n : end);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            copyUntil(end == std::string::npos ? n : end + 2);
        } else if (c == '$' && (i == 0 || !isParamChar(sql[i - 1]))) {
            // $tag$ ... $tag$ (a function or DO body)
            size_t j = i + 1;
            while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
                ++j;
            if (j < n && sql[j] == '$' && !(j > i + 1 && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
                const std::string tag = sql.substr(i, j - i + 1);
                const size_t end = sql.find(tag, j + 1);
                copyUntil(end == std::string::npos ? n : end + tag.size());
            } else {
                copyUntil(j);
            }
        } else if (c == ':' && i + 1 < n && isParamChar(sql[i + 1]) && sql[i + 1] != '$'
                   && (i == 0 || (sql[i - 1] != ':' && !isParamChar(sql[i - 1])))) {
            size_t j = i + 1;
            while (j < n && isParamChar(sql[j]))
                ++j;
            const QString name = QString::fromUtf8(sql.data() + i + 1, static_cast<qsizetype>(j - i - 1));
            size_t k = 0;
            while (k < names.size() && names[k].compare(name, Qt::CaseInsensitive) != 0)
                ++k;
            if (k == names.size())
                names.push_back(name);
            out += '$';
            out += std::to_string(k + 1);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Values for PQexecParams, kept alive while the call runs.
struct Bound {
    std::vector<Oid> types;
    std::vector<QByteArray> storage;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    /// Texts go untyped unless `typedText`: the server reads them as the
    /// type their place asks for, as Oracle converts a bound text to the
    /// NUMBER or DATE it is compared with.
    explicit Bound(const std::vector<ParamValue>& params, bool typedText = false)
    {
        const size_t n = params.size();
        types.resize(n);
        storage.resize(n);
        values.resize(n, nullptr);
        lengths.resize(n, 0);
        formats.resize(n, 0);
        for (size_t k = 0; k < n; ++k) {
            const QVariant& v = params[k].value;
            bool null = v.isNull();
            switch (params[k].type) {
            case FieldType::Integer:
                types[k] = kInt8;
                if (!null)
                    storage[k] = QByteArray::number(v.toLongLong());
                break;
            case FieldType::Float:
                // Decimal, as Oracle's NUMBER: ROUND and division keep their meaning.
                types[k] = kNumeric;
                if (!null)
                    storage[k] = numericText(v.toDouble());
                break;
            case FieldType::Date:
            case FieldType::DateTime:
                types[k] = kTimestamp;
                if (!null)
                    storage[k] = timestampText(v.toDouble());
                break;
            case FieldType::Blob:
                types[k] = kBytea;
                formats[k] = 1;
                if (!null)
                    storage[k] = v.toByteArray();
                break;
            default:
                types[k] = typedText ? kText : InvalidOid;
                if (!null)
                    storage[k] = v.toString().toUtf8();
                // Oracle reads an empty string as NULL; the statements rely on it.
                null = null || storage[k].isEmpty();
                break;
            }
            if (!null) {
                values[k] = storage[k].constData();
                lengths[k] = static_cast<int>(storage[k].size());
            }
        }
    }
    int count() const { return static_cast<int>(types.size()); }
    bool hasUntyped() const { return std::find(types.begin(), types.end(), InvalidOid) != types.end(); }
};

// ---------------------------------------------------------------- cells

enum class CellKind { Integer, Float, Numeric, DateTime, Bool, Blob, Text };

CellKind cellKind(Oid type)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return CellKind::Integer;
    case kFloat4:
    case kFloat8:
        return CellKind::Float;
    case kNumeric:
        return CellKind::Numeric;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return CellKind::DateTime;
    case kBool:
        return CellKind::Bool;
    case kBytea:
        return CellKind::Blob;
    default:
        return CellKind::Text;
    }
}

// The field type as the embedded engine gives it: a table column by its
// declared type (numeric(p) and numeric(p,0) whole numbers), a computed
// number as a float.
FieldType fieldType(const PGresult* r, int c)
{
    const CellKind kind = cellKind(PQftype(r, c));
    const bool column = PQftable(r, c) != InvalidOid;
    switch (kind) {
    case CellKind::Integer:
    case CellKind::Bool:
        return column ? FieldType::Integer : FieldType::Float;
    case CellKind::Numeric: {
        const int mod = PQfmod(r, c);
        return column && mod >= 4 && ((mod - 4) & 0xffff) == 0 ? FieldType::Integer : FieldType::Float;
    }
    case CellKind::Float:
        return FieldType::Float;
    case CellKind::DateTime:
        return FieldType::DateTime;
    case CellKind::Blob:
        return FieldType::Blob;
    case CellKind::Text:
        break;
    }
    return FieldType::String;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void readCell(const PGresult* r, int row, int c, CellKind kind, RowBuffer& out, std::string& scratch)
{
    if (PQgetisnull(r, row, c)) {
        out.setNull(c);
        return;
    }
    const char* p = PQgetvalue(r, row, c);
    const std::string_view text(p, static_cast<size_t>(PQgetlength(r, row, c)));
    switch (kind) {
    case CellKind::Integer: {
        qint64 v = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc()) {
            out.setInteger(c, v);
            return;
        }
        break;
    }
    case CellKind::Bool:
        out.setInteger(c, text == "t" ? 1 : 0);
        return;
    case CellKind::Numeric:
        if (text.find_first_not_of("-0123456789") == std::string_view::npos) {
            qint64 v = 0;
            const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
            if (res.ec == std::errc() && res.ptr == text.data() + text.size()) {
                out.setInteger(c, v);
                return;
            }
        }
        [[fallthrough]];
    case CellKind::Float: {
        double v = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
        if (res.ec == std::errc() || res.ec == std::errc::result_out_of_range) {
            out.setFloat(c, v);
            return;
        }
        if (text == "NaN")
            out.setFloat(c, std::nan(""));
        else if (text == "Infinity" || text == "-Infinity")
            out.setFloat(c, text[0] == '-' ? -HUGE_VAL : HUGE_VAL);
        else
            break;
        return;
    }
    case CellKind::DateTime: {
        double v = 0;
        if (parseTimestamp(text, v)) {
            out.setDateTime(c, v);
            return;
        }
        break;
    }
    case CellKind::Blob:
        // Hex output ("\x0aff..."), the server's default since 9.0.
        if (text.size() >= 2 && text[0] == '\\' && text[1] == 'x') {
            scratch.clear();
            for (size_t k = 2; k + 1 < text.size(); k += 2)
                scratch += static_cast<char>(hexValue(text[k]) * 16 + hexValue(text[k + 1]));
            out.setBlob(c, scratch);
            return;
        }
        out.setBlob(c, text);
        return;
    case CellKind::Text:
        break;
    }
    out.setText(c, text);
}

// True for a statement a cursor can be declared for.
bool returnsRowsByItsFirstWord(const std::string& sql)
{
    size_t i = 0;
    const size_t n = sql.size();
    for (;;) {
        while (i < n && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '('))
            ++i;
        if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
            i = sql.find('\n', i);
            if (i == std::string::npos)
                return false;
        } else if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
            i = sql.find("*/", i + 2);
            if (i == std::string::npos)
                return false;
            i += 2;
        } else {
            break;
        }
    }
    size_t j = i;
    while (j < n && std::isalpha(static_cast<unsigned char>(sql[j])))
        ++j;
    const QString word = QString::fromLatin1(sql.data() + i, static_cast<qsizetype>(j - i)).toUpper();
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH") || word == QLatin1String("VALUES")
        || word == QLatin1String("TABLE");
}

class PostgresStatement;

// ---------------------------------------------------------------- connection

class PostgresConnection final : public EngineConnection {
public:
    PostgresConnection(PGconn* conn, QString shown, QString place)
        : m_conn(conn), m_shown(std::move(shown)), m_place(std::move(place)), m_cancel(PQgetCancel(conn))
    {
    }
    ~PostgresConnection() override
    {
        if (m_cancel)
            PQfreeCancel(m_cancel);
        PQfinish(m_conn);
    }

    // A cancel request to the server (PQcancel may be called from a signal
    // handler); the flag stops the statements that would start afterwards.
    void cancel() override
    {
        m_cancelled.store(true);
        if (m_cancel) {
            char reason[256];
            PQcancel(m_cancel, reason, sizeof reason);
        }
    }
    void clearCancel() override { m_cancelled.store(false); }
    void refuseWhenCancelled() const
    {
        if (m_cancelled.load(std::memory_order_relaxed))
            throw DatabaseError(QStringLiteral("The statement was stopped"), 57014, DatabaseError::Kind::Cancelled);
    }

    EngineKind kind() const override { return EngineKind::PostgreSQL; }
    QString displayName() const override { return m_shown; }
    void* nativeHandle() const override { return m_conn; }
    /// What messages about locks and rights name.
    void setLockTimeout(int ms, QString login)
    {
        m_lockTimeoutMs = ms;
        m_login = std::move(login);
    }
    int lockTimeout() const { return m_lockTimeoutMs; }
    QString serverUser() override
    {
        if (m_user.isEmpty()) {
            Result r(call("SELECT current_user", nullptr, false));
            m_user = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
        }
        return m_user;
    }

    std::unique_ptr<EngineStatement> prepare(const std::string& sql,
                                             const std::vector<std::string>* parameterNames) override;

    void exec(const std::string& sql) override
    {
        endImplicit();
        Result r(call(sql.c_str(), nullptr, true));
    }

    void begin() override
    {
        endImplicit();
        Result r(call("BEGIN", nullptr, false));
    }
    void commit() override
    {
        endImplicit();
        Result r(call("COMMIT", nullptr, false));
    }
    void rollback() override
    {
        endImplicit();
        Result r(call("ROLLBACK", nullptr, false));
    }
    bool inTransaction() const override { return !m_implicit && serverInTransaction(); }

    void setQueryOnly(bool on) override
    {
        endImplicit();
        if (on) {
            m_scopeInTransaction = serverInTransaction();
            // In a transaction, a savepoint lets the read-only setting end
            // with the scope; outside, every transaction starts read-only.
            Result r(call(m_scopeInTransaction ? "SAVEPOINT vargo_read_only; SET LOCAL transaction_read_only = on"
                                               : "SET default_transaction_read_only = on",
                          nullptr, false));
        } else if (m_scopeInTransaction) {
            m_scopeInTransaction = false;
            if (serverInTransaction())
                Result r(call("ROLLBACK TO SAVEPOINT vargo_read_only; RELEASE SAVEPOINT vargo_read_only", nullptr, false));
        } else {
            Result r(call("SET default_transaction_read_only = off", nullptr, false));
        }
    }

    // ---- for the statements

    bool serverInTransaction() const
    {
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    /// Runs one statement; inside a transaction block (the program's or the
    /// cursors' own) in a savepoint when `guarded`, so a failure leaves the
    /// transaction usable. A statement with `bound` values (possibly none)
    /// goes in one round trip with its savepoint; without, the text may hold
    /// several statements. Throws the server's error.
    PGresult* call(const char* sql, const Bound* bound, bool guarded)
    {
        const bool savepoint = guarded && serverInTransaction();
        if (bound) {
            std::vector<Step> steps;
            if (savepoint)
                steps.push_back({"SAVEPOINT vargo_statement", &m_none});
            steps.push_back({sql, bound});
            if (savepoint)
                steps.push_back({"RELEASE SAVEPOINT vargo_statement", &m_none});
            try {
                std::vector<Result> results = pipeline(steps);
                return results[savepoint ? 1 : 0].release();
            } catch (...) {
                if (savepoint)
                    rollbackToSavepoint();
                throw;
            }
        }
        if (savepoint)
            Result(run("SAVEPOINT vargo_statement", nullptr));
        PGresult* r = nullptr;
        try {
            r = run(sql, nullptr);
        } catch (...) {
            if (savepoint)
                rollbackToSavepoint();
            throw;
        }
        if (savepoint && serverInTransaction()) {
            try {
                Result(run("RELEASE SAVEPOINT vargo_statement", nullptr));
            } catch (...) {
                PQclear(r);
                throw;
            }
        }
        return r;
    }

    /// Runs the server-side statement `name`, first preparing it from `sql`
    /// when given, in one round trip with its savepoint as call() does.
    /// `prepared` says afterwards whether the server holds the statement (a
    /// run that fails may still have prepared it).
    ///
    /// The statement runs on its generic plan, made once: the server would
    /// otherwise plan the first five runs anew for their values before it
    /// settles on the generic plan, and planning the report's large
    /// statements costs many times what running them does. The setting
    /// holds for this run only.
    PGresult* callPrepared(const std::string& name, const std::string* sql, const Bound& bound, bool& prepared)
    {
        const bool savepoint = serverInTransaction();
        std::vector<Step> steps;
        if (savepoint)
            steps.push_back({"SAVEPOINT vargo_statement", &m_none});
        const size_t prepareAt = steps.size();
        if (sql)
            steps.push_back({*sql, &bound, StepKind::Prepare, name});
        steps.push_back({"SET plan_cache_mode = force_generic_plan", &m_none});
        const size_t runAt = steps.size();
        steps.push_back({{}, &bound, StepKind::Prepared, name});
        steps.push_back({"RESET plan_cache_mode", &m_none});
        if (savepoint)
            steps.push_back({"RELEASE SAVEPOINT vargo_statement", &m_none});
        size_t done = 0;
        try {
            std::vector<Result> results = pipeline(steps, &done);
            prepared = true;
            return results[runAt].release();
        } catch (...) {
            if (sql)
                prepared = done > prepareAt;
            if (savepoint)
                rollbackToSavepoint();
            else if (done > runAt - 1 && usable())
                Result(PQexec(m_conn, "RESET plan_cache_mode")); // the failed run skipped it
            throw;
        }
    }

    /// Drops a server-side statement; a connection that cannot (lost, or in
    /// a failed transaction) keeps it until it ends.
    void deallocate(const std::string& name)
    {
        if (!usable() || PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            return;
        try {
            Result(call(("DEALLOCATE " + name).c_str(), &m_none, true));
        } catch (const DatabaseError&) {
        }
    }

    std::string nextPlanName() { return "vargo_plan_" + std::to_string(++m_plans); }

    /// After a failure: the server-side statement is gone (the session was
    /// reset) or its saved plan no longer fits (a table changed its columns).
    bool failedOnPlan() const { return m_lastState == QLatin1String("26000") || m_lastState == QLatin1String("0A000"); }

    static constexpr quint64 kNoGeneration = ~quint64{0};

    /// Declares a cursor and fetches its first rows, in one round trip.
    /// Outside the program's transaction the cursor gets a transaction of
    /// its own (shared with other cursors declared while it lasts);
    /// `generation` tells closeCursor which one.
    Result openCursor(const std::string& declare, const Bound& bound, const std::string& fetch, quint64& generation)
    {
        const bool begin = !serverInTransaction();
        std::vector<Step> steps;
        steps.push_back({begin ? "BEGIN" : "SAVEPOINT vargo_statement", &m_none});
        steps.push_back({declare, &bound});
        steps.push_back({fetch, &m_none});
        if (!begin)
            steps.push_back({"RELEASE SAVEPOINT vargo_statement", &m_none});
        std::vector<Result> results;
        try {
            results = pipeline(steps);
        } catch (...) {
            if (begin && usable() && serverInTransaction())
                Result(PQexec(m_conn, "ROLLBACK"));
            else if (!begin)
                rollbackToSavepoint();
            throw;
        }
        if (begin) {
            m_implicit = true;
            m_implicitCursors = 0;
        }
        generation = kNoGeneration; // in the program's transaction: not counted
        if (m_implicit) {
            ++m_implicitCursors;
            generation = m_generation;
        }
        return std::move(results[2]);
    }

    /// Closes a cursor; the last one of the cursors' own transaction ends it
    /// (in the same round trip).
    void closeCursor(const std::string& name, quint64 generation)
    {
        const std::string close = "CLOSE " + name;
        const bool own = m_implicit && generation == m_generation;
        if (own && m_implicitCursors <= 1) {
            m_implicit = false;
            m_implicitCursors = 0;
            ++m_generation;
            try {
                pipeline({{close, &m_none}, {"COMMIT", &m_none}});
            } catch (...) {
                if (usable() && serverInTransaction())
                    Result(PQexec(m_conn, "ROLLBACK"));
                throw;
            }
            return;
        }
        if (own)
            --m_implicitCursors;
        Result(call(close.c_str(), &m_none, true));
    }

    /// Ends the cursors' own transaction (they keep their remaining rows).
    void endImplicit()
    {
        if (!m_implicit)
            return;
        m_implicit = false;
        ++m_generation;
        if (PQstatus(m_conn) == CONNECTION_OK)
            Result(run("COMMIT", nullptr));
    }
    std::string nextCursorName() { return "vargo_cursor_" + std::to_string(++m_cursors); }

    bool usable() const { return PQstatus(m_conn) == CONNECTION_OK; }

    /// After a failure: the server could not tell an untyped text's type
    /// from its place (`:p IS NULL`, a function with several forms), or
    /// found it in one place and left it unknown in another (`:p IS NULL OR
    /// name = :p`).
    bool failedOnUntypedText() const
    {
        return m_lastState == QLatin1String("42P18") || m_lastState == QLatin1String("42725")
            || (m_lastState == QLatin1String("42804") && m_lastMessage.endsWith(QLatin1String("(unknown)")));
    }

private:
    enum class StepKind { Text, Prepare, Prepared };
    struct Step {
        std::string sql;
        const Bound* bound;
        StepKind kind = StepKind::Text;
        /// Prepare and Prepared: the server-side statement's name.
        std::string name = {};
    };

    /// Runs single statements in one round trip (libpq's pipeline mode) and
    /// returns their results. At the first failure the rest are skipped and
    /// its error is thrown; `done`, when given, tells how many steps
    /// succeeded before it.
    std::vector<Result> pipeline(const std::vector<Step>& steps, size_t* done = nullptr)
    {
        if (done)
            *done = 0;
        if (PQenterPipelineMode(m_conn) != 1)
            throw error(nullptr);
        size_t sent = 0;
        for (const Step& st : steps) {
            const Bound& b = *st.bound;
            int ok = 0;
            switch (st.kind) {
            case StepKind::Text:
                ok = PQsendQueryParams(m_conn, st.sql.c_str(), b.count(), b.types.data(), b.values.data(), b.lengths.data(),
                                       b.formats.data(), 0);
                break;
            case StepKind::Prepare:
                ok = PQsendPrepare(m_conn, st.name.c_str(), st.sql.c_str(), b.count(), b.types.data());
                break;
            case StepKind::Prepared:
                ok = PQsendQueryPrepared(m_conn, st.name.c_str(), b.count(), b.values.data(), b.lengths.data(),
                                         b.formats.data(), 0);
                break;
            }
            if (!ok)
                break;
            ++sent;
        }
        std::optional<DatabaseError> failure;
        if (sent < steps.size() || !PQpipelineSync(m_conn))
            failure = error(nullptr);
        std::vector<Result> results;
        for (size_t i = 0; i < sent && usable(); ++i) {
            Result r(PQgetResult(m_conn));
            if (!r) {
                if (!failure)
                    failure = error(nullptr);
                break;
            }
            const ExecStatusType status = PQresultStatus(r.get());
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) {
                results.push_back(std::move(r));
                if (done && !failure)
                    ++*done;
            } else if (status != PGRES_PIPELINE_ABORTED && !failure)
                failure = error(r.get());
            // The end of this statement's results.
            while (PGresult* extra = PQgetResult(m_conn))
                PQclear(extra);
        }
        // Up to the sync point.
        while (usable()) {
            Result r(PQgetResult(m_conn));
            if (!r || PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC)
                break;
        }
        PQexitPipelineMode(m_conn);
        if (!failure && results.size() != steps.size())
            failure = error(nullptr);
        if (failure)
            throw *failure;
        return results;
    }

    void rollbackToSavepoint()
    {
        if (usable() && serverInTransaction())
            Result(PQexec(m_conn, "ROLLBACK TO SAVEPOINT vargo_statement; RELEASE SAVEPOINT vargo_statement"));
    }

    PGresult* run(const char* sql, const Bound* bound)
    {
        PGresult* r = bound ? PQexecParams(m_conn, sql, bound->count(), bound->types.data(), bound->values.data(),
                                           bound->lengths.data(), bound->formats.data(), 0)
                            : PQexec(m_conn, sql);
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY)
            return r;
        Result owned(r);
        throw error(r);
    }

    DatabaseError error(const PGresult* r) const
    {
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const QString sqlState = QString::fromLatin1(state ? state : "");
        m_lastState = sqlState;
        // Class 08 (connection exception) and 57P (the server ending the
        // session) may come before libpq sees the connection closed.
        if (PQstatus(m_conn) != CONNECTION_OK || sqlState.startsWith(QLatin1String("08"))
            || sqlState.startsWith(QLatin1String("57P"))) {
            const QString cause = collapse(r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn));
            return DatabaseError(QStringLiteral("Lost the connection to the database server %1: %2")
                                     .arg(m_place, cause.isEmpty() ? collapse(PQerrorMessage(m_conn)) : cause),
                                 0, DatabaseError::Kind::Connection);
        }
        if (sqlState == QLatin1String("57014")) // query_canceled: a cancel request or statement_timeout
            return DatabaseError(QStringLiteral("The statement was stopped"), 57014, DatabaseError::Kind::Cancelled);
        if (sqlState == QLatin1String("25006"))
            return DatabaseError(QStringLiteral("This statement writes, and it may only read here"), 25006,
                                 DatabaseError::Kind::ReadOnly);
        const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        QString message = primary ? QString::fromUtf8(primary) : collapse(PQerrorMessage(m_conn));
        if (sqlState == QLatin1String("55P03")) {
            // lock_timeout: say whose lock, as far as the server tells (a
            // row's relation), and how long the statement waited.
            const char* context = r ? PQresultErrorField(r, PG_DIAG_CONTEXT) : nullptr;
            static const QRegularExpression relation(QStringLiteral("relation \"([^\"]+)\""));
            const auto m = relation.match(QString::fromUtf8(context ? context : ""));
            message = QStringLiteral("%1: the statement waited %2 s for a lock another session holds on %3 "
                                     "(server %4; installation setting lock_timeout)")
                          .arg(message, QString::number(m_lockTimeoutMs / 1000.0),
                               m.hasMatch() ? QStringLiteral("table ") + m.captured(1)
                                            : QStringLiteral("a table it reads or writes"),
                               m_place);
        } else if (sqlState == QLatin1String("42501")) {
            // Rights are the server's: say which server and which login.
            message = QStringLiteral("%1 (server %2, login %3)").arg(message, m_place, m_login);
        }
        m_lastMessage = message;
        // SQLSTATE as a number where it is one (class 23: constraints ...).
        bool ok = false;
        const int code = sqlState.toInt(&ok);
        return DatabaseError(message, ok ? code : 0);
    }

    PGconn* m_conn;
    QString m_shown;
    QString m_place;
    QString m_user;
    QString m_login; ///< the login role, for messages about rights
    int m_lockTimeoutMs = 0;
    bool m_implicit = false;
    int m_implicitCursors = 0;
    quint64 m_generation = 0;
    quint64 m_cursors = 0;
    quint64 m_plans = 0;
    bool m_scopeInTransaction = false;
    mutable QString m_lastState;
    mutable QString m_lastMessage;
    const Bound m_none{{}};
    PGcancel* m_cancel;
    std::atomic<bool> m_cancelled{false};
};

// ---------------------------------------------------------------- statement

class PostgresStatement final : public EngineStatement {
public:
    PostgresStatement(PostgresConnection& conn, const std::string& sql, const std::vector<std::string>* names) : m_conn(conn)
    {
        if (!names) {
            m_sql = numberParameters(sql, m_names);
            return;
        }
        // Numbered by the translator: $k is the k-th name.
        m_sql = sql;
        for (const std::string& n : *names)
            m_names.push_back(QString::fromStdString(n.size() > 1 && n[0] == ':' ? n.substr(1) : n));
    }
    ~PostgresStatement() override
    {
        closeCursor();
        forgetPlan();
    }

    const std::vector<QString>& parameterNames() const override { return m_names; }

    void execute(const std::vector<ParamValue>& values) override
    {
        closeCursor();
        m_conn.refuseWhenCancelled();
        m_conn.endImplicit();
        Result r = m_runs++ > 0
            ? runPrepared(values)
            : withTexts(values, [&](const Bound& bound) { return Result(m_conn.call(m_sql.c_str(), &bound, true)); });
        const char* tuples = PQcmdTuples(r.get());
        m_changes = tuples && *tuples ? std::strtoll(tuples, nullptr, 10) : 0;
    }

    bool open(const std::vector<ParamValue>& values) override
    {
        closeCursor();
        m_conn.refuseWhenCancelled();
        const bool again = m_runs++ > 0;
        m_next = 0;
        if (returnsRowsByItsFirstWord(m_sql) && again && m_lastRows >= 0 && m_lastRows <= kBatch) {
            // Run before on this connection, with few rows: planned once,
            // its rows read whole in the one round trip.
            m_batch = runPrepared(values);
            m_lastRows = PQntuples(m_batch.get());
        } else if (returnsRowsByItsFirstWord(m_sql)) {
            m_lastRows = -1;
            const std::string name = m_conn.nextCursorName();
            m_batch = withTexts(values, [&](const Bound& bound) {
                return m_conn.openCursor("DECLARE " + name + " NO SCROLL CURSOR WITH HOLD FOR " + m_sql, bound,
                                         "FETCH FORWARD " + std::to_string(kFirstBatch) + " FROM " + name, m_generation);
            });
            m_cursor = name;
            m_received = PQntuples(m_batch.get());
            // A short batch is the last: the cursor (and its own transaction)
            // ends at once, the rows stay here.
            if (m_received < kFirstBatch) {
                m_lastRows = m_received;
                closeCursor();
            }
        } else {
            // INSERT ... RETURNING and the like: one result, read whole.
            m_conn.endImplicit();
            m_batch = again
                ? runPrepared(values)
                : withTexts(values, [&](const Bound& bound) { return Result(m_conn.call(m_sql.c_str(), &bound, true)); });
            if (PQresultStatus(m_batch.get()) != PGRES_TUPLES_OK) {
                m_batch.reset();
                return false;
            }
        }
        describe();
        return true;
    }

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }

    bool fetch(RowBuffer& row) override
    {
        if (!m_batch)
            return false;
        try {
            m_conn.refuseWhenCancelled();
        } catch (...) {
            release();
            throw;
        }
        if (m_next >= PQntuples(m_batch.get())) {
            if (m_cursor.empty()) {
                m_batch.reset();
                return false;
            }
            fetchBatch(kBatch);
            if (PQntuples(m_batch.get()) == 0) {
                m_batch.reset();
                m_lastRows = m_received;
                closeCursor();
                return false;
            }
        }
        const int n = PQnfields(m_batch.get());
        row.reset(n);
        for (int c = 0; c < n; ++c)
            readCell(m_batch.get(), m_next, c, m_kinds[static_cast<size_t>(c)], row, m_scratch);
        ++m_next;
        return true;
    }

    qint64 rowsAffected() const override { return m_changes; }

    void release() override
    {
        closeCursor();
        m_batch.reset();
        m_next = 0;
    }

private:
    /// Runs `step` with the texts untyped; where the server cannot place one
    /// of them, again with every text typed as text (remembered for this
    /// statement: the failure left nothing behind, as it ran in a savepoint
    /// or a transaction of its own).
    template <typename Step> Result withTexts(const std::vector<ParamValue>& values, Step step)
    {
        if (!m_typedText) {
            const Bound bound(values);
            if (!bound.hasUntyped())
                return step(bound);
            try {
                return step(bound);
            } catch (const DatabaseError&) {
                if (!m_conn.usable() || !m_conn.failedOnUntypedText())
                    throw;
                m_typedText = true;
            }
        }
        return step(Bound(values, true));
    }

    void fetchBatch(int rows)
    {
        const std::string sql = "FETCH FORWARD " + std::to_string(rows) + " FROM " + m_cursor;
        m_batch.reset();
        try {
            m_batch.reset(m_conn.call(sql.c_str(), &m_none, true));
        } catch (...) {
            closeCursor();
            throw;
        }
        m_next = 0;
        m_received += PQntuples(m_batch.get());
        // A short batch is the last: the cursor (and its own transaction)
        // ends at once, the rows stay here.
        if (PQntuples(m_batch.get()) < rows) {
            m_lastRows = m_received;
            closeCursor();
        }
    }

    /// Runs the statement as one the server keeps planned for this
    /// connection: prepared at its first run here (again when the values'
    /// types change), then only executed.
    Result runPrepared(const std::vector<ParamValue>& values)
    {
        return withTexts(values, [&](const Bound& bound) {
            for (bool retried = false;; retried = true) {
                const bool fresh = m_plan.empty() || m_planTypes != bound.types;
                if (fresh) {
                    forgetPlan();
                    m_plan = m_conn.nextPlanName();
                    m_planTypes = bound.types;
                }
                bool prepared = !fresh;
                try {
                    return Result(m_conn.callPrepared(m_plan, fresh ? &m_sql : nullptr, bound, prepared));
                } catch (const DatabaseError&) {
                    if (!prepared)
                        m_plan.clear();
                    // Gone from the server, or its plan outdated by a
                    // changed table: prepared anew, once.
                    if (fresh || retried || !m_conn.usable() || !m_conn.failedOnPlan())
                        throw;
                    forgetPlan();
                }
            }
        });
    }

    void forgetPlan()
    {
        if (m_plan.empty())
            return;
        const std::string name = m_plan;
        m_plan.clear();
        m_conn.deallocate(name);
    }

    void describe()
    {
        const PGresult* r = m_batch.get();
        const int n = PQnfields(r);
        m_columns.clear();
        m_kinds.clear();
        for (int c = 0; c < n; ++c) {
            m_columns.push_back({QString::fromUtf8(PQfname(r, c)), fieldType(r, c)});
            m_kinds.push_back(cellKind(PQftype(r, c)));
        }
    }

    void closeCursor()
    {
        if (m_cursor.empty())
            return;
        const std::string name = m_cursor;
        m_cursor.clear();
        try {
            if (m_conn.usable())
                m_conn.closeCursor(name, m_generation);
        } catch (const DatabaseError&) {
            // Gone with a rolled-back transaction: nothing to close. (The
            // cursors' own transaction only read.)
        }
    }

    PostgresConnection& m_conn;
    std::string m_sql;
    std::vector<QString> m_names;
    std::vector<ColumnInfo> m_columns;
    std::vector<CellKind> m_kinds;
    std::string m_cursor;
    quint64 m_generation = 0;
    Result m_batch;
    int m_next = 0;
    qint64 m_changes = 0;
    /// Runs of this statement; from the second on, it runs prepared.
    int m_runs = 0;
    /// Rows of the last run read to its end (-1: not known, or still open).
    qint64 m_received = 0;
    qint64 m_lastRows = -1;
    std::string m_plan;
    std::vector<Oid> m_planTypes;
    bool m_typedText = false;
    std::string m_scratch;
    const Bound m_none{{}};
};

std::unique_ptr<EngineStatement> PostgresConnection::prepare(const std::string& sql,
                                                             const std::vector<std::string>* parameterNames)
{
    if (QString::fromStdString(sql).trimmed().isEmpty())
        return nullptr;
    return std::make_unique<PostgresStatement>(*this, sql, parameterNames);
}

// Where the connection went, for messages: host and port (or the socket
// folder), database, never the password.
QString serverPlace(PGconn* conn, const QString& uri)
{
    const char* host = conn ? PQhost(conn) : nullptr;
    const char* port = conn ? PQport(conn) : nullptr;
    const char* db = conn ? PQdb(conn) : nullptr;
    if (!host || !*host)
        return redactedUri(uri);
    const QString h = QString::fromUtf8(host);
    const QString where = h.startsWith(QLatin1Char('/'))
        ? QStringLiteral("on socket folder %1, port %2").arg(h, QString::fromUtf8(port ? port : ""))
        : QStringLiteral("%1:%2").arg(h, QString::fromUtf8(port ? port : ""));
    return QStringLiteral("%1, database %2").arg(where, QString::fromUtf8(db ? db : ""));
}

} // namespace

// ---------------------------------------------------------------- URIs

namespace {

struct ConninfoOptions {
    PQconninfoOption* options = nullptr;
    explicit ConninfoOptions(const QString& text)
    {
        char* err = nullptr;
        options = PQconninfoParse(text.toUtf8().constData(), &err);
        PQfreemem(err);
    }
    ~ConninfoOptions() { PQconninfoFree(options); }
    ConninfoOptions(const ConninfoOptions&) = delete;
    ConninfoOptions& operator=(const ConninfoOptions&) = delete;
};

bool isUri(const QString& name)
{
    return name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

} // namespace

bool isKeywordConninfo(const QString& name)
{
    // "host=db dbname=erp": a libpq keyword, "=", and a string libpq parses.
    static const QRegularExpression start(QStringLiteral("^\\s*[a-z_]+\\s*="));
    if (isUri(name) || !start.match(name).hasMatch())
        return false;
    return ConninfoOptions(name).options != nullptr;
}

bool uriHoldsPassword(const QString& uri)
{
    ConninfoOptions parsed(uri);
    if (parsed.options) {
        for (PQconninfoOption* o = parsed.options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
                return true;
        return false;
    }
    // Not parsable: judge by the text.
    return redactedUri(uri) != uri || uri.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

QString redactedUri(const QString& uri)
{
    if (!isUri(uri)) {
        // A keyword=value string: rebuilt from what libpq reads, without the
        // password; one libpq cannot read is not shown at all.
        ConninfoOptions parsed(uri);
        if (!parsed.options)
            return QStringLiteral("(a connection string libpq cannot read)");
        QStringList pairs;
        for (PQconninfoOption* o = parsed.options; o->keyword; ++o) {
            if (!o->val || !*o->val || qstrcmp(o->keyword, "password") == 0)
                continue;
            QString v = QString::fromUtf8(o->val);
            if (v.contains(QLatin1Char(' ')) || v.contains(QLatin1Char('\'')) || v.contains(QLatin1Char('\\')))
                v = QLatin1Char('\'')
                    + v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"))
                    + QLatin1Char('\'');
            pairs << QString::fromLatin1(o->keyword) + QLatin1Char('=') + v;
        }
        return pairs.join(QLatin1Char(' '));
    }
    QString s = uri;
    const qsizetype scheme = s.indexOf(QLatin1String("://"));
    const qsizetype start = scheme + 3;
    qsizetype end = s.indexOf(QRegularExpression(QStringLiteral("[/?]")), start);
    if (end < 0)
        end = s.size();
    const qsizetype at = s.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at >= start) {
        const qsizetype colon = s.indexOf(QLatin1Char(':'), start);
        if (colon >= 0 && colon < at)
            s.remove(colon, at - colon);
    }
    static const QRegularExpression password(QStringLiteral("([?&])password=[^&]*&?"),
                                             QRegularExpression::CaseInsensitiveOption);
    s.replace(password, QStringLiteral("\\1"));
    if (s.endsWith(QLatin1Char('?')) || s.endsWith(QLatin1Char('&')))
        s.chop(1);
    return s;
}

namespace {

// One attempt; `password` empty: as libpq finds one (PGPASSWORD, ~/.pgpass).
PGconn* connectOnce(const QByteArray& target, const QByteArray& password)
{
    // The connection string first (expanded: PGHOST, PGPORT, PGUSER,
    // service files and ~/.pgpass fill in what it leaves out); then what
    // this program needs. A timeout of our own only when neither the
    // string nor PGCONNECT_TIMEOUT gives one.
    std::vector<const char*> keys, values;
    bool timeoutGiven = qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT");
    {
        ConninfoOptions parsed(QString::fromUtf8(target));
        for (PQconninfoOption* o = parsed.options; o && o->keyword; ++o)
            if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val && *o->val)
                timeoutGiven = true;
    }
    if (!timeoutGiven) {
        keys.push_back("connect_timeout");
        values.push_back("10");
    }
    keys.push_back("dbname");
    values.push_back(target.constData());
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back("fallback_application_name");
    values.push_back("vargo");
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectdbParams(keys.data(), values.data(), 1);
}

} // namespace

std::unique_ptr<EngineConnection> openPostgres(const Connection::Options& options)
{
    const QString shown = redactedUri(options.path);
    if (uriHoldsPassword(options.path))
        throw DatabaseError(QStringLiteral("The database address %1 holds a password. Passwords never go on the "
                                           "command line or into a database address: put it in ~/.pgpass, in the "
                                           "file PGPASSFILE names, or in the installation settings (password)")
                                .arg(shown),
                            0, DatabaseError::Kind::Connection);
    const QByteArray target = options.path.toUtf8();
    // ~/.pgpass (or PGPASSWORD) first, as for psql; the installation's
    // password only when the server asked for one and libpq had none.
    PGconn* conn = connectOnce(target, {});
    if (conn && PQstatus(conn) != CONNECTION_OK && PQconnectionNeedsPassword(conn) && !options.password.isEmpty()) {
        PQfinish(conn);
        conn = connectOnce(target, options.password.toUtf8());
    }
    if (!conn)
        throw DatabaseError(QStringLiteral("Cannot connect to the database server %1: out of memory").arg(shown), 0,
                            DatabaseError::Kind::Connection);
    if (PQstatus(conn) != CONNECTION_OK) {
        QString cause = collapse(PQerrorMessage(conn));
        // libpq starts with where it tried ("connection to server on socket
        // ... failed:"); the place is said once, in our words.
        static const QRegularExpression where(QStringLiteral("^connection to server .*? failed: (FATAL: )?"));
        cause.remove(where);
        if (cause.contains(QLatin1String("no password supplied")))
            cause += QStringLiteral(" (the server asks for a password: put it in ~/.pgpass, in the file PGPASSFILE "
                                    "names, or in the installation settings)");
        QString place = serverPlace(conn, options.path);
        const char* db = PQdb(conn);
        if (!place.contains(QLatin1String(", database ")))
            place += QStringLiteral(", database %1").arg(QString::fromUtf8(db && *db ? db : "(default)"));
        PQfinish(conn);
        throw DatabaseError(QStringLiteral("Cannot connect to the database server %1: %2").arg(place, cause), 0,
                            DatabaseError::Kind::Connection);
    }
    const QString place = serverPlace(conn, options.path);
    auto engine = std::make_unique<PostgresConnection>(conn, shown, place);
    engine->setLockTimeout(std::max(0, options.lockTimeoutMs), QString::fromUtf8(PQuser(conn)));
    // Dates, numbers and string literals as this engine reads and writes
    // them, whatever the server's, the database's or the role's defaults
    // are; and no statement waits without end for another session's lock.
    engine->exec("SET DateStyle = ISO, YMD; SET IntervalStyle = postgres; SET extra_float_digits = 1; "
                 "SET standard_conforming_strings = on; SET client_encoding = 'UTF8'; SET lock_timeout = "
                 + std::to_string(engine->lockTimeout()));
    return engine;
}

} // namespace vargo::db::detail
