#pragma once
// A private system temporary folder (TMPDIR) for the life of the scope, and
// what the process holds open in it: files kept as temporary files must be
// gone from the folder and, after their owner closes, from the process too.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

class TempFolderScope {
public:
    TempFolderScope() : m_old(qgetenv("TMPDIR")), m_hadOld(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toUtf8());
    }
    ~TempFolderScope()
    {
        if (m_hadOld)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    TempFolderScope(const TempFolderScope&) = delete;
    TempFolderScope& operator=(const TempFolderScope&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    /// Names in the folder.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    /// Files of the folder the process has open (named or not).
    int openFiles() const
    {
        int n = 0;
        const QString prefix = m_dir.path() + QLatin1Char('/');
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
            n += fd.symLinkTarget().startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};
