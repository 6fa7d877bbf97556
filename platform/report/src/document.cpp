#include <vargo/report/document.h>
#include <vargo/report/reporterror.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vargo::report {

QString mappedFontFamily(const QString& family)
{
    // Liberation Sans is metric-compatible with Arial; the reports were laid
    // out for Arial, so keeping its widths keeps them fitting.
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 || family.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (family.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return family;
}

// ---- pages and their temporary file ------------------------------------------

// The finished pages past the first ones. A page is written as its item count
// and per item the fixed fields followed by the text in UTF-16; nothing is
// rounded, so a page read back draws exactly as it was laid out.
struct Document::Spool {
    QTemporaryFile file{QDir::temp().filePath(QStringLiteral("vargo-report-XXXXXX.pages"))};
    std::vector<qint64> offsets; // start of each spooled page; the end of the file closes the last one
    qint64 end = 0;
    int cachedIndex = -1; // the page last read back
    Page cached;
};

namespace {

template <typename T> void put(QByteArray& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T> T take(const char*& in)
{
    T value;
    std::memcpy(&value, in, sizeof value);
    in += sizeof value;
    return value;
}

QByteArray encode(const Page& page)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(page.items.size() * 72));
    put(out, static_cast<std::uint32_t>(page.items.size()));
    for (const Primitive& p : page.items) {
        put(out, p.kind);
        put(out, p.flags);
        put(out, p.align);
        put(out, p.index);
        put(out, p.weight);
        put(out, p.color);
        put(out, p.fill);
        put(out, p.source);
        put(out, p.rect.x());
        put(out, p.rect.y());
        put(out, p.rect.width());
        put(out, p.rect.height());
        put(out, static_cast<std::uint32_t>(p.text.size()));
        out.append(reinterpret_cast<const char*>(p.text.utf16()), p.text.size() * 2);
    }
    return out;
}

// pwrite/pread of the whole buffer at `offset`; 0, or errno of the failure.
int writeAt(int fd, const QByteArray& bytes, qint64 offset)
{
    const char* p = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        left -= static_cast<size_t>(n);
        offset += n;
    }
    return 0;
}

int readAt(int fd, QByteArray& bytes, qint64 offset)
{
    char* p = bytes.data();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = ::pread(fd, p, left, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        left -= static_cast<size_t>(n);
        offset += n;
    }
    return 0;
}

Page decode(const QByteArray& bytes)
{
    Page page;
    const char* in = bytes.constData();
    const auto count = take<std::uint32_t>(in);
    page.items.resize(count);
    for (Primitive& p : page.items) {
        p.kind = take<Primitive::Kind>(in);
        p.flags = take<std::uint8_t>(in);
        p.align = take<std::uint8_t>(in);
        p.index = take<std::int32_t>(in);
        p.weight = take<float>(in);
        p.color = take<QRgb>(in);
        p.fill = take<QRgb>(in);
        p.source = take<std::uint32_t>(in);
        const double x = take<double>(in), y = take<double>(in), w = take<double>(in), h = take<double>(in);
        p.rect = QRectF(x, y, w, h);
        const auto length = take<std::uint32_t>(in);
        p.text = QString(reinterpret_cast<const QChar*>(in), static_cast<qsizetype>(length));
        in += length * 2;
    }
    return page;
}

} // namespace

Document::Document() = default;
Document::~Document() = default;

bool Document::spool(const Page& page)
{
    if (!m_spool) {
        if (m_noSpool)
            return false;
        auto spool = std::make_unique<Spool>();
        if (!spool->file.open()) {
            // No temporary folder to write: the pages stay in memory.
            m_noSpool = true;
            return false;
        }
        m_spool = std::move(spool);
    }
    const QByteArray bytes = encode(page);
    Spool& s = *m_spool;
    // Written unbuffered, past QFile: a failure is known at once, with the
    // system's reason ("File too large", "No space left on device").
    if (const int err = writeAt(s.file.handle(), bytes, s.end))
        throw ReportError(QStringLiteral("report '%1': cannot keep its pages in the temporary file '%2': %3")
                              .arg(title, s.file.fileName(), QString::fromLocal8Bit(std::strerror(err))));
    s.offsets.push_back(s.end);
    s.end += bytes.size();
    return true;
}

Page& Document::addPage()
{
    // The page laid out so far is finished: past the first pages it goes to
    // the temporary file (or stays in memory when there is none).
    if (m_count > static_cast<size_t>(kPagesInMemory) && spool(m_pages.back()))
        m_pages.pop_back();
    ++m_count;
    m_pages.emplace_back();
    return m_pages.back();
}

Page& Document::lastPage()
{
    if (m_count == 0)
        addPage();
    return m_pages.back();
}

int Document::spooledPages() const
{
    return m_spool ? static_cast<int>(m_spool->offsets.size()) : 0;
}

Page Document::page(int pageIndex) const
{
    if (pageIndex < 0 || static_cast<size_t>(pageIndex) >= m_count)
        return {};
    // In memory: the first pages, then (after the spooled ones) the last.
    const size_t index = static_cast<size_t>(pageIndex);
    const size_t head = m_pages.size() - 1;
    if (index < head)
        return m_pages[index];
    if (index == m_count - 1)
        return m_pages.back();
    Spool& s = *m_spool;
    if (s.cachedIndex != pageIndex) {
        const size_t k = index - head;
        const qint64 from = s.offsets[k];
        const qint64 to = k + 1 < s.offsets.size() ? s.offsets[k + 1] : s.end;
        QByteArray bytes(static_cast<qsizetype>(to - from), Qt::Uninitialized);
        if (const int err = readAt(s.file.handle(), bytes, from))
            throw ReportError(QStringLiteral("report '%1': cannot read page %2 back from '%3': %4")
                                  .arg(title)
                                  .arg(pageIndex + 1)
                                  .arg(s.file.fileName(), QString::fromLocal8Bit(std::strerror(err))));
        s.cached = decode(bytes);
        s.cachedIndex = pageIndex;
    }
    return s.cached;
}

int Document::fontIndex(const FontStyle& font)
{
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == font)
            return static_cast<int>(i);
    }
    fonts.push_back(font);
    return static_cast<int>(fonts.size()) - 1;
}

int Document::addImage(const QImage& image)
{
    // QImage shares its data: the same picture on every page is stored once
    // when its cacheKey matches.
    for (size_t i = 0; i < images.size(); ++i) {
        if (images[i].cacheKey() == image.cacheKey())
            return static_cast<int>(i);
    }
    images.push_back(image);
    return static_cast<int>(images.size()) - 1;
}

QString Document::textOf(const Primitive& item, int pageIndex) const
{
    if (!(item.flags & Primitive::PageTokens))
        return item.text;
    QString text = item.text;
    text.replace(PageNumberToken, QString::number(pageIndex + 1));
    text.replace(PageCountToken, QString::number(pageCount()));
    return text;
}

QStringList Document::pageTexts(int pageIndex) const
{
    QStringList texts;
    if (pageIndex < 0 || pageIndex >= pageCount())
        return texts;
    const Page p = page(pageIndex);
    for (const Primitive& item : p.items) {
        if (item.kind == Primitive::Kind::Text && !(item.flags & Primitive::Hidden))
            texts << textOf(item, pageIndex);
    }
    return texts;
}

} // namespace vargo::report
