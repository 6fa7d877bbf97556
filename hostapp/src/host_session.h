#pragma once
// The host's side of the hand-over: its own connection, the session
// parameter rows it writes, and the DBSync call.

#include "library_loader.h"
#include "vargo/db/connection.h"
#include "vargo/db/database.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <memory>
#include <optional>

struct HostOptions {
    QString databasePath; ///< a database file or a PostgreSQL URI (without password)
    int language = 1; ///< 1 Portuguese, 2 Spanish, 3 English
    std::optional<int> company; ///< --company; else the installation's default, else the user's first
};

/// A company the session user may work for: code and legal name.
using CompanyEntry = QPair<int, QString>;

class HostSession {
public:
    /// Opens the host's connection and loads the library.
    explicit HostSession(const HostOptions& options);
    ~HostSession();

    /// Chooses the session company, writes the hand-over rows in a
    /// transaction of the host's connection, makes the company current on the
    /// connection and calls DBSync with it (the library sees the uncommitted
    /// rows), then commits: no lock outlives the hand-over.
    void connectLibrary();

    /// The companies the session user may work for, by code.
    QList<CompanyEntry> permittedCompanies();
    /// Makes `code` the session's current company on the host's connection
    /// (the library shares it, so every look-up and window follows). Throws
    /// std::invalid_argument when the user may not work for that company.
    void setCompany(int code);
    /// The current company; empty when the user may work for none.
    std::optional<int> company() const { return m_company; }
    /// The current company, or a runtime_error saying that none could be chosen.
    int requireCompany() const;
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
    std::optional<int> chooseCompany();
    bool mayUseCompany(int code);

    HostOptions m_options;
    std::optional<int> m_company;
    QString m_settingsCompany;
    std::unique_ptr<vargo::db::Connection> m_connection;
    vargo::db::Database m_hostDatabase;
    std::unique_ptr<LibraryLoader> m_library;
};
