// ESC/P stream: exact bytes for a small job, and the header per geometry.
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/textprintererror.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>

using namespace vargo::textprinter;

namespace {

QByteArray bytes(std::string_view s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string hex(const QByteArray& b)
{
    return b.toHex(' ').toStdString();
}

const QByteArray kInitAndCodePage = bytes(std::string_view("\x1B@"
                                                           "\x1B(t\x03\x00\x01\x03\x00"
                                                           "\x1Bt\x01",
                                                           13));

TEST(TextPrinterEscPTest, SmallJobGivesExactBytes)
{
    PageGeometry g;
    g.lines = 3;
    g.columns = 20;
    g.linesPerInch = 6;
    g.defaultCpi = 10;
    PrintJob job(g);
    job.print(1, 1, u"AB");
    job.print(1, 5, u"C", Bold | Pitch17);
    job.newPage();
    job.print(2, 3, u"Ç", Expanded | Underline);

    QByteArray expected = kInitAndCodePage;
    expected += bytes("\x1B"
                      "2"); // 1/6 inch line spacing
    expected += bytes("\x1B"
                      "C\x03"); // form of 3 lines
    expected += bytes("\x1BP"); // default pitch: 10 cpi
    // page 1, line 1
    expected += bytes(std::string_view("\x1B$\x00\x00"
                                       "AB",
                                       6));
    expected += bytes(std::string_view("\x1B$\x18\x00", 4)); // column 5 = 4/10 inch = 24/60
    expected += bytes("\x0F"
                      "\x1B"
                      "E"
                      "C"); // condensed 17 cpi, bold
    expected += bytes("\r\n\x0C");
    // page 2: blank line 1, then line 2
    expected += bytes("\r\n");
    expected += bytes(std::string_view("\x1B$\x0C\x00", 4)); // column 3 = 12/60 inch
    expected += bytes("\x12"
                      "\x1BW1"
                      "\x1B"
                      "F"
                      "\x1B-1"); // back to 10 cpi, expanded, bold off, underline
    expected += bytes("\x80"); // C cedilla in code page 850
    expected += bytes("\r\n\x0C");

    EXPECT_EQ(hex(renderEscP(job)), hex(expected));
}

// On continuous forms a line below the form's last one is fed onto the next
// form; the form feed after the page then goes to the top of the one after.
TEST(TextPrinterEscPTest, LinesBelowTheFormAreFedOntoTheNextForm)
{
    PageGeometry g;
    g.lines = 2;
    g.columns = 10;
    g.defaultCpi = 10;
    PrintJob job(g);
    job.print(1, 1, u"A");
    job.print(4, 1, u"D");
    job.newPage();
    job.print(1, 1, u"E");

    QByteArray expected = kInitAndCodePage;
    expected += bytes("\x1B"
                      "2"
                      "\x1B"
                      "C\x02"
                      "\x1BP");
    expected += bytes(std::string_view("\x1B$\x00\x00"
                                       "A",
                                       5));
    expected += bytes("\r\n\r\n\r\n"); // lines 2, 3 and 4
    expected += bytes(std::string_view("\x1B$\x00\x00"
                                       "D",
                                       5));
    expected += bytes("\r\n\x0C");
    expected += bytes(std::string_view("\x1B$\x00\x00"
                                       "E",
                                       5));
    expected += bytes("\r\n\x0C");
    EXPECT_EQ(hex(renderEscP(job)), hex(expected));
}

TEST(TextPrinterEscPTest, PitchCommandsPerCpi)
{
    struct PitchCase {
        AttributeSet pitch;
        const char* commands; // after the 10 cpi default
    };
    for (const PitchCase& c : {PitchCase{Pitch12, "\x1BM"}, PitchCase{Pitch15, "\x1Bg"}, PitchCase{Pitch17, "\x0F"},
                               PitchCase{Pitch20, "\x1BM\x0F"}, PitchCase{Pitch10, ""}}) {
        PageGeometry g;
        g.lines = 1;
        g.columns = 10;
        g.defaultCpi = 10;
        PrintJob job(g);
        job.print(1, 1, u"x", c.pitch);
        const QByteArray out = renderEscP(job);
        const QByteArray expectedTail = bytes(std::string_view("\x1B$\x00\x00", 4)) + bytes(c.commands) + "x\r\n\x0C";
        EXPECT_TRUE(out.endsWith(expectedTail)) << "pitch bit " << c.pitch << ": " << hex(out);
    }
}

TEST(TextPrinterEscPTest, HeaderFollowsGeometry)
{
    struct HeaderCase {
        const char* name;
        int lines;
        int lpp;
        int cpi;
        QByteArray header;
    };
    const HeaderCase cases[] = {
        {"host default", 72, 6, 20,
         bytes("\x1B"
               "2"
               "\x1B"
               "CH"
               "\x1BM\x0F")},
        {"eight lines per inch", 96, 8, 20,
         bytes("\x1B"
               "0"
               "\x1B"
               "C`"
               "\x1BM\x0F")},
        // Longer than 127 lines: length in inches, 200 lines at 8 lpi = 25 in, capped at 22.
        {"long form", 200, 8, 10,
         bytes(std::string_view("\x1B"
                                "0"
                                "\x1B"
                                "C\x00\x16"
                                "\x1BP",
                                8))},
    };
    for (const HeaderCase& c : cases) {
        PageGeometry g;
        g.lines = c.lines;
        g.linesPerInch = c.lpp;
        g.defaultCpi = c.cpi;
        PrintJob job(g);
        EXPECT_EQ(hex(renderEscP(job)), hex(kInitAndCodePage + c.header + "\x0C")) << c.name;
    }
}

TEST(TextPrinterEscPTest, CharactersOutsideCodePage850BecomeQuestionMarks)
{
    PageGeometry g;
    g.lines = 1;
    g.columns = 10;
    g.defaultCpi = 10;
    PrintJob job(g);
    job.print(1, 1, u"ã€õ");
    EXPECT_TRUE(renderEscP(job).endsWith(bytes("\xC6?\xE4\r\n\x0C")));
}

TEST(TextPrinterEscPTest, WritesToADevice)
{
    PrintJob job;
    job.print(1, 1, u"x");
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    writeEscP(job, buffer);
    EXPECT_EQ(buffer.data(), renderEscP(job));

    QBuffer closed;
    EXPECT_THROW(writeEscP(job, closed), TextPrinterError);
}

} // namespace
