#include "host_session.h"

#include "cli_numbers.h"

#include "jobs.h"
#include "vargo/app/settings.h"
#include "vargo/db/query.h"
#include "vargo/engine/engine.h"

#include <QFileInfo>
#include <QtGlobal>
#include <stdexcept>

HostSession::HostSession(const HostOptions& options) : m_options(options)
{
    const vargo::app::InstallationSettings settings = vargo::app::InstallationSettings::load();
    vargo::db::Connection::Options o;
    o.path = options.databasePath;
    // On a server the session user is the login role; the password, if the
    // server wants one and ~/.pgpass has none, is the installation's.
    o.userName
        = settings.userName.isEmpty() ? qEnvironmentVariable("USER", QStringLiteral("VARGO")).toUpper() : settings.userName;
    o.password = settings.password;
    if (!settings.lockTimeout.isEmpty()) {
        // Whole seconds a server statement waits for another session's lock; 0: without end.
        if (!isAsciiDigits(settings.lockTimeout) || settings.lockTimeout.size() > 6)
            throw std::runtime_error(
                QStringLiteral("The installation setting lock_timeout must be whole seconds (0 to 999999), got \"%1\"")
                    .arg(settings.lockTimeout)
                    .toStdString());
        o.lockTimeoutMs = settings.lockTimeout.toInt() * 1000;
    }
    m_settingsCompany = settings.defaultCompany;
    m_connection = vargo::db::Session::defaultSession().openConnection(o);
    if (!vargo::engine::isVargoDatabase(*m_connection))
        throw std::runtime_error(QStringLiteral("%1 is not a Vargo database (no session table)")
                                     .arg(vargo::db::Connection::isServerUri(options.databasePath)
                                              ? m_connection->displayName()
                                              : options.databasePath)
                                     .toStdString());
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
    m_library.reset(); // LibExit, then unload
    m_hostDatabase.close();
}

QStringList HostSession::handOverParams() const
{
    return {
        QStringLiteral("SERVER NAME=")
            + (vargo::db::Connection::isServerUri(m_options.databasePath)
                   ? m_options.databasePath
                   : QFileInfo(m_options.databasePath).absoluteFilePath()),
        QStringLiteral("USER NAME=") + m_connection->userName(),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LANGUAGE=") + QString::number(m_options.language),
        // The library's own connection starts in this company; with none
        // chosen it takes its own default.
        QStringLiteral("DEFAULT COMPANY=") + (m_company ? QString::number(*m_company) : QString()),
    };
}

void HostSession::connectLibrary()
{
    m_company = chooseCompany();
    // The hand-over rows go to this connection's private session table, in a
    // transaction that lasts only as long as the hand-over: the library sees
    // the uncommitted rows through the adopted connection and deletes them.
    if (!m_connection->inTransaction())
        m_connection->startTransaction();
    try {
        vargo::db::Query q(QStringLiteral("Host_Base"));
        q.sql().add(
            QStringLiteral("insert into vargo.vargo_session (name, c_value, n_value) values (:name, :valor, :ordem)"));
        int order = 0;
        for (const QString& line : handOverParams()) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            q.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + line.left(eq));
            q.paramByName(QStringLiteral("valor")).setAsString(line.mid(eq + 1));
            q.paramByName(QStringLiteral("ordem")).setAsFloat(++order);
            q.execSQL();
        }
        // The library adopts this connection as it is: the current company is
        // the host's to set, before the library reads anything.
        if (m_company)
            setCompany(*m_company);
        m_library->DBSync(nullptr, m_connection.get(), nullptr);
        m_connection->commit();
    } catch (...) {
        try {
            rollback();
        } catch (...) {
            // The hand-over's own error is the one to report.
        }
        throw;
    }
}

bool HostSession::mayUseCompany(int code)
{
    vargo::db::Query q(QStringLiteral("Host_Base"));
    q.sql().add(QStringLiteral("SELECT COUNT(*) AS N FROM VARGO.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(code);
    q.open();
    return q.fieldByName(QStringLiteral("N")).asFloat() > 0;
}

QList<CompanyEntry> HostSession::permittedCompanies()
{
    vargo::db::Query q(QStringLiteral("Host_Base"));
    q.sql().add(QStringLiteral("SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL FROM VARGO_FIS.EMPRESA E"));
    q.sql().add(QStringLiteral(" WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM VARGO.EMPRESAS_PERMITIDAS P)"));
    q.sql().add(QStringLiteral(" ORDER BY E.CODIGO_EMPRESA"));
    QList<CompanyEntry> list;
    for (q.open(); !q.eof(); q.next())
        list.append({int(q.field(0).asInteger()), q.field(1).asString()});
    return list;
}

std::optional<int> HostSession::chooseCompany()
{
    const auto check = [this](int code, const QString& from) {
        if (!mayUseCompany(code))
            throw std::invalid_argument(QStringLiteral("company %1 (%2) is not a company user %3 may work for")
                                            .arg(QString::number(code), from, m_connection->userName())
                                            .toStdString());
        return code;
    };
    if (m_options.company)
        return check(*m_options.company, QStringLiteral("--company"));
    if (!m_settingsCompany.isEmpty()) {
        const QString from = QStringLiteral("default company of the installation settings");
        int code = 0;
        try {
            code = asciiCode(m_settingsCompany, from);
        } catch (const std::invalid_argument& e) {
            throw std::runtime_error(e.what());
        }
        return check(code, from);
    }
    const QList<CompanyEntry> permitted = permittedCompanies();
    if (permitted.isEmpty())
        return std::nullopt;
    return permitted.first().first;
}

void HostSession::setCompany(int code)
{
    if (!mayUseCompany(code))
        throw std::invalid_argument(QStringLiteral("company %1 is not a company user %2 may work for")
                                        .arg(QString::number(code), m_connection->userName())
                                        .toStdString());
    vargo::db::Query q(QStringLiteral("Host_Base"));
    q.sql().add(QStringLiteral("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(code);
    q.execSQL();
    m_company = code;
}

int HostSession::requireCompany() const
{
    if (!m_company)
        throw std::runtime_error(QStringLiteral("user %1 may work for no company: ask for a company to be granted")
                                     .arg(m_connection->userName())
                                     .toStdString());
    return *m_company;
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
