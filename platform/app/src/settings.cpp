#include "vargo/app/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <stdexcept>

namespace vargo::app {

QString InstallationSettings::defaultConfigPath()
{
    const QString env = qEnvironmentVariable("VARGO_CONFIG");
    if (!env.isEmpty())
        return env;
    return QDir::homePath() + QStringLiteral("/.config/vargo/vargo.conf");
}

InstallationSettings InstallationSettings::load()
{
    InstallationSettings s;
    const QString path = defaultConfigPath();
    const QFileInfo info(path);
    // A file named on purpose must be there; the default one is optional.
    if (!qEnvironmentVariableIsEmpty("VARGO_CONFIG") && !info.exists())
        throw std::runtime_error(
            QStringLiteral("The configuration file %1 (named by VARGO_CONFIG) does not exist").arg(path).toStdString());
    if (info.exists() && !info.isFile())
        throw std::runtime_error(
            QStringLiteral("The configuration file %1 is not a regular file (a folder?)").arg(path).toStdString());
    if (info.exists()) {
        const auto perms = info.permissions();
        if (perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
            throw std::runtime_error(
                QStringLiteral("The configuration file %1 is readable by other users; make it private (chmod 600)")
                    .arg(path)
                    .toStdString());
        QSettings ini(path, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            throw std::runtime_error(QStringLiteral("Cannot read the configuration file %1").arg(path).toStdString());
        ini.beginGroup(QStringLiteral("database"));
        s.rolePassword = ini.value(QStringLiteral("role_password")).toString();
        s.serverName = ini.value(QStringLiteral("server_name")).toString();
        s.userName = ini.value(QStringLiteral("user_name")).toString();
        s.password = ini.value(QStringLiteral("password")).toString();
        s.defaultCompany = ini.value(QStringLiteral("default_company")).toString();
        s.lockTimeout = ini.value(QStringLiteral("lock_timeout")).toString();
        s.sourceFile = path;
    }
    auto env = [](const char* name, QString& target) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty())
            target = v;
    };
    env("VARGO_ROLE_PASSWORD", s.rolePassword);
    env("VARGO_SERVER_NAME", s.serverName);
    env("VARGO_USER_NAME", s.userName);
    env("VARGO_PASSWORD", s.password);
    env("VARGO_DEFAULT_COMPANY", s.defaultCompany);
    env("VARGO_LOCK_TIMEOUT", s.lockTimeout);
    return s;
}

} // namespace vargo::app
