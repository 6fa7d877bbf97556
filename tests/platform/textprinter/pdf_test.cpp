// PDF and printer outputs, read back with poppler's pdftotext / pdfinfo.
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/rdprint.h"
#include "vargo/textprinter/textprintererror.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <map>

using namespace vargo::textprinter;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A printer that writes the pages it receives into a PDF file, standing in
// for a print queue.
void printToPdf(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

// The text of what the printer received, page breaks as form feeds.
QString printedText(const QPrinter& printer)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), printer.outputFileName(), QStringLiteral("-")});
}

// Words of a PDF with their left edge and width in points, from pdftotext -bbox.
struct Word {
    double xMin;
    double xMax;
    double yMin;
};
std::multimap<QString, Word> words(const QString& pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression re(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    std::multimap<QString, Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.insert({m.captured(4), Word{m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble()}});
    }
    return out;
}

// A page in the host's geometry: 72 lines of 170 columns, 6 lpi, 20 cpi.
PrintJob invoicePage()
{
    PrintJob job;
    job.print(2, 21, u"EMPRESA EXEMPLO LTDA");
    job.print(4, 21, u"CONDENSADO", Pitch20);
    job.print(6, 21, u"DOZE", Pitch12);
    job.print(8, 21, u"LARGO", Expanded);
    job.print(10, 101, u"TOTAL 1.234,50", Bold);
    return job;
}

constexpr double Pt = 72.0; // points per inch
constexpr double Margin = PdfMarginInches * Pt;

TEST(TextPrinterPdfTest, OnePageReadsBackAsLaidOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    writePdfFile(invoicePage(), pdf);

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+1\n)")))) << info.toStdString();
    // 8.5 x 12 inch grid plus a quarter inch around it.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Page size:\s+648 x 900 pts)")))) << info.toStdString();

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList found;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty())
            found << l.simplified();
    EXPECT_EQ(found,
              QStringList({QStringLiteral("EMPRESA EXEMPLO LTDA"), QStringLiteral("CONDENSADO"), QStringLiteral("DOZE"),
                           QStringLiteral("LARGO"), QStringLiteral("TOTAL 1.234,50")}))
        << text.toStdString();
}

TEST(TextPrinterPdfTest, CharactersHaveTrueWidthsAndPositions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("geometry.pdf"));
    writePdfFile(invoicePage(), pdf);
    const auto w = words(pdf);

    struct Expect {
        const char* word;
        double left; // points
        double width; // points
        double top; // line top, points
    };
    // Column 21 at 20 cpi is one inch in; column 101 is five inches in; line n starts (n-1)/6 inch down.
    const Expect expected[] = {
        {"EMPRESA", Margin + Pt, 7 * Pt / 20, Margin + Pt / 6},
        {"CONDENSADO", Margin + Pt, 10 * Pt / 20, Margin + 3 * Pt / 6},
        {"DOZE", Margin + Pt, 4 * Pt / 12, Margin + 5 * Pt / 6},
        {"LARGO", Margin + Pt, 5 * 2 * Pt / 20, Margin + 7 * Pt / 6},
        {"TOTAL", Margin + 5 * Pt, 5 * Pt / 20, Margin + 9 * Pt / 6},
    };
    for (const Expect& e : expected) {
        const auto it = w.find(QString::fromLatin1(e.word));
        ASSERT_NE(it, w.end()) << e.word;
        EXPECT_NEAR(it->second.xMin, e.left, 0.5) << e.word;
        EXPECT_NEAR(it->second.xMax - it->second.xMin, e.width, 0.5) << e.word;
        EXPECT_NEAR(it->second.yMin, e.top, Pt / 6) << e.word;
        EXPECT_GT(it->second.yMin, e.top - 0.5) << e.word; // inside its own line
    }
}

// Fragments drawn from their glyphs and fragments drawn as laid-out text
// (underlined, or with a character the type has no glyph for) read back alike:
// each word whole, in its own cells.
TEST(TextPrinterPdfTest, GlyphAndTextFragmentsReadBackAlike)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintJob job;
    job.print(2, 21, u"AÇÃO-ÚNICA");
    job.print(4, 21, u"SUBLINHADO", Underline);
    job.print(6, 21, u"SEM\u6F22GLIFO");
    job.print(8, 21, u"NEGRITO", Bold);
    const QString pdf = dir.filePath(QStringLiteral("mixed.pdf"));
    writePdfFile(job, pdf);
    const auto w = words(pdf);
    struct Expect {
        const char16_t* word;
        int cells; // at 20 cpi
        int line;
    };
    const Expect expected[] = {{u"AÇÃO-ÚNICA", 10, 2}, {u"SUBLINHADO", 10, 4}, {u"NEGRITO", 7, 8}};
    for (const Expect& e : expected) {
        const QString word = QString::fromUtf16(e.word);
        const auto it = w.find(word);
        ASSERT_NE(it, w.end()) << word.toStdString();
        EXPECT_NEAR(it->second.xMin, Margin + Pt, 0.5) << word.toStdString();
        EXPECT_NEAR(it->second.xMax - it->second.xMin, e.cells * Pt / 20, 0.5) << word.toStdString();
        EXPECT_NEAR(it->second.yMin, Margin + (e.line - 1) * Pt / 6, Pt / 6) << word.toStdString();
    }
    // The fragment with a character from another font still starts and
    // ends where its letters belong.
    bool found = false;
    for (const auto& [text, box] : w) {
        if (text.startsWith(QStringLiteral("SEM"))) {
            found = true;
            EXPECT_NEAR(box.xMin, Margin + Pt, 0.5);
        }
    }
    EXPECT_TRUE(found);
}

TEST(TextPrinterPdfTest, EveryJobPageIsAPdfPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PageGeometry g;
    g.lines = 96;
    g.columns = 175;
    g.linesPerInch = 8;
    PrintJob job(g);
    job.print(1, 1, u"um");
    job.newPage();
    job.print(96, 1, u"dois");
    job.newPage();
    const QString pdf = dir.filePath(QStringLiteral("three.pdf"));
    writePdfFile(job, pdf);
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+3\n)")))) << info.toStdString();
    // 175 / 20 + 0.5 = 9.25 in, 96 / 8 + 0.5 = 12.5 in
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Page size:\s+666 x 900 pts)")))) << info.toStdString();
    const QString page2 = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
                               QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_EQ(page2.simplified(), QStringLiteral("dois"));
}

// A page that runs on past the form's last line goes on a continuation sheet
// of the same size, its lines counted from the sheet's top; the next page
// starts on a sheet of its own.
TEST(TextPrinterPdfTest, LinesBelowTheFormGoOnAContinuationSheet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintJob job; // 72 lines at 6 lpi
    job.print(72, 21, u"ULTIMA");
    job.print(75, 21, u"CONTINUA");
    job.print(144, 21, u"FIM");
    job.print(145, 21, u"TERCEIRA");
    job.newPage();
    job.print(1, 21, u"SEGUINTE");
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    writePdfFile(job, pdf);

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+4\n)")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Page size:\s+648 x 900 pts)")))) << info.toStdString();
    struct Sheet {
        int number;
        const char* text;
        int line;
    };
    for (const Sheet& s : {Sheet{1, "ULTIMA", 72}, Sheet{2, "CONTINUA", 3}, Sheet{2, "FIM", 72}, Sheet{3, "TERCEIRA", 1},
                           Sheet{4, "SEGUINTE", 1}}) {
        SCOPED_TRACE(s.text);
        const QString n = QString::number(s.number);
        const QString html
            = run(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
        const QRegularExpression re(QStringLiteral(R"re(yMin="([\d.]+)"[^>]*>%1</word>)re").arg(QLatin1String(s.text)));
        const auto m = re.match(html);
        ASSERT_TRUE(m.hasMatch()) << html.toStdString();
        const double top = Margin + (s.line - 1) * Pt / 6;
        EXPECT_GT(m.captured(1).toDouble(), top - 0.5);
        EXPECT_LT(m.captured(1).toDouble(), top + Pt / 6);
    }
}

TEST(TextPrinterPdfTest, UnwritablePathLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TRDprint rd;
    rd.setSaida(TRDprint::Saida::ArquivoPdf, dir.filePath(QStringLiteral("missing/out.pdf")));
    rd.Abrir();
    rd.Imp(1, 1, QStringLiteral("x"));
    try {
        rd.Fechar();
        ADD_FAILURE() << "no error";
    } catch (const TextPrinterError& e) {
        EXPECT_NE(std::string(e.what()).find("missing/out.pdf"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(TextPrinterPdfTest, ComponentWritesPdfWhenPreviewIsOff)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("espelho.pdf"));
    TRDprint rd;
    rd.setSaida(TRDprint::Saida::ArquivoPdf, pdf);
    rd.Abrir();
    rd.ImpF(5, 10, QStringLiteral("ESPELHO DA NOTA"), Expanded);
    rd.Fechar();
    EXPECT_EQ(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).simplified(),
              QStringLiteral("ESPELHO DA NOTA"));
}

// The printer path, with a PDF-producing QPrinter standing in for CUPS.
TEST(TextPrinterPrinterTest, SendsEveryPageAndReportsProgress)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintJob job;
    job.print(1, 1, u"primeira");
    job.newPage();
    job.print(1, 1, u"segunda");

    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer, dir.filePath(QStringLiteral("printer.pdf")));
    std::vector<int> calls;
    EXPECT_TRUE(printPages(job, printer, {}, [&](int page, int count) {
        EXPECT_EQ(count, 2);
        calls.push_back(page);
        return true;
    }));
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    const QString text = printedText(printer);
    EXPECT_TRUE(text.contains(QStringLiteral("primeira"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\fsegunda"))) << text.toStdString();
}

TEST(TextPrinterPrinterTest, SendsOnlyTheChosenPageRange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintJob job;
    for (const char16_t* t : {u"um", u"dois", u"tres", u"quatro"}) {
        if (job.requestCount() > 0)
            job.newPage();
        job.print(1, 1, t);
    }
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer, dir.filePath(QStringLiteral("range.pdf")));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    ASSERT_TRUE(printPages(job, printer));
    const QString text = printedText(printer);
    EXPECT_EQ(text.simplified(), QStringLiteral("dois tres")) << text.toStdString();
}

// Continuation sheets go to the printer as pages of their own, and a page
// range (in job pages) takes a page with all its sheets.
TEST(TextPrinterPrinterTest, ContinuationSheetsArePrintedWithTheirPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintJob job;
    job.print(1, 1, u"um");
    job.newPage();
    job.print(1, 1, u"dois");
    job.print(80, 1, u"doiscont");
    job.newPage();
    job.print(1, 1, u"tres");
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer, dir.filePath(QStringLiteral("sheets.pdf")));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    ASSERT_TRUE(printPages(job, printer));
    const QString text = printedText(printer);
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2) << text.toStdString();
    EXPECT_EQ(text.simplified(), QStringLiteral("dois \fdoiscont \f").simplified()) << text.toStdString();
}

TEST(TextPrinterPrinterTest, CancelStopsSending)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintJob job;
    job.newPage();
    job.newPage();
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer, dir.filePath(QStringLiteral("cancelled.pdf")));
    int calls = 0;
    EXPECT_FALSE(printPages(job, printer, {}, [&](int page, int) {
        ++calls;
        return page < 1;
    }));
    EXPECT_EQ(calls, 2);
}

TEST(TextPrinterPrinterTest, ProgressWindowCancelAbortsThePrinterJob)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintJob job;
    job.newPage();
    job.newPage();
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer, dir.filePath(QStringLiteral("cancel.pdf")));
    QString label;
    // Press Cancel as soon as the progress window handles events.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<QProgressDialog*>(w)) {
                label = progress->labelText();
                progress->cancel();
            }
        }
    });
    EXPECT_FALSE(printPagesWithProgress(job, printer, {}, nullptr));
    EXPECT_EQ(label, QStringLiteral("Enviando página 1 de 3..."));
}

TEST(TextPrinterPrinterTest, ComponentPrintsWithProgressWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TRDprint rd;
    ASSERT_TRUE(rd.MostrarProgresso());
    rd.Impressora()->setOutputFormat(QPrinter::PdfFormat);
    rd.Impressora()->setOutputFileName(dir.filePath(QStringLiteral("rd.pdf")));
    rd.Abrir();
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            rd.Novapagina();
        rd.Imp(1, 1, QStringLiteral("pagina %1").arg(i + 1));
    }
    rd.Fechar();
    const QString info = run(QStringLiteral("pdfinfo"), {rd.Impressora()->outputFileName()});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+5\n)")))) << info.toStdString();
}

} // namespace

namespace {

// The three file outputs of the component write like every other output:
// the umask for a new file, an earlier file's mode kept, a link followed to
// the file it names, a device written in place with its failure named.
TEST(TextPrinterFileOutputs, ModesLinksAndDevices)
{
    struct Kind {
        const char* name;
        TRDprint::Saida saida;
        QByteArray start; // how the output begins
    };
    const Kind kinds[] = {
        {"plain text", TRDprint::Saida::ArquivoTexto, "ESPELHO"},
        {"ESC/P", TRDprint::Saida::ArquivoEscP, "\x1B@"},
        {"PDF", TRDprint::Saida::ArquivoPdf, "%PDF"},
    };
    const mode_t savedUmask = ::umask(027);
    auto fechar = [](TRDprint::Saida saida, const QString& path) {
        TRDprint rd;
        rd.setSaida(saida, path);
        rd.Abrir();
        rd.Imp(1, 1, QStringLiteral("ESPELHO"));
        rd.Fechar();
    };
    auto head = [](const QString& path, qsizetype n) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
    };
    auto mode = [](const QString& path) {
        struct stat st { };
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode;
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh"));
        fechar(k.saida, fresh);
        EXPECT_EQ(head(fresh, k.start.size()), k.start);
        EXPECT_EQ(mode(fresh) & 0777, 0640u) << "0666 less the umask 027";

        const QString earlier = dir.filePath(QStringLiteral("earlier"));
        QFile old(earlier);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        ASSERT_EQ(::chmod(QFile::encodeName(earlier).constData(), 0600), 0);
        const QString link = dir.filePath(QStringLiteral("link"));
        ASSERT_EQ(::symlink("earlier", QFile::encodeName(link).constData()), 0);
        fechar(k.saida, link);
        EXPECT_TRUE(S_ISLNK(mode(link)));
        EXPECT_EQ(head(earlier, k.start.size()), k.start);
        EXPECT_EQ(mode(earlier) & 0777, 0600u);

        const QString full = dir.filePath(QStringLiteral("full"));
        if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
            try {
                fechar(k.saida, full);
                ADD_FAILURE() << "no error";
            } catch (const TextPrinterError& e) {
                EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
            }
            EXPECT_TRUE(S_ISCHR(mode(full)));
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).filter(".partial"), QStringList());
    }
    ::umask(savedUmask);
}

} // namespace

// Each embedded font is a subset, and says so where readers look: its
// /BaseFont carries the subset tag of its descriptor's /FontName. The file
// stays one poppler reads without a word (its cross-references moved along).
TEST(TextPrinterPdfTest, EmbeddedFontsAreNamedAsSubsets)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("subset.pdf"));
    writePdfFile(invoicePage(), file);
    const QStringList fonts = run(QStringLiteral("pdffonts"), {file}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts) {
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationMono")))) << line.toStdString();
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes yes yes")))) << line.toStdString();
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_EQ(info.exitCode(), 0);
    EXPECT_EQ(info.readAllStandardError(), QByteArray()) << "a damaged cross-reference table is reported here";
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).contains(QStringLiteral("TOTAL 1.234,50")));
}
