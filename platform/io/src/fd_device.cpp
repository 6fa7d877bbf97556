#include "fd_device_p.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vargo::io::detail {

namespace {
constexpr size_t kBufferSize = 1 << 16;
}

FdDevice::FdDevice(int fd, bool sequential) : m_fd(fd), m_sequential(sequential)
{
    m_buffer.reserve(kBufferSize);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

FdDevice::~FdDevice() = default;

bool FdDevice::writeOut(const char* data, size_t size)
{
    if (m_errno != 0)
        return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_errno = errno;
        } else if (n == 0) {
            m_errno = EIO;
        }
        if (m_errno != 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(m_errno)));
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool FdDevice::flushBuffer()
{
    const bool ok = writeOut(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

qint64 FdDevice::writeData(const char* data, qint64 size)
{
    if (m_errno != 0)
        return -1;
    const size_t n = static_cast<size_t>(size);
    if (m_buffer.size() + n > kBufferSize) {
        if (!flushBuffer())
            return -1;
        if (n >= kBufferSize)
            return writeOut(data, n) ? size : -1;
    }
    m_buffer.insert(m_buffer.end(), data, data + n);
    return size;
}

qint64 FdDevice::readData(char*, qint64)
{
    return -1;
}

bool FdDevice::seek(qint64 pos)
{
    if (m_sequential || !flushBuffer())
        return false;
    if (::lseek(m_fd, static_cast<off_t>(pos), SEEK_SET) < 0) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return QIODevice::seek(pos);
}

qint64 FdDevice::size() const
{
    if (m_sequential)
        return 0;
    struct stat st { };
    if (::fstat(m_fd, &st) != 0)
        return pos();
    return std::max<qint64>(st.st_size, pos());
}

void FdDevice::close()
{
    flushBuffer();
    QIODevice::close();
}

} // namespace vargo::io::detail
