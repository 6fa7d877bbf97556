#include "vargo/io/staged_file.h"

#include "cleanup_p.h"
#include "fd_device_p.h"
#include "file_name_p.h"
#include "vargo/io/file_name.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};

// ---- files no output may replace ----

struct Protected {
    int token;
    std::string path; // links followed
    QString what;
};

std::mutex& protectedMutex()
{
    static std::mutex m;
    return m;
}

std::vector<Protected>& protectedFiles()
{
    static std::vector<Protected> list;
    return list;
}

// Whether two paths (links followed) name the same file: the same inode when
// both exist, the same name in the same folder when neither does yet.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    const bool ea = ::stat(a.c_str(), &sa) == 0;
    const bool eb = ::stat(b.c_str(), &sb) == 0;
    if (ea && eb)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea || eb || detail::nameOf(a) != detail::nameOf(b))
        return false;
    struct stat fa {
    }, fb{};
    return ::stat(detail::folderOf(a).c_str(), &fa) == 0 && ::stat(detail::folderOf(b).c_str(), &fb) == 0
        && fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino;
}

void refuseProtected(const std::string& file, const QString& target)
{
    std::lock_guard lock(protectedMutex());
    for (const Protected& p : protectedFiles()) {
        for (const char* companion : kCompanions) {
            const std::string candidate = p.path + companion;
            if (!sameFile(file, candidate))
                continue;
            const QString shown = displayName(fileNameFromBytes(QByteArray::fromStdString(p.path)));
            throw WriteError(target,
                             (*companion ? QStringLiteral("is the %1 file of %2 (%3)").arg(QLatin1String(companion))
                                         : QStringLiteral("is %2 (%3)"))
                                     .arg(p.what, shown)
                                 + QStringLiteral("; an output never replaces it, choose another name"));
        }
    }
}

// ---- leftovers of killed processes ----

// The process id in a name "<name>.partial-<pid>-<8 of a-z0-9>", optionally
// followed by a database engine's companion suffix; 0 when the name is no
// temporary file's.
pid_t leftoverOwner(const std::string& name)
{
    std::string base = name;
    for (const char* companion : kCompanions) {
        const size_t n = std::strlen(companion);
        if (n > 0 && base.size() > n && base.compare(base.size() - n, n, companion) == 0) {
            base.resize(base.size() - n);
            break;
        }
    }
    if (base.size() < 9)
        return 0;
    for (size_t i = base.size() - 8; i < base.size(); ++i) {
        const char c = base[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return 0;
    }
    if (base[base.size() - 9] != '-')
        return 0;
    const size_t end = base.size() - 9;
    size_t begin = end;
    while (begin > 0 && base[begin - 1] >= '0' && base[begin - 1] <= '9')
        --begin;
    static constexpr char kMark[] = ".partial-";
    constexpr size_t kMarkLength = sizeof kMark - 1;
    if (begin == end || end - begin > 9 || begin < kMarkLength + 1
        || base.compare(begin - kMarkLength, kMarkLength, kMark) != 0)
        return 0;
    return static_cast<pid_t>(std::stol(base.substr(begin, end - begin)));
}

// Removes the temporary files in `folder` whose process is gone (killed
// before it could remove them). A process that still runs, or one this user
// may not signal, keeps its files.
void removeLeftovers(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(dir)) {
        const pid_t owner = leftoverOwner(e->d_name);
        if (owner <= 0 || owner == self)
            continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = (folder == "/" ? std::string() : folder) + '/' + e->d_name;
        struct stat st { };
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// "<name>.partial-<pid>-" beside `file`, a long name cut so that the
// temporary one stays within the file-name limit; the caller appends the
// random part.
std::string temporaryPrefix(const std::string& file, size_t companionRoom)
{
    const std::string suffix = ".partial-" + std::to_string(::getpid()) + '-';
    std::string name = detail::nameOf(file);
    const size_t room = NAME_MAX - suffix.size() - 8 - companionRoom;
    if (name.size() > room)
        name.resize(room);
    const std::string folder = detail::folderOf(file);
    return (folder == "/" ? std::string() : folder) + '/' + name + suffix;
}

} // namespace

int protectFromOutput(const QString& path, const QString& what)
{
    static int next = 0;
    std::string file = fileNameBytes(path).toStdString();
    if (file.empty() || !detail::followLinks(file))
        return -1;
    std::lock_guard lock(protectedMutex());
    protectedFiles().push_back({++next, std::move(file), what});
    return next;
}

void unprotectFromOutput(int token)
{
    std::lock_guard lock(protectedMutex());
    std::erase_if(protectedFiles(), [token](const Protected& p) { return p.token == token; });
}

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
    refuseProtected(d->file, target);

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

    // "<name>.partial-<pid>-<random>" beside the target.
    removeLeftovers(detail::folderOf(d->file));
    const std::string prefix = temporaryPrefix(d->file, 0);
    for (int attempt = 0;; ++attempt) {
        d->temp = prefix + randomSuffix();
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

StagedName::StagedName(const QString& target) : m_target(target)
{
    installSignalCleanup();
    if (target.isEmpty())
        throw WriteError(target, QStringLiteral("no file name given"));
    m_file = fileNameBytes(target).toStdString();
    if (!detail::followLinks(m_file))
        throw WriteError(target, systemReason(errno));
    struct stat st { };
    if (::stat(m_file.c_str(), &st) == 0)
        throw WriteError(target, S_ISDIR(st.st_mode) ? QStringLiteral("is a folder") : QStringLiteral("already exists"));
    if (detail::nameOf(m_file).empty())
        throw WriteError(target, QStringLiteral("names a folder, not a file"));
    refuseProtected(m_file, target);
    removeLeftovers(detail::folderOf(m_file));
    // The name is claimed with an exclusive create; the engine opens the
    // empty file (and adds its companions beside it).
    const std::string prefix = temporaryPrefix(m_file, std::strlen("-journal"));
    for (int attempt = 0;; ++attempt) {
        m_temp = prefix + randomSuffix();
        const int fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (errno != EEXIST || attempt == 100) {
            const int err = errno;
            m_temp.clear();
            throw WriteError(target, systemReason(err));
        }
    }
    m_slot = detail::registerTemp(m_temp.c_str());
    for (const char* companion : kCompanions)
        if (*companion)
            m_companionSlots.push_back(detail::registerTemp((m_temp + companion).c_str()));
}

StagedName::~StagedName()
{
    if (!m_committed && !m_temp.empty())
        for (const char* companion : kCompanions)
            ::unlink((m_temp + companion).c_str());
    detail::unregisterTemp(m_slot);
    for (int slot : m_companionSlots)
        detail::unregisterTemp(slot);
}

void StagedName::commit()
{
    if (m_committed)
        throw std::logic_error("StagedName::commit called twice");
    // Never over a file that appeared meanwhile: a hard link fails when the
    // name is taken; the temporary name goes afterwards.
    if (::link(m_temp.c_str(), m_file.c_str()) != 0) {
        const int err = errno;
        if (err == EEXIST)
            throw WriteError(m_target, QStringLiteral("already exists"));
        if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP)
            throw WriteError(m_target, systemReason(err));
        // A file system without hard links: a plain rename, checked first.
        struct stat st { };
        if (::lstat(m_file.c_str(), &st) == 0)
            throw WriteError(m_target, QStringLiteral("already exists"));
        if (::rename(m_temp.c_str(), m_file.c_str()) != 0)
            throw WriteError(m_target, systemReason(errno));
    }
    ::unlink(m_temp.c_str());
    m_committed = true;
    for (const char* companion : kCompanions)
        if (*companion)
            ::unlink((m_temp + companion).c_str());
    const int dir = ::open(detail::folderOf(m_file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
