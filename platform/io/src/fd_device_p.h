#pragma once
// A write-only QIODevice over a file descriptor (not owned), with its own
// write buffer: the PDF and workbook writers issue many small writes. A
// failed write keeps the system's reason (errno) for errorString(), and every
// later write fails too.

#include <QIODevice>

#include <vector>

namespace vargo::io::detail {

class FdDevice final : public QIODevice {
public:
    FdDevice(int fd, bool sequential);
    ~FdDevice() override;

    bool isSequential() const override { return m_sequential; }
    bool seek(qint64 pos) override;
    qint64 size() const override;
    void close() override;

    /// Writes the buffer out; false when a write failed (now or before).
    bool flushBuffer();
    /// errno of the first failure, 0 when none.
    int error() const { return m_errno; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool writeOut(const char* data, size_t size);

    int m_fd;
    bool m_sequential;
    int m_errno = 0;
    std::vector<char> m_buffer;
};

} // namespace vargo::io::detail
