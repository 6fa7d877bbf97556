#pragma once
// The host's side of the hand-over: its own connection, the session
// parameter rows it writes, and the DBSync call.

#include "library_loader.h"
#include "vargo/db/connection.h"
#include "vargo/db/database.h"

#include <QStringList>
#include <memory>

struct HostOptions {
    QString databasePath;
    int language = 1;          ///< 1 Portuguese, 2 Spanish, 3 English
    double defaultCompany = 1;
};

class HostSession {
public:
    /// Opens the host's connection and loads the library.
    explicit HostSession(const HostOptions& options);
    ~HostSession();

    /// Writes the hand-over rows in an open transaction of the host's
    /// connection and calls DBSync with the connection. The transaction stays
    /// open (the library sees the uncommitted rows); commit() ends it.
    void connectLibrary();
    void commit();
    void rollback();

    vargo::db::Connection& connection() { return *m_connection; }
    LibraryLoader& library() { return *m_library; }
    const HostOptions& options() const { return m_options; }

    /// The name=value lines the host hands over (identity and driver
    /// settings; no password: the embedded engine needs none, and a secret
    /// has no business in a table).
    QStringList handOverParams() const;

private:
    HostOptions m_options;
    std::unique_ptr<vargo::db::Connection> m_connection;
    vargo::db::Database m_hostDatabase;
    std::unique_ptr<LibraryLoader> m_library;
};
