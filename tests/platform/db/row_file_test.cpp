// Rows past a data set's memory limit live in a temporary file: everything a
// data set does must come out the same as with every row in memory, and the
// file must never outlive the data set.

#include "db_fixture.h"
#include "vargo/db/query.h"

#include "../../support/temp_folder_scope.h"

#include <csignal>
#include <sys/resource.h>

using namespace vargo::db;

namespace {

// 1,500 rows of every kind of cell: integers, numbers, dates, texts (empty,
// accented, one of 100,000 characters), bytes, and NULLs in each column.
void makeRows(Connection& conn)
{
    conn.execNative("CREATE TABLE R (ID INTEGER, VALOR NUMBER(15,2), DIA DATE, NOME VARCHAR2(40), OBS VARCHAR2(4000),"
                    " FOTO BLOB);"
                    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1500)"
                    " INSERT INTO R SELECT x, CASE WHEN x % 7 = 0 THEN NULL ELSE x * 1.25 END,"
                    " CASE WHEN x % 11 = 0 THEN NULL ELSE 45000 + x / 4.0 END,"
                    " CASE x % 5 WHEN 0 THEN NULL WHEN 1 THEN '' ELSE 'Açougue ' || x END,"
                    " CASE WHEN x = 900 THEN printf('%.100000c', 'z') ELSE substr('obs', 1, x % 4) END,"
                    " CASE WHEN x % 3 = 0 THEN zeroblob(x % 40) WHEN x % 3 = 1 THEN x'00ff00' END FROM n;");
}

// Every reading of every field of every row, walking forward.
QStringList readAll(Query& q)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QString row;
        for (int i = 0; i < q.fieldCount(); ++i) {
            Field& f = q.field(i);
            row += QStringLiteral("%1|%2|%3|%4;")
                       .arg(f.isNull() ? QStringLiteral("null") : f.asString(), QString::fromLatin1(f.asBytes().toHex()),
                            QString::number(f.value().typeId()),
                            f.dataType() == FieldType::Blob || f.dataType() == FieldType::String
                                ? QString()
                                : QString::number(f.asFloat(), 'g', 17));
        }
        out << row;
    }
    return out;
}

class RowFileTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        makeRows(*conn);
    }
    // The query over R, read with every row in memory, to compare with.
    QStringList inMemory(const QString& sql)
    {
        Query q;
        q.setRowMemoryLimit(0);
        q.sql().setText(sql);
        q.open();
        const QStringList rows = readAll(q);
        EXPECT_EQ(q.spilledRowCount(), 0);
        return rows;
    }
    TempFolderScope temp;
};

const QString kAll = QStringLiteral("select ID, VALOR, DIA, NOME, OBS, FOTO from R order by ID");

// The first row where two readings differ, or nothing.
std::string firstDifference(const QStringList& got, const QStringList& want)
{
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i])
            return QStringLiteral("row %1: %2\n  instead of %3").arg(i + 1).arg(got[i], want[i]).toStdString();
    return got.size() == want.size()
        ? std::string()
        : QStringLiteral("%1 rows instead of %2").arg(got.size()).arg(want.size()).toStdString();
}

} // namespace

TEST_F(RowFileTest, RowsReadBackAsTheyWereFetched)
{
    const QStringList want = inMemory(kAll);
    ASSERT_EQ(want.size(), 1500);
    // 1 byte: only the first row in memory; 40 KB: the file starts within the
    // first rows' texts; 10 MB: nothing goes to the file.
    for (qint64 limit : {qint64(1), qint64(40000), qint64(10) << 20}) {
        SCOPED_TRACE(limit);
        Query q;
        q.setRowMemoryLimit(limit);
        q.sql().setText(kAll);
        q.open();
        EXPECT_EQ(q.recordCount(), 1500);
        EXPECT_EQ(q.spilledRowCount() > 0, limit < (1 << 20)) << q.spilledRowCount();
        EXPECT_EQ(firstDifference(readAll(q), want), "");
        EXPECT_TRUE(temp.entries().isEmpty()) << temp.entries().join(',').toStdString();
    }
}

TEST_F(RowFileTest, MovingAndLocatingOverRowsInTheFile)
{
    Query q;
    q.setRowMemoryLimit(1);
    q.sql().setText(kAll);
    q.open();
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 1);
    q.last();
    EXPECT_EQ(q.recNo(), 1500);
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 1500);
    EXPECT_EQ(q.fieldByName("VALOR").asFloat(), 1875);
    ASSERT_GT(q.spilledRowCount(), 1000);
    // Backwards from the end, one row at a time.
    std::vector<qint64> back;
    for (q.last(); !q.bof(); q.prior())
        back.push_back(q.fieldByName("ID").asInteger());
    ASSERT_EQ(back.size(), 1500u);
    EXPECT_EQ(back.front(), 1500);
    EXPECT_EQ(back.back(), 1);
    // Jumps anywhere, as a grid paints.
    for (int n : {900, 2, 1499, 512, 513, 1, 900}) {
        q.setRecNo(n);
        EXPECT_EQ(q.fieldByName("ID").asInteger(), n);
    }
    q.setRecNo(900);
    EXPECT_EQ(q.fieldByName("OBS").asString(), QString(100000, QLatin1Char('z')));
    ASSERT_TRUE(q.locate({"NOME"}, {"AÇOUGUE 1234"}, true));
    EXPECT_EQ(q.recNo(), 1234);
    ASSERT_TRUE(q.locate({"VALOR", "DIA"}, {1.25 * 1002, 45000 + 1002 / 4.0}));
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 1002);
    EXPECT_FALSE(q.locate({"NOME"}, {"nada"}));
}

TEST_F(RowFileTest, EditsDeletesAndAppendsGiveTheSameRowsAsInMemory)
{
    const auto run = [](qint64 limit) {
        Query q;
        q.setRowMemoryLimit(limit);
        q.setCachedUpdates(true);
        q.sql().setText(kAll);
        q.open();
        for (int n : {1400, 700, 3}) { // rows in the file and the first ones in memory, edited twice
            for (const char* nome : {"editado", "de novo"}) {
                q.setRecNo(n);
                q.edit();
                q.fieldByName("NOME").setAsString(QString::fromLatin1(nome) + QString::number(n));
                q.fieldByName("VALOR").setAsFloat(-n);
                q.fieldByName("FOTO").clear();
                q.post();
            }
        }
        for (int n : {1500, 1, 2, 800, 513}) { // across the edge between memory and file
            q.setRecNo(n);
            q.deleteRecord();
        }
        q.append();
        q.fieldByName("ID").setAsInteger(-1);
        q.fieldByName("OBS").setAsString("novo");
        q.post();
        EXPECT_TRUE(q.locate({"NOME"}, {"DE NOVO700"}, true));
        EXPECT_EQ(q.recordCount(), 1496);
        return readAll(q);
    };
    const QStringList want = run(0);
    EXPECT_EQ(firstDifference(run(1), want), "");
    EXPECT_EQ(firstDifference(run(40000), want), "");
}

TEST_F(RowFileTest, TheFileGoesWithTheRows)
{
    Query q;
    q.setRowMemoryLimit(1);
    q.sql().setText(kAll);
    q.open();
    q.last();
    ASSERT_GT(q.spilledRowCount(), 0);
    // Open, yet without a name in the folder; gone when the rows go.
    EXPECT_TRUE(temp.entries().isEmpty());
    EXPECT_EQ(temp.openFiles(), 1);
    q.close();
    EXPECT_EQ(temp.openFiles(), 0);
    q.open();
    q.last();
    EXPECT_EQ(temp.openFiles(), 1);
    q.sql().setText(kAll); // a new text closes the query
    EXPECT_EQ(temp.openFiles(), 0);
    {
        MemTable t;
        t.addFieldDef("TEXTO", FieldType::String, 100);
        t.setRowMemoryLimit(1);
        t.open();
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.fieldByName("TEXTO").setAsString(QString::number(i));
            t.post();
        }
        EXPECT_EQ(t.spilledRowCount(), 2);
        t.first();
        t.next();
        EXPECT_EQ(t.fieldByName("TEXTO").asString(), "1");
        EXPECT_EQ(temp.openFiles(), 1);
    }
    EXPECT_EQ(temp.openFiles(), 0);
    EXPECT_TRUE(temp.entries().isEmpty());
}

TEST_F(RowFileTest, WithoutATemporaryFolderTheRowsStayInMemory)
{
    const QStringList want = inMemory(kAll);
    // A temporary folder that is a file.
    QFile notAFolder(temp.path() + QStringLiteral("/file"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    qputenv("TMPDIR", notAFolder.fileName().toUtf8());
    Query q;
    q.setRowMemoryLimit(1);
    q.sql().setText(kAll);
    q.open();
    EXPECT_EQ(firstDifference(readAll(q), want), "");
    EXPECT_EQ(q.spilledRowCount(), 0);
}

TEST_F(RowFileTest, AFileThatCannotBeWrittenIsAClearErrorAndLeavesNothing)
{
    // Files of this process may not grow past 64 KB: the rows' file fails
    // when it first writes (its first megabyte), with the reason.
    struct rlimit old { };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    {
        Query q;
        q.setObjectName("Q_Linhas");
        q.setRowMemoryLimit(1);
        q.sql().setText("with recursive n(x) as (select 1 union all select x + 1 from n where x < 20000)"
                        " select x as ID, printf('%.200c', 'w') as TEXTO from n");
        q.open();
        try {
            q.recordCount();
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        EXPECT_EQ(temp.openFiles(), 1);
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(message.startsWith("Q_Linhas: cannot keep rows in a temporary file in '" + temp.path() + "': "))
        << message.toStdString();
    EXPECT_GT(message.size(), 60) << "no reason given: " << message.toStdString();
    EXPECT_EQ(temp.openFiles(), 0);
    EXPECT_TRUE(temp.entries().isEmpty());
}
