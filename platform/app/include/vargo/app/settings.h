#pragma once
// Installation settings: secrets and identities that belong to one
// installation (never built into the program, never logged or shown).
// Read from the environment first, then from the configuration file.

#include <QString>

namespace vargo::app {

struct InstallationSettings {
    QString rolePassword; ///< password of the database role the library sets
    QString serverName; ///< database the host connects to (a file for the embedded engine)
    QString userName; ///< the session's user name
    QString password; ///< the user's password (unused by the embedded engine)
    QString defaultCompany; ///< company a session starts in when none is named (text as written)
    QString lockTimeout; ///< seconds a server statement waits for another session's lock (text as written)
    QString sourceFile; ///< where the file-based values came from, for messages

    /// Environment: VARGO_ROLE_PASSWORD, VARGO_SERVER_NAME, VARGO_USER_NAME,
    /// VARGO_PASSWORD, VARGO_DEFAULT_COMPANY, VARGO_LOCK_TIMEOUT. File:
    /// VARGO_CONFIG, else ~/.config/vargo/vargo.conf, an INI file with keys
    /// role_password, server_name, user_name, password, default_company,
    /// lock_timeout in section [database]. A file holding secrets must be readable by its owner
    /// only; otherwise loading fails rather than trusting it.
    static InstallationSettings load();

    /// Default location of the configuration file.
    static QString defaultConfigPath();
};

} // namespace vargo::app
