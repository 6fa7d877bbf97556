// Reports over the database layer's data sets: a real query on the embedded
// engine and an in-memory table filled while the report runs.
#include "../testsupport.h"
#include "../../../support/engine_db.h"
#include "../../../support/temp_folder_scope.h"

#include <vargo/report/datasetpipeline.h>

#include <vargo/db/query.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace reporttest;
using vargo::db::FieldType;
using vargo::db::MemTable;
using vargo::db::Query;

namespace {

// Sales of three sellers; the query orders them by seller so a report can
// group on it.
struct DataSetPipelineSales : ::testing::Test {
    EngineDb db;
    Query query{vargo::db::kLibraryDatabase};

    void SetUp() override
    {
        // The table is created natively (the dialect translator takes no
        // DDL); the rows go through it like the library's own SQL.
        db.connection().execNative(QStringLiteral(
            "CREATE TABLE VENDA_TESTE (VENDEDOR VARCHAR2(20), DATA DATE, VALOR NUMBER(15,2), OBS VARCHAR2(20))"));
        const char* rows[] = {
            "'ANA', TO_DATE('03/02/2025','DD/MM/YYYY'), 1234.5, 'a1'",
            "'ANA', TO_DATE('04/02/2025','DD/MM/YYYY'), 10, NULL",
            "'BETO', TO_DATE('05/02/2025','DD/MM/YYYY'), 2000.25, 'b1'",
            "'CARLA', TO_DATE('06/02/2025','DD/MM/YYYY'), 7.5, 'c1'",
            "'CARLA', TO_DATE('07/02/2025','DD/MM/YYYY'), 0.5, 'c2'",
            "'CARLA', TO_DATE('08/02/2025','DD/MM/YYYY'), 100, 'c3'",
        };
        for (const char* r : rows)
            db.exec(QStringLiteral("INSERT INTO VENDA_TESTE VALUES (%1)").arg(QLatin1String(r)));
        query.setObjectName(QStringLiteral("qVendas"));
        query.sql().setText(QStringLiteral("SELECT VENDEDOR, DATA, VALOR, OBS FROM VENDA_TESTE ORDER BY VENDEDOR, DATA"));
        query.open();
    }
};

TEST_F(DataSetPipelineSales, CursorFollowsTheQuery)
{
    DataSetPipeline pipe(query);
    EXPECT_EQ(pipe.name(), QStringLiteral("qVendas"));
    ASSERT_EQ(pipe.fieldCount(), 4);
    EXPECT_EQ(pipe.fieldName(2), QStringLiteral("VALOR"));
    EXPECT_EQ(pipe.fieldName(4), QString());
    EXPECT_EQ(pipe.fieldName(-1), QString());
    EXPECT_TRUE(pipe.hasField(QStringLiteral("vendedor")));
    EXPECT_FALSE(pipe.hasField(QStringLiteral("CLIENTE")));

    ASSERT_TRUE(pipe.first());
    EXPECT_EQ(pipe.value(QStringLiteral("Vendedor")).toString(), QStringLiteral("ANA"));
    EXPECT_DOUBLE_EQ(pipe.value(QStringLiteral("valor")).toDouble(), 1234.5);
    EXPECT_EQ(pipe.value(QStringLiteral("DATA")).toDateTime(), QDateTime(QDate(2025, 2, 3), QTime(0, 0)));
    EXPECT_FALSE(pipe.value(QStringLiteral("CLIENTE")).isValid());
    EXPECT_EQ(pipe.displayText(QStringLiteral("CLIENTE")), QString());

    // Walk to the end, reading VALOR on each row.
    QList<double> seen;
    for (bool on = true; on; on = pipe.next())
        seen << pipe.value(QStringLiteral("VALOR")).toDouble();
    EXPECT_EQ(seen, (QList<double>{1234.5, 10, 2000.25, 7.5, 0.5, 100}));
    EXPECT_TRUE(pipe.eof());
    EXPECT_FALSE(pipe.value(QStringLiteral("VALOR")).isValid()) << "no row at eof";
    EXPECT_EQ(pipe.displayText(QStringLiteral("VALOR")), QString());
    EXPECT_FALSE(pipe.next()) << "next past the end stays at eof";

    // prior() from eof is back on the last row, not on the one before it.
    ASSERT_TRUE(pipe.prior());
    EXPECT_FALSE(pipe.eof());
    EXPECT_EQ(pipe.value(QStringLiteral("OBS")).toString(), QStringLiteral("c3"));
    ASSERT_TRUE(pipe.prior());
    EXPECT_EQ(pipe.value(QStringLiteral("OBS")).toString(), QStringLiteral("c2"));
    ASSERT_TRUE(pipe.next());
    EXPECT_EQ(pipe.value(QStringLiteral("OBS")).toString(), QStringLiteral("c3"));
    EXPECT_FALSE(pipe.next());

    // prior() on the first row stays there.
    ASSERT_TRUE(pipe.first());
    EXPECT_TRUE(pipe.prior());
    EXPECT_EQ(pipe.value(QStringLiteral("OBS")).toString(), QStringLiteral("a1"));
    EXPECT_TRUE(pipe.value(QStringLiteral("OBS")).isValid());
    ASSERT_TRUE(pipe.next());
    EXPECT_TRUE(pipe.value(QStringLiteral("OBS")).isNull()) << "a null cell is a null value";
}

TEST_F(DataSetPipelineSales, EmptyAndClosedDataSets)
{
    Query empty(vargo::db::kLibraryDatabase);
    empty.sql().setText(QStringLiteral("SELECT VENDEDOR, VALOR FROM VENDA_TESTE WHERE VALOR < 0"));
    empty.open();
    DataSetPipeline pipe(empty, QStringLiteral("vazio"));
    EXPECT_EQ(pipe.name(), QStringLiteral("vazio"));
    EXPECT_EQ(pipe.fieldCount(), 2);
    EXPECT_FALSE(pipe.first());
    EXPECT_TRUE(pipe.eof());
    EXPECT_FALSE(pipe.prior());
    EXPECT_FALSE(pipe.next());
    EXPECT_FALSE(pipe.value(QStringLiteral("VALOR")).isValid());

    // An empty report keeps its title; the detail never prints.
    Report report(QStringLiteral("vazio"));
    smallPage(report);
    report.setPipeline(&pipe);
    report.title(QStringLiteral("title"), 5).addLabel(QStringLiteral("t"), QStringLiteral("Sem vendas"), 0, 0, 60, 4);
    report.detail(QStringLiteral("detail"), 5).addField(QStringLiteral("v"), QStringLiteral("VENDEDOR"), 0, 0, 40, 4);
    auto doc = report.generate();
    EXPECT_EQ(pagesOf(*doc), QStringList{QStringLiteral("Sem vendas")});

    // A closed data set is an error naming the pipeline and the data set.
    Query closed(vargo::db::kLibraryDatabase);
    closed.setObjectName(QStringLiteral("qFechada"));
    DataSetPipeline closedPipe(closed, QStringLiteral("pFechada"));
    EXPECT_TRUE(closedPipe.eof());
    EXPECT_EQ(closedPipe.fieldCount(), 0);
    EXPECT_FALSE(closedPipe.value(QStringLiteral("X")).isValid());
    try {
        closedPipe.first();
        FAIL() << "a closed data set must not be walked";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("pFechada"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("qFechada"))) << e.message().toStdString();
    }
    // A report over it fails before printing anything: its fields are unknown.
    report.setPipeline(&closedPipe);
    EXPECT_THROW(report.generate(), ReportError);
}

// Group footers see the last row of their group (the engine steps back with
// prior(), also from the end of the query); values format through the
// component's display format, the field's own display format, or neither.
TEST_F(DataSetPipelineSales, GroupedReportWithDisplayFormats)
{
    query.fieldByName(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral("#,##0.000"));
    DataSetPipeline pipe(query);
    Report report(QStringLiteral("vendas"));
    smallPage(report);
    report.setPipeline(&pipe);

    Group& seller = report.addGroup(QStringLiteral("gVendedor"), QStringLiteral("vendedor"));
    seller.header().height = 5;
    seller.header().addField(QStringLiteral("hdr"), QStringLiteral("VENDEDOR"), 0, 0, 40, 4);
    seller.footer().height = 5;
    // The footer shows a field of the group's last row and the group's sum.
    seller.footer().addField(QStringLiteral("lastObs"), QStringLiteral("OBS"), 0, 0, 20, 4);
    auto* sum = seller.footer().add<Calc>(QStringLiteral("sum"));
    sum->field = QStringLiteral("VALOR");
    sum->reset = ResetPoint::Group;
    sum->resetGroup = &seller;
    sum->displayFormat = QStringLiteral("#,0.00");
    sum->setGeometry(30, 0, 30, 4);

    Band& detail = report.detail(QStringLiteral("detail"), 5);
    detail.addField(QStringLiteral("data"), QStringLiteral("DATA"), 0, 0, 20, 4)->displayFormat
        = QStringLiteral("dd/mm/yyyy");
    detail.addField(QStringLiteral("valorFmt"), QStringLiteral("VALOR"), 22, 0, 20, 4)->displayFormat
        = QStringLiteral("#,0.00");
    detail.addField(QStringLiteral("valorCampo"), QStringLiteral("VALOR"), 44, 0, 20, 4); // field's own format
    detail.addField(QStringLiteral("obs"), QStringLiteral("OBS"), 66, 0, 10, 4);

    auto doc = report.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    // Per group: header, its rows (date, component format, field format,
    // OBS), footer (OBS of the group's last row, group sum). A footer with
    // the OBS of the row before the last (c2 for CARLA, whose footer comes
    // after the end of the query) would show a wrong prior().
    EXPECT_EQ(doc->pageTexts(0).join(u'|'),
              QStringLiteral("ANA|03/02/2025|1.234,50|1.234,500|a1|04/02/2025|10,00|10,000|||1.244,50"
                             "|BETO|05/02/2025|2.000,25|2.000,250|b1|b1|2.000,25"
                             "|CARLA|06/02/2025|7,50|7,500|c1|07/02/2025|0,50|0,500|c2|08/02/2025|100,00|100,000|c3"
                             "|c3|108,00"));
}

// A sub-report in the summary prints a MemTable that the detail band filled
// while the main report ran over the query.
TEST_F(DataSetPipelineSales, MemTableFilledDuringTheRun)
{
    MemTable totals;
    totals.setObjectName(QStringLiteral("mtTotais"));
    totals.addFieldDef(QStringLiteral("VENDEDOR"), FieldType::String, 20);
    totals.addFieldDef(QStringLiteral("TOTAL"), FieldType::Float);
    totals.addFieldDef(QStringLiteral("ULTIMA"), FieldType::DateTime);
    totals.open();

    DataSetPipeline salesPipe(query);
    DataSetPipeline totalsPipe(totals);
    Report report(QStringLiteral("resumo"));
    smallPage(report);
    report.setPipeline(&salesPipe);
    report.beforePrint = [&] { totals.emptyTable(); };

    Band& detail = report.detail(QStringLiteral("detail"), 5);
    detail.addField(QStringLiteral("obs"), QStringLiteral("OBS"), 0, 0, 20, 4);
    detail.beforePrint = [&] {
        const QString who = query.fieldByName(QStringLiteral("VENDEDOR")).asString();
        const double value = query.fieldByName(QStringLiteral("VALOR")).asFloat();
        const double when = query.fieldByName(QStringLiteral("DATA")).asDateTime();
        if (totals.locate({QStringLiteral("VENDEDOR")}, {who})) {
            totals.edit();
            totals.fieldByName(QStringLiteral("TOTAL"))
                .setAsFloat(totals.fieldByName(QStringLiteral("TOTAL")).asFloat() + value);
        } else {
            totals.append();
            totals.fieldByName(QStringLiteral("VENDEDOR")).setAsString(who);
            totals.fieldByName(QStringLiteral("TOTAL")).setAsFloat(value);
        }
        totals.fieldByName(QStringLiteral("ULTIMA")).setAsDateTime(when);
        totals.post();
    };

    Band& summary = report.summary(QStringLiteral("summary"), 5);
    auto* sub = summary.add<SubReport>(QStringLiteral("subTotais"));
    sub->setGeometry(0, 0, 80, 5);
    Report& subReport = sub->report();
    subReport.setPipeline(&totalsPipe);
    Band& subDetail = subReport.detail(QStringLiteral("subDetail"), 5);
    subDetail.addField(QStringLiteral("who"), QStringLiteral("vendedor"), 0, 0, 20, 4);
    subDetail.addField(QStringLiteral("total"), QStringLiteral("total"), 22, 0, 20, 4)->displayFormat
        = QStringLiteral("#,0.00");
    subDetail.addField(QStringLiteral("last"), QStringLiteral("ultima"), 44, 0, 20, 4)->displayFormat
        = QStringLiteral("dd/mm/yy");

    const QStringList want = {
        QStringLiteral("a1"),       QString(),
        QStringLiteral("b1"),       QStringLiteral("c1"),
        QStringLiteral("c2"),       QStringLiteral("c3"),
        QStringLiteral("ANA"),      QStringLiteral("1.244,50"),
        QStringLiteral("04/02/25"), QStringLiteral("BETO"),
        QStringLiteral("2.000,25"), QStringLiteral("05/02/25"),
        QStringLiteral("CARLA"),    QStringLiteral("108,00"),
        QStringLiteral("08/02/25"),
    };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run); // a second run starts from an emptied table
        auto doc = report.generate();
        ASSERT_EQ(doc->pageCount(), 1);
        EXPECT_EQ(doc->pageTexts(0), want);
        EXPECT_EQ(totals.recordCount(), 3);
    }
}

// Rows for the ordered walk and the date cases: a MemTable whose date column
// holds day numbers, a null and a date kept as text.
struct OrderedRows : ::testing::Test {
    MemTable table;
    void SetUp() override
    {
        table.setObjectName(QStringLiteral("mtLinhas"));
        table.addFieldDef(QStringLiteral("EQUIPE"), FieldType::Float);
        table.addFieldDef(QStringLiteral("NOME"), FieldType::String, 10);
        table.addFieldDef(QStringLiteral("QUANDO"), FieldType::Date);
        table.open();
        // Team (null, 2, 10 as numbers: 10 after 2), name, date.
        const struct {
            QVariant team;
            const char* name;
            QVariant when;
        } rows[] = {
            {10.0, "d", 45691.0}, // 03/02/2025
            {2.0, "b", QVariant()}, {QVariant(), "a", QStringLiteral("2025-02-04")},
            {10.0, "e", 45692.5}, // 04/02/2025 12:00
            {2.0, "c", 45693.0},
        };
        for (const auto& r : rows) {
            table.append();
            table.fieldByName(QStringLiteral("EQUIPE")).setValue(r.team);
            table.fieldByName(QStringLiteral("NOME")).setAsString(QString::fromLatin1(r.name));
            table.fieldByName(QStringLiteral("QUANDO")).setValue(r.when);
            table.post();
        }
    }
    static QString walk(DataSetPipeline& pipe)
    {
        QString seen;
        for (bool on = pipe.first(); on; on = pipe.next())
            seen += pipe.value(QStringLiteral("nome")).toString();
        return seen;
    }
};

// Dates: day numbers come out as date-times (with their time of day), nulls
// as null, a date held as text as that text (never a day number read from
// it); displayText is the field's own text.
TEST_F(OrderedRows, DatesComeOutAsDateTimesAndTextStaysText)
{
    DataSetPipeline pipe(table);
    const struct {
        QVariant value;
        QString display;
    } want[] = {
        {QDateTime(QDate(2025, 2, 3), QTime(0, 0)), QStringLiteral("03/02/2025")},
        {QVariant(), QString()},
        {QStringLiteral("2025-02-04"), QStringLiteral("2025-02-04")},
        {QDateTime(QDate(2025, 2, 4), QTime(12, 0)), QStringLiteral("04/02/2025 12:00:00")},
        {QDateTime(QDate(2025, 2, 5), QTime(0, 0)), QStringLiteral("05/02/2025")},
    };
    ASSERT_TRUE(pipe.first());
    for (const auto& w : want) {
        SCOPED_TRACE(pipe.value(QStringLiteral("NOME")).toString().toStdString());
        const QVariant v = pipe.value(QStringLiteral("quando"));
        EXPECT_EQ(v.typeId(), w.value.typeId());
        EXPECT_EQ(v, w.value);
        EXPECT_EQ(v.isNull(), w.value.isNull());
        EXPECT_EQ(pipe.displayText(QStringLiteral("QUANDO")), w.display);
        pipe.next();
    }
    EXPECT_TRUE(pipe.eof());
}

// An ordered walk: stable, nulls first, numbers by value; the data set's
// cursor follows; the end of data and prior() behave as without an order;
// reopening with other rows is taken at the next first().
TEST_F(OrderedRows, OrderedWalkIsStableAndEndsLikeAnUnorderedOne)
{
    DataSetPipeline pipe(table, QStringLiteral("ppOrdenado"));
    EXPECT_EQ(walk(pipe), QStringLiteral("dbaec")) << "no order: the table's own";
    pipe.setOrder({QStringLiteral("equipe")});
    EXPECT_EQ(walk(pipe), QStringLiteral("abcde"));
    pipe.setOrder({QStringLiteral("EQUIPE"), QStringLiteral("NOME")});
    EXPECT_EQ(walk(pipe), QStringLiteral("abcde"));
    pipe.setOrder({QStringLiteral("QUANDO")});
    ASSERT_TRUE(pipe.first());
    EXPECT_EQ(pipe.value(QStringLiteral("NOME")).toString(), QStringLiteral("b")) << "null first";
    EXPECT_EQ(walk(pipe), QStringLiteral("badec")) << "a date kept as text goes by its text: \"2025-\" < \"45691\"";

    pipe.setOrder({QStringLiteral("EQUIPE")});
    ASSERT_TRUE(pipe.first());
    EXPECT_EQ(table.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("a")) << "the data set follows";
    EXPECT_TRUE(pipe.prior()) << "prior() on the first row stays there";
    EXPECT_EQ(pipe.value(QStringLiteral("NOME")).toString(), QStringLiteral("a"));
    while (pipe.next()) {
    }
    EXPECT_TRUE(pipe.eof());
    EXPECT_FALSE(pipe.value(QStringLiteral("NOME")).isValid()) << "no row at eof";
    EXPECT_FALSE(pipe.next());
    ASSERT_TRUE(pipe.prior()) << "from eof back on the last row";
    EXPECT_EQ(pipe.value(QStringLiteral("NOME")).toString(), QStringLiteral("e"));
    ASSERT_TRUE(pipe.prior());
    EXPECT_EQ(pipe.value(QStringLiteral("NOME")).toString(), QStringLiteral("d"));
    ASSERT_TRUE(pipe.next());
    EXPECT_FALSE(pipe.next());

    // Emptied and refilled between runs: the next first() sorts again.
    table.emptyTable();
    EXPECT_FALSE(pipe.first());
    EXPECT_TRUE(pipe.eof());
    EXPECT_FALSE(pipe.prior());
    table.append();
    table.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("z"));
    table.post();
    EXPECT_EQ(walk(pipe), QStringLiteral("z"));
}

// A progress handler sees every row walked and may stop the run, which
// then fails as cancelled without any output.
TEST_F(OrderedRows, ProgressCountsRowsAndCanStopTheRun)
{
    for (const bool ordered : {false, true}) {
        SCOPED_TRACE(ordered);
        DataSetPipeline pipe(table);
        if (ordered)
            pipe.setOrder({QStringLiteral("NOME")});
        std::vector<qint64> seen;
        pipe.setProgress([&](qint64 rows) {
            seen.push_back(rows);
            return true;
        });
        Report report(QStringLiteral("linhas"));
        smallPage(report);
        report.setPipeline(&pipe);
        report.detail(QStringLiteral("detail"), 5).addField(QStringLiteral("n"), QStringLiteral("NOME"), 0, 0, 20, 4);
        auto doc = report.generate();
        EXPECT_EQ(doc->pageTexts(0).join(QString()), ordered ? QStringLiteral("abcde") : QStringLiteral("dbaec"));
        // The engine looks at the first row before the run (first() restarts
        // the count); then each row once, the footers' prior() not counted.
        EXPECT_EQ(seen, (std::vector<qint64>{1, 1, 2, 3, 4, 5}));

        pipe.setProgress([](qint64 rows) { return rows < 3; });
        EXPECT_THROW(report.generate(), ReportCancelled);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("linhas.pdf"));
        EXPECT_THROW(report.printToPdf(pdf), ReportCancelled);
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// A report over more rows than its query keeps in memory: the same pages as
// with every row in memory, walked in the query's order (group footers step
// back over rows of the file) and in the pipeline's own order (rows read back
// out of turn); stopped half-way, the query's file goes when it closes.
TEST(RowsInATemporaryFile, ReportsPrintTheSamePages)
{
    EngineDb db;
    TempFolderScope temp; // after the database's own folder
    ASSERT_TRUE(temp.isValid());
    db.connection().execNative(QStringLiteral(
        "CREATE TABLE LINHA (EQUIPE NUMBER(4), NOME VARCHAR2(30), VALOR NUMBER(15,2));"
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000)"
        " INSERT INTO LINHA SELECT (x * 7) % 13, 'Cliente ' || x, CASE WHEN x % 9 = 0 THEN NULL ELSE x / 8.0 END FROM n"));
    Query q{vargo::db::kLibraryDatabase};
    q.setObjectName(QStringLiteral("qLinhas"));
    q.sql().setText(QStringLiteral("SELECT EQUIPE, NOME, VALOR FROM LINHA ORDER BY EQUIPE, NOME"));
    DataSetPipeline pipe(q);
    Report report(QStringLiteral("linhas"));
    smallPage(report);
    report.setPipeline(&pipe);
    Group& team = report.addGroup(QStringLiteral("gEquipe"), QStringLiteral("EQUIPE"));
    team.footer().height = 5;
    team.footer().addField(QStringLiteral("ultimo"), QStringLiteral("NOME"), 0, 0, 40, 4);
    auto* sum = team.footer().add<Calc>(QStringLiteral("soma"));
    sum->field = QStringLiteral("VALOR");
    sum->reset = ResetPoint::Group;
    sum->resetGroup = &team;
    sum->setGeometry(42, 0, 30, 4);
    Band& detail = report.detail(QStringLiteral("detail"), 5);
    detail.addField(QStringLiteral("nome"), QStringLiteral("NOME"), 0, 0, 40, 4);
    detail.addField(QStringLiteral("valor"), QStringLiteral("VALOR"), 42, 0, 30, 4);

    const auto pages = [&](qint64 limit, const QStringList& order) {
        q.close();
        q.setRowMemoryLimit(limit);
        q.open();
        pipe.setOrder(order);
        pipe.setProgress({});
        const QStringList texts = pagesOf(*report.generate());
        EXPECT_EQ(q.spilledRowCount() > 0, limit > 0);
        return texts;
    };
    for (const QStringList& order : {QStringList(), QStringList{QStringLiteral("VALOR")}}) {
        SCOPED_TRACE(order.join(u',').toStdString());
        const QStringList want = pages(0, order);
        ASSERT_GT(want.size(), 20);
        EXPECT_EQ(pages(1, order), want);
        EXPECT_EQ(pages(20000, order), want);
        EXPECT_TRUE(temp.entries().isEmpty());
    }

    q.close();
    const int kept = temp.openFiles(); // the report keeps its last document, and the file of its pages
    q.setRowMemoryLimit(1);
    q.open();
    pipe.setOrder({});
    pipe.setProgress([](qint64 rows) { return rows < 2000; });
    EXPECT_THROW(report.generate(), ReportCancelled);
    EXPECT_EQ(temp.openFiles(), kept + 1);
    q.close();
    EXPECT_EQ(temp.openFiles(), kept);
    EXPECT_TRUE(temp.entries().isEmpty());
}

} // namespace
