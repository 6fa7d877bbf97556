#pragma once
// Server tests run on a throwaway PostgreSQL cluster whose superuser URI (on
// its `postgres` database) is in VARGO_TEST_PG. Each test makes a database of
// its own with a unique name (PgDatabase), so test programs run in parallel;
// it is dropped when the test ends.
//
// A test starts with VARGO_REQUIRE_PG(): it skips, saying why, when
// VARGO_TEST_PG is not set.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>

namespace pgtest {

inline QString adminUri()
{
    return qEnvironmentVariable("VARGO_TEST_PG");
}

/// The options of a URI (only those it states), by keyword.
inline std::map<std::string, std::string> uriOptions(const QString& uri)
{
    std::map<std::string, std::string> out;
    char* err = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &err);
    if (!options) {
        const std::string msg = err ? err : "cannot parse";
        PQfreemem(err);
        throw std::runtime_error("VARGO_TEST_PG: " + msg);
    }
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val)
            out[o->keyword] = o->val;
    PQconninfoFree(options);
    return out;
}

/// A URI for database `db` on the test cluster, as `user` (the cluster's
/// superuser when empty), every other option of VARGO_TEST_PG kept.
inline QString uriFor(const QString& db, const QString& user = {})
{
    auto options = uriOptions(adminUri());
    options.erase("dbname");
    if (!user.isEmpty())
        options["user"] = user.toStdString();
    QString uri = QStringLiteral("postgresql:///") + QString::fromUtf8(QUrl::toPercentEncoding(db));
    char sep = '?';
    for (const auto& [key, value] : options) {
        uri += QLatin1Char(sep) + QString::fromStdString(key) + QLatin1Char('=')
            + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(value)));
        sep = '&';
    }
    return uri;
}

/// Runs SQL as the cluster's superuser on its `postgres` database.
inline void admin(const QString& sql, const QString& db = QStringLiteral("postgres"))
{
    PGconn* c = PQconnectdb(uriFor(db).toUtf8().constData());
    std::string err;
    if (PQstatus(c) != CONNECTION_OK) {
        err = PQerrorMessage(c);
    } else {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            err = PQresultErrorMessage(r);
        PQclear(r);
    }
    PQfinish(c);
    if (!err.empty())
        throw std::runtime_error(sql.toStdString() + ": " + err);
}

/// A database of its own on the test cluster, dropped at the end.
class PgDatabase {
public:
    PgDatabase()
    {
        static std::atomic<int> counter{0};
        m_name = QStringLiteral("vargo_test_%1_%2").arg(::getpid()).arg(++counter);
        admin(QStringLiteral("CREATE DATABASE %1").arg(m_name));
    }
    ~PgDatabase()
    {
        try {
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    QString name() const { return m_name; }
    /// The URI of this database, as the superuser or as `user`.
    QString uri(const QString& user = {}) const { return uriFor(m_name, user); }
    void exec(const QString& sql) const { admin(sql, m_name); }

private:
    QString m_name;
};

} // namespace pgtest

#define VARGO_REQUIRE_PG()                                                                                                  \
    do {                                                                                                                    \
        if (pgtest::adminUri().isEmpty())                                                                                   \
            GTEST_SKIP() << "VARGO_TEST_PG is not set (no test cluster; scripts/pg-test-cluster starts one)";               \
    } while (0)
