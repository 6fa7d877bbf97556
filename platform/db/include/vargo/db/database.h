#pragma once
// The database component: a named entry point for queries that either opens a
// connection of its own from its parameter list or adopts a connection that
// somebody else opened (the host program's).

#include "vargo/db/connection.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vargo::db {

class DataSet;

class Database {
public:
    enum class State { Closed, Own, Adopted };

    explicit Database(Session& session = Session::defaultSession());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Session& session() const { return *m_session; }

    /// Queries name their database; names match without regard to case.
    QString databaseName() const { return m_name; }
    void setDatabaseName(const QString& name) { m_name = name; }
    void setDriverName(const QString& name) { m_driver = name; }

    /// Driver parameters, one "NAME=value" line each. Refused while open.
    QStringList params() const { return m_params; }
    void setParams(const QStringList& lines);
    /// Replaces the list with the lines of `text` (CR LF or LF separated).
    void setParamsText(const QString& text);
    /// Value of the first line whose name matches without regard to case;
    /// empty when there is none.
    QString paramValue(const QString& name) const;

    /// Opens a connection of its own from the parameter list ("SERVER NAME"
    /// is the database file, "USER NAME" the session user) and runs
    /// `afterConnect`. Does nothing when already connected.
    void open();
    /// Disconnects every dataset, then closes an own connection or drops an
    /// adopted one (the owner's connection stays open).
    void close();
    bool connected() const { return m_state != State::Closed; }
    State state() const { return m_state; }

    /// The connection in use, or null when closed.
    Connection* handle() const { return m_conn; }
    /// Adopts `h` (after closing whatever was open); null just closes.
    /// Refuses a handle that is not a live connection or that belongs to
    /// another session. Adopting never runs `afterConnect`.
    void setHandle(Connection* h);
    /// The connection, opening one of its own first when closed.
    Connection& connection();

    /// Runs after the component opened a connection of its own.
    std::function<void(Database&)> afterConnect;

    void closeDataSets();

private:
    friend class DataSet;
    void attach(DataSet* ds);
    void detach(DataSet* ds);

    Session* m_session;
    QString m_name;
    QString m_driver;
    QStringList m_params;
    State m_state = State::Closed;
    Connection* m_conn = nullptr;
    std::unique_ptr<Connection> m_own;
    std::vector<DataSet*> m_dataSets;
};

} // namespace vargo::db
