#pragma once
// A temporary folder removed with everything in it, also names that are not
// UTF-8 (QTemporaryDir removes through QString names and leaves those).

#include <QByteArray>
#include <QDir>

#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

class RawTempDir {
public:
    RawTempDir() : m_path(QDir::tempPath().toUtf8() + "/vargo-raw-XXXXXX")
    {
        if (!::mkdtemp(m_path.data()))
            m_path.clear();
    }
    ~RawTempDir()
    {
        if (!m_path.isEmpty())
            ::nftw(m_path.constData(), &RawTempDir::removeOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    RawTempDir(const RawTempDir&) = delete;
    RawTempDir& operator=(const RawTempDir&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    /// The folder's path as bytes.
    QByteArray path() const { return m_path; }

private:
    static int removeOne(const char* path, const struct stat*, int, struct FTW*)
    {
        ::remove(path);
        return 0;
    }
    QByteArray m_path;
};
