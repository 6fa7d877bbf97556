#include "U_Datamodule_Library.h"

#include "vargo/app/settings.h"
#include "vargo/db/connection.h"
#include "vargo/db/engine.h"
#include "vargo/db/query.h"
#include "vargo/db/scram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

using vargo::db::DatabaseError;
using vargo::db::Query;

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// Driver settings the component carries until the first hand-over replaces
// them. The connection identity is not among them: it is installation
// configuration and is read when an own connection is opened.
// A function, not a namespace-scope object: the data module is created while
// the library loads, possibly before this file's static objects exist.
QStringList initialParams()
{
    return {
        QStringLiteral("NET PROTOCOL=TNS"),      QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),   QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),     QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),  QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),       QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),     QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"), QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

/// Integer value of a parameter; `fallback` when empty, absent or not an integer.
int intParam(const vargo::db::Database& db, const QString& name, int fallback)
{
    bool ok = false;
    const int v = db.paramValue(name).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

/// The role password as a quoted identifier, the form the role statement
/// takes; a password that cannot be written that way is refused rather than
/// letting it change the statement.
QString quotedPassword(const QString& password)
{
    if (password.contains(QLatin1Char('"')) || password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r')))
        throw DatabaseError(QStringLiteral("The configured role password contains a character it may not contain"));
    return QLatin1Char('"') + password + QLatin1Char('"');
}

} // namespace

// What SET ROLE sends for the password: on a file the password itself (it
// goes nowhere); to a server the SCRAM proof for the server's one-time
// challenge, so that the password never reaches the server or its logs.
QString TDataModule_Library::roleSecret(const QString& password)
{
    vargo::db::Connection* conn = Database1.handle();
    if (!conn || conn->engineKind() != vargo::db::EngineKind::PostgreSQL)
        return password;
    auto st = conn->engine().prepare("SELECT \"VARGO\".\"ROLE_CHALLENGE\"('VARGO_USER')", nullptr);
    vargo::db::RowBuffer row;
    QString challenge;
    if (st && st->open({}) && st->fetch(row) && !row.isNull(0))
        challenge = QString::fromUtf8(row.bytes(0).data(), qsizetype(row.bytes(0).size()));
    if (st)
        st->release();
    const QString proof = challenge.isEmpty() ? QString() : vargo::db::scramProof(password, challenge);
    // No verifier on the server: a proof that cannot match, refused as a wrong password.
    return proof.isEmpty() ? QStringLiteral("-") : proof;
}

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner),
      siLangDispatcher_Main({QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")})
{
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    cxLocalizer.setObjectName(QStringLiteral("cxLocalizer"));
    Database1.setDatabaseName(vargo::db::kLibraryDatabase);
    Database1.setDriverName(QStringLiteral("ORACLE"));
    Database1.setParams(initialParams());
    Database1.afterConnect = [this](vargo::db::Database&) { Database1AfterConnect(this); };
    vargo::ui::LanguageDispatcher::setMain(&siLangDispatcher_Main);
    // Installed again on each change of language, the language's texts are
    // asked before the localizer's: Qt's dialogs speak the session's
    // language, and the localizer's file still gives the texts Qt's
    // translations lack.
    translators.setDispatcher(&siLangDispatcher_Main);
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library()
{
    // Dropping an adopted connection leaves the host's connection open.
    Database1.close();
    if (vargo::ui::LanguageDispatcher::main() == &siLangDispatcher_Main)
        vargo::ui::LanguageDispatcher::setMain(nullptr);
    cxLocalizer.setActive(false);
}

void TDataModule_Library::DataModuleCreate(QObject*)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer.loadFromFile(path);
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::AdoptHostSession(vargo::db::Connection* handle)
{
    if (!handle)
        throw DatabaseError(QStringLiteral("Invalid database handle"));
    Database1.closeDataSets();
    Database1.close();
    Database1.setHandle(handle);
    const QString params = LerParametrosSessao();
    Database1.setHandle(nullptr);
    Database1.setParamsText(params);
    Database1.setHandle(handle);
    siLangDispatcher_Main.setActiveLanguage(intParam(Database1, QStringLiteral("LANGUAGE"), 1));
}

QString TDataModule_Library::LerParametrosSessao()
{
    auto q = std::make_unique<Query>(QStringLiteral("data_base"));
    q->sql().add(QStringLiteral("select * from vargo.vargo_session where name like '*BDE*%' order by n_value"));
    q->open();
    QStringList lines;
    for (; !q->eof(); q->next()) {
        QString name = q->fieldByName(QStringLiteral("NAME")).asString();
        name.remove(QStringLiteral("*BDE*"));
        const QString value = q->fieldByName(QStringLiteral("C_VALUE")).asString();
        // A line break in a row would forge further parameter lines, and a
        // "=" in a name would shift the value; refuse the hand-over before
        // anything is deleted.
        auto hasBreak = [](const QString& s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); };
        if (hasBreak(name) || hasBreak(value) || name.contains(QLatin1Char('=')))
            throw DatabaseError(QStringLiteral("Invalid session parameter row %1: names and values must be single "
                                               "lines and names must not contain \"=\"")
                                    .arg(q->fieldByName(QStringLiteral("NAME")).asString().simplified()));
        lines << name + QLatin1Char('=') + value;
    }
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    q->close();
    q->sql().clear();
    q->sql().add(QStringLiteral("delete vargo.vargo_session where name like '*BDE*%'"));
    q->execSQL();
    return text;
}

void TDataModule_Library::Database1AfterConnect(QObject*)
{
    const vargo::app::InstallationSettings settings = vargo::app::InstallationSettings::load();
    if (settings.rolePassword.isEmpty())
        throw DatabaseError(QStringLiteral("The database role password is not configured (VARGO_ROLE_PASSWORD or %1)")
                                .arg(vargo::app::InstallationSettings::defaultConfigPath()));
    auto q = std::make_unique<Query>(vargo::db::kLibraryDatabase);
    // The role statement takes no bind variables, so the password goes in
    // as a quoted identifier; to a server, only a one-time proof of it.
    q->sql().add(QStringLiteral("SET ROLE VARGO_USER IDENTIFIED BY ") + quotedPassword(roleSecret(settings.rolePassword)));
    q->execSQL();
    q->sql().clear();
    q->sql().add(QStringLiteral("BEGIN VARGO.SET_NLS_PARAMETERS; END;"));
    q->execSQL();
    q->sql().clear();
    q->sql().add(QStringLiteral("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(:empresa); END;"));
    bool ok = false;
    const double empresa = Database1.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    q->paramByName(QStringLiteral("empresa")).setAsFloat(ok ? empresa : 1.0);
    q->execSQL();
}

void TDataModule_Library::SetEmpresa(double codigo)
{
    auto q = std::make_unique<Query>(vargo::db::kLibraryDatabase);
    q->sql().add(QStringLiteral("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(:empresa); END;"));
    q->paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
    q->execSQL();
}
