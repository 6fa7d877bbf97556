#include "vargo/services/texto.h"

#include <array>

namespace vargo::services {

namespace {

// The folding table. Every entry maps one UTF-16 code unit to one character;
// 93 code points in all. Some mappings look odd (Œ -> R, œ -> S, ß -> b) but
// are what printed mirrors have always shown, so they are kept as they stand.
struct Fold {
    char16_t from;
    char16_t to;
};

constexpr Fold kFolds[] = {
    // to space
    {0x0022, u' '}, {0x0027, u' '}, {0x00A3, u' '}, {0x00A4, u' '}, {0x00A9, u' '}, {0x00AC, u' '}, {0x00B1, u' '},
    {0x00B6, u' '}, {0x00BC, u' '}, {0x00BD, u' '}, {0x00BE, u' '}, {0x00BF, u' '}, {0x00DE, u' '}, {0x00F7, u' '},
    {0x00FE, u' '}, {0x201D, u' '}, {0x2020, u' '}, {0x2021, u' '}, {0x00B2, u'2'}, {0x00B3, u'3'}, {0x00C0, u'A'},
    {0x00C1, u'A'}, {0x00C2, u'A'}, {0x00C3, u'A'}, {0x00C4, u'A'}, {0x00C5, u'A'}, {0x00C6, u'A'}, {0x00A6, u'a'},
    {0x00AA, u'a'}, {0x00E0, u'a'}, {0x00E1, u'a'}, {0x00E2, u'a'}, {0x00E3, u'a'}, {0x00E4, u'a'}, {0x00E5, u'a'},
    {0x00E6, u'a'}, {0x00DF, u'b'}, {0x00C7, u'C'}, {0x00A2, u'c'}, {0x00E7, u'c'}, {0x00D0, u'D'}, {0x00C8, u'E'},
    {0x00C9, u'E'}, {0x00CA, u'E'}, {0x00CB, u'E'}, {0x00E8, u'e'}, {0x00E9, u'e'}, {0x00EA, u'e'}, {0x00EB, u'e'},
    {0x0192, u'f'}, {0x00A1, u'I'}, {0x00CC, u'I'}, {0x00CD, u'I'}, {0x00CE, u'I'}, {0x00CF, u'I'}, {0x00EC, u'i'},
    {0x00ED, u'i'}, {0x00EE, u'i'}, {0x00EF, u'i'}, {0x00D1, u'N'}, {0x00F1, u'n'}, {0x00D2, u'O'}, {0x00D3, u'O'},
    {0x00D4, u'O'}, {0x00D5, u'O'}, {0x00D6, u'O'}, {0x00D8, u'O'}, {0x00A7, u'o'}, {0x00B0, u'o'}, {0x00BA, u'o'},
    {0x00F2, u'o'}, {0x00F3, u'o'}, {0x00F4, u'o'}, {0x00F5, u'o'}, {0x00F6, u'o'}, {0x00F8, u'o'}, {0x0152, u'R'},
    {0x0153, u'S'}, {0x0160, u'S'}, {0x00D9, u'U'}, {0x00DA, u'U'}, {0x00DB, u'U'}, {0x00B5, u'u'}, {0x00F9, u'u'},
    {0x00FA, u'u'}, {0x00FB, u'u'}, {0x00DD, u'Y'}, {0x0178, u'Y'}, {0x00A5, u'y'}, {0x00FD, u'y'}, {0x00FF, u'y'},
    {0x017D, u'Z'}, {0x017E, u'z'},
};
static_assert(std::size(kFolds) == 93, "the folding table has 93 code points");

// Direct lookup for the Latin-1 range; 0 means "not folded".
constexpr std::array<char16_t, 256> makeLatin1Table()
{
    std::array<char16_t, 256> table{};
    for (const Fold& f : kFolds)
        if (f.from < 256)
            table[f.from] = f.to;
    return table;
}

constexpr std::array<char16_t, 256> kLatin1 = makeLatin1Table();

char16_t fold(char16_t c)
{
    if (c < 256)
        return kLatin1[c] != 0 ? kLatin1[c] : c;
    // Beyond Latin-1 the table has ten entries; text there is rare.
    for (const Fold& f : kFolds)
        if (f.from == c)
            return f.to;
    return c;
}

} // namespace

QString RemoveAcentos(const QString& text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = QChar(fold(text[i].unicode()));
    return out;
}

} // namespace vargo::services
