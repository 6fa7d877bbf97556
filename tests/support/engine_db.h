#pragma once
// A real database file with the host schema on the embedded engine, and the
// "Data_Base" component adopting a connection to it: what the library's code
// runs on inside the host. Link vargo_engine, vargo_dbserver and vargo_db.

#include "vargo/db/database.h"
#include "vargo/db/query.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/engine/engine.h"

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

class EngineDb {
public:
    /// `userName` is the session user (Oracle's USER).
    explicit EngineDb(const QString& userName = QStringLiteral("VENDAS1"), bool withDemo = false)
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary directory");
        m_path = m_dir.filePath(QStringLiteral("vargo.db"));
        vargo::engine::EngineConfig cfg;
        cfg.rolePassword = QStringLiteral("SENHADETESTE");
        vargo::engine::installEmbeddedEngine(cfg);
        if (withDemo)
            vargo::dbserver::generateDemo(m_path.toStdString(), 1, 20251);
        vargo::db::Connection::Options o;
        o.path = m_path;
        o.userName = userName;
        o.create = true;
        m_conn = vargo::db::Session::defaultSession().openConnection(o);
        if (!withDemo)
            vargo::dbserver::createSchema(m_conn->native());
        m_db = std::make_unique<vargo::db::Database>();
        m_db->setDatabaseName(vargo::db::kLibraryDatabase);
        m_db->setHandle(m_conn.get());
    }
    ~EngineDb()
    {
        m_db.reset();
        m_conn.reset();
    }

    /// Runs Oracle-dialect SQL through the engine (for fixtures).
    void exec(const QString& sql)
    {
        vargo::db::Query q(vargo::db::kLibraryDatabase);
        q.sql().setText(sql);
        q.execSQL();
    }

    QString path() const { return m_path; }
    vargo::db::Connection& connection() { return *m_conn; }
    vargo::db::Database& database() { return *m_db; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<vargo::db::Connection> m_conn;
    std::unique_ptr<vargo::db::Database> m_db;
};
