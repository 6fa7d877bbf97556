#include "pdf_font.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace vargo::report::pdf {

namespace {

std::uint16_t u16(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return qFromBigEndian<quint16>(data.constData() + at);
}

std::uint32_t u32(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 4 > data.size())
        return 0;
    return qFromBigEndian<quint32>(data.constData() + at);
}

void put16(QByteArray& data, qsizetype at, std::uint16_t v)
{
    qToBigEndian<quint16>(v, data.data() + at);
}

void put32(QByteArray& data, qsizetype at, std::uint32_t v)
{
    qToBigEndian<quint32>(v, data.data() + at);
}

std::uint32_t checksum(const QByteArray& data)
{
    std::uint32_t sum = 0;
    const qsizetype words = (data.size() + 3) / 4;
    for (qsizetype i = 0; i < words; ++i) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            const qsizetype at = i * 4 + b;
            word = (word << 8) | (at < data.size() ? static_cast<std::uint8_t>(data[at]) : 0u);
        }
        sum += word;
    }
    return sum;
}

// Where glyph `g` lies in the glyf table, by the font's own loca format.
struct GlyphRange {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

GlyphRange glyphRange(const FontTables& t, bool longLoca, int g)
{
    GlyphRange r;
    if (longLoca) {
        r.begin = u32(t.loca, g * 4);
        r.end = u32(t.loca, g * 4 + 4);
    } else {
        r.begin = 2u * u16(t.loca, g * 2);
        r.end = 2u * u16(t.loca, g * 2 + 2);
    }
    if (r.end < r.begin || r.end > static_cast<std::uint32_t>(t.glyf.size()))
        r.end = r.begin; // a damaged entry is an empty glyph
    return r;
}

// The glyphs a composite glyph is made of.
void addComponents(const FontTables& t, bool longLoca, int numGlyphs, std::vector<bool>& keep, int g, int depth)
{
    const GlyphRange r = glyphRange(t, longLoca, g);
    if (r.end - r.begin < 10 || depth > 8)
        return;
    if (static_cast<std::int16_t>(u16(t.glyf, r.begin)) >= 0)
        return; // a simple glyph
    qsizetype at = r.begin + 10;
    for (;;) {
        if (at + 4 > r.end)
            return;
        const std::uint16_t flags = u16(t.glyf, at);
        const std::uint16_t part = u16(t.glyf, at + 2);
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008)
            at += 2;
        else if (flags & 0x0040)
            at += 4;
        else if (flags & 0x0080)
            at += 8;
        if (part < numGlyphs && !keep[part]) {
            keep[part] = true;
            addComponents(t, longLoca, numGlyphs, keep, part, depth + 1);
        }
        if (!(flags & 0x0020))
            return;
    }
}

void appendHex16(std::string& out, std::uint16_t v)
{
    static const char hex[] = "0123456789ABCDEF";
    out += hex[(v >> 12) & 15];
    out += hex[(v >> 8) & 15];
    out += hex[(v >> 4) & 15];
    out += hex[v & 15];
}

std::string withoutBlanks(const QString& s)
{
    std::string out;
    for (const QChar c : s) {
        if (c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'/' && c != u'(' && c != u')' && c != u'[' && c != u']'
            && c != u'<' && c != u'>' && c != u'{' && c != u'}' && c != u'%' && c != u'#')
            out += static_cast<char>(c.unicode());
    }
    return out;
}

} // namespace

QByteArray subsetTrueType(const FontTables& t, std::vector<bool> keep)
{
    if (t.head.size() < 54 || t.hhea.size() < 36 || t.maxp.size() < 6 || t.loca.isEmpty() || t.glyf.isEmpty())
        return {};
    const int numGlyphs = u16(t.maxp, 4);
    const bool longLoca = u16(t.head, 50) == 1;
    if (t.loca.size() < (numGlyphs + 1) * (longLoca ? 4 : 2))
        return {};
    keep.resize(static_cast<size_t>(numGlyphs), false);
    if (numGlyphs > 0)
        keep[0] = true;
    for (int g = 0; g < numGlyphs; ++g) {
        if (keep[static_cast<size_t>(g)])
            addComponents(t, longLoca, numGlyphs, keep, g, 0);
    }

    // glyf and loca (long offsets) of the kept glyphs.
    QByteArray glyf;
    QByteArray loca(static_cast<qsizetype>(numGlyphs + 1) * 4, '\0');
    for (int g = 0; g < numGlyphs; ++g) {
        put32(loca, g * 4, static_cast<std::uint32_t>(glyf.size()));
        if (!keep[static_cast<size_t>(g)])
            continue;
        const GlyphRange r = glyphRange(t, longLoca, g);
        glyf.append(t.glyf.constData() + r.begin, r.end - r.begin);
        while (glyf.size() % 4)
            glyf.append('\0');
    }
    put32(loca, numGlyphs * 4, static_cast<std::uint32_t>(glyf.size()));

    QByteArray head = t.head;
    put32(head, 8, 0); // checkSumAdjustment, set below
    put16(head, 50, 1); // long loca
    QByteArray post;
    if (t.post.size() >= 32) {
        post = t.post.left(32);
        put32(post, 0, 0x00030000); // no glyph names
    }

    struct Table {
        const char* tag;
        QByteArray data;
    };
    // In tag order, as the table directory wants them.
    std::vector<Table> tables = {
        {"OS/2", t.os2},  {"cvt ", t.cvt}, {"fpgm", t.fpgm}, {"glyf", glyf}, {"head", head},   {"hhea", t.hhea},
        {"hmtx", t.hmtx}, {"loca", loca},  {"maxp", t.maxp}, {"post", post}, {"prep", t.prep},
    };
    tables.erase(std::remove_if(tables.begin(), tables.end(), [](const Table& x) { return x.data.isEmpty(); }),
                 tables.end());
    const auto count = static_cast<std::uint16_t>(tables.size());
    std::uint16_t power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out(12 + 16 * count, '\0');
    put32(out, 0, 0x00010000);
    put16(out, 4, count);
    put16(out, 6, static_cast<std::uint16_t>(power * 16));
    put16(out, 8, log2);
    put16(out, 10, static_cast<std::uint16_t>(count * 16 - power * 16));
    qsizetype headAt = -1;
    for (std::uint16_t i = 0; i < count; ++i) {
        const Table& table = tables[i];
        const qsizetype record = 12 + 16 * i;
        std::memcpy(out.data() + record, table.tag, 4);
        put32(out, record + 4, checksum(table.data));
        put32(out, record + 8, static_cast<std::uint32_t>(out.size()));
        put32(out, record + 12, static_cast<std::uint32_t>(table.data.size()));
        if (std::strcmp(table.tag, "head") == 0)
            headAt = out.size();
        out.append(table.data);
        while (out.size() % 4)
            out.append('\0');
    }
    if (headAt >= 0)
        put32(out, headAt + 8, 0xB1B0AFBAu - checksum(out));
    return out;
}

std::unique_ptr<EmbeddedFont> EmbeddedFont::fromRawFont(const QRawFont& font, File& file, int resourceNumber)
{
    if (!font.isValid())
        return nullptr;
    std::unique_ptr<EmbeddedFont> f(new EmbeddedFont);
    FontTables& t = f->m_tables;
    t.head = font.fontTable("head");
    t.hhea = font.fontTable("hhea");
    t.maxp = font.fontTable("maxp");
    t.hmtx = font.fontTable("hmtx");
    t.loca = font.fontTable("loca");
    t.glyf = font.fontTable("glyf");
    t.cvt = font.fontTable("cvt ");
    t.fpgm = font.fontTable("fpgm");
    t.prep = font.fontTable("prep");
    t.os2 = font.fontTable("OS/2");
    t.post = font.fontTable("post");
    if (t.head.size() < 54 || t.hhea.size() < 36 || t.maxp.size() < 6 || t.loca.isEmpty() || t.glyf.isEmpty())
        return nullptr;
    f->m_raw = font;
    f->m_unitsPerEm = std::max<int>(16, u16(t.head, 18));
    f->m_numGlyphs = u16(t.maxp, 4);
    const int metrics = std::min<int>(u16(t.hhea, 34), f->m_numGlyphs);
    f->m_advances.resize(static_cast<size_t>(f->m_numGlyphs));
    for (int g = 0; g < f->m_numGlyphs; ++g)
        f->m_advances[static_cast<size_t>(g)] = u16(t.hmtx, 4 * std::min(g, std::max(metrics - 1, 0)));
    f->m_used.resize(static_cast<size_t>(f->m_numGlyphs));
    f->m_unicode.resize(static_cast<size_t>(f->m_numGlyphs));
    f->m_resource = std::string("F").append(std::to_string(resourceNumber));
    // A subset's name starts with six capital letters of its own.
    std::string tag = "VRGAAA";
    for (int i = 5, n = resourceNumber; i >= 3; --i, n /= 26)
        tag[static_cast<size_t>(i)] = static_cast<char>('A' + n % 26);
    std::string name = withoutBlanks(font.familyName());
    const std::string style = withoutBlanks(font.styleName());
    if (!style.empty() && style != "Regular" && style != "Normal")
        name += "-" + style;
    f->m_baseName = tag;
    f->m_baseName.append("+").append(name.empty() ? std::string("Font") : name);
    f->m_object = file.reserve();
    return f;
}

std::uint16_t EmbeddedFont::glyph(char16_t c)
{
    auto& block = m_cmap[c >> 8];
    if (!block)
        block = std::make_unique<std::array<std::uint32_t, 256>>();
    std::uint32_t& entry = (*block)[c & 0xff];
    if (entry == 0) {
        const QChar ch(c);
        quint32 g = 0;
        int n = 1;
        if (!m_raw.glyphIndexesForChars(&ch, 1, &g, &n) || n != 1 || g >= static_cast<quint32>(m_numGlyphs))
            g = 0;
        entry = g + 1;
    }
    return static_cast<std::uint16_t>(entry - 1);
}

int EmbeddedFont::width(std::uint16_t glyph) const
{
    return glyph < m_advances.size() ? qRound(m_advances[glyph] * 1000.0 / m_unitsPerEm) : 0;
}

void EmbeddedFont::write(File& file) const
{
    const int cidFont = file.reserve();
    const int descriptor = file.reserve();
    const int fontFile = file.reserve();
    const int toUnicode = file.reserve();
    const double scale = 1000.0 / m_unitsPerEm;
    auto units = [&](int v) {
        std::string s;
        appendNumber(s, v * scale);
        return s;
    };

    std::string body = "<< /Type /Font /Subtype /Type0 /BaseFont ";
    appendName(body, m_baseName);
    body += " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFont) + " 0 R] /ToUnicode "
        + std::to_string(toUnicode) + " 0 R >>";
    file.object(m_object, body);

    // Widths of the used glyphs, consecutive ids in one array.
    std::string widths = "[";
    for (int g = 0; g < m_numGlyphs;) {
        if (!m_used[static_cast<size_t>(g)]) {
            ++g;
            continue;
        }
        appendInt(widths, g);
        widths += " [";
        bool first = true;
        for (; g < m_numGlyphs && m_used[static_cast<size_t>(g)]; ++g) {
            if (!first)
                widths += ' ';
            first = false;
            appendInt(widths, width(static_cast<std::uint16_t>(g)));
        }
        widths += "] ";
    }
    widths += "]";
    body = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont ";
    appendName(body, m_baseName);
    body += " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
        + std::to_string(descriptor) + " 0 R /CIDToGIDMap /Identity /DW 1000 /W " + widths + " >>";
    file.object(cidFont, body);

    const FontTables& t = m_tables;
    const auto s16
        = [](const QByteArray& d, qsizetype at) { return static_cast<int>(static_cast<std::int16_t>(u16(d, at))); };
    const int ascent = s16(t.hhea, 4);
    const int descent = s16(t.hhea, 6);
    const int capHeight = t.os2.size() >= 90 ? s16(t.os2, 88) : ascent;
    const double italicAngle = t.post.size() >= 8 ? static_cast<std::int32_t>(u32(t.post, 4)) / 65536.0 : 0.0;
    int flags = 4; // symbolic: glyphs are addressed by id
    if (italicAngle != 0)
        flags |= 64;
    if (t.post.size() >= 16 && u32(t.post, 12) != 0)
        flags |= 1; // fixed pitch
    body = "<< /Type /FontDescriptor /FontName ";
    appendName(body, m_baseName);
    body += " /Flags " + std::to_string(flags) + " /FontBBox [" + units(s16(t.head, 36)) + " " + units(s16(t.head, 38)) + " "
        + units(s16(t.head, 40)) + " " + units(s16(t.head, 42)) + "] /ItalicAngle ";
    appendNumber(body, italicAngle);
    body += " /Ascent " + units(ascent) + " /Descent " + units(descent) + " /CapHeight " + units(capHeight)
        + " /StemV 80 /FontFile2 " + std::to_string(fontFile) + " 0 R >>";
    file.object(descriptor, body);

    const QByteArray subset = subsetTrueType(t, m_used);
    file.stream(fontFile, " /Length1 " + std::to_string(subset.size()),
                std::string_view(subset.constData(), static_cast<size_t>(subset.size())));

    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<int> mapped;
    for (int g = 0; g < m_numGlyphs; ++g) {
        if (m_used[static_cast<size_t>(g)] && !m_unicode[static_cast<size_t>(g)].isEmpty())
            mapped.push_back(g);
    }
    for (size_t i = 0; i < mapped.size(); i += 100) {
        const size_t n = std::min<size_t>(100, mapped.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            const auto g = static_cast<std::uint16_t>(mapped[k]);
            cmap += '<';
            appendHex16(cmap, g);
            cmap += "> <";
            for (const QChar c : m_unicode[g])
                appendHex16(cmap, c.unicode());
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    file.stream(toUnicode, {}, cmap);
}

} // namespace vargo::report::pdf
