/*
 * Runs SQL through Query and rows through MemTable and checks what cursor, fields, parameters and
 * in-memory edits give back. The usual path is to add text, give each parameter a value, call
 * open(), then move the cursor and read the fields of the current row. Tests built on DbFixture
 * expect a table T with the IDs 1, 2 and 3, while the parameter-name and MemTable tests use no
 * fixture. Where a change must or must not reach the database, a second Query looks at the table
 * independently of the first.
 */
#include "db_fixture.h"
#include "statement_reuse.h"
#include "vargo/db/query.h"

#include <functional>

using namespace vargo::db;

TEST_F(DbFixture, CursorWalksRowsBothWays)
{
    Query q;
    q.sql().add("select ID from T");
    q.sql().add("order by ID");
    q.open();
    std::vector<qint64> seen;
    for (q.first(); !q.eof(); q.next())
        seen.push_back(q.field(0).asInteger());
    EXPECT_EQ(seen, (std::vector<qint64>{1, 2, 3}));
    // The next() that raised eof() left the cursor on row 3, so one step back lands on 2, not 3.
    q.prior();
    EXPECT_EQ(q.field(0).asInteger(), 2);
    q.last();
    EXPECT_EQ(q.field(0).asInteger(), 3);
    EXPECT_EQ(q.recordCount(), 3);
    // Record numbers count from 1, so 2 is the middle row. The lower-case "id" below also shows
    // that field lookup ignores case.
    q.setRecNo(2);
    EXPECT_EQ(q.fieldByName("id").asInteger(), 2);
}

TEST_F(DbFixture, EmptyResultIsAtBothEnds)
{
    Query q;
    q.sql().add("select ID from T where ID < 0");
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.bof());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.recordCount(), 0);
    // The columns are known even without rows, so the lookup succeeds and the field reads as null
    // instead of throwing.
    EXPECT_TRUE(q.fieldByName("ID").isNull());
}

TEST_F(DbFixture, FieldTypesAndReadings)
{
    Query q;
    q.sql().add("select ID, NOME, VALOR, DATA, FOTO, ID * 2 as DOBRO from T where ID = 2");
    q.open();
    struct Case {
        const char* field;
        FieldType type;
    };
    // DOBRO is expected as Float although ID * 2 is whole: it is an expression, not a table column
    // with a declared type.
    for (const Case& c : {Case{"ID", FieldType::Integer}, Case{"NOME", FieldType::String}, Case{"VALOR", FieldType::Float},
                          Case{"DATA", FieldType::DateTime}, Case{"FOTO", FieldType::Blob}, Case{"DOBRO", FieldType::Float}})
        EXPECT_EQ(q.fieldByName(c.field).dataType(), c.type) << c.field;
    // A null keeps its field type but reads as zero or empty text, so only isNull() tells it from
    // a real 0.
    EXPECT_TRUE(q.fieldByName("VALOR").isNull());
    EXPECT_EQ(q.fieldByName("VALOR").asFloat(), 0.0);
    EXPECT_EQ(q.fieldByName("VALOR").asString(), "");
    // The whole part counts days and the fraction is the time of day: 45001 is 16/03/2023 and .5
    // is noon.
    EXPECT_EQ(q.fieldByName("DATA").asDateTime(), 45001.5);
    EXPECT_EQ(q.fieldByName("DATA").asString(), "16/03/2023 12:00:00");
    // The explicit length is needed because the first byte is zero; without it the literal would
    // end there and give an empty array.
    EXPECT_EQ(q.fieldByName("FOTO").asBytes(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(q.fieldByName("NOME").displayLabel(), "NOME");
}

TEST_F(DbFixture, UnknownFieldNamesTheField)
{
    Query q;
    q.setObjectName("Q_Teste");
    q.sql().add("select ID from T");
    q.open();
    try {
        q.fieldByName("NAO_EXISTE");
        FAIL();
    } catch (const DatabaseError& e) {
        // The message starts with the object name, which tells the reader which query lacked the
        // field.
        EXPECT_EQ(e.message(), "Q_Teste: Field 'NAO_EXISTE' not found");
    }
}

TEST_F(DbFixture, ParametersAreTypedAndBound)
{
    Query q;
    q.sql().add("select NOME from T where ID = :id and (:nome is null or NOME = :NOME)");
    // Names are matched without regard to case, so :nome and :NOME are one parameter and a single
    // assignment fills both places.
    EXPECT_EQ(q.paramCount(), 2);
    q.paramByName("ID").setAsFloat(3);
    q.paramByName("nome").setAsString("três");
    q.open();
    EXPECT_EQ(q.fieldByName("NOME").asString(), "três");
    q.close();
    q.paramByName("nome").setAsString(""); // empty text reads as NULL
    // With :nome null the first half of the "or" holds, so ID = 3 alone picks the row.
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(DbFixture, QuoteInValueIsData)
{
    Query q;
    q.sql().add("select count(*) N from T where NOME = :1");
    q.paramByName("1").setAsString("x'); DROP TABLE T; --");
    q.open();
    // The whole value is compared as one piece of text, and no NOME equals it.
    EXPECT_EQ(q.fieldByName("N").asInteger(), 0);
    Query check;
    check.sql().add("select count(*) N from T");
    check.open();
    EXPECT_EQ(check.fieldByName("N").asInteger(), 3);
}

TEST_F(DbFixture, UnsetParameterIsAnError)
{
    Query q;
    q.sql().add("select * from T where ID = :id");
    // A parameter that was never given a value differs from one set to null: open() refuses to
    // run.
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_THROW(q.paramByName("other"), DatabaseError);
}

TEST(QueryParams, NamesSkipQuotesAndComments)
{
    struct Case {
        const char* sql;
        QStringList names;
    };
    // Repeated names are listed once, in order of first use. Colons inside single or double
    // quotes, in either comment style and in := do not start a parameter. In the third case the
    // line comment ends at \n, so :d counts while :c does not.
    const Case cases[] = {
        {"select :a, :B, :a from x", {"a", "B"}},
        {"select to_char(d, 'HH24:MI:SS') from x where y = :1", {"1"}},
        {"select \"a:b\" from x -- :c\n where z = :d /* :e */", {"d"}},
        {"begin x := :v; end;", {"v"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Query::parseParamNames(c.sql), c.names) << c.sql;
}

TEST_F(DbFixture, ChangingSqlKeepsValuesOfRemainingParameters)
{
    Query q;
    q.sql().add("select ID from T where ID = :id");
    q.paramByName("id").setAsInteger(2);
    // Editing the text rebuilds the parameter list, yet id must keep its 2, since it is not set
    // again before open().
    q.sql().add("and NOME = :nome");
    q.paramByName("nome").setAsString("dois");
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    // Line indexes count from 0, so this drops the "and NOME" line and nome along with it.
    q.sql().removeAt(1);
    EXPECT_FALSE(q.isActive()) << "editing the text closes the query";
    EXPECT_EQ(q.paramCount(), 1);
    EXPECT_EQ(q.paramByName("ID").value().toLongLong(), 2);
}

TEST_F(DbFixture, ExecSqlChangesRowsAndReportsThem)
{
    Query q;
    q.sql().add("delete from T where ID > :n");
    q.paramByName("n").setAsInteger(1);
    q.execSQL();
    // With n = 1 the rows with IDs 2 and 3 go.
    EXPECT_EQ(q.rowsAffected(), 2);
}

TEST_F(DbFixture, SqlErrorsTravelWithTheDatabaseWording)
{
    Query q;
    q.sql().add("select nope from T");
    try {
        q.open();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("nope")) << e.what();
    }
    // A failed open() must leave the query closed, not half open.
    EXPECT_FALSE(q.isActive());
}

TEST_F(DbFixture, CachedUpdatesEditOnlyMemory)
{
    Query q;
    q.sql().add("select ID, NOME from T order by ID");
    q.open();
    EXPECT_THROW(q.edit(), DatabaseError) << "read-only without cached updates";
    q.close();
    q.setCachedUpdates(true);
    q.open();
    q.edit();
    q.fieldByName("NOME").setAsString("mudado");
    q.post();
    q.append();
    q.fieldByName("ID").setAsInteger(10);
    q.post();
    EXPECT_EQ(q.recordCount(), 4);
    q.first();
    q.deleteRecord();
    // After a delete the cursor rests on the row that followed, here ID 2.
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 2);
    EXPECT_EQ(q.recordCount(), 3);
    Query check;
    check.sql().add("select NOME from T where ID = 1");
    check.open();
    EXPECT_EQ(check.fieldByName("NOME").asString(), "um") << "nothing is written back";
}

TEST_F(DbFixture, RunsOfOneTextEachSeeTheirOwnValuesAndRows)
{
    checkStatementReuse(vargo::db::Session::defaultSession(), kLibraryDatabase);
}

// Every reading of a fetched row is the same whether it comes from the stored
// cell or, while the row is edited, from the QVariant the cell gives.
TEST_F(DbFixture, ReadingsOfStoredAndEditedRowsAgree)
{
    // LIVRE has no declared type, so its rows can mix real, text and integer values.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating point
    // would show up in asInteger().
    conn->execNative("CREATE TABLE V (ID INTEGER, DIA DATE, TXT VARCHAR2(10), NUM NUMBER(15,2), LIVRE);"
                     "INSERT INTO V VALUES (1, 45000.25, '12,5', 7, 3.0), (2, 45001, '01/02/2024', 2.5, 'x'),"
                     "(3, NULL, '', NULL, 9007199254740993), (4, 45002, 'não', -0.125, 2.75);");
    conn->execNative(QStringLiteral("INSERT INTO V VALUES (5, 1, '%1', 1, NULL)").arg(QString(100000, QLatin1Char('y'))));
    Query q;
    q.sql().add("select ID, DIA, TXT, NUM, LIVRE, ID * 1.5 as META from V order by ID");
    q.setCachedUpdates(true);
    q.open();
    // Gathers every reading of a field as text so that two states of a row compare in one step.
    // The type id is included because equal text could hide a changed QVariant type.
    const auto read = [&](Field& f) {
        QStringList out;
        out << (f.isNull() ? "null" : "set") << f.asString() << f.displayText() << f.value().toString()
            << QString::number(f.value().typeId());
        // Each conversion runs in its own try, so one that throws adds its error text and the rest
        // still run. Failures must therefore agree too. Seventeen digits are enough to tell any
        // two doubles apart.
        for (const auto& reading : std::initializer_list<std::function<QString()>>{
                 [&] { return QString::number(f.asFloat(), 'g', 17); }, [&] { return QString::number(f.asInteger()); },
                 [&] { return QString::number(f.asDateTime(), 'g', 17); }}) {
            try {
                out << reading();
            } catch (const DatabaseError& e) {
                out << "error: " + e.message();
            }
        }
        return out;
    };
    q.fieldByName("NUM").setDisplayFormat("#,##0.00");
    int rows = 0;
    for (; !q.eof(); q.next(), ++rows) {
        // The readings must be taken before edit(), as they are the reference for both later
        // comparisons.
        std::vector<QStringList> stored;
        for (int i = 0; i < q.fieldCount(); ++i)
            stored.push_back(read(q.field(i)));
        q.edit();
        for (int i = 0; i < q.fieldCount(); ++i)
            EXPECT_EQ(read(q.field(i)), stored[static_cast<size_t>(i)])
                << "row " << rows << ", " << q.field(i).fieldName().toStdString();
        q.post(); // and once more from the row as posted
        for (int i = 0; i < q.fieldCount(); ++i)
            EXPECT_EQ(read(q.field(i)), stored[static_cast<size_t>(i)])
                << "row " << rows << ", " << q.field(i).fieldName().toStdString();
    }
    EXPECT_EQ(rows, 5);
    q.last();
    EXPECT_EQ(q.fieldByName("TXT").asString().size(), 100000);
    // The cursor is on row 5 and the match is row 4, so the search is not limited to rows after
    // the cursor. The final true ignores case, also for letters outside ASCII.
    EXPECT_TRUE(q.locate({"TXT"}, {"NÃO"}, true));
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 4);
}

TEST_F(DbFixture, RowsDeletedAndAppendedAcrossAThousandKeepTheirOrder)
{
    Query q;
    q.sql().add("with recursive n(x) as (select 1 union all select x + 1 from n where x < 1100)");
    q.sql().add("select x as ID, 'r' || x as NOME from n");
    q.setCachedUpdates(true);
    q.open();
    std::vector<qint64> want;
    for (qint64 i = 1; i <= 1100; ++i)
        want.push_back(i);
    // Going from the highest position down keeps the lower ones unshifted, so each position still
    // equals its ID and want can be cut at the same index.
    for (int at : {1024, 513, 512, 1}) { // 1-based, the last first
        q.setRecNo(at);
        q.deleteRecord();
        want.erase(want.begin() + (at - 1));
    }
    // 1096 rows remain here, so 76 are removed, IDs 1100 down to 1025, and the last row left is
    // 1023.
    while (q.recordCount() > 1020) { // back over a block boundary from the end
        q.last();
        q.deleteRecord();
        want.pop_back();
    }
    q.append();
    q.fieldByName("ID").setAsInteger(-1);
    q.fieldByName("NOME").setAsString("novo");
    q.post();
    want.push_back(-1);
    std::vector<qint64> seen;
    QStringList names;
    for (q.first(); !q.eof(); q.next()) {
        seen.push_back(q.fieldByName("ID").asInteger());
        names << q.fieldByName("NOME").asString();
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(names.front(), "r2");
    // With 1, 512 and 513 gone, index 600 holds ID 604, so NOME must be "r604". This catches rows
    // shifted or mixed up in the middle.
    EXPECT_EQ(names.at(600), QStringLiteral("r%1").arg(want[600]));
    EXPECT_EQ(names.back(), "novo");
}

TEST(MemTableRows, AppendLocateAndEdit)
{
    // The columns are defined by hand before open(), as there is no SQL to supply them.
    MemTable t;
    t.addFieldDef("TIPO", FieldType::String, 1);
    t.addFieldDef("VALOR", FieldType::Float);
    t.open();
    EXPECT_TRUE(t.isEmpty());
    for (auto [tipo, valor] : {std::pair{"C", 10.0}, std::pair{"D", 2.5}}) {
        t.append();
        t.fieldByName("TIPO").setAsString(tipo);
        t.fieldByName("VALOR").setAsFloat(valor);
        t.post();
    }
    // A successful locate() moves the cursor to the found row, which edit() then changes. ASSERT
    // stops the test here, since otherwise the edit would hit some other row.
    ASSERT_TRUE(t.locate({"TIPO"}, {"d"}, true));
    t.edit();
    t.fieldByName("VALOR").setAsFloat(t.fieldByName("VALOR").asFloat() + 1);
    t.post();
    EXPECT_FALSE(t.locate({"TIPO"}, {"X"}));
    t.first();
    t.next();
    // The second row went from 2.5 to 3.5, reached by position this time to show that the posted
    // value stayed in its row.
    EXPECT_EQ(t.fieldByName("VALOR").asFloat(), 3.5);
    t.emptyTable();
    EXPECT_EQ(t.recordCount(), 0);
}
