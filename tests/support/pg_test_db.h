#pragma once
// A database of its own on the throwaway PostgreSQL cluster of the test run:
// VARGO_TEST_PG is a libpq URI with superuser rights on the cluster's
// "postgres" database. The database gets a unique name and is dropped again
// at the end. Link libpq (PostgreSQL::PostgreSQL).

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace pgtest {

// The cluster's URI, or empty when the run has no server (tests then skip).
inline std::string clusterUri()
{
    const char* uri = std::getenv("VARGO_TEST_PG");
    return uri ? uri : "";
}

// Runs sql (one or more statements) on conn; throws with the server's message.
inline void exec(PGconn* conn, const std::string& sql)
{
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("PostgreSQL: " + msg + "in: " + sql.substr(0, 400));
    }
    PQclear(r);
}

inline PGconn* connect(const std::string& conninfo)
{
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect to the test server: " + msg);
    }
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    return c;
}

// "postgresql://.../postgres?x" with the database name replaced.
inline std::string withDatabase(const std::string& uri, const std::string& name)
{
    const size_t scheme = uri.find("://");
    const size_t query = uri.find('?', scheme == std::string::npos ? 0 : scheme + 3);
    const std::string head = uri.substr(0, query == std::string::npos ? uri.size() : query);
    const std::string tail = query == std::string::npos ? "" : uri.substr(query);
    const size_t slash = head.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return (slash == std::string::npos ? head : head.substr(0, slash)) + "/" + name + tail;
}

class Database {
public:
    // prefix names the test (letters, digits, "_").
    explicit Database(const std::string& prefix)
    {
        static std::atomic<int> counter{0};
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        m_name = prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(now % 1000000000) + "_"
            + std::to_string(counter++);
        PGconn* admin = connect(clusterUri());
        try {
            exec(admin, "CREATE DATABASE \"" + m_name + "\" ENCODING 'UTF8' TEMPLATE template0");
        } catch (...) {
            PQfinish(admin);
            throw;
        }
        PQfinish(admin);
        m_uri = withDatabase(clusterUri(), m_name);
    }
    ~Database()
    {
        PGconn* admin = PQconnectdb(clusterUri().c_str());
        if (PQstatus(admin) == CONNECTION_OK) {
            PGresult* r = PQexec(admin, ("DROP DATABASE IF EXISTS \"" + m_name + "\" WITH (FORCE)").c_str());
            PQclear(r);
        }
        PQfinish(admin);
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& name() const { return m_name; }
    // libpq URI of this database with the cluster's superuser.
    const std::string& uri() const { return m_uri; }

private:
    std::string m_name;
    std::string m_uri;
};

} // namespace pgtest
