/*
 * Gives a database component its connection, either opened from its parameter lines or adopted
 * from outside, and keeps the list of datasets attached to it. m_conn is the connection in use,
 * and m_own is filled only when the component opened it, so close() destroys an own connection but
 * merely lets go of an adopted one. Datasets are closed before the connection goes.
 */
#include "vargo/db/database.h"
#include "vargo/db/dataset.h"

#include <algorithm>

namespace vargo::db {

namespace {
const QString kOpenDatabase = QStringLiteral("Cannot perform this operation on an open database");
}

Database::Database(Session& session) : m_session(&session)
{
    m_session->registerDatabase(this);
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
        // Closing only finalizes statements; nothing useful to report here.
    }
    m_session->unregisterDatabase(this);
}

void Database::setParams(const QStringList& lines)
{
    if (connected())
        throw DatabaseError(kOpenDatabase);
    m_params = lines;
}

void Database::setParamsText(const QString& text)
{
    QString t = text;
    // Pairs are replaced before lone carriage returns, else each pair would become two breaks and
    // add an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // The text ends with a line break, which yields no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setParams(lines);
}

QString Database::paramValue(const QString& name) const
{
    // The first matching line wins, and the split is at its first '=', so "SERVER NAME=a=b" gives
    // "a=b". A line without '=' reads like a missing one.
    for (const QString& line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return {};
}

void Database::open()
{
    if (connected())
        return;
    Connection::Options options;
    options.path = paramValue(QStringLiteral("SERVER NAME"));
    options.userName = paramValue(QStringLiteral("USER NAME"));
    options.password = paramValue(QStringLiteral("PASSWORD"));
    if (options.path.isEmpty())
        throw DatabaseError(QStringLiteral("Database %1: no SERVER NAME in its parameters").arg(m_name));
    m_own = m_session->openConnection(options);
    m_conn = m_own.get();
    // The connection and state are set before the hook runs, so that the hook can already work
    // through this component.
    m_state = State::Own;
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            // A failed after-connect leaves the component closed, as if the
            // connection had never opened; the error goes to whoever opened it.
            m_conn = nullptr;
            m_own.reset();
            m_state = State::Closed;
            throw;
        }
    }
}

void Database::close()
{
    closeDataSets();
    m_conn = nullptr;
    m_own.reset();
    m_state = State::Closed;
}

void Database::setHandle(Connection* h)
{
    // isLive() must come first, since session() dereferences the handle. Both checks precede
    // close(), so a refused handle leaves the present connection as it was.
    if (h && !Connection::isLive(h))
        throw DatabaseError(QStringLiteral("Invalid database handle"));
    if (h && &h->session() != m_session)
        throw DatabaseError(QStringLiteral("Database handle owned by a different session"));
    close();
    if (!h)
        return;
    m_conn = h;
    m_state = State::Adopted;
}

Connection& Database::connection()
{
    // Opens on demand, so the first use may throw what open() throws; after it m_conn is set.
    open();
    return *m_conn;
}

void Database::closeDataSets()
{
    // close() detaches, so work on a copy.
    const std::vector<DataSet*> sets = m_dataSets;
    for (DataSet* ds : sets)
        ds->close();
    m_dataSets.clear();
}

void Database::attach(DataSet* ds)
{
    if (std::find(m_dataSets.begin(), m_dataSets.end(), ds) == m_dataSets.end())
        m_dataSets.push_back(ds);
}

void Database::detach(DataSet* ds)
{
    m_dataSets.erase(std::remove(m_dataSets.begin(), m_dataSets.end(), ds), m_dataSets.end());
}

} // namespace vargo::db
