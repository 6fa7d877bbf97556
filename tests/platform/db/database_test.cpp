#include "db_fixture.h"
#include "vargo/db/query.h"
#include "vargo/io/file_name.h"

#include "../../support/raw_temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

using namespace vargo::db;

TEST_F(DbFixture, QueriesFindTheDatabaseWithoutRegardToCase)
{
    for (const char* name : {"Data_Base", "data_base", "DATA_BASE"}) {
        Query q(name);
        q.sql().add("select count(*) as N from T");
        q.open();
        EXPECT_EQ(q.fieldByName("n").asInteger(), 3) << name;
    }
}

TEST_F(DbFixture, ParamsRefusedWhileOpen)
{
    EXPECT_TRUE(database->connected());
    try {
        database->setParams({"A=1"});
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), "Cannot perform this operation on an open database");
    }
    database->setHandle(nullptr);
    EXPECT_EQ(database->state(), Database::State::Closed);
    database->setParams({"A=1", "b=2", "A=3"});
    EXPECT_EQ(database->paramValue("a"), "1"); // the first of duplicates
    EXPECT_EQ(database->paramValue("B"), "2");
    EXPECT_EQ(database->paramValue("missing"), "");
}

TEST_F(DbFixture, DroppingAnAdoptedHandleLeavesTheOwnersConnectionOpen)
{
    {
        Query q;
        q.sql().add("select ID from T");
        q.open();
        database->setHandle(nullptr);
        EXPECT_FALSE(q.isActive()) << "datasets are disconnected with the database";
    }
    conn->execNative("INSERT INTO T (ID) VALUES (4)"); // the owner's connection still works
    database->setHandle(conn.get());
    Query q;
    q.sql().add("select count(*) N from T");
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 4);
}

TEST_F(DbFixture, AdoptedConnectionSeesTheOwnersUncommittedRows)
{
    conn->startTransaction();
    conn->execNative("INSERT INTO T (ID, NOME) VALUES (9, 'pendente')");
    Query q;
    q.sql().add("select NOME from T where ID = 9");
    q.open();
    EXPECT_EQ(q.fieldByName("NOME").asString(), "pendente");
    q.close();
    conn->rollback();
}

TEST_F(DbFixture, HandlesOfOtherSessionsAndInventedHandlesAreRefused)
{
    Session other("Other");
    Connection::Options o;
    o.path = path;
    auto foreign = other.openConnection(o);
    try {
        database->setHandle(foreign.get());
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), "Database handle owned by a different session");
    }
    int notAConnection = 0;
    EXPECT_THROW(database->setHandle(reinterpret_cast<Connection*>(&notAConnection)), DatabaseError);
}

TEST_F(DbFixture, AfterConnectRunsOnlyForAnOwnConnection)
{
    int runs = 0;
    database->afterConnect = [&](Database&) { ++runs; };
    database->setHandle(nullptr);
    database->setHandle(conn.get());
    EXPECT_EQ(runs, 0);
    database->setHandle(nullptr);
    database->setParams({"SERVER NAME=" + path, "USER NAME=X"});
    Query q;
    q.sql().add("select 1 as one");
    q.open();
    EXPECT_EQ(database->state(), Database::State::Own);
    EXPECT_EQ(runs, 1);
}

TEST_F(DbFixture, FailedAfterConnectLeavesTheComponentClosed)
{
    database->setHandle(nullptr);
    database->setParams({"SERVER NAME=" + path});
    database->afterConnect = [](Database&) { throw DatabaseError("role refused"); };
    Query q;
    q.sql().add("select 1 as one");
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_FALSE(database->connected());
}

TEST(Session, BadDatabaseFilesGiveClearErrors)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.db");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    struct Case {
        const char* name;
        QString path;
        const char* fragment;
    };
    const Case cases[] = {
        {"missing", dir.filePath("nope.db"), "not found"},
        {"not a database", garbage, "not a database"},
        {"a folder", dir.path(), "Not a database file"},
    };
    for (const Case& c : cases) {
        Connection::Options o;
        o.path = c.path;
        try {
            Session::defaultSession().openConnection(o);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(c.fragment, Qt::CaseInsensitive)) << c.name << ": " << e.what();
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("nope.db"))) << "a missing file is not created";
}

TEST_F(DbFixture, ReadersNeverWaitForAWriterAndASecondWriterGetsAClearError)
{
    conn->execNative("BEGIN IMMEDIATE; INSERT INTO T (ID) VALUES (99)");
    Connection::Options o;
    o.path = path;
    o.busyTimeoutMs = 50;
    auto other = Session::defaultSession().openConnection(o);
    Database second;
    second.setDatabaseName("Second_Base");
    second.setHandle(other.get());
    Query q("Second_Base");
    q.sql().add("SELECT COUNT(*) AS N FROM T");
    q.open(); // the committed rows, at once
    EXPECT_EQ(q.fieldByName("N").asInteger(), 3);
    q.close();
    try {
        other->execNative("INSERT INTO T (ID) VALUES (100)");
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("locked")) << e.what();
    }
    conn->commit();
    other->execNative("INSERT INTO T (ID) VALUES (100)"); // the writer is gone: no wait
    second.close();
}

TEST_F(DbFixture, AFileNobodyMayWriteIsReadOnlyForReadsAndSaysSoOnWrites)
{
    database.reset();
    conn.reset();
    // Without a write bit, as a user makes a file read-only (root included).
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Connection::Options o;
    o.path = path;
    auto ro = Session::defaultSession().openConnection(o);
    EXPECT_TRUE(ro->isReadOnly());
    Database base;
    base.setDatabaseName("Ro_Base");
    base.setHandle(ro.get());
    Query q("Ro_Base");
    q.sql().add("SELECT COUNT(*) AS N FROM T");
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 3);
    q.close();
    Query w("Ro_Base");
    w.sql().add("UPDATE T SET NOME = 'x'");
    try {
        w.execSQL();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("read-only")) << e.what();
        EXPECT_TRUE(e.message().contains(QFileInfo(path).fileName())) << e.what();
    }
    base.close();
}

TEST(DateTimeValues, DaysSinceTheEpoch)
{
    EXPECT_EQ(toDateTime(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(toDateTime(QDate(2025, 3, 1)), 45717.0);
    EXPECT_DOUBLE_EQ(toDateTime(QDateTime(QDate(2025, 3, 1), QTime(18, 0))), 45717.75);
    EXPECT_EQ(fromDateTime(45717.75), QDateTime(QDate(2025, 3, 1), QTime(18, 0)));
    EXPECT_EQ(fromDateTime(45717.999999999), QDateTime(QDate(2025, 3, 2), QTime(0, 0)));
}

// A database whose name is not UTF-8 (a Latin-1 "cópia.db") is the file of
// those bytes: found, opened, written and refused by its own name.
TEST(RawFileNames, TheFileOfTheTypedBytesIsOpened)
{
    RawTempDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = dir.path();
    ASSERT_EQ(::mkdir((root + "/pasta\xe7.db").constData(), 0755), 0);
    {
        Connection::Options o;
        o.path = vargo::io::fileNameFromBytes(root + "/c\xf3pia.db");
        o.create = true;
        auto c = Session::defaultSession().openConnection(o);
        c->execNative("CREATE TABLE T (ID NUMBER(10)); INSERT INTO T VALUES (7)");
    }
    // A look-alike name holds nothing.
    ASSERT_EQ(::access((root + "/c\xef\xbf\xbdpia.db").constData(), F_OK), -1);

    struct Case {
        const char* what;
        QByteArray name;
        const char* fragment; // of the error; none when the file opens
        bool readOnly;
    };
    const Case cases[] = {
        {"the file", "/c\xf3pia.db", nullptr, false},
        {"missing", "/outra\xf3.db", "Database file not found: ", false},
        {"a folder", "/pasta\xe7.db", "Not a database file: ", false},
        {"no write bit", "/c\xf3pia.db", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = root + c.name;
        if (c.readOnly) {
            ASSERT_EQ(::chmod(bytes.constData(), 0444), 0);
        }
        Connection::Options o;
        o.path = vargo::io::fileNameFromBytes(bytes);
        if (c.fragment) {
            try {
                Session::defaultSession().openConnection(o);
                ADD_FAILURE() << "opened";
            } catch (const DatabaseError& e) {
                EXPECT_TRUE(e.message().contains(QLatin1String(c.fragment))) << e.what();
                // The name is shown readably, the escaped byte as U+FFFD.
                EXPECT_TRUE(e.message().contains(vargo::io::displayName(o.path))) << e.what();
            }
            continue;
        }
        auto conn = Session::defaultSession().openConnection(o);
        EXPECT_EQ(conn->isReadOnly(), c.readOnly);
        Database base;
        base.setDatabaseName("Raw_Base");
        base.setHandle(conn.get());
        Query q("Raw_Base");
        q.sql().add("SELECT ID FROM T");
        q.open();
        EXPECT_EQ(q.fieldByName("ID").asInteger(), 7);
        q.close();
        base.close();
    }
}
