// File names that are not UTF-8 (Latin-1 "relatório.pdf" typed in a Latin-1
// terminal) given to the host on its command line: the files written and the
// database opened are the ones of exactly those bytes.
//
// QProcess hands its arguments over as QString (lossy for such bytes), so the
// host is started by a bash script whose arguments are written as $'\xNN'.

#include "../support/qt_print.h"
#include "../support/raw_temp_dir.h"
#include "host_run.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Runs the host with arguments given as bytes, through a script written into
// `folder` (itself a UTF-8 path).
HostRun hostRaw(const QByteArray& folder, const std::vector<QByteArray>& args)
{
    // bash gets the script as its file and the host's path as $1. exec puts the host in the place
    // of bash, so the exit code and the output that QProcess sees are the host's own.
    QByteArray script = "exec \"$1\"";
    for (const QByteArray& a : args) {
        script += " $'";
        // Each byte is escaped, plain letters too, so no character needs quoting of its own: 'a'
        // becomes \x61 and the Latin-1 ó becomes \xf3. The cast keeps bytes from 0x80 up from
        // turning negative where char is signed, and the padding gives small values their two
        // digits.
        for (char c : a)
            script += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        script += '\'';
    }
    script += '\n';
    const QString scriptPath = QString::fromUtf8(folder + "/run-host.sh");
    QFile f(scriptPath);
    // A short write counts as a failure too. The exit code -1 differs from every code the tests
    // expect, so the calling test fails and shows this text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(script) != script.size())
        return {-1, {}, QStringLiteral("cannot write the script")};
    // Closing flushes QFile's buffer; bash started earlier could find an incomplete script.
    f.close();

    QProcess p;
    p.setProcessEnvironment(hostEnvironment());
    p.start(QStringLiteral("/bin/bash"), {scriptPath, QStringLiteral(VARGO_HOST_PATH)});
    const HostRun r = finished(p);
    // Removed only once the process has ended, since bash reads the file after it starts.
    QFile::remove(scriptPath);
    return r;
}

// The raw names in a folder, sorted ("." and ".." left out).
std::vector<QByteArray> rawEntries(const QByteArray& folder)
{
    std::vector<QByteArray> names;
    // The directory is read through the C calls because a QString would lose the very bytes under
    // test. A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (DIR* d = ::opendir(folder.constData())) {
        while (dirent* e = ::readdir(d)) {
            const QByteArray n(e->d_name);
            if (n != "." && n != "..")
                names.push_back(n);
        }
        ::closedir(d);
    }
    // readdir promises no order, and the callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray readRaw(const QByteArray& path)
{
    // A file that cannot be opened gives an empty array, so callers check the size or the
    // beginning of what they get.
    QByteArray data;
    if (FILE* f = std::fopen(path.constData(), "rb")) {
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            data.append(buf, qsizetype(n));
        std::fclose(f);
    }
    return data;
}

bool copyRaw(const QByteArray& from, const QByteArray& to)
{
    // An empty source is treated as a failure, which also covers one that is missing, as readRaw
    // returns the same for both.
    const QByteArray data = readRaw(from);
    FILE* f = std::fopen(to.constData(), "wb");
    if (data.isEmpty() || !f)
        return false;
    const bool ok = std::fwrite(data.constData(), 1, size_t(data.size()), f) == size_t(data.size());
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// One temporary folder and one database serve all the tests of the suite. Each test makes
// subfolders with names of its own inside it, as mkdir fails on a name already taken.
class RawPaths : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new RawTempDir;
        ASSERT_TRUE(dir->isValid());
        const QString plain = QString::fromUtf8(dir->path() + "/demo.db");
        // runHost takes QString arguments, so the database is first made under a plain name and
        // then copied to the Latin-1 one.
        const HostRun r = runHost({"demo-db", "--scale", "1", "--output", plain});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The database under a Latin-1 name ("cópia.db") in a folder of its own.
        ASSERT_EQ(::mkdir((dir->path() + "/base").constData(), 0755), 0);
        // A \x escape in C++ runs on for as long as hex digits follow; here the p ends it. Where
        // an e follows, as in the "comiss" names below, the literal has to be split in two.
        db = dir->path() + "/base/c\xf3pia.db";
        ASSERT_TRUE(copyRaw(dir->path() + "/demo.db", db));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static RawTempDir* dir;
    static QByteArray db;
};
RawTempDir* RawPaths::dir = nullptr;
QByteArray RawPaths::db;

} // namespace

TEST_F(RawPaths, OutputsAreWrittenUnderTheTypedBytesAndNothingElse)
{
    // Ends with --output, so that the path appended later becomes its value.
    const std::vector<QByteArray> period{"--from", "01/01/2000", "--to", "31/12/2099", "--output"};
    struct Case {
        const char* what;
        // A folder for each case, so that its listing shows all that the job left there.
        QByteArray folder; // under the temporary folder, created first
        std::vector<QByteArray> job; // the output's path is appended
        QByteArray name; // the output, in `folder`
        QByteArray begins; // the file's first bytes
        // A byte that is not valid UTF-8 is shown as U+FFFD, written here as ef bf bd. The name
        // "espelho\xe7\xe3o.txt" therefore appears with two of them in a row.
        const char* shown; // in the host's "Wrote" line (UTF-8)
    };
    // Shared by the report and the data case: the arguments are the same, and only the ending of
    // the file name, .pdf or .csv, tells them apart.
    std::vector<QByteArray> commission{"commission"};
    commission.insert(commission.end(), period.begin(), period.end());
    const Case cases[] = {
        {"mirror",
         "/espelho",
         {"mirror", "--layout", "corantil", "--invoices", "1", "--output"},
         "espelho\xe7\xe3o.txt",
         "",
         "espelho\xef\xbf\xbd\xef\xbf\xbdo.txt"},
        {"mirror into a Latin-1 folder",
         "/pasta\xe7",
         {"mirror", "--layout", "corantil", "--invoices", "1", "--output"},
         "n\xf3ta.txt",
         "",
         "pasta\xef\xbf\xbd/n\xef\xbf\xbdta.txt"},
        {"commission report", "/relatorio", commission, "relat\xf3rio.pdf", "%PDF-", "relat\xef\xbf\xbdrio.pdf"},
        {"agent export into a Latin-1 folder",
         "/d\xff",
         {"commission-export", "--agent", "101", "--from", "01/01/2000", "--to", "31/12/2099", "--output"},
         "r\xf3.txt",
         "",
         "d\xef\xbf\xbd/r\xef\xbf\xbd.txt"},
        {"commission data", "/dados", commission,
         "comiss\xf5"
         "es.csv",
         "\xef\xbb\xbf"
         "CODIGO_EQUIPE_VENDA;",
         "comiss\xef\xbf\xbd"
         "es.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray folder = dir->path() + c.folder;
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        std::vector<QByteArray> args{"--db", db};
        args.insert(args.end(), c.job.begin(), c.job.end());
        args.push_back(folder + '/' + c.name);
        const HostRun r = hostRaw(dir->path(), args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

        // Comparing the whole listing also catches a second file under a converted name, or a
        // temporary one left behind.
        EXPECT_EQ(rawEntries(folder), std::vector<QByteArray>{c.name});
        const QByteArray written = readRaw(folder + '/' + c.name);
        // Guards against a file that was created under the right name but holds next to nothing.
        EXPECT_GT(written.size(), 100);
        EXPECT_TRUE(written.startsWith(c.begins)) << written.left(40).toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Wrote ")) && r.out.contains(QString::fromUtf8(c.shown)))
            << r.out.toStdString();
    }
    // The database is the file of its bytes, and no other came beside it.
    EXPECT_EQ(rawEntries(dir->path() + "/base"), std::vector<QByteArray>{"c\xf3pia.db"});
}

TEST_F(RawPaths, FailuresNameTheFileReadablyAndCreateNothing)
{
    // Stays empty throughout: the cases point into it or at it, and the listing at the end shows
    // whether one of them created something.
    const QByteArray folder = dir->path() + "/falhas";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    struct Case {
        const char* what;
        std::vector<QByteArray> args;
        int exitCode;
        const char* message; // UTF-8, in the error
    };
    // Messages are matched in part. The third case checks that both the folder and the file name
    // are shown with the replacement character in place of their Latin-1 byte.
    const Case cases[] = {
        {"a database that is not there",
         {"--db", folder + "/outra\xf3.db", "sql", "select 1 x from dual"},
         1,
         "Database file not found: "},
        {"a database name that is a folder",
         {"--db", dir->path() + "/base", "sql", "select 1 x from dual"},
         1,
         "Not a database file: "},
        {"a mirror into a folder that is not there",
         {"--db", db, "mirror", "--layout", "corantil", "--invoices", "1", "--output", folder + "/n\xe3o/a\xe7.txt"},
         1,
         "/n\xef\xbf\xbdo/a\xef\xbf\xbd.txt: the folder "},
        {"a commission export that names a folder",
         {"--db", db, "commission-export", "--agent", "101", "--from", "01/01/2000", "--to", "31/12/2099", "--output",
          folder},
         2,
         "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HostRun r = hostRaw(dir->path(), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(rawEntries(folder), std::vector<QByteArray>{});
}

TEST_F(RawPaths, ADemoDatabaseIsCreatedUnderTheTypedBytes)
{
    const QByteArray folder = dir->path() + "/nova";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const HostRun r = hostRaw(dir->path(), {"demo-db", "--scale", "1", "--output", folder + "/dem\xf3.db"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The database must be alone in its folder, with no companion file and no copy under a
    // converted name.
    EXPECT_EQ(rawEntries(folder), std::vector<QByteArray>{"dem\xf3.db"});
    EXPECT_TRUE(r.out.contains(QString::fromUtf8("/nova/dem\xef\xbf\xbd.db"))) << r.out.toStdString();
    // Opening it again by the same bytes shows that the file is a working database and not just a
    // name in the folder.
    const HostRun q = hostRaw(dir->path(), {"--db", folder + "/dem\xf3.db", "sql", "select 1 as x from dual"});
    // The whole of standard output is compared: the column name in capitals, though the query
    // writes it small, then the single row.
    EXPECT_EQ(q.out, "X\n1\n") << q.err.toStdString();
}
