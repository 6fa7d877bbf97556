#include "support.h"

#include <charconv>
#include <stdexcept>

namespace oratest {

double days(int y, int m, int d, int hh, int mi, int ss)
{
    // Civil date to days since 1970-01-01, then to the 1899-12-30 epoch.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long unixDays = era * 146097 + long(doe) - 719468;
    return double(unixDays + 25569) + (hh * 3600 + mi * 60 + ss) / 86400.0;
}

Db::Db()
{
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
        throw std::runtime_error("cannot open SQLite");
    m_state.userName = "JOAO";
    vargo::ora::installRuntime(m_db, &m_state);
}

Db::~Db()
{
    sqlite3_close(m_db);
}

void Db::exec(const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error("fixture SQL failed: " + msg + "\n" + sql);
    }
}

Rows Db::oracle(const std::string& oracleSql, const Binds& binds)
{
    const auto& t = m_translator.translate(oracleSql);
    Rows rows;
    for (const std::string& s : t.statements)
        rows = run(s, binds);
    return rows;
}

Rows Db::sqlite(const std::string& sql, const Binds& binds)
{
    return run(sql, binds);
}

Rows Db::run(const std::string& sql, const Binds& binds)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(m_db) + "\n" + sql);
    for (const auto& [name, value] : binds) {
        const int idx = sqlite3_bind_parameter_index(st, name.c_str());
        if (idx == 0)
            continue;
        if (std::holds_alternative<long long>(value))
            sqlite3_bind_int64(st, idx, std::get<long long>(value));
        else if (std::holds_alternative<double>(value))
            sqlite3_bind_double(st, idx, std::get<double>(value));
        else if (std::holds_alternative<Day>(value))
            sqlite3_bind_double(st, idx, std::get<Day>(value).days);
        else if (std::holds_alternative<std::string>(value))
            sqlite3_bind_text(st, idx, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
    }
    m_columns.clear();
    for (int i = 0; i < sqlite3_column_count(st); ++i)
        m_columns.push_back(sqlite3_column_name(st, i));
    Rows rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                row.push_back("NULL");
                break;
            case SQLITE_INTEGER:
                row.push_back(std::to_string(sqlite3_column_int64(st, i)));
                break;
            case SQLITE_FLOAT: {
                char buf[64];
                auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(st, i));
                std::string s(buf, r.ptr);
                if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
                    s.resize(s.size() - 2);
                row.push_back(s);
                break;
            }
            default:
                row.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            }
        }
        rows.push_back(std::move(row));
    }
    const std::string err = sqlite3_errmsg(m_db);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error("step failed: " + err + "\n" + sql);
    return rows;
}

std::string render(const Rows& rows)
{
    std::string s;
    for (const Row& r : rows) {
        s += '[';
        for (size_t i = 0; i < r.size(); ++i) {
            if (i)
                s += '|';
            s += r[i];
        }
        s += "]\n";
    }
    return s;
}

} // namespace oratest
