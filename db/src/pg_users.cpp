// The user jobs' side of the server: calls of the database's user routines,
// every value bound, the password turned into a SCRAM verifier here.

#include "vargo/dbserver/pg_server.h"

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace vargo::dbserver {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The server's message without libpq's "ERROR:  " and its later lines.
std::string reason(const char* message)
{
    std::string s = message ? message : "";
    const size_t nl = s.find('\n');
    if (nl != std::string::npos)
        s.resize(nl);
    for (const char* prefix : {"ERROR:  ", "FATAL:  "})
        if (s.rfind(prefix, 0) == 0)
            s.erase(0, std::char_traits<char>::length(prefix));
    return s;
}

Result call(PGconn* c, const char* sql, std::initializer_list<const char*> params)
{
    std::vector<const char*> values(params);
    Result r(PQexecParams(c, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0), &PQclear);
    const ExecStatusType st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(reason(PQresultErrorMessage(r.get())));
    return r;
}

std::string lower(std::string s)
{
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return s;
}

} // namespace

void addServerUser(PGconn* c, const std::string& login, const std::string& password, bool admin,
                   const std::string& companies)
{
    if (password.empty())
        throw std::runtime_error("a login needs a password");
    char* verifier = PQencryptPasswordConn(c, password.c_str(), lower(login).c_str(), "scram-sha-256");
    if (!verifier)
        throw std::runtime_error("cannot encrypt the password: " + reason(PQerrorMessage(c)));
    const std::string v = verifier;
    PQfreemem(verifier);
    call(c, "SELECT \"VARGO\".\"USER_ADD\"($1, $2, $3::boolean, $4)",
         {login.c_str(), v.c_str(), admin ? "true" : "false", companies.c_str()});
}

void grantServerUser(PGconn* c, const std::string& login, const std::string& companies)
{
    call(c, "SELECT \"VARGO\".\"USER_GRANT\"($1, $2)", {login.c_str(), companies.c_str()});
}

void removeServerUser(PGconn* c, const std::string& login)
{
    call(c, "SELECT \"VARGO\".\"USER_REMOVE\"($1)", {login.c_str()});
}

std::vector<ServerUser> serverUsers(PGconn* c)
{
    Result r = call(c, "SELECT \"LOGIN\", \"GRUPO\", \"EMPRESAS\" FROM \"VARGO\".\"USER_LIST\"()", {});
    std::vector<ServerUser> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1), PQgetvalue(r.get(), i, 2)});
    return out;
}

} // namespace vargo::dbserver
