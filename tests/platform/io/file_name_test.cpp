// The lossless file-name codec (a table of byte strings, then random ones)
// and the byte-path helpers and the staged writer on real files whose names
// are not UTF-8.
#include "vargo/io/file_name.h"
#include "vargo/io/staged_file.h"

#include "../../support/raw_temp_dir.h"

#include <algorithm>
#include <dirent.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vargo::io;

namespace {

QByteArray bytes(const char* s, qsizetype n = -1)
{
    return n < 0 ? QByteArray(s) : QByteArray(s, n);
}

// A QString from UTF-16 units, lone surrogates included.
QString units(std::initializer_list<char16_t> us)
{
    QString s;
    for (char16_t u : us)
        s += QChar(u);
    return s;
}

std::string hex(const QByteArray& b)
{
    std::string s;
    for (char c : b) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x ", static_cast<unsigned char>(c));
        s += buf;
    }
    return s;
}

std::string unitsOf(const QString& s)
{
    std::string out;
    for (QChar c : s) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04x ", c.unicode());
        out += buf;
    }
    return out;
}

// The raw names in a folder, sorted.
std::vector<QByteArray> rawEntries(const QString& folder)
{
    std::vector<QByteArray> names;
    DIR* d = ::opendir(fileNameBytes(folder).constData());
    if (!d)
        return names;
    while (dirent* e = ::readdir(d)) {
        const QByteArray n(e->d_name);
        if (n != "." && n != "..")
            names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool writeRaw(const QByteArray& path, const QByteArray& data)
{
    FILE* f = std::fopen(path.constData(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data.constData(), 1, size_t(data.size()), f) == size_t(data.size());
    return std::fclose(f) == 0 && ok;
}

} // namespace

TEST(FileNameCodec, DecodesValidUtf8AsTextAndEscapesEveryOtherByte)
{
    struct Case {
        const char* what;
        QByteArray in;
        QString out;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"ascii", "relatorio.pdf", "relatorio.pdf"},
        {"utf-8 text", "relat\xc3\xb3rio.pdf", QString::fromUtf8("relatório.pdf")},
        {"latin-1 byte", "relat\xf3rio.pdf", QStringLiteral("relat") + QChar(0xDCF3) + QStringLiteral("rio.pdf")},
        {"lone continuation", "\x80", units({0xDC80})},
        {"highest byte", "\xff", units({0xDCFF})},
        {"truncated 2-byte sequence", "\xc3", units({0xDCC3})},
        {"truncated 3-byte sequence", "\xe2\x82", units({0xDCE2, 0xDC82})},
        {"overlong slash", "\xc0\xaf", units({0xDCC0, 0xDCAF})},
        {"overlong 3-byte", "\xe0\x80\xaf", units({0xDCE0, 0xDC80, 0xDCAF})},
        {"overlong 4-byte", "\xf0\x80\x80\xaf", units({0xDCF0, 0xDC80, 0xDC80, 0xDCAF})},
        {"encoded surrogate U+DCF3", "\xed\xb3\xb3", units({0xDCED, 0xDCB3, 0xDCB3})},
        {"last code point before surrogates", "\xed\x9f\xbf", units({0xD7FF})},
        {"past U+10FFFF", "\xf4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", units({0xDBFF, 0xDFFF})},
        {"emoji", "\xf0\x9f\x98\x80", units({0xD83D, 0xDE00})},
        {"byte-order mark kept", "\xef\xbb\xbfx", units({0xFEFF, 'x'})},
        {"valid after an invalid lead", "\xe9\xc3\xa9", units({0xDCE9, 0xE9})},
        {"nul", bytes("a\0b", 3), units({'a', 0, 'b'})},
        {"latin-1 folder and name", "/tmp/pasta\xe7/a\xe7\xe3o.csv",
         QStringLiteral("/tmp/pasta") + QChar(0xDCE7) + QStringLiteral("/a") + QChar(0xDCE7) + QChar(0xDCE3)
             + QStringLiteral("o.csv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString decoded = fileNameFromBytes(c.in);
        EXPECT_EQ(unitsOf(decoded), unitsOf(c.out));
        EXPECT_EQ(hex(fileNameBytes(decoded)), hex(c.in));
    }
}

TEST(FileNameCodec, EncodesLikeToUtf8WhenNothingIsEscaped)
{
    struct Case {
        const char* what;
        QString in;
    };
    const Case cases[] = {
        {"text", QString::fromUtf8("Relatório de comissões – €")},
        {"supplementary", units({'a', 0xD83D, 0xDE00, 'b'})},
        {"lone high surrogate", units({'a', 0xD800, 'b'})},
        {"lone low surrogate below the escapes", units({0xDC7F})},
        {"high surrogate before an escape forms a pair", units({0xD800, 0xDC80})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hex(fileNameBytes(c.in)), hex(c.in.toUtf8()));
    }
}

TEST(FileNameCodec, RoundTripsEveryByteString)
{
    std::mt19937 random(20250611);
    // Bytes drawn mostly from the ranges that make UTF-8 sequences, so that
    // valid, truncated and overlong sequences all occur.
    const unsigned char pool[] = {'a',  '/',  '.',  0x00, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2,
                                  0xc3, 0xdf, 0xe0, 0xe2, 0xed, 0xee, 0xef, 0xf0, 0xf3, 0xf4, 0xf5, 0xfe, 0xff};
    for (int round = 0; round < 20000; ++round) {
        QByteArray in;
        const int n = int(random() % 12);
        for (int i = 0; i < n; ++i)
            in += char(random() % 3 == 0 ? random() % 256 : pool[random() % sizeof pool]);
        const QString decoded = fileNameFromBytes(in);
        ASSERT_EQ(hex(fileNameBytes(decoded)), hex(in));
        // Valid UTF-8 decodes as Qt decodes it (Qt drops a leading BOM).
        if (QString::fromUtf8(in).toUtf8() == in && !in.startsWith("\xef\xbb\xbf")) {
            ASSERT_EQ(unitsOf(decoded), unitsOf(QString::fromUtf8(in))) << hex(in);
        }
        // The name as shown in messages is text: no lone surrogate left.
        const QString shown = displayName(decoded);
        ASSERT_EQ(unitsOf(QString::fromUtf8(shown.toUtf8())), unitsOf(shown)) << hex(in);
        ASSERT_EQ(shown.size(), decoded.size());
    }
}

TEST(FileNameCodec, DisplayNameShowsEscapedBytesAsReplacementCharacters)
{
    EXPECT_EQ(displayName(fileNameFromBytes("relat\xf3rio.pdf")), QString::fromUtf8("relat\uFFFDrio.pdf"));
    EXPECT_EQ(displayName(fileNameFromBytes("\xf0\x9f\x98\x80\xff")), QString::fromUtf8("\xf0\x9f\x98\x80\uFFFD"));
    EXPECT_EQ(displayName(QString::fromUtf8("ação")), QString::fromUtf8("ação"));
}

TEST(BytePaths, AnswerForFilesQtCannotName)
{
    RawTempDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = dir.path();
    const QString folder = fileNameFromBytes(root + "/pasta\xe7");
    const QString file = fileNameFromBytes(root + "/pasta\xe7/relat\xf3rio.txt");
    const QString link = fileNameFromBytes(root + "/atalho\xe9");

    ASSERT_TRUE(makePath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(writeRaw(fileNameBytes(file), "x"));
    ASSERT_EQ(::symlink("pasta\xe7/relat\xf3rio.txt", (root + "/atalho\xe9").constData()), 0);

    EXPECT_EQ(rawEntries(fileNameFromBytes(root)), (std::vector<QByteArray>{"atalho\xe9", "pasta\xe7"}));
    EXPECT_EQ(rawEntries(folder), (std::vector<QByteArray>{"relat\xf3rio.txt", "sub"}));

    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(isRegularFile(file));
    EXPECT_FALSE(isDirectory(file));
    EXPECT_TRUE(isWritable(file));
    EXPECT_TRUE(isDirectory(folder));
    EXPECT_FALSE(isRegularFile(folder));
    EXPECT_TRUE(isRegularFile(link));
    EXPECT_EQ(resolveLinks(link), fileNameFromBytes(root + "/pasta\xe7/relat\xf3rio.txt"));
    EXPECT_EQ(folderOf(file), folder);
    EXPECT_EQ(folderOf(QStringLiteral("nome")), QStringLiteral("."));
    EXPECT_EQ(folderOf(QStringLiteral("/nome")), QStringLiteral("/"));

    // The same name decoded as Qt decodes it is another file.
    const QString lossy = QString::fromLocal8Bit(fileNameBytes(file));
    EXPECT_FALSE(exists(lossy));

    ::chmod(fileNameBytes(file).constData(), 0444);
    if (::geteuid() != 0) {
        EXPECT_FALSE(isWritable(file));
    }
    EXPECT_FALSE(exists(fileNameFromBytes(root + "/pasta\xe7/outro\xf3")));
    EXPECT_FALSE(isDirectory(QString()));
}

TEST(BytePaths, StagedWriterWritesTheTypedBytes)
{
    RawTempDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = dir.path();
    const QString target = fileNameFromBytes(root + "/relat\xf3rio.pdf");
    writeAtomically(target, [](QIODevice& d) { d.write("novo"); });
    EXPECT_EQ(rawEntries(fileNameFromBytes(root)), std::vector<QByteArray>{"relat\xf3rio.pdf"});

    // Replacing it keeps its mode and leaves no temporary file.
    ::chmod((root + "/relat\xf3rio.pdf").constData(), 0640);
    {
        StagedFile f(target);
        EXPECT_TRUE(fileNameBytes(f.path()).startsWith(root + "/relat\xf3rio.pdf.partial-")) << hex(fileNameBytes(f.path()));
        f.device().write("segundo");
        f.commit();
    }
    EXPECT_EQ(rawEntries(fileNameFromBytes(root)), std::vector<QByteArray>{"relat\xf3rio.pdf"});
    struct stat st { };
    ASSERT_EQ(::stat((root + "/relat\xf3rio.pdf").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_size, 7);

    // A message names the file readably.
    try {
        writeAtomically(fileNameFromBytes(root + "/falta\xe7/x\xf3.pdf"), [](QIODevice&) {});
        ADD_FAILURE() << "a missing folder was written";
    } catch (const WriteError& e) {
        EXPECT_EQ(fileNameBytes(e.path()), root + "/falta\xe7/x\xf3.pdf");
        EXPECT_NE(std::string(e.what()).find("/falta\xef\xbf\xbd/x\xef\xbf\xbd.pdf: "), std::string::npos) << e.what();
    }
}
