// The export writers without any window: spreadsheets read back with
// openpyxl, CSV files compared byte for byte.

#include "fixture.h"
#include "xlsx_reader.h"

#include "../../../forms/src/export/fast_text_p.h"

#include "vargo/db/query.h"
#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

#include <gtest/gtest.h>

using namespace exportfix;
using Kind = XlsxCell::Kind;

namespace {

class ExportCore : public ::testing::Test {
protected:
    void SetUp() override { createTable(db); }
    std::unique_ptr<vargo::db::Query> query(const QString& sql = QString::fromLatin1(kSelect))
    {
        auto q = std::make_unique<vargo::db::Query>();
        q->sql().add(sql);
        q->open();
        return q;
    }
    QStringList leftovers() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    EngineDb db;
    QTemporaryDir dir;
};

XlsxBook book(const QString& path)
{
    XlsxBook b = readXlsx(path);
    EXPECT_EQ(b.error, "") << path.toStdString();
    return b;
}

} // namespace

TEST_F(ExportCore, SniffedSheetTypesCellsByTheirText)
{
    auto q = query();
    const QString path = dir.filePath("sniffed.xlsx");
    EXPECT_EQ(writeSniffedSheet(*fromDataSet(*q, true), path, 0), 4);
    const XlsxBook b = book(path);
    ASSERT_EQ(b.sheets.size(), 1);
    const auto& rows = b.sheets[0].rows;
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0][0].text, "CODIGO");
    EXPECT_EQ(rows[0][5].text, "TEXTO");
    struct Case {
        const char* name;
        int row, col;
        Kind kind;
        double number;
        const char* text;
    };
    const Case cases[] = {
        {"integer field", 1, 0, Kind::Number, 1, ""},
        {"float field", 1, 3, Kind::Number, 12.5, ""},
        {"float field, more digits", 2, 3, Kind::Number, 1234.75, ""},
        {"text 00123 reads as a number", 1, 5, Kind::Number, 123, ""},
        {"text holding a date", 2, 5, Kind::Date, 0, "2025-11-05T00:00:00"},
        {"text with a time of day stays text", 3, 5, Kind::Text, 0, "05/11/2025 10:30:00"},
        {"date field at midnight", 1, 4, Kind::Date, 0, "2025-11-05T00:00:00"},
        {"date-time field with a time is text", 2, 4, Kind::Text, 0, "05/11/2025 10:30:00"},
        {"null is an empty cell", 3, 3, Kind::Empty, 0, ""},
        {"text with ; unchanged", 4, 5, Kind::Text, 0, "A;B"},
        {"negative number", 4, 3, Kind::Number, -3, ""},
    };
    for (const Case& c : cases) {
        const XlsxCell& cell = rows[c.row][c.col];
        EXPECT_EQ(cell.kind, c.kind) << c.name;
        if (c.kind == Kind::Number) {
            EXPECT_DOUBLE_EQ(cell.number, c.number) << c.name;
        } else if (c.kind != Kind::Empty) {
            EXPECT_EQ(cell.text, QString::fromUtf8(c.text)) << c.name;
        }
    }
    // Widths: a header longer than the default width → its length + 3; a
    // text longer than the width → its length + 10.
    const auto& w = b.sheets[0].widths;
    // (the file stores the width with the writer's cell padding, < 1 character)
    EXPECT_NEAR(w.value("C"), 13 + 3 + 0.5, 0.5) << "NOME_FANTASIA";
    EXPECT_NEAR(w.value("F"), 10 + 10 + 0.5, 0.5) << "05/11/2025 sets it; the longer text fits then";
    EXPECT_FALSE(w.contains("A")) << "CODIGO fits the default width";
}

TEST_F(ExportCore, SniffedSheetOfAnEmptyQueryHasNoHeader)
{
    auto q = query("select codigo, nome from exporta where codigo < 0");
    const QString path = dir.filePath("vazio.xlsx");
    EXPECT_EQ(writeSniffedSheet(*fromDataSet(*q, true), path, 0), 0);
    const XlsxBook b = book(path);
    ASSERT_EQ(b.sheets.size(), 1);
    EXPECT_TRUE(b.sheets[0].rows.isEmpty() || b.sheets[0].rows[0][0].kind == Kind::Empty);
}

TEST_F(ExportCore, SniffedSheetColumnCount)
{
    auto q = query();
    const QString path = dir.filePath("duas.xlsx");
    writeSniffedSheet(*fromDataSet(*q, true), path, 2);
    const XlsxBook b = book(path);
    ASSERT_FALSE(b.sheets[0].rows.isEmpty());
    EXPECT_EQ(b.sheets[0].rows[0].size(), 2);
    try {
        writeSniffedSheet(*fromDataSet(*q, true), dir.filePath("sete.xlsx"), 7);
        FAIL() << "7 columns of 6 fields";
    } catch (const ExportError& e) {
        EXPECT_TRUE(e.message().contains("7 columns")) << e.what();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("sete.xlsx")));
}

TEST_F(ExportCore, TypedSheetByFieldType)
{
    auto q = query();
    const QString path = dir.filePath("typed.xlsx");
    TypedSheetOptions o;
    o.emptySheets = 2;
    EXPECT_EQ(writeTypedSheet(*fromDataSet(*q, true), path, o), 4);
    const XlsxBook b = book(path);
    ASSERT_EQ(b.sheets.size(), 3);
    EXPECT_EQ(b.sheets[0].name, "Relatório");
    EXPECT_EQ(b.sheets[1].name, "Sheet2");
    EXPECT_EQ(b.sheets[2].name, "Sheet3");
    EXPECT_TRUE(b.sheets[1].rows.isEmpty() || b.sheets[1].rows[0][0].kind == Kind::Empty);
    const auto& rows = b.sheets[0].rows;
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0][2].text, "NOME_FANTASIA");
    EXPECT_EQ(rows[1][0].kind, Kind::Number);
    EXPECT_EQ(rows[1][3].kind, Kind::Number);
    EXPECT_DOUBLE_EQ(rows[2][3].number, 1234.75);
    EXPECT_EQ(rows[1][4].kind, Kind::Date);
    EXPECT_EQ(rows[2][4].text, "2025-11-05T10:30:00") << "date-time value";
    EXPECT_EQ(rows[1][5].kind, Kind::Text) << "text stays text";
    EXPECT_EQ(rows[1][5].text, "00123");
    EXPECT_EQ(rows[3][3].kind, Kind::Empty) << "null number";
}

TEST_F(ExportCore, TypedSheetWritesSmallIntegerAndCurrencyAsText)
{
    TableSource src({{"QTD", "QTD", ColumnType::SmallInt},
                     {"PRECO", "PRECO", ColumnType::Currency},
                     {"PESO", "PESO", ColumnType::Float},
                     {"N", "N", ColumnType::Integer}},
                    {{"7", "10,50", "2.5", "42"}});
    const QString path = dir.filePath("tipos.xlsx");
    writeTypedSheet(src, path);
    const XlsxBook b = book(path);
    const auto& r = b.sheets[0].rows[1];
    EXPECT_EQ(r[0].kind, Kind::Text);
    EXPECT_EQ(r[0].text, "7");
    EXPECT_EQ(r[1].kind, Kind::Text);
    EXPECT_EQ(r[1].text, "R$ 10,50") << "the display text";
    EXPECT_EQ(r[2].kind, Kind::Number);
    EXPECT_DOUBLE_EQ(r[2].number, 2.5);
    EXPECT_EQ(r[3].kind, Kind::Number);
}

TEST_F(ExportCore, TypedSheetOfAnEmptyQueryHasOnlyTheHeader)
{
    auto q = query("select codigo, nome from exporta where codigo < 0");
    const QString path = dir.filePath("vazio.xlsx");
    writeTypedSheet(*fromDataSet(*q, true), path);
    const XlsxBook b = book(path);
    ASSERT_EQ(b.sheets[0].rows.size(), 1);
    EXPECT_EQ(b.sheets[0].rows[0][1].text, "NOME");
}

TEST_F(ExportCore, CsvLayout)
{
    auto q = query();
    const QString path = dir.filePath("saida.csv");
    const auto map = parseCsvColumns(R"([{"campo":"NOME","descricao":"Nome"},
                                         {"campo":"NAO_EXISTE","descricao":"Fantasma"},
                                         {"campo":"TEXTO","descricao":"Texto"},
                                         {"campo":"nome","descricao":"minúsculo"},
                                         {"campo":"NOME","descricao":"Outra vez"},
                                         {"campo":"VALOR","descricao":"Valor"},
                                         {"campo":"DATA","descricao":"Data"}])");
    EXPECT_EQ(writeCsv(*fromDataSet(*q, true), path, map), 4);
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Nome;Texto;Outra vez;Valor;Data;\r\n"
                                "ALFA;00123;ALFA;12,5;05/11/2025;\r\n"
                                "BETA;05/11/2025;BETA;1234,75;05/11/2025 10:30:00;\r\n"
                                "GAMA;05/11/2025 10:30:00;GAMA;;;\r\n"
                                "DELTA;AB;DELTA;-3;06/11/2025;\r\n";
    EXPECT_EQ(readAll(path), expected);
}

// A value holding a line break stays on its row (the break becomes a blank),
// and a text a spreadsheet would run as a formula is neutralised with a
// leading "'"; numbers keep their sign. Read through the database layer, so
// the column types are the ones a real export sees.
TEST_F(ExportCore, CsvRowsStayRowsAndTextsStayTexts)
{
    db.connection().execNative("CREATE TABLE PERIGO (ID INTEGER, TEXTO VARCHAR2(60), VALOR NUMBER(12,2));"
                               "INSERT INTO PERIGO VALUES (1, 'linha 1' || char(13, 10) || 'linha 2', -3.5);"
                               "INSERT INTO PERIGO VALUES (2, 'a' || char(13) || 'b' || char(10) || char(10) || 'c', 0);"
                               "INSERT INTO PERIGO VALUES (3, '=HYPERLINK(\"http://x\")', 1);"
                               "INSERT INTO PERIGO VALUES (4, '+55 11 5555', 2);"
                               "INSERT INTO PERIGO VALUES (5, '-12', -12);"
                               "INSERT INTO PERIGO VALUES (6, '@SUM(A1:A9)', NULL);"
                               "INSERT INTO PERIGO VALUES (7, ';=1+1', 3);"
                               "INSERT INTO PERIGO VALUES (8, char(9) || '=1', 4);"
                               "INSERT INTO PERIGO VALUES (9, char(10) || '=1', 5);"
                               "INSERT INTO PERIGO VALUES (10, 'a-b=c@d', 6);");
    auto q = query("select id, texto, valor from perigo order by id");
    const QString path = dir.filePath("perigo.csv");
    const auto map = parseCsvColumns(R"([{"campo":"ID","descricao":"Id"},{"campo":"TEXTO","descricao":"Texto"},
                                         {"campo":"VALOR","descricao":"Valor"}])");
    EXPECT_EQ(writeCsv(*fromDataSet(*q, true), path, map), 10);
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Id;Texto;Valor;\r\n"
                                "1;linha 1 linha 2;-3,5;\r\n"
                                "2;a b  c;0;\r\n"
                                "3;'=HYPERLINK(\"http://x\");1;\r\n"
                                "4;'+55 11 5555;2;\r\n"
                                "5;'-12;-12;\r\n"
                                "6;'@SUM(A1:A9);;\r\n"
                                "7;'=1+1;3;\r\n"
                                "8;'\t=1;4;\r\n"
                                "9; =1;5;\r\n"
                                "10;a-b=c@d;6;\r\n";
    EXPECT_EQ(readAll(path), expected);

    // A number column whose cell is no number is neutralised too; dates are left alone.
    TableSource rows({{"N", "N", ColumnType::Float}, {"D", "D", ColumnType::Date}, {"M", "M", ColumnType::Memo}},
                     {{"=1+1", "05/11/2025", "-x"}, {"-1,5E-3", "05/11/2025", "x"}});
    writeCsv(rows, path, {{"N", "N"}, {"D", "D"}, {"M", "M"}});
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBFN;D;M;\r\n'=1+1;05/11/2025;'-x;\r\n-1,5E-3;05/11/2025;x;\r\n"));
}

TEST_F(ExportCore, CsvStartsAtTheCurrentRecord)
{
    auto q = query();
    const auto map = parseCsvColumns(R"([{"campo":"NOME","descricao":"Nome"}])");
    const QString path = dir.filePath("ultimo.csv");
    q->setRecNo(4);
    writeCsv(*fromDataSet(*q, false), path, map);
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBFNome;\r\nDELTA;\r\n"));
    // last() leaves the cursor at its end (Eof), so nothing follows the header.
    q->last();
    writeCsv(*fromDataSet(*q, false), path, map);
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBFNome;\r\n"));
}

TEST_F(ExportCore, CsvColumnMapErrors)
{
    struct Case {
        const char* name;
        const char* json;
        bool missing;
    };
    const Case cases[] = {
        {"not JSON", "[{\"campo\":", false},
        {"an object, not an array", R"({"campo":"NOME","descricao":"Nome"})", false},
        {"an element that is no object", R"(["NOME"])", false},
        {"campo missing", R"([{"descricao":"Nome"}])", true},
        {"descricao missing", R"([{"campo":"NOME"}])", true},
        {"campo not text", R"([{"campo":1,"descricao":"Nome"}])", true},
    };
    for (const Case& c : cases) {
        bool missing = !c.missing;
        EXPECT_THROW(parseCsvColumns(QString::fromUtf8(c.json), &missing), ExportError) << c.name;
        EXPECT_EQ(missing, c.missing) << c.name;
    }
    EXPECT_TRUE(parseCsvColumns("[]").empty());
}

TEST_F(ExportCore, UnwritableDestinations)
{
    auto q = query();
    const auto map = parseCsvColumns(R"([{"campo":"NOME","descricao":"Nome"}])");
    const QString semPasta = dir.filePath("nao/existe/arquivo");
    EXPECT_THROW(writeCsv(*fromDataSet(*q, true), semPasta + ".csv", map), ExportError);
    EXPECT_THROW(writeTypedSheet(*fromDataSet(*q, true), semPasta + ".xlsx"), ExportError);
    EXPECT_THROW(writeSniffedSheet(*fromDataSet(*q, true), semPasta + ".xlsx", 0), ExportError);
    EXPECT_THROW(writeTypedSheet(*fromDataSet(*q, true), dir.path()), ExportError) << "a folder";
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();
}

TEST_F(ExportCore, StreamingSourceMatchesTheDataset)
{
    const QString viaQuery = dir.filePath("q.csv");
    const QString viaSql = dir.filePath("s.csv");
    const auto map = parseCsvColumns(R"([{"campo":"CODIGO","descricao":"C"},{"campo":"VALOR","descricao":"V"},
                                         {"campo":"DATA","descricao":"D"},{"campo":"TEXTO","descricao":"T"}])");
    auto q = query();
    writeCsv(*fromDataSet(*q, true), viaQuery, map);
    writeCsv(*fromSql(db.connection(), QString::fromLatin1(kSelect)), viaSql, map);
    EXPECT_EQ(readAll(viaSql), readAll(viaQuery));
    EXPECT_THROW(fromSql(db.connection(), "select * from nao_existe"), vargo::db::DatabaseError);
}

// Every export writes like every other output: a new file takes the
// process's umask (a commission workbook holds earnings: 077 keeps it
// private), an earlier file keeps its mode, a link is followed to the file
// it names, a FIFO is written in place and a full device is named.
TEST_F(ExportCore, OutputsKeepModesFollowLinksAndWriteDevicesInPlace)
{
    const auto map = parseCsvColumns(R"([{"campo":"NOME","descricao":"Nome"}])");
    struct Writer {
        const char* name;
        std::function<void(const QString&)> write;
        QByteArray start;
    };
    const Writer writers[] = {
        {"csv",
         [&](const QString& p) {
             auto q = query();
             writeCsv(*fromDataSet(*q, true), p, map);
         },
         "\xEF\xBB\xBFNome;"},
        {"typed xlsx",
         [&](const QString& p) {
             auto q = query();
             writeTypedSheet(*fromDataSet(*q, true), p);
         },
         "PK"},
        {"sniffed xlsx",
         [&](const QString& p) {
             auto q = query();
             writeSniffedSheet(*fromDataSet(*q, true), p, 0);
         },
         "PK"},
    };
    auto mode = [](const QString& p) {
        struct stat st { };
        ::lstat(QFile::encodeName(p).constData(), &st);
        return st.st_mode;
    };
    const mode_t savedUmask = ::umask(077);
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        QTemporaryDir d;
        const QString fresh = d.filePath("fresh");
        w.write(fresh);
        EXPECT_TRUE(readAll(fresh).startsWith(w.start));
        EXPECT_EQ(mode(fresh) & 0777, 0600u) << "0666 less the umask 077";

        const QString earlier = d.filePath("earlier");
        QFile old(earlier);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        ASSERT_EQ(::chmod(QFile::encodeName(earlier).constData(), 0640), 0);
        const QString link = d.filePath("link");
        ASSERT_EQ(::symlink("earlier", QFile::encodeName(link).constData()), 0);
        w.write(link);
        EXPECT_TRUE(S_ISLNK(mode(link)));
        EXPECT_TRUE(readAll(earlier).startsWith(w.start));
        EXPECT_EQ(mode(earlier) & 0777, 0640u);

        const QString fifo = d.filePath("fifo");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QByteArray received;
        const QByteArray fifoName2 = QFile::encodeName(d.filePath("fifo-name2"));
        ASSERT_EQ(::link(QFile::encodeName(fifo).constData(), fifoName2.constData()), 0);
        std::thread reader([&] { received = readAll(fifo); });
        w.write(fifo);
        // Should the FIFO have been replaced, a writer through its second
        // name ends the reader's wait.
        const int unblock = ::open(fifoName2.constData(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0)
            ::close(unblock);
        reader.join();
        EXPECT_TRUE(received.startsWith(w.start));
        EXPECT_TRUE(S_ISFIFO(mode(fifo)));
        ::unlink(fifoName2.constData());

        const QString full = d.filePath("full");
        if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
            try {
                w.write(full);
                ADD_FAILURE() << "no error";
            } catch (const ExportError& e) {
                EXPECT_TRUE(e.message().contains("No space left on device")) << e.what();
                EXPECT_TRUE(e.message().contains(full)) << e.what();
            }
            EXPECT_TRUE(S_ISCHR(mode(full)));
        }
        QStringList left = QDir(d.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeOne("full");
        EXPECT_EQ(left, (QStringList{"earlier", "fifo", "fresh", "link"}));
    }
    ::umask(savedUmask);
}

// A disk that fills up: a child process with a small file-size limit writes
// a large export (SIGXFSZ ignored, so the write fails with EFBIG instead of
// killing the process, as in a host that ignores it); each failure names the
// system's reason.
TEST(ExportDiskFull, LeavesNoFile)
{
    if (qEnvironmentVariableIsSet("VARGO_EXPORT_CHILD")) {
        const QString target = qEnvironmentVariable("VARGO_EXPORT_CHILD");
        std::vector<QStringList> rows;
        for (int i = 0; i < 60000; ++i)
            rows.push_back({QString::number(i), QStringLiteral("Uma descrição razoavelmente longa número %1").arg(i)});
        std::vector<Column> cols{{"N", "N", ColumnType::Integer}, {"D", "D", ColumnType::String}};
        TableSource a(cols, rows), b(cols, rows);
        int failures = 0;
        try {
            writeCsv(a, target + ".csv", {{"N", "N"}, {"D", "D"}});
        } catch (const ExportError& e) {
            failures += e.message().contains("File too large");
            std::printf("csv: %s\n", e.what());
        }
        try {
            writeTypedSheet(b, target + ".xlsx");
        } catch (const ExportError& e) {
            failures += e.message().contains("File too large");
            std::printf("xlsx: %s\n", e.what());
        }
        std::exit(failures == 2 ? 0 : 3);
    }
    QTemporaryDir dir;
    auto leftovers = [&dir] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); };
    QFile old(dir.filePath("cheio.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("anterior\r\n");
    old.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARGO_EXPORT_CHILD", dir.filePath("cheio"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("trap '' XFSZ; ulimit -f 256; exec \"$0\" --gtest_filter=ExportDiskFull.LeavesNoFile"),
                 QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_EQ(readAll(dir.filePath("cheio.csv")), QByteArray("anterior\r\n")) << "the earlier file is untouched";
    EXPECT_EQ(leftovers(), QStringList{"cheio.csv"});
}

// The streaming source's own number and date texts must equal the
// library's FloatToStr / DateTimeToStr, which the dataset path uses.
TEST(ExportFastText, SameTextAsTheLibraryRoutines)
{
    using vargo::forms::exporta::detail::appendDateTime;
    using vargo::forms::exporta::detail::appendFloat;
    std::vector<double> numbers{0,
                                -0.0,
                                1,
                                -1,
                                12.5,
                                1234.75,
                                0.1 + 0.2,
                                1e-4,
                                9.99e-5,
                                1e14,
                                999999999999999.0,
                                1e15,
                                123456789012345678.0,
                                1.0 / 3,
                                -2.0 / 3,
                                5e-324,
                                1.7976931348623157e308};
    std::uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const double mant = static_cast<double>(x % 100000000) / 1000.0;
        numbers.push_back(std::ldexp(mant, static_cast<int>(x % 80) - 40) * ((x & 1) ? -1 : 1));
        numbers.push_back(static_cast<double>(x % 10000000) / 100.0);
    }
    for (double v : numbers) {
        std::string s;
        appendFloat(v, s);
        ASSERT_EQ(QString::fromStdString(s), vargo::FloatToStr(v)) << v;
    }
    for (double d = -700; d < 2958470; d += 997.5) {
        std::string s;
        appendDateTime(d, s);
        ASSERT_EQ(QString::fromStdString(s), vargo::DateTimeToStr(d)) << d;
    }
}
