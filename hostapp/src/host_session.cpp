#include "host_session.h"

#include "vargo/app/settings.h"
#include "vargo/db/query.h"

#include <QFileInfo>
#include <QtGlobal>

HostSession::HostSession(const HostOptions& options) : m_options(options)
{
    const vargo::app::InstallationSettings settings = vargo::app::InstallationSettings::load();
    vargo::db::Connection::Options o;
    o.path = options.databasePath;
    o.userName = settings.userName.isEmpty() ? qEnvironmentVariable("USER", QStringLiteral("VARGO")).toUpper()
                                             : settings.userName;
    m_connection = vargo::db::Session::defaultSession().openConnection(o);
    m_hostDatabase.setDatabaseName(QStringLiteral("Host_Base"));
    m_hostDatabase.setHandle(m_connection.get());
    m_library = std::make_unique<LibraryLoader>();
}

HostSession::~HostSession()
{
    try {
        if (m_connection->inTransaction())
            m_connection->rollback();
    } catch (...) {
    }
    m_library.reset();   // LibExit, then unload
    m_hostDatabase.close();
}

QStringList HostSession::handOverParams() const
{
    return {
        QStringLiteral("SERVER NAME=") + QFileInfo(m_options.databasePath).absoluteFilePath(),
        QStringLiteral("USER NAME=") + m_connection->userName(),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LANGUAGE=") + QString::number(m_options.language),
        QStringLiteral("DEFAULT COMPANY=") + QString::number(m_options.defaultCompany),
    };
}

void HostSession::connectLibrary()
{
    if (!m_connection->inTransaction())
        m_connection->startTransaction();
    vargo::db::Query q(QStringLiteral("Host_Base"));
    q.sql().add(QStringLiteral("insert into vargo.vargo_session (name, c_value, n_value) values (:name, :valor, :ordem)"));
    int order = 0;
    for (const QString& line : handOverParams()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        q.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + line.left(eq));
        q.paramByName(QStringLiteral("valor")).setAsString(line.mid(eq + 1));
        q.paramByName(QStringLiteral("ordem")).setAsFloat(++order);
        q.execSQL();
    }
    m_library->DBSync(nullptr, m_connection.get(), nullptr);
}

void HostSession::commit()
{
    if (m_connection->inTransaction())
        m_connection->commit();
}

void HostSession::rollback()
{
    if (m_connection->inTransaction())
        m_connection->rollback();
}
