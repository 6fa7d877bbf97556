// The streaming workbook writer on its own: what a reader gets back from
// its texts and numbers, the archive and its XML parts as other tools see
// them (python's zipfile checks every CRC, xmllint every part), the 64-bit
// archive forms, and the names and cells a worksheet refuses.

#include "xlsx_reader.h"

#include "../../../forms/src/export/xlsx_workbook_p.h"

#include "vargo/forms/report_export.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using vargo::forms::exporta::ExportError;
using vargo::forms::exporta::detail::XlsxWorkbook;
using Kind = XlsxCell::Kind;

namespace {

// Tests every member's CRC, writes the XML parts into `outDir` and prints
// the names of the members in order.
const char* const kUnzip = R"PY(
import os, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
if bad is not None:
    sys.exit("bad CRC: " + bad)
for n in z.namelist():
    with open(os.path.join(sys.argv[2], n.replace("/", "_")), "wb") as f:
        f.write(z.read(n))
    print(n)
)PY";

struct Unzipped {
    QStringList names;
    QString error;
};

Unzipped unzip(const QString& xlsx, const QString& outDir)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kUnzip), xlsx, outDir});
    p.waitForFinished(60000);
    Unzipped u;
    if (p.exitCode() != 0)
        u.error = QString::fromUtf8(p.readAllStandardError());
    u.names = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return u;
}

// xmllint's complaints about `file`, empty when it is well-formed XML.
QString xmllint(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" ");
}

class Workbook : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Workbook, TextsReadBackAsWritten)
{
    struct Case {
        const char* name;
        std::string written;
        QString read;
    };
    const std::vector<Case> cases = {
        {"markup characters", "a<b & c>\"d\"", "a<b & c>\"d\""},
        {"accents", "Relatório Ação", QStringLiteral("Relatório Ação")},
        {"leading and trailing blanks", "  dois  ", "  dois  "},
        {"line breaks and tab", "um\r\ndois\tfim", "um\r\ndois\tfim"},
        {"a control character the XML cannot hold",
         std::string("a\x01"
                     "b"),
         "a_x0001_b"},
        {"a stray byte",
         "a\xC3"
         "b",
         QStringLiteral("a\uFFFDb")},
        {"a surrogate in UTF-8",
         "a\xED\xA0\x80"
         "b",
         QStringLiteral("a\uFFFD\uFFFD\uFFFDb")},
        {"a non-character",
         "a\xEF\xBF\xBF"
         "b",
         QStringLiteral("a\uFFFD\uFFFD\uFFFDb")},
        {"four-byte character",
         "a\xF0\x9F\x90\x82"
         "b",
         QStringLiteral("a\U0001F402b")},
        {"a cut four-byte character at the end", "a\xF0\x9F\x90", QStringLiteral("a\uFFFD\uFFFD\uFFFD")},
        {"long text", std::string(20000, 'x') + "fim", QString(20000, 'x') + "fim"},
    };
    const QString file = path("textos.xlsx");
    {
        XlsxWorkbook wb(file, file, {QStringLiteral("Textos")});
        for (size_t i = 0; i < cases.size(); ++i)
            wb.text(static_cast<int>(i), 1, cases[i].written);
        wb.close();
    }
    const XlsxBook b = readXlsx(file);
    ASSERT_EQ(b.error, "");
    ASSERT_EQ(b.sheets.size(), 1);
    ASSERT_EQ(b.sheets[0].rows.size(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const XlsxCell& c = b.sheets[0].rows[static_cast<int>(i)][1];
        EXPECT_EQ(c.kind, Kind::Text) << cases[i].name;
        EXPECT_EQ(c.text, cases[i].read) << cases[i].name;
    }
    const Unzipped u = unzip(file, dir.path());
    EXPECT_EQ(u.error, "");
    EXPECT_EQ(xmllint(dir.filePath("xl_worksheets_sheet1.xml")), "");
}

TEST_F(Workbook, NumbersKeepEveryBit)
{
    const double numbers[] = {0.0,
                              -0.0,
                              0.1 + 0.2,
                              1.0 / 3,
                              -1234.75,
                              1e-300,
                              5e-324,
                              1e21,
                              123456789012345678.0,
                              std::numeric_limits<double>::max(),
                              45000.5};
    const QString file = path("numeros.xlsx");
    {
        XlsxWorkbook wb(file, file, {QString()});
        int row = 0;
        for (double v : numbers)
            wb.number(row++, 0, v);
        EXPECT_THROW(wb.number(row, 0, std::nan("")), std::logic_error) << "the callers write these as text";
        wb.close();
    }
    const XlsxBook b = readXlsx(file);
    ASSERT_EQ(b.error, "");
    EXPECT_EQ(b.sheets[0].name, "Sheet1");
    int row = 0;
    for (double v : numbers) {
        const XlsxCell& c = b.sheets[0].rows[row++][0];
        EXPECT_EQ(c.kind, Kind::Number) << v;
        EXPECT_EQ(c.number, v);
    }
}

// Enough rows for many slices of XML and many output buffers of the
// deflater, staged and copied; every part checked by other tools, with the
// archive's usual and its 64-bit forms.
TEST_F(Workbook, ArchiveOfManyRowsReadsBack)
{
    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "64-bit forms" : "usual forms");
        const QString file = path(zip64 ? "grande64.xlsx" : "grande.xlsx");
        constexpr int kRows = 20000;
        {
            XlsxWorkbook wb(file, file, {QStringLiteral("Dados"), QString(), QStringLiteral("Outra & mais")});
            wb.forceZip64(zip64);
            wb.text(0, 0, "N");
            wb.text(0, 1, "Texto");
            wb.text(0, 2, "Data");
            for (int r = 1; r <= kRows; ++r) {
                wb.number(r, 0, r * 1.25);
                wb.text(r, 1, "linha " + std::to_string(r));
                wb.number(r, 2, 45000 + r % 400 + (r % 2 ? 0.5 : 0),
                          r % 2 ? XlsxWorkbook::Style::DateTime : XlsxWorkbook::Style::Date);
            }
            wb.setColumnWidth(1, 20);
            wb.setColumnWidth(3, 400); // wider than a spreadsheet takes
            wb.close();
        }
        const Unzipped u = unzip(file, dir.path());
        ASSERT_EQ(u.error, "");
        ASSERT_FALSE(u.names.isEmpty());
        EXPECT_EQ(u.names.first(), "[Content_Types].xml") << "what tools look at to tell the file type";
        QString lint;
        for (const QString& n : u.names)
            lint += xmllint(dir.filePath(QString(n).replace('/', '_')));
        EXPECT_EQ(lint, "");

        const XlsxBook b = readXlsx(file);
        ASSERT_EQ(b.error, "");
        ASSERT_EQ(b.sheets.size(), 3);
        EXPECT_EQ(b.sheets[1].name, "Sheet2");
        EXPECT_EQ(b.sheets[2].name, "Outra & mais");
        const auto& rows = b.sheets[0].rows;
        ASSERT_EQ(rows.size(), kRows + 1);
        double sum = 0;
        int texts = 0;
        for (int r = 1; r <= kRows; ++r) {
            sum += rows[r][0].number;
            texts += rows[r][1].text == QStringLiteral("linha %1").arg(r);
        }
        EXPECT_EQ(sum, 1.25 * kRows * (kRows + 1) / 2);
        EXPECT_EQ(texts, kRows);
        EXPECT_EQ(rows[2][2].kind, Kind::Date);
        EXPECT_EQ(rows[2][2].format, "dd/mm/yyyy");
        EXPECT_EQ(rows[1][2].format, "dd/mm/yyyy hh:mm:ss");
        EXPECT_EQ(rows[1][2].text, "2023-03-16T12:00:00");
        // 20 characters of the default font: 145 pixels, as spreadsheets store it.
        EXPECT_DOUBLE_EQ(b.sheets[0].widths.value("B"), 20.7109375);
        EXPECT_DOUBLE_EQ(b.sheets[0].widths.value("D"), 255.7109375) << "capped at 255 characters";
    }
}

TEST_F(Workbook, RefusesWhatAWorksheetCannotHold)
{
    struct Case {
        const char* name;
        QStringList sheets;
        const char* fault;
    };
    const Case cases[] = {
        {"32 characters", {QString(32, 'a')}, "at most 31 characters"},
        {"a slash", {QStringLiteral("Jan/2026")}, "cannot hold any of"},
        {"a leading apostrophe", {QStringLiteral("'Relatório")}, "apostrophe"},
        {"the same name twice, case aside", {QStringLiteral("Dados"), QStringLiteral("DADOS")}, "already has"},
        {"a default name taken", {QStringLiteral("Sheet2"), QString()}, "already has"},
    };
    for (const Case& c : cases) {
        try {
            XlsxWorkbook wb(path("nomes.xlsx"), QStringLiteral("nomes.xlsx"), c.sheets);
            ADD_FAILURE() << c.name;
        } catch (const ExportError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.fault))) << c.name << ": " << e.what();
        }
    }
    {
        // (A file name that looks like a placeholder stays as it is in the message.)
        XlsxWorkbook ok(path("ok.xlsx"), QStringLiteral("ok%2%1.xlsx"), {QString(31, 'a')});
        EXPECT_THROW(ok.number(1048576, 0, 1), ExportError) << "past the last row";
        try {
            ok.text(0, 16384, "x");
            ADD_FAILURE() << "past column XFD";
        } catch (const ExportError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("ok%2%1.xlsx: cell (0, 16384) lies outside a worksheet"));
        }
        // While open, the workbook's own partial file is all there is: the
        // staged rows have no name.
        const QStringList open = files();
        EXPECT_TRUE(open.size() == 1 && open[0].startsWith(QStringLiteral("ok.xlsx.partial-")))
            << open.join(",").toStdString();
    }
    EXPECT_TRUE(files().isEmpty()) << "a workbook never closed leaves no file: " << files().join(",").toStdString();
}

// A spreadsheet program opens the workbook: LibreOffice converts it to CSV
// with the cells as shown (number formats applied), in UTF-8.
TEST_F(Workbook, ASpreadsheetProgramReadsItAsWritten)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/deps installs it)";
    const QString file = path("planilha.xlsx");
    {
        XlsxWorkbook wb(file, file, {QStringLiteral("Relatório"), QString()});
        const char* const header[] = {"Texto", "Número", "Data", "Data e hora"};
        for (int c = 0; c < 4; ++c)
            wb.text(0, c, header[c]);
        wb.text(1, 0, "Ação <&>");
        wb.number(1, 1, 1234.75);
        wb.number(1, 2, 45001, XlsxWorkbook::Style::Date);
        wb.number(1, 3, 45001.5, XlsxWorkbook::Style::DateTime);
        wb.text(2, 0, "  dois  ");
        wb.number(2, 1, -0.1);
        wb.text(3, 0, "aspas \"x\", vírgula");
        wb.number(3, 1, 123456789);
        wb.number(3, 3, 2.25, XlsxWorkbook::Style::DateTime);
        wb.close();
    }
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(soffice,
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("perfil")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             // comma, double quote, UTF-8, from line 1, cells as shown
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"), QStringLiteral("--outdir"),
             dir.path(), file});
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile csv(path("planilha.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        QStringLiteral("Texto,Número,Data,Data e hora"),
        QStringLiteral("Ação <&>,1234.75,16/03/2023,16/03/2023 12:00:00"),
        QStringLiteral("  dois  ,-0.1,,"),
        QStringLiteral("\"aspas \"\"x\"\", vírgula\",123456789,,01/01/1900 06:00:00"),
    };
    EXPECT_EQ(lines, expected) << lines.join('\n').toStdString();
}
