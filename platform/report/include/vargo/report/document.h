#pragma once

#include <vargo/report/fontstyle.h>

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace vargo::report {

// One thing drawn on a page. Coordinates are millimetres from the paper's
// top-left corner.
struct Primitive {
    enum class Kind : std::uint8_t { Text, Line, Rect, Image };
    enum Flag : std::uint8_t {
        Clip = 1, // text wider than its box: clip it to the box
        PageTokens = 2, // text holds page number / count placeholders
        Hidden = 4, // suppressed repeated value (kept while the page may still move)
        KeepAspect = 8,
    };

    Kind kind = Kind::Text;
    std::uint8_t flags = 0;
    std::uint8_t align = 0; // HAlign of the text
    std::int32_t index = -1; // font index (text) or image index (image)
    float weight = 0; // pen width in points (line, rect)
    QRgb color = 0xff000000; // pen colour (line, rect)
    QRgb fill = 0; // rect fill; 0 = none
    std::uint32_t source = 0; // id of the component that produced it
    QRectF rect; // text/image/rect box; a line runs from topLeft to bottomRight
    QString text;
};

struct Page {
    std::vector<Primitive> items;
};

// The generated pages of one run of a report. Memory does not grow with the
// page count: the first pages stay in memory, later ones go, once finished,
// to a temporary file of the document (in a compact binary form) and are read
// back one at a time when drawn. Without a writable temporary folder every
// page stays in memory.
class Document {
public:
    // Placeholders in texts; replaced when a page is drawn, because the page
    // count is known only at the end of the run.
    static constexpr QChar PageNumberToken = QChar(0xE000);
    static constexpr QChar PageCountToken = QChar(0xE001);
    // Pages kept in memory before the rest go to the temporary file: a small
    // report never touches the disk, and the first pages of a large one show
    // without reading it.
    static constexpr int kPagesInMemory = 8;

    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    QSizeF pageSize; // mm
    QString title;
    QDateTime printDateTime;
    std::vector<FontStyle> fonts;
    std::vector<QImage> images;

    int pageCount() const { return static_cast<int>(m_count); }
    // A copy of page `pageIndex` (0-based), read back from the temporary file
    // when it was written there; an empty page outside the range. Reading
    // moves the file's position: one thread at a time.
    Page page(int pageIndex) const;

    // While the document is laid out: the last page is the only one that can
    // still change. addPage() finishes it (it may go to the temporary file)
    // and starts a new one.
    Page& addPage();
    Page& lastPage();
    // Pages written to the temporary file so far (for checks).
    int spooledPages() const;

    int fontIndex(const FontStyle& font);
    int addImage(const QImage& image);
    // Text of a primitive as printed on page `pageIndex` (0-based).
    QString textOf(const Primitive& item, int pageIndex) const;
    // All visible texts of a page, in drawing order (handy for checks).
    QStringList pageTexts(int pageIndex) const;

private:
    struct Spool;
    bool spool(const Page& page);

    // The pages in memory: the first ones, then the last one; the spooled
    // pages lie between them.
    std::vector<Page> m_pages;
    size_t m_count = 0;
    std::unique_ptr<Spool> m_spool;
    bool m_noSpool = false; // the temporary file could not be made
};

} // namespace vargo::report
