#include "vargo/io/staged_file.h"

#include "cleanup_p.h"
#include "fd_device_p.h"
#include "file_name_p.h"
#include "vargo/io/file_name.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vargo::io {

WriteError::WriteError(const QString& path, const QString& reason)
    : std::runtime_error((displayName(path) + QStringLiteral(": ") + reason).toStdString()), m_path(path), m_reason(reason)
{
}

namespace {

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err ? err : EIO));
}

std::string randomSuffix()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(8, ' ');
    for (char& c : s)
        c = kChars[QRandomGenerator::system()->bounded(36)];
    return s;
}

int closeRetrying(int fd)
{
    // Linux releases the descriptor even when close() reports EINTR.
    const int r = ::close(fd);
    return r != 0 && errno == EINTR ? 0 : r;
}

} // namespace

struct StagedFile::Private {
    QString target;
    std::string file; // the target with links followed
    std::string temp; // empty when written in place
    int fd = -1;
    int slot = -1;
    bool keepMode = false;
    struct stat earlier { }; // the replaced file's mode and owner
    bool committed = false;
    std::unique_ptr<detail::FdDevice> device;

    [[noreturn]] void fail(int err) const { throw WriteError(target, systemReason(err)); }

    void discard()
    {
        device.reset();
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!temp.empty() && !committed)
            ::unlink(temp.c_str());
        detail::unregisterTemp(slot);
        slot = -1;
    }
};

StagedFile::StagedFile(const QString& target) : d(std::make_unique<Private>())
{
    installSignalCleanup();
    d->target = target;
    if (target.isEmpty())
        throw WriteError(target, QStringLiteral("no file name given"));
    d->file = fileNameBytes(target).toStdString();
    if (!detail::followLinks(d->file))
        d->fail(errno);

    struct stat st { };
    const bool exists = ::stat(d->file.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw WriteError(target, QStringLiteral("is a folder"));
    if (!exists && detail::nameOf(d->file).empty())
        throw WriteError(target, QStringLiteral("names a folder, not a file"));

    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a FIFO: written in place, without truncation.
        d->fd = ::open(d->file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (d->fd < 0)
            d->fail(errno);
        d->device = std::make_unique<detail::FdDevice>(d->fd, true);
        return;
    }
    if (exists) {
        d->keepMode = true;
        d->earlier = st;
    }

    // "<name>.partial-<pid>-<random>" beside the target; a long name is cut
    // so that the temporary one stays within the file-name limit.
    const std::string suffix = ".partial-" + std::to_string(::getpid()) + '-';
    std::string name = detail::nameOf(d->file);
    const size_t room = NAME_MAX - suffix.size() - 8;
    if (name.size() > room)
        name.resize(room);
    const std::string folder = detail::folderOf(d->file);
    for (int attempt = 0;; ++attempt) {
        d->temp = (folder == "/" ? std::string() : folder) + '/' + name + suffix + randomSuffix();
        d->fd = ::open(d->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (d->fd >= 0)
            break;
        if (errno != EEXIST || attempt == 100) {
            const int err = errno;
            d->temp.clear();
            d->fail(err);
        }
    }
    d->slot = detail::registerTemp(d->temp.c_str());
    d->device = std::make_unique<detail::FdDevice>(d->fd, false);
}

StagedFile::~StagedFile()
{
    d->discard();
}

QIODevice& StagedFile::device()
{
    return *d->device;
}

QString StagedFile::path() const
{
    return fileNameFromBytes(QByteArray::fromStdString(d->temp.empty() ? d->file : d->temp));
}

QString StagedFile::target() const
{
    return d->target;
}

bool StagedFile::inPlace() const
{
    return d->temp.empty();
}

void StagedFile::commit()
{
    if (d->committed || d->fd < 0)
        throw std::logic_error("StagedFile::commit called twice");
    if (!d->device->flushBuffer())
        d->fail(d->device->error());
    d->device->close();

    if (d->temp.empty()) {
        // In place: what the device takes is out; syncing a FIFO or a
        // character device means nothing (EINVAL).
        if (::fsync(d->fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
            d->fail(errno);
        const int fd = d->fd;
        d->fd = -1;
        if (closeRetrying(fd) != 0)
            d->fail(errno);
        d->committed = true;
        return;
    }

    if (d->keepMode) {
        // Owner first: a change of owner clears the set-id bits.
        if (::fchown(d->fd, d->earlier.st_uid, d->earlier.st_gid) != 0) {
            // Not allowed (another user's file): the writer owns the new one.
        }
        if (::fchmod(d->fd, d->earlier.st_mode & 07777) != 0)
            d->fail(errno);
    }
    if (::fsync(d->fd) != 0)
        d->fail(errno);
    const int fd = d->fd;
    d->fd = -1;
    if (closeRetrying(fd) != 0)
        d->fail(errno);
    if (::rename(d->temp.c_str(), d->file.c_str()) != 0)
        d->fail(errno);
    d->committed = true;
    detail::unregisterTemp(d->slot);
    d->slot = -1;
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(detail::folderOf(d->file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void writeAtomically(const QString& target, const std::function<void(QIODevice&)>& write)
{
    StagedFile file(target);
    write(file.device());
    file.commit();
}

} // namespace vargo::io
