#include "staged_file_p.h"

#include "vargo/forms/report_export.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vargo::forms::exporta {

StagedFile::StagedFile(const QString& destination) : m_dest(destination)
{
    if (destination.isEmpty())
        throw ExportError(QStringLiteral("No file name was given"));
    const QFileInfo info(destination);
    if (info.isDir())
        throw ExportError(QStringLiteral("%1 is a folder").arg(destination));
    QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw ExportError(QStringLiteral("Cannot write in %1: %2").arg(info.absolutePath(), reserve.errorString()));
    m_temp = reserve.fileName();
}

StagedFile::~StagedFile()
{
    if (!m_done)
        QFile::remove(m_temp);
}

void StagedFile::commit()
{
    // rename() replaces an existing destination in one step.
    if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_dest).constData()) != 0) {
        const int err = errno;
        throw ExportError(QStringLiteral("Cannot replace %1: %2").arg(m_dest, QString::fromLocal8Bit(std::strerror(err))));
    }
    // QTemporaryFile creates 0600; an exported file is an ordinary document.
    QFile::setPermissions(m_dest, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                     | QFileDevice::ReadOther);
    m_done = true;
}

} // namespace vargo::forms::exporta
