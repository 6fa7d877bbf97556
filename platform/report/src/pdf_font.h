#pragma once

#include "pdf_file.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vargo::report::pdf {

// The tables of a TrueType font file that a PDF needs, by tag.
struct FontTables {
    QByteArray head, hhea, maxp, hmtx, loca, glyf, cvt, fpgm, prep, os2, post;
};

// A TrueType file holding only the glyphs in `keep` (by glyph id; composite
// glyphs' parts are kept with them, glyph 0 always): every other glyph is
// left empty, so glyph ids stay as they are. Hinting programs are kept (the
// kept glyphs' instructions call them); the character map, names, kerning and
// layout tables are left out, since a PDF addresses glyphs by id. Empty when
// the tables are not those of a TrueType font.
QByteArray subsetTrueType(const FontTables& tables, std::vector<bool> keep);

// A TrueType font embedded once in a PDF file as a Type 0 font (CIDFontType2,
// Identity-H: a text's bytes are its glyph ids), with the used glyphs only,
// their widths and a ToUnicode map so text extraction gives the characters
// back.
class EmbeddedFont {
public:
    // Null when the font has no TrueType outlines.
    static std::unique_ptr<EmbeddedFont> fromRawFont(const QRawFont& font, File& file, int resourceNumber);

    int objectNumber() const { return m_object; }
    const std::string& resourceName() const { return m_resource; }
    int unitsPerEm() const { return m_unitsPerEm; }

    // Glyph of a character in the font's own character map; 0 when missing.
    std::uint16_t glyph(char16_t c);
    // Advance of a glyph in thousandths of the font size, rounded to whole
    // units as the font's width array in the file has it.
    int width(std::uint16_t glyph) const;
    // Records that `glyph` is drawn for `text`.
    void use(std::uint16_t glyph, QStringView text)
    {
        if (glyph < m_used.size() && !m_used[glyph]) {
            m_used[glyph] = true;
            m_unicode[glyph] = text.toString();
        }
    }
    bool isUsed(std::uint16_t glyph) const { return glyph < m_used.size() && m_used[glyph]; }

    // Writes the font's objects (once the last page is written).
    void write(File& file) const;

private:
    EmbeddedFont() = default;

    QRawFont m_raw;
    FontTables m_tables;
    std::string m_resource;
    std::string m_baseName;
    int m_object = 0;
    int m_unitsPerEm = 1000;
    int m_numGlyphs = 0;
    std::vector<std::uint16_t> m_advances;
    std::vector<bool> m_used;
    std::vector<QString> m_unicode;
    // Character to glyph + 1 (0: not looked up yet), in blocks of 256.
    std::array<std::unique_ptr<std::array<std::uint32_t, 256>>, 256> m_cmap;
};

} // namespace vargo::report::pdf
