#pragma once
// Every output file is written through StagedFile: the bytes go to a
// temporary file beside the target, which is flushed, synced and renamed over
// the target only when complete. A reader, a crash or a full disk sees the
// earlier file or the whole new one, never a part; a failed write leaves the
// earlier file untouched.
//
// - The temporary file is named "<target name>.partial-<pid>-<random>" and is
//   created with mode 0666 less the process's umask; an existing target's
//   permission bits (and, where allowed, its owner) are kept.
// - A symbolic link is followed to its target, which is replaced; the link
//   stays a link (a dangling link gets its target created).
// - An existing target that is no regular file (a device such as /dev/null,
//   a FIFO) is written in place and never replaced by a regular file.
// - A target that is a folder is an error.
// - The target's name is taken as fileNameFromBytes gives it (file_name.h):
//   its bytes reach the system unchanged, also when they are not UTF-8.
// - Temporary files are removed by the destructor unless committed, and on
//   SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT and exit(); SIGXFSZ is ignored,
//   so a write past the file-size limit fails with "File too large".
// - A process killed outright (SIGKILL, a power cut) leaves its temporary
//   files behind: the next output into the same folder removes every
//   "<name>.partial-<pid>-<random>" there whose process is gone.
// - A target that is a protected file (protectFromOutput: the open database
//   and its -wal, -shm and -journal files), by any of its names, is refused
//   before anything is written.

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <stdexcept>

class QIODevice;

namespace vargo::io {

/// A write that failed: the target as the caller named it and the reason the
/// system gave ("No space left on device", "File too large", "is a folder").
/// what() is "<path>: <reason>".
class WriteError : public std::runtime_error {
public:
    WriteError(const QString& path, const QString& reason);
    QString path() const { return m_path; }
    QString reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

class StagedFile {
public:
    /// Opens the temporary file (or the target itself, in place). Throws
    /// WriteError.
    explicit StagedFile(const QString& target);
    /// Removes the temporary file unless commit() succeeded.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    /// The open file, buffered. A failed write returns -1 and sets the
    /// device's errorString() to the system's reason.
    QIODevice& device();
    /// Where a writer that needs a path writes: the temporary file, or the
    /// target itself when it is written in place.
    QString path() const;
    /// The target as given.
    QString target() const;
    /// True when the target is written in place (a device, a FIFO).
    bool inPlace() const;

    /// Flushes and syncs the file and renames it over the target (a file
    /// written in place is flushed only). Throws WriteError; the earlier file
    /// is then left as it was.
    void commit();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Writes `target` through a StagedFile: `write` fills the device, then the
/// file is committed. An exception from `write` leaves the earlier file.
void writeAtomically(const QString& target, const std::function<void(QIODevice&)>& write);

/// Protects `path` and its "-wal", "-shm" and "-journal" companions from
/// being replaced by an output file: a StagedFile whose target is one of
/// them (the same file by another name too: a link, a relative path) fails
/// with a WriteError naming `what` ("the database being used"). Returns a
/// token for unprotectFromOutput.
int protectFromOutput(const QString& path, const QString& what);
/// Ends the protection protectFromOutput gave (-1 is ignored).
void unprotectFromOutput(int token);

/// A temporary name beside `target` for a writer that needs a path of its own
/// (a database engine): "<name>.partial-<pid>-<random>" in the target's
/// folder, removed with the rest of the process's temporary files on a
/// signal and by the destructor unless committed. The file itself is not
/// created. commit() moves it to `target`, never over an existing file.
class StagedName {
public:
    /// Throws WriteError when the target exists or its folder cannot be written.
    explicit StagedName(const QString& target);
    ~StagedName();
    StagedName(const StagedName&) = delete;
    StagedName& operator=(const StagedName&) = delete;

    /// The temporary file's name, as bytes.
    const std::string& path() const { return m_temp; }
    /// Moves the temporary file to the target unless a file of the target's
    /// name appeared meanwhile. Throws WriteError.
    void commit();

private:
    QString m_target;
    std::string m_file;
    std::string m_temp;
    int m_slot = -1;
    std::vector<int> m_companionSlots;
    bool m_committed = false;
};

/// Installs the signal-time removal of temporary files and ignores SIGXFSZ
/// (once per process; a StagedFile does it when first created). Signals that
/// were ignored stay ignored; a handler found in place is called after the
/// removal.
void installSignalCleanup();

} // namespace vargo::io
