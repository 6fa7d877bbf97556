#pragma once
// Server tests run on the throwaway cluster of scripts/pg-test-cluster (the
// CTest fixture vargo_pg starts it and puts its URI in VARGO_TEST_PG: the
// superuser postgres on the database postgres, over the cluster's private
// socket). Each test works in a database of its own (TestDatabase), so the
// suites run in parallel.
//
// A test starts with VARGO_REQUIRE_PG(): it fails when the server does not
// answer, and skips (saying so) only when VARGO_NO_PG=1 is set.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace pgtest {

/// libpq URI of the cluster's superuser on the postgres database.
inline std::string serverUri()
{
    const char* env = std::getenv("VARGO_TEST_PG");
    return env ? std::string(env) : std::string();
}

/// `base` with its database name (the URI's path) replaced by `database`;
/// when `user` is given, its user parameter replaced too.
inline std::string uriFor(const std::string& base, const std::string& database, const std::string& user = {})
{
    const std::string scheme = "postgresql://";
    std::string rest = base.substr(base.find("://") + 3);
    const auto slash = rest.find('/');
    const auto query = rest.find('?');
    const std::string authority = rest.substr(0, slash == std::string::npos ? query : slash);
    std::string params = query == std::string::npos ? std::string() : rest.substr(query + 1);
    if (!user.empty()) {
        std::string kept;
        size_t start = 0;
        while (start <= params.size()) {
            const auto amp = params.find('&', start);
            const std::string item = params.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            if (!item.empty() && item.rfind("user=", 0) != 0)
                kept += (kept.empty() ? "" : "&") + item;
            if (amp == std::string::npos)
                break;
            start = amp + 1;
        }
        params = kept + (kept.empty() ? "" : "&") + "user=" + user;
    }
    return scheme + authority + "/" + database + (params.empty() ? "" : "?" + params);
}

using ConnPtr = std::unique_ptr<PGconn, decltype(&PQfinish)>;

inline ConnPtr connect(const std::string& uri)
{
    return ConnPtr(PQconnectdb(uri.c_str()), &PQfinish);
}

/// Runs SQL on `conn`; throws with the server's message when it fails.
inline void exec(PGconn* conn, const std::string& sql)
{
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, sql.c_str()), &PQclear);
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQerrorMessage(conn));
}

/// Empty string when the server answers, else why not.
inline std::string serverProblem()
{
    const std::string uri = serverUri();
    if (uri.empty())
        return "VARGO_TEST_PG is not set (ctest sets it; see scripts/pg-test-cluster)";
    auto conn = connect(uri);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        return "the test server does not answer at " + uri + ": " + PQerrorMessage(conn.get());
    return {};
}

inline bool serverSkipped()
{
    const char* no = std::getenv("VARGO_NO_PG");
    return no && std::string(no) == "1";
}

/// A database of its own for one test, created empty and dropped (with any
/// sessions still on it) when the object goes.
class TestDatabase {
public:
    TestDatabase()
    {
        static std::atomic<int> counter{0};
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        m_name
            = "vargo_t_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(now % 1000000);
        auto admin = connect(serverUri());
        if (PQstatus(admin.get()) != CONNECTION_OK)
            throw std::runtime_error(std::string("test server: ") + PQerrorMessage(admin.get()));
        exec(admin.get(), "CREATE DATABASE " + m_name + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
    }
    ~TestDatabase()
    {
        auto admin = connect(serverUri());
        if (PQstatus(admin.get()) == CONNECTION_OK) {
            try {
                exec(admin.get(), "DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
            } catch (const std::exception&) {
                // the cluster goes at the end of the run anyway
            }
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& name() const { return m_name; }
    /// URI of this database as the superuser (or as `user`).
    std::string uri(const std::string& user = {}) const { return uriFor(serverUri(), m_name, user); }

private:
    std::string m_name;
};

} // namespace pgtest

#define VARGO_REQUIRE_PG()                                                                                                  \
    do {                                                                                                                    \
        const std::string problem_ = pgtest::serverProblem();                                                               \
        if (!problem_.empty()) {                                                                                            \
            if (pgtest::serverSkipped())                                                                                    \
                GTEST_SKIP() << "VARGO_NO_PG=1: " << problem_;                                                              \
            FAIL() << problem_;                                                                                             \
        }                                                                                                                   \
    } while (0)
