// The delimited line writer against real files in a temporary folder.
#include "vargo/services/gravalinhaarquivo.h"

#include "vargo/db/dataset.h"
#include "vargo/db/query.h"
#include "vargo/format/datetime.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using vargo::db::FieldType;
using vargo::db::MemTable;
using vargo::services::EInOutError;
using vargo::services::GravaLinhaArquivo;

// A one-row table of text fields with the given values (a null QVariant stays null).
void fillRow(MemTable& table, const QVariantList& values, FieldType type = FieldType::String)
{
    for (int i = 0; i < values.size(); ++i)
        table.addFieldDef(QStringLiteral("F%1").arg(i), type);
    table.open();
    table.append();
    for (int i = 0; i < values.size(); ++i)
        table.field(i).setValue(values[i]);
    table.post();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

class GravaLinhaArquivoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("linhas.txt"));
    }

    // Writes one line of `table` to a fresh file and returns the file's bytes.
    QByteArray writeLine(MemTable& table, int count, const QString& separator, int mode)
    {
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream out(&file);
        GravaLinhaArquivo(table, count, separator, out, mode);
        file.close();
        return readAll(m_path);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

struct LineCase {
    const char* name;
    QVariantList values;
    int count;
    const char* separator;
    int mode;
    QByteArray expected;
};

TEST_F(GravaLinhaArquivoTest, LineForms)
{
    const QVariantList abc = {u"a"_qs, u"b"_qs, u"c"_qs};
    const QVariantList padded = {u" a "_qs, u"\tb"_qs, u"c  "_qs};
    const LineCase cases[] = {
        {"Mode1LeadingAndTrailingSeparators", abc, 3, ";", 1, ";a;b;c;\r\n"},
        {"Mode0NoSeparatorAfterLast", abc, 3, ";", 0, "a;b;c\r\n"},
        {"Mode9SeparatorAfterEach", abc, 3, ";", 9, "a;b;c;\r\n"},
        {"OtherModeLikeMode9Untrimmed", padded, 3, ";", 2, " a ;\tb;c  ;\r\n"},
        {"CountBelowFieldCount", abc, 2, ";", 1, ";a;b;\r\n"},
        {"Mode1Trims", padded, 3, ";", 1, ";a;b;c;\r\n"},
        {"Mode9Trims", padded, 3, ";", 9, "a;b;c;\r\n"},
        {"Mode0DoesNotTrim", padded, 3, ";", 0, " a ;\tb;c  \r\n"},
        {"BlankSeparatorDoesNotTrim", padded, 3, " ", 1, "  a  \tb c   \r\n"},
        {"MultiCharacterSeparator", abc, 3, " | ", 9, "a | b | c | \r\n"},
        {"NullIsEmpty", {u"a"_qs, QVariant(), u"c"_qs}, 3, ";", 1, ";a;;c;\r\n"},
        {"SemicolonInValueUnchanged", {u"x;y"_qs}, 1, ";", 1, ";x;y;\r\n"},
        {"EndMarkerStopsTheWalk", {u"a"_qs, u"b"_qs, u"#FIM#"_qs, u"d"_qs}, 0, ";", 0, "a;b;\r\n"},
        {"EndMarkerMode1", {u" a"_qs, u"#FIM#"_qs}, -1, ";", 1, ";a;\r\n"},
        {"EndMarkerFirst", {u"#FIM#"_qs}, 0, ";", 1, ";\r\n"},
        {"EndMarkerComparedUntrimmed", {u" #FIM# "_qs, u"#FIM#"_qs}, 0, ";", 1, ";#FIM#;\r\n"},
        {"NoFields", {}, 0, ";", 9, "\r\n"},
    };
    for (const LineCase& c : cases) {
        MemTable table;
        if (c.values.isEmpty()) {
            table.open();
            // count 0 with no fields at all: the walk fails on field 0.
            EXPECT_THROW(writeLine(table, c.count, QString::fromUtf8(c.separator), c.mode), vargo::db::DatabaseError)
                << c.name;
            continue;
        }
        fillRow(table, c.values);
        EXPECT_EQ(writeLine(table, c.count, QString::fromUtf8(c.separator), c.mode), c.expected) << c.name;
    }
}

TEST_F(GravaLinhaArquivoTest, NumbersAndDatesInTheLibraryForms)
{
    vargo::FormatSettings& lib = vargo::libraryFormatSettings();
    const vargo::FormatSettings saved = lib;
    lib = vargo::FormatSettings::brazilian();

    MemTable table;
    table.addFieldDef(u"VALOR"_qs, FieldType::Float);
    table.addFieldDef(u"QTD"_qs, FieldType::Integer);
    table.addFieldDef(u"DATA"_qs, FieldType::Date);
    table.addFieldDef(u"MOMENTO"_qs, FieldType::DateTime);
    table.addFieldDef(u"NOISE"_qs, FieldType::Float);
    table.addFieldDef(u"NULO"_qs, FieldType::Float);
    table.open();
    table.append();
    table.field(0).setValue(1234.5);
    table.field(1).setValue(qlonglong(42));
    table.field(2).setValue(vargo::toTDateTime(QDate(2024, 2, 29)));
    table.field(3).setValue(vargo::toTDateTime(QDateTime(QDate(2024, 2, 29), QTime(10, 20, 30))));
    table.field(4).setValue(0.1 + 0.2);
    table.post();

    EXPECT_EQ(writeLine(table, 6, u";"_qs, 1), QByteArray(";1234,5;42;29/02/2024;29/02/2024 10:20:30;0,3;;\r\n"));
    lib = saved;
}

TEST_F(GravaLinhaArquivoTest, WalkWithoutEndMarkerFailsKeepingWhatWasWritten)
{
    MemTable table;
    fillRow(table, {u"a"_qs, u"b"_qs, u"c"_qs});
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QTextStream out(&file);
    try {
        GravaLinhaArquivo(table, 0, u";"_qs, out, 1);
        FAIL() << "no field-index error";
    } catch (const vargo::db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(u"3"_qs)) << e.message().toStdString();
    }
    file.close();
    EXPECT_EQ(readAll(m_path), QByteArray(";a;b;c;"));
}

TEST_F(GravaLinhaArquivoTest, SeveralLinesAccumulate)
{
    MemTable table;
    table.addFieldDef(u"N"_qs, FieldType::Integer);
    table.addFieldDef(u"T"_qs, FieldType::String);
    table.open();
    for (int i = 1; i <= 3; ++i) {
        table.append();
        table.field(0).setValue(i);
        table.field(1).setValue(u"ç%1"_qs.arg(i));
        table.post();
    }
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QTextStream out(&file);
    for (table.first(); !table.eof(); table.next())
        GravaLinhaArquivo(table, 2, u";"_qs, out, 1);
    file.close();
    EXPECT_EQ(readAll(m_path), QString(u";1;ç1;\r\n;2;ç2;\r\n;3;ç3;\r\n"_qs).toUtf8());
}

TEST_F(GravaLinhaArquivoTest, FullDeviceRaisesInOutError)
{
    QFile full(u"/dev/full"_qs);
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "/dev/full not available";
    MemTable table;
    fillRow(table, {u"a"_qs});
    QTextStream out(&full);
    try {
        GravaLinhaArquivo(table, 1, u";"_qs, out, 1);
        FAIL() << "no I/O error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.message().contains(u"/dev/full"_qs)) << e.message().toStdString();
    }
}

// Caps the size of files this process may write, for the duration of a test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // get EFBIG instead of a signal
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

TEST_F(GravaLinhaArquivoTest, FailedWriteKeepsTheEarlierLines)
{
    MemTable table;
    fillRow(table, {u"primeira"_qs, u"linha"_qs});
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QTextStream out(&file);
    GravaLinhaArquivo(table, 2, u";"_qs, out, 1);
    const QByteArray firstLine(";primeira;linha;\r\n");
    ASSERT_EQ(readAll(m_path), firstLine);
    {
        // The file may not grow past its first line (a full disk, as far as
        // this file is concerned): the next write fails, and so does every
        // later one on the same stream, until the file is closed.
        FileSizeLimit limit(static_cast<rlim_t>(firstLine.size()));
        ASSERT_TRUE(limit.ok());
        EXPECT_THROW(GravaLinhaArquivo(table, 2, u";"_qs, out, 1), EInOutError);
        EXPECT_THROW(GravaLinhaArquivo(table, 2, u";"_qs, out, 1), EInOutError);
        file.close();
    }
    EXPECT_EQ(readAll(m_path), firstLine);
}

} // namespace
