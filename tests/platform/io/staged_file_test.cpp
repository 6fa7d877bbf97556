// The staged writer against real files, links, FIFOs, device nodes, a full
// device, a file-size limit and signals (the last two in child processes).
#include "vargo/io/staged_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using vargo::io::StagedFile;
using vargo::io::StagedName;
using vargo::io::writeAtomically;
using vargo::io::WriteError;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& data, mode_t mode = 0644)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

struct stat lstatOf(const QString& path)
{
    struct stat st { };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList entries(const QTemporaryDir& dir)
{
    QStringList l = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    l.sort();
    return l;
}

// Sets the process's umask for a test.
class Umask {
public:
    explicit Umask(mode_t m) : m_saved(::umask(m)) { }
    ~Umask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

void put(QIODevice& d, const QByteArray& data)
{
    ASSERT_EQ(d.write(data), data.size()) << d.errorString().toStdString();
}

// Regular files: created with the umask, an existing file's mode kept and
// the file replaced by a new one (a reader holding the old one keeps it).
TEST(StagedFile, RegularTargetsAreReplacedWithTheirModeKept)
{
    QTemporaryDir dir;
    const Umask umask(027);
    struct Case {
        const char* name;
        bool exists;
        mode_t earlierMode;
        mode_t expectedMode;
    };
    const Case cases[] = {
        {"new file takes 0666 less the umask", false, 0, 0640},
        {"earlier private file stays private", true, 0600, 0600},
        {"earlier shared file stays shared", true, 0664, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_'));
        ino_t earlierInode = 0;
        if (c.exists) {
            writeFile(path, "earlier content that is longer than the new one", c.earlierMode);
            earlierInode = lstatOf(path).st_ino;
        }
        writeAtomically(path, [&](QIODevice& d) { put(d, "new"); });
        EXPECT_EQ(readAll(path), QByteArray("new"));
        const struct stat st = lstatOf(path);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.expectedMode) << std::oct << (st.st_mode & 07777);
        if (c.exists) {
            EXPECT_NE(st.st_ino, earlierInode) << "replaced by a rename, not rewritten";
        }
    }
    EXPECT_EQ(entries(dir).size(), 3) << entries(dir).join(' ').toStdString();
}

// The temporary file lies beside the target under a name that says what it
// is; a failure before commit leaves the earlier file and no temporary one.
TEST(StagedFile, FailureBeforeCommitLeavesTheEarlierFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    writeFile(path, "earlier");
    try {
        StagedFile f(path);
        const QString temp = f.path();
        EXPECT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(QStringLiteral("report.txt.partial-%1-").arg(::getpid())))
            << temp.toStdString();
        EXPECT_FALSE(f.inPlace());
        put(f.device(), QByteArray(200000, 'x')); // past the device's buffer: on disk
        EXPECT_TRUE(QFile::exists(temp));
        throw std::runtime_error("the report failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readAll(path), QByteArray("earlier"));
    EXPECT_EQ(entries(dir), QStringList{"report.txt"});

    // An uncommitted writer with nothing written leaves no file either.
    {
        StagedFile f(dir.filePath("never.txt"));
    }
    EXPECT_EQ(entries(dir), QStringList{"report.txt"});
}

TEST(StagedFile, TargetsThatCannotBeWrittenNameTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    writeFile(dir.filePath("file"), "x");
    struct Case {
        QString target;
        QString reason;
    };
    const Case cases[] = {
        {dir.filePath("folder"), "is a folder"},
        {dir.filePath("missing/out.txt"), "No such file or directory"},
        {dir.filePath("file/out.txt"), "Not a directory"},
        {QString(), "no file name given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        try {
            StagedFile f(c.target);
            ADD_FAILURE() << "no error";
        } catch (const WriteError& e) {
            EXPECT_EQ(e.path(), c.target);
            EXPECT_EQ(e.reason(), c.reason);
            EXPECT_EQ(std::string(e.what()), (c.target + ": " + c.reason).toStdString());
        }
    }
    EXPECT_EQ(entries(dir), (QStringList{"file", "folder"}));
    EXPECT_TRUE(QDir(dir.filePath("folder")).isEmpty());
}

// A link is followed to the file it names, which is replaced; the link stays
// a link. A dangling link gets its file created.
TEST(StagedFile, SymbolicLinksAreFollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString real = dir.filePath("real/data.txt");
    writeFile(real, "earlier", 0600);
    struct Case {
        const char* link;
        const char* linkTo; // relative to the link's folder
        QString file; // the file the write must land in
    };
    const Case cases[] = {
        {"to-file", "real/data.txt", real},
        {"to-link", "to-file", real}, // a chain of links
        {"dangling", "real/new.txt", dir.filePath("real/new.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = dir.filePath(QLatin1String(c.link));
        ASSERT_EQ(::symlink(c.linkTo, QFile::encodeName(link).constData()), 0);
        writeAtomically(link, [&](QIODevice& d) { put(d, QByteArray("via ") + c.link); });
        EXPECT_TRUE(S_ISLNK(lstatOf(link).st_mode));
        EXPECT_EQ(readAll(c.file), QByteArray("via ") + c.link);
    }
    EXPECT_EQ(lstatOf(real).st_mode & 07777, 0600u) << "the linked file's mode is kept";
    EXPECT_EQ(entries(dir), (QStringList{"dangling", "real", "to-file", "to-link"}));
    EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden), (QStringList{"data.txt", "new.txt"}));
}

// A FIFO and a device node are written in place: they stay what they are.
TEST(StagedFile, FifosAndDevicesAreWrittenInPlace)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString keep = dir.filePath("pipe-name2");
    ASSERT_EQ(::link(QFile::encodeName(fifo).constData(), QFile::encodeName(keep).constData()), 0);
    QByteArray received;
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    const QByteArray big(300000, 'p'); // more than a pipe holds at once
    try {
        StagedFile f(fifo);
        EXPECT_TRUE(f.inPlace());
        EXPECT_EQ(f.path(), fifo);
        put(f.device(), big);
        put(f.device(), "end");
        f.commit();
    } catch (const WriteError& e) {
        ADD_FAILURE() << e.what();
    }
    // Should the FIFO have been replaced, a writer through its second name
    // ends the reader's wait instead of the test hanging.
    const int unblock = ::open(QFile::encodeName(keep).constData(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0)
        ::close(unblock);
    reader.join();
    EXPECT_EQ(received, big + "end");
    EXPECT_TRUE(S_ISFIFO(lstatOf(fifo).st_mode));

    // A character device: our own node of /dev/null, where root may make one.
    const QString null = dir.filePath("null");
    if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        writeAtomically(null, [&](QIODevice& d) { put(d, big); });
        EXPECT_TRUE(S_ISCHR(lstatOf(null).st_mode));
    }
    QStringList expected{"pipe", "pipe-name2"};
    if (QFileInfo::exists(null))
        expected.prepend("null");
    EXPECT_EQ(entries(dir), expected);
}

// A full disk: the write fails with the system's reason, the device stays.
TEST(StagedFile, FullDeviceNamesTheReason)
{
    QTemporaryDir dir;
    QString full = dir.filePath("full");
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        full = QStringLiteral("/dev/full");
    if (!QFileInfo(full).isWritable())
        GTEST_SKIP() << "no full device";
    for (const int size : {10, 200000}) { // failing at commit, failing in write()
        SCOPED_TRACE(size);
        try {
            StagedFile f(full);
            if (f.device().write(QByteArray(size, 'x')) < 0)
                throw WriteError(full, f.device().errorString());
            f.commit();
            ADD_FAILURE() << "no error";
        } catch (const WriteError& e) {
            EXPECT_EQ(e.reason(), QStringLiteral("No space left on device"));
            EXPECT_EQ(e.path(), full);
        }
        EXPECT_TRUE(S_ISCHR(lstatOf(full).st_mode));
    }
}

// Bytes arrive in order through the buffer, whatever the sizes of the writes,
// and a seek back rewrites in place (writers that patch a header do it).
TEST(StagedFile, ManySmallAndLargeWritesKeepTheirOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.bin");
    QByteArray expected;
    StagedFile f(path);
    QIODevice& d = f.device();
    int n = 0;
    for (const int size : {1, 7, 65535, 1, 65536, 3, 200000, 2, 65534, 5}) {
        const QByteArray chunk(size, static_cast<char>('a' + n++ % 26));
        put(d, chunk);
        expected += chunk;
    }
    EXPECT_EQ(d.pos(), expected.size());
    ASSERT_TRUE(d.seek(4));
    put(d, "HEAD");
    expected.replace(4, 4, "HEAD");
    ASSERT_TRUE(d.seek(expected.size()));
    put(d, "tail");
    expected += "tail";
    f.commit();
    EXPECT_EQ(readAll(path), expected);
    EXPECT_THROW(f.commit(), std::logic_error);
}

// The open database and its -wal, -shm and -journal files are never an
// output's target, whatever name reaches them; other names are written.
TEST(StagedFile, ProtectedFilesAreRefusedByAnyName)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("base.db");
    writeFile(db, "database");
    writeFile(db + "-wal", "log");
    ASSERT_EQ(::symlink("base.db", QFile::encodeName(dir.filePath("alias.csv")).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const int token = vargo::io::protectFromOutput(db, QStringLiteral("the database being used"));
    const QStringList before = entries(dir);
    for (const QString& target :
         {db, dir.filePath("alias.csv"), dir.filePath("sub/../base.db"), db + "-wal", db + "-shm", db + "-journal"}) {
        SCOPED_TRACE(target.toStdString());
        try {
            writeAtomically(target, [](QIODevice& d) { d.write("report"); });
            ADD_FAILURE() << "written";
        } catch (const WriteError& e) {
            EXPECT_TRUE(e.reason().contains("the database being used")) << e.what();
        }
        EXPECT_THROW(StagedName{target}, WriteError);
    }
    EXPECT_EQ(readAll(db), QByteArray("database"));
    EXPECT_EQ(readAll(db + "-wal"), QByteArray("log"));
    EXPECT_EQ(entries(dir), before);
    writeAtomically(dir.filePath("base.csv"), [](QIODevice& d) { d.write("report"); });
    EXPECT_EQ(readAll(dir.filePath("base.csv")), QByteArray("report"));
    vargo::io::unprotectFromOutput(token);
    writeAtomically(dir.filePath("alias.csv"), [](QIODevice& d) { d.write("replaced"); });
    EXPECT_EQ(readAll(db), QByteArray("replaced"));
}

// A name for a writer that needs a path: nothing under the target's name
// until commit, never over a file that is there, nothing left when dropped.
TEST(StagedName, TakesTheNameOnlyWhenCommittedAndNeverOverAFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("demo.db");
    {
        StagedName name(target);
        const QString temp = QString::fromStdString(name.path());
        EXPECT_TRUE(temp.contains("demo.db.partial-")) << temp.toStdString();
        EXPECT_TRUE(QFile::exists(temp)); // claimed
        writeFile(temp, "built");
        writeFile(temp + "-wal", "log");
        EXPECT_FALSE(QFile::exists(target));
    }
    EXPECT_EQ(entries(dir), QStringList{}); // dropped with its companions
    {
        StagedName name(target);
        writeFile(QString::fromStdString(name.path()), "built");
        name.commit();
    }
    EXPECT_EQ(readAll(target), QByteArray("built"));
    EXPECT_EQ(entries(dir), QStringList{"demo.db"});
    try {
        StagedName again(target);
        ADD_FAILURE() << "an existing file was taken";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.reason(), "already exists");
    }
    // A file that appears while the database is built stays as it is.
    const QString other = dir.filePath("other.db");
    {
        StagedName name(other);
        writeFile(QString::fromStdString(name.path()), "built");
        writeFile(other, "someone else's");
        EXPECT_THROW(name.commit(), WriteError);
    }
    EXPECT_EQ(readAll(other), QByteArray("someone else's"));
    EXPECT_EQ(entries(dir), (QStringList{"demo.db", "other.db"}));
}

// Child processes: the test binary itself, with VARGO_IO_CHILD naming what
// to do and VARGO_IO_TARGET the target.
int childMain()
{
    const QByteArray what = qgetenv("VARGO_IO_CHILD");
    const QString target = qEnvironmentVariable("VARGO_IO_TARGET");
    if (what == "size-limit") {
        // Run under "ulimit -f": nothing set up here, the writer must turn
        // the size limit into an error.
        try {
            writeAtomically(target, [](QIODevice& d) {
                const QByteArray block(65536, 'z');
                for (int i = 0; i < 64; ++i)
                    if (d.write(block) != block.size())
                        throw WriteError(QStringLiteral("device"), d.errorString());
            });
            std::printf("written\n");
            return 2;
        } catch (const WriteError& e) {
            std::printf("%s\n", qPrintable(e.reason()));
            return 0;
        }
    }
    // Stopped mid-write: by a signal ("signal") or by exit() ("exit").
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, SIG_DFL); // as from a terminal, even when the test runs in the background
    static StagedFile* f = new StagedFile(target);
    f->device().write(QByteArray(200000, 'n'));
    std::printf("ready %s\n", qPrintable(f->path()));
    std::fflush(stdout);
    if (what == "exit")
        std::exit(4);
    for (;;)
        ::pause();
}

struct Child {
    QProcess process;
    QString out;
};

void startChild(Child& c, const QByteArray& what, const QString& target, const QString& shellPrefix = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARGO_IO_CHILD", QString::fromLatin1(what));
    env.insert("VARGO_IO_TARGET", target);
    c.process.setProcessEnvironment(env);
    c.process.start(
        QStringLiteral("/bin/bash"),
        {QStringLiteral("-c"),
         shellPrefix
             + QStringLiteral("exec \"$0\" --gtest_also_run_disabled_tests --gtest_filter=StagedFileChild.DISABLED_Run"),
         QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()});
}

TEST(StagedFileChild, DISABLED_Run)
{
    if (!qEnvironmentVariableIsSet("VARGO_IO_CHILD"))
        GTEST_SKIP() << "the entry point of the child process the tests below start";
    const int code = childMain();
    std::fflush(stdout);
    std::_Exit(code);
}

// "ulimit -f": the child's write fails with the system's reason instead of
// the child dying of SIGXFSZ, and leaves the earlier file and no other.
TEST(StagedFileLimits, FileSizeLimitIsAnErrorNamingTheReason)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("big.bin");
    writeFile(target, "earlier");
    Child c;
    startChild(c, "size-limit", target, QStringLiteral("ulimit -f 1024; "));
    ASSERT_TRUE(c.process.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(c.process.readAllStandardOutput());
    EXPECT_EQ(c.process.exitStatus(), QProcess::NormalExit) << "killed by SIGXFSZ";
    EXPECT_EQ(c.process.exitCode(), 0) << out.toStdString() << c.process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("File too large")) << out.toStdString();
    EXPECT_EQ(readAll(target), QByteArray("earlier"));
    EXPECT_EQ(entries(dir), QStringList{"big.bin"});
}

// A run stopped mid-write by a signal or by exit() removes its temporary
// file; the earlier file is untouched.
TEST(StagedFileLimits, StoppedMidWriteLeavesNoTemporaryFile)
{
    struct Case {
        const char* name;
        QByteArray what;
        int signal; // 0: the child exits by itself
    };
    const Case cases[] = {
        {"SIGTERM", "signal", SIGTERM},
        {"SIGINT", "signal", SIGINT},
        {"SIGHUP", "signal", SIGHUP},
        {"exit()", "exit", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QTemporaryDir dir;
        const QString target = dir.filePath("out.txt");
        writeFile(target, "earlier");
        Child c;
        startChild(c, k.what, target);
        QByteArray line; // past the test framework's own lines
        while (!line.startsWith("ready ") || !line.endsWith('\n')) {
            if (!c.process.canReadLine() && !c.process.waitForReadyRead(60000))
                break;
            if (c.process.canReadLine())
                line = c.process.readLine();
        }
        ASSERT_TRUE(line.startsWith("ready ")) << line.toStdString();
        const QString temp = QString::fromLocal8Bit(line.mid(6).trimmed());
        EXPECT_TRUE(temp.contains(".partial-")) << temp.toStdString();
        if (k.signal) {
            EXPECT_TRUE(QFile::exists(temp)) << "the child is writing";
            ::kill(static_cast<pid_t>(c.process.processId()), k.signal);
        }
        ASSERT_TRUE(c.process.waitForFinished(60000));
        if (k.signal) {
            EXPECT_EQ(c.process.exitStatus(), QProcess::CrashExit);
        } else {
            EXPECT_EQ(c.process.exitCode(), 4);
        }
        EXPECT_EQ(readAll(target), QByteArray("earlier"));
        EXPECT_EQ(entries(dir), QStringList{"out.txt"});
    }
}

} // namespace

// A process killed outright cannot remove its temporary file: the next
// output into the folder removes it (and an engine's companions of it),
// while the temporary file of a process still running stays.
TEST(StagedFileLimits, LeftoversOfKilledProcessesGoWithTheNextOutput)
{
    QTemporaryDir dir;
    auto startWriting = [&](Child& c, const QString& target) {
        startChild(c, "signal", target);
        QByteArray line;
        while (!line.startsWith("ready ") || !line.endsWith('\n')) {
            if (!c.process.canReadLine() && !c.process.waitForReadyRead(60000))
                break;
            if (c.process.canReadLine())
                line = c.process.readLine();
        }
        return QString::fromLocal8Bit(line.mid(6).trimmed());
    };
    Child killed, running;
    const QString leftover = startWriting(killed, dir.filePath("a.txt"));
    const QString live = startWriting(running, dir.filePath("b.txt"));
    ASSERT_TRUE(leftover.contains(".partial-") && live.contains(".partial-"));
    ::kill(static_cast<pid_t>(killed.process.processId()), SIGKILL);
    ASSERT_TRUE(killed.process.waitForFinished(60000));
    writeFile(leftover + "-wal", "engine's log");
    writeFile(dir.filePath("init.txt.partial-1-abcdefgh"), "of process 1, which runs");
    writeFile(dir.filePath("notes.partial-x"), "not a temporary file");
    EXPECT_TRUE(QFile::exists(leftover));

    writeAtomically(dir.filePath("c.txt"), [](QIODevice& d) { d.write("next"); });
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_FALSE(QFile::exists(leftover + "-wal"));
    EXPECT_TRUE(QFile::exists(live)) << "its process still runs";
    EXPECT_TRUE(QFile::exists(dir.filePath("init.txt.partial-1-abcdefgh")));
    EXPECT_TRUE(QFile::exists(dir.filePath("notes.partial-x")));
    EXPECT_TRUE(QFile::exists(dir.filePath("c.txt")));

    ::kill(static_cast<pid_t>(running.process.processId()), SIGTERM);
    ASSERT_TRUE(running.process.waitForFinished(60000));
    EXPECT_FALSE(QFile::exists(live));
}
