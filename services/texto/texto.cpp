#include "vargo/services/texto.h"

namespace vargo::services {

namespace {

constexpr QChar kSpace = u' ';

// The standard trim: every character up to and including U+0020 goes.
QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QStringView withoutSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (end > begin && text[end - 1] == kSpace)
        --end;
    while (begin < end && text[begin] == kSpace)
        ++begin;
    return text.mid(begin, end - begin);
}

// Pad length for a pad routine; the text's length is taken as given (untrimmed).
qsizetype padLength(const QString& text, int width)
{
    return width > text.size() ? width - text.size() : 0;
}

} // namespace

QString PreencheEsquerda(const QString& text, int width)
{
    const QStringView core = withoutSpaces(text);
    const qsizetype pad = padLength(text, width);
    QString out;
    out.reserve(pad + core.size());
    out.append(QString(pad, kSpace));
    out.append(core);
    return out;
}

QString PreencheDireita(const QString& text, int width)
{
    const QStringView core = withoutSpaces(text);
    const qsizetype pad = padLength(text, width);
    QString out;
    out.reserve(pad + core.size());
    out.append(core);
    out.append(QString(pad, kSpace));
    return out;
}

QString TiraEspacos(const QString& text)
{
    return withoutSpaces(text).toString();
}

QString TiraEspacosEsquerda(const QString& text)
{
    qsizetype begin = 0;
    while (begin < text.size() && text[begin] == kSpace)
        ++begin;
    return text.mid(begin);
}

QString TiraEspacosDireita(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == kSpace)
        --end;
    return text.left(end);
}

QString Replica(QChar character, int count)
{
    return count > 0 ? QString(count, character) : QString();
}

QString SubstituiTexto(const QString& text, const QString& search, const QString& replacement)
{
    if (search.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(search, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        if (out.isNull())
            out.reserve(text.size());
        out.append(QStringView(text).mid(from, at - from));
        out.append(replacement);
        from = at + search.size();
    }
    if (from == 0)
        return text;
    out.append(QStringView(text).mid(from));
    return out;
}

QString JuntaLinhas(const QString& text)
{
    QString out;
    out.reserve(text.size() + 1);
    const QStringView all(text);
    qsizetype lineStart = 0;
    qsizetype i = 0;
    const qsizetype n = all.size();
    while (i < n) {
        const QChar c = all[i];
        if (c == u'\r' || c == u'\n') {
            out.append(trimmed(all.mid(lineStart, i - lineStart)));
            out.append(kSpace);
            if (c == u'\r' && i + 1 < n && all[i + 1] == u'\n')
                ++i;
            lineStart = i + 1;
        }
        ++i;
    }
    // The last line, unless the text ended with its line break.
    if (lineStart < n) {
        out.append(trimmed(all.mid(lineStart)));
        out.append(kSpace);
    }
    return trimmed(out).toString();
}

} // namespace vargo::services
