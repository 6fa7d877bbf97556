// The report engine's own PDF writer, read back with poppler: the same pages,
// text and look as Qt's PDF engine drawing the same document through
// paintPage (the way report files were drawn before), fonts embedded once as
// subsets.
#include "pdf_font.h"
#include "report_p.h"

#include <vargo/report/pagepainter.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vargo::report;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString& file)
{
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
        .match(run(QStringLiteral("pdfinfo"), {file}))
        .captured(1)
        .toInt();
}

// The document drawn by Qt's PDF engine, page by page through paintPage.
void writeQtPdf(const Document& doc, const QString& file)
{
    QPdfWriter writer(file);
    writer.setTitle(doc.title);
    const bool landscape = doc.pageSize.width() > doc.pageSize.height();
    const QSizeF portrait = landscape ? doc.pageSize.transposed() : doc.pageSize;
    writer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const double scale = writer.logicalDpiX() / 25.4;
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, doc, i);
        painter.restore();
    }
}

void writeOwnPdf(const Document& doc, const QString& file)
{
    std::vector<int> pages;
    for (int i = 0; i < doc.pageCount(); ++i)
        pages.push_back(i);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(renderPdf(doc, pages));
}

QImage rendered(const QString& file, int page, int dpi)
{
    const QString prefix = file + QStringLiteral("-%1-%2").arg(page).arg(dpi);
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
         QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), file, prefix});
    return QImage(prefix + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

// How two renderings of a page differ. Antialiasing moves a glyph edge by a
// fraction of a pixel (poppler places glyphs on quarter pixels), which
// changes single pixels a lot but a pixel's 3 x 3 neighbourhood little; a
// text, line or picture missing, moved by a pixel or drawn in another size
// changes whole neighbourhoods.
struct PixelDifference {
    int maxPixel = 0; // largest difference of one pixel
    int blurredOff = 0; // pixels whose neighbourhood average differs by more than 40
};

PixelDifference compare(const QImage& a, const QImage& b)
{
    PixelDifference d;
    if (a.size() != b.size()) {
        d.maxPixel = d.blurredOff = -1;
        return d;
    }
    auto average = [](const QImage& img, int x, int y) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            const uchar* line = img.constScanLine(y + dy);
            sum += line[x - 1] + line[x] + line[x + 1];
        }
        return sum / 9;
    };
    for (int y = 0; y < a.height(); ++y) {
        const uchar* la = a.constScanLine(y);
        const uchar* lb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            d.maxPixel = std::max(d.maxPixel, std::abs(la[x] - lb[x]));
            if (la[x] != lb[x] && x > 0 && y > 0 && x + 1 < a.width() && y + 1 < a.height()
                && std::abs(average(a, x, y) - average(b, x, y)) > 40)
                ++d.blurredOff;
        }
    }
    return d;
}

Primitive text(const char* s, int font, std::uint8_t align, QRectF box, std::uint8_t flags = 0)
{
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.index = font;
    p.align = align;
    p.rect = box;
    p.flags = flags;
    p.text = QString::fromUtf8(s);
    return p;
}

Primitive shape(Primitive::Kind kind, QRectF rect, float weight, QRgb color, QRgb fill = 0)
{
    Primitive p;
    p.kind = kind;
    p.rect = rect;
    p.weight = weight;
    p.color = color;
    p.fill = fill;
    return p;
}

// A page of everything the engine draws: texts in five fonts, aligned,
// clipped, with marks drawDext treats itself, characters of another font,
// page numbers; lines, frames, fills, a picture with and without alpha.
void fillDocument(Document& doc, int pages)
{
    FontStyle regular;
    FontStyle bold;
    bold.bold = true;
    bold.pointSize = 8;
    FontStyle italic;
    italic.italic = true;
    italic.pointSize = 9;
    italic.color = QColor(20, 60, 160);
    FontStyle underlined;
    underlined.underline = true;
    underlined.pointSize = 12;
    FontStyle small;
    small.bold = small.italic = true;
    small.pointSize = 7.5;
    doc.fonts = {regular, bold, italic, underlined, small};

    QImage logo(120, 60, QImage::Format_RGB32); // smooth, as pictures of logos are
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            logo.setPixel(x, y, qRgb(120 + x, 40 + y * 2, 90));
    QImage badge(40, 40, QImage::Format_ARGB32);
    badge.fill(Qt::transparent);
    {
        QPainter p(&badge);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 30, 30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 4, 32, 32));
    }
    doc.images = {logo, badge};

    for (int n = 0; n < pages; ++n) {
        Page& page = doc.addPage();
        const Primitive texts[] = {
            text("Comissões por Liquidação Analítico", 3, 1, QRectF(20, 10, 170, 7)),
            text("Total do Agente", 1, 0, QRectF(10, 25, 60, 5)),
            text("1.234.567,89", 0, 2, QRectF(70, 25, 40, 5)),
            text("Centro", 2, 1, QRectF(110, 25, 40, 5)),
            text("Um texto bem mais largo que a sua caixa", 0, 0, QRectF(10, 33, 30, 5)),
            text("Um texto bem mais largo que a sua caixa", 0, 2, QRectF(50, 33, 30, 5)),
            text("Um texto bem mais largo que a sua caixa", 4, 1, QRectF(90, 33, 30, 5)),
            text("Alto", 0, 0, QRectF(130, 33, 20, 1.5)),
            text("com\ttabulação e\nquebra", 0, 0, QRectF(10, 41, 80, 5)),
            text("A & B && C", 1, 2, QRectF(100, 41, 50, 5)),
            text("  espaços  ", 0, 2, QRectF(150, 41, 40, 5)),
            text("Estrela \xe2\x98\x85 e visto \xe2\x9c\x93", 0, 0, QRectF(10, 49, 90, 5)),
            text("Cafe\xcc\x81 com acento combinado", 2, 0, QRectF(100, 49, 90, 5)),
            text("Página \xee\x80\x80 de \xee\x80\x81", 0, 2, QRectF(140, 190, 60, 5), Primitive::PageTokens),
            text("escondido", 0, 0, QRectF(10, 57, 60, 5), Primitive::Hidden),
            text("Qtd.\xc2\xa0"
                 "12,500 kg",
                 4, 0, QRectF(10, 57, 60, 5)),
        };
        for (const Primitive& p : texts)
            page.items.push_back(p);
        page.items.push_back(shape(Primitive::Kind::Line, QRectF(QPointF(10, 65), QPointF(200, 65)), 1.2f, 0xff000000));
        page.items.push_back(shape(Primitive::Kind::Line, QRectF(QPointF(10, 68), QPointF(200, 68)), 0.5f, 0xff2050a0));
        page.items.push_back(shape(Primitive::Kind::Line, QRectF(QPointF(10, 72), QPointF(60, 100)), 2.0f, 0xff008000));
        page.items.push_back(shape(Primitive::Kind::Rect, QRectF(70, 72, 40, 20), 1.0f, 0xff000000));
        page.items.push_back(shape(Primitive::Kind::Rect, QRectF(115, 72, 40, 20), 0.0f, 0, 0xffe1e6f0));
        page.items.push_back(shape(Primitive::Kind::Rect, QRectF(160, 72, 40, 20), 0.8f, 0xff800000, 0xfff0e0a0));
        Primitive picture = shape(Primitive::Kind::Image, QRectF(10, 110, 60, 30), 0, 0);
        picture.index = 0;
        page.items.push_back(picture);
        picture.index = 1;
        picture.rect = QRectF(80, 110, 40, 20);
        picture.flags = Primitive::KeepAspect;
        page.items.push_back(picture);
        page.items.push_back(text("Sobre a figura", 1, 0, QRectF(85, 115, 40, 5)));
    }
}

TEST(PdfWriter, PagesTextAndLookAsQtsPdfEngine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QSizeF pageSize;
        int pages;
    };
    const Case cases[] = {{"a4", QSizeF(210, 297), 3}, {"landscape", QSizeF(297, 210), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        doc.title = QStringLiteral("Relatório de teste");
        doc.pageSize = c.pageSize;
        fillDocument(doc, c.pages);
        const QString own = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral("-own.pdf"));
        const QString qt = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral("-qt.pdf"));
        writeOwnPdf(doc, own);
        writeQtPdf(doc, qt);

        EXPECT_EQ(pageCount(own), c.pages);
        EXPECT_EQ(pageCount(qt), c.pages);
        const QString info = run(QStringLiteral("pdfinfo"), {own});
        EXPECT_TRUE(info.contains(QStringLiteral("Relatório de teste"))) << info.toStdString();
        const QString ownText = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), own, QStringLiteral("-")});
        EXPECT_EQ(ownText, run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), qt, QStringLiteral("-")}));
        EXPECT_TRUE(ownText.contains(QStringLiteral("Página 2 de %1").arg(c.pages))) << ownText.toStdString();
        EXPECT_TRUE(ownText.contains(QStringLiteral("Estrela ★ e visto ✓"))) << ownText.toStdString();
        EXPECT_FALSE(ownText.contains(QStringLiteral("escondido")));

        for (const int dpi : {72, 150}) {
            for (int page = 1; page <= c.pages; ++page) {
                const QImage a = rendered(own, page, dpi);
                const QImage b = rendered(qt, page, dpi);
                ASSERT_FALSE(a.isNull());
                ASSERT_EQ(a.size(), b.size()) << "page " << page << " at " << dpi << " dpi";
                const PixelDifference d = compare(a, b);
                EXPECT_LE(d.blurredOff, 8)
                    << "page " << page << " at " << dpi << " dpi, largest pixel difference " << d.maxPixel;
                if (d.blurredOff > 8 && !qgetenv("VARGO_REPORT_GRAB_DIR").isEmpty()) {
                    const QString keep = QString::fromLocal8Bit(qgetenv("VARGO_REPORT_GRAB_DIR"));
                    a.save(keep + QStringLiteral("/%1-%2-%3-own.png").arg(QLatin1String(c.name)).arg(page).arg(dpi));
                    b.save(keep + QStringLiteral("/%1-%2-%3-qt.png").arg(QLatin1String(c.name)).arg(page).arg(dpi));
                }
            }
        }
    }
}

// Primitives that point nowhere (a font or picture index out of range), texts
// of nothing but control characters, pictures without pixels and a document
// without pages still make a valid file: poppler reads it without a word.
TEST(PdfWriter, OddPrimitivesAndNoPagesGiveAValidFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        int pages;
        int expectedPages;
    };
    const Case cases[] = {{"no pages", 0, 1}, {"odd primitives", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        doc.pageSize = QSizeF(100, 50);
        doc.fonts = {FontStyle{}};
        doc.images = {QImage()};
        for (int n = 0; n < c.pages; ++n) {
            Page& page = doc.addPage();
            page.items.push_back(text("fonte -1", -1, 0, QRectF(5, 5, 40, 5)));
            page.items.push_back(text("fonte 9", 9, 0, QRectF(5, 10, 40, 5)));
            page.items.push_back(text("\x01\x02\x1f", 0, 0, QRectF(5, 15, 40, 5)));
            page.items.push_back(text("", 0, 0, QRectF(5, 20, 40, 5)));
            page.items.push_back(text("fica", 0, 1, QRectF(5, 25, 0, 0)));
            Primitive picture = shape(Primitive::Kind::Image, QRectF(50, 5, 20, 20), 0, 0);
            picture.index = 0; // no pixels
            page.items.push_back(picture);
            picture.index = 7;
            page.items.push_back(picture);
            page.items.push_back(shape(Primitive::Kind::Line, QRectF(QPointF(5, 40), QPointF(95, 40)), 0.0f, 0xff000000));
        }
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        writeOwnPdf(doc, file);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        ASSERT_TRUE(info.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(info.readAllStandardError()), QString());
        EXPECT_EQ(pageCount(file), c.expectedPages);
        QProcess toText;
        toText.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        ASSERT_TRUE(toText.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(toText.readAllStandardError()), QString());
        const QString text = QString::fromUtf8(toText.readAllStandardOutput());
        EXPECT_EQ(text.count(QStringLiteral("fica")), c.pages) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("fonte"))) << text.toStdString();
    }
}

// Each face is in the file once, however many pages and sizes use it, and
// only with the glyphs drawn: a page of a few words is a small file.
TEST(PdfWriter, FontsEmbeddedOnceWithTheUsedGlyphsOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Document doc;
    doc.pageSize = QSizeF(210, 297);
    FontStyle big;
    big.pointSize = 14;
    FontStyle bold;
    bold.bold = true;
    doc.fonts = {FontStyle{}, big, bold};
    for (int n = 0; n < 40; ++n) {
        Page& page = doc.addPage();
        for (int i = 0; i < 3; ++i)
            page.items.push_back(text("Olá, relatório", i, 0, QRectF(10, 10 + 10 * i, 100, 8)));
    }
    const QString file = dir.filePath(QStringLiteral("fonts.pdf"));
    writeOwnPdf(doc, file);
    const QStringList fonts = run(QStringLiteral("pdffonts"), {file}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(fonts.size(), 2) << fonts.join(u'\n').toStdString();
    for (const QString& line : fonts) {
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans")))) << line.toStdString();
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("CID TrueType\\s+Identity-H\\s+yes yes yes"))))
            << line.toStdString();
    }
    // Liberation Sans alone is 140 KB; its compressed subsets for a dozen
    // characters and the 40 pages' contents stay far below.
    EXPECT_LT(QFileInfo(file).size(), 40000);
    EXPECT_EQ(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).count(QStringLiteral("Olá, relatório")), 120);
}

// The subset keeps the glyph ids: glyphs not kept are empty, a composite
// glyph keeps the glyphs it is made of, kept glyphs are byte for byte the
// font's, and the table directory's checksums hold.
TEST(PdfWriter, TrueTypeSubsetKeepsGlyphIdsAndComposites)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(100);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    pdf::FontTables t;
    t.head = raw.fontTable("head");
    t.hhea = raw.fontTable("hhea");
    t.maxp = raw.fontTable("maxp");
    t.hmtx = raw.fontTable("hmtx");
    t.loca = raw.fontTable("loca");
    t.glyf = raw.fontTable("glyf");
    t.cvt = raw.fontTable("cvt ");
    t.fpgm = raw.fontTable("fpgm");
    t.prep = raw.fontTable("prep");
    t.os2 = raw.fontTable("OS/2");
    t.post = raw.fontTable("post");
    const int numGlyphs = qFromBigEndian<quint16>(t.maxp.constData() + 4);
    const bool longLoca = qFromBigEndian<quint16>(t.head.constData() + 50) == 1;
    auto glyphOf = [&](QChar c) { return raw.glyphIndexesForString(QString(c)).value(0); };
    auto range = [](const QByteArray& loca, bool isLong, quint32 g) {
        if (isLong)
            return std::make_pair(qFromBigEndian<quint32>(loca.constData() + 4 * g),
                                  qFromBigEndian<quint32>(loca.constData() + 4 * g + 4));
        return std::make_pair(2u * qFromBigEndian<quint16>(loca.constData() + 2 * g),
                              2u * qFromBigEndian<quint16>(loca.constData() + 2 * g + 2));
    };
    const quint32 accented = glyphOf(QChar(0xC1)); // Á
    const auto [ab, ae] = range(t.loca, longLoca, accented);
    ASSERT_GT(ae, ab);
    ASSERT_LT(qFromBigEndian<qint16>(t.glyf.constData() + ab), 0) << "Á is not a composite glyph in this font";

    std::vector<bool> keep(static_cast<size_t>(numGlyphs));
    keep[accented] = true;
    keep[glyphOf(u'x')] = true;
    const QByteArray subset = pdf::subsetTrueType(t, keep);
    ASSERT_FALSE(subset.isEmpty());

    // The table directory: every table's checksum, the whole file's sum.
    auto sum = [](const char* data, quint32 length) {
        quint32 s = 0;
        for (quint32 i = 0; i < length; i += 4) {
            quint32 word = 0;
            for (quint32 b = 0; b < 4; ++b)
                word = (word << 8) | (i + b < length ? static_cast<uchar>(data[i + b]) : 0u);
            s += word;
        }
        return s;
    };
    const int tables = qFromBigEndian<quint16>(subset.constData() + 4);
    QByteArray loca, glyf, head;
    for (int i = 0; i < tables; ++i) {
        const char* record = subset.constData() + 12 + 16 * i;
        const QByteArray tag(record, 4);
        const quint32 offset = qFromBigEndian<quint32>(record + 8);
        const quint32 length = qFromBigEndian<quint32>(record + 12);
        ASSERT_LE(offset + length, static_cast<quint32>(subset.size()));
        const QByteArray data = subset.mid(offset, length);
        if (tag == "loca")
            loca = data;
        else if (tag == "glyf")
            glyf = data;
        else if (tag == "head")
            head = data;
        if (tag != "head") {
            EXPECT_EQ(sum(data.constData(), length), qFromBigEndian<quint32>(record + 4)) << tag.constData();
        }
        EXPECT_NE(tag, "cmap");
        EXPECT_NE(tag, "kern");
    }
    EXPECT_EQ(sum(subset.constData(), static_cast<quint32>(subset.size())), 0xB1B0AFBAu);
    ASSERT_EQ(loca.size(), (numGlyphs + 1) * 4);
    EXPECT_EQ(qFromBigEndian<quint16>(head.constData() + 50), 1);

    // Kept glyphs and the parts of Á (A and the acute accent) are there as
    // in the font; glyph 0 too; every other glyph is empty.
    std::vector<bool> expected = keep;
    expected[0] = true;
    for (quint32 at = ab + 10;;) {
        const quint16 flags = qFromBigEndian<quint16>(t.glyf.constData() + at);
        expected[qFromBigEndian<quint16>(t.glyf.constData() + at + 2)] = true;
        at += 4 + ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
        if (!(flags & 0x20))
            break;
    }
    EXPECT_TRUE(expected[glyphOf(u'A')]);
    int kept = 0;
    for (quint32 g = 0; g < static_cast<quint32>(numGlyphs); ++g) {
        const auto [b, e] = range(loca, true, g);
        const auto [ob, oe] = range(t.loca, longLoca, g);
        if (expected[g]) {
            ++kept;
            EXPECT_EQ(glyf.mid(b, oe - ob), t.glyf.mid(ob, oe - ob)) << "glyph " << g;
        } else {
            EXPECT_EQ(b, e) << "glyph " << g << " should be empty";
        }
    }
    EXPECT_GE(kept, 4);
}

} // namespace
