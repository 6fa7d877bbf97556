#include "localizer_file_p.h"

#include <stdexcept>

namespace vargo::ui::detail {
namespace {

[[noreturn]] void fail(const QString& origin, int line, const QString& problem)
{
    throw std::runtime_error(QStringLiteral("%1:%2: %3").arg(origin).arg(line).arg(problem).toStdString());
}

// Index of the first `sep` not preceded by an escaping backslash, or -1.
qsizetype findUnescaped(const QString& raw, QChar sep)
{
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == u'\\')
            ++i;
        else if (raw.at(i) == sep)
            return i;
    }
    return -1;
}

QString unescape(const QString& raw, const QString& origin, int line)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (i + 1 >= raw.size())
            fail(origin, line, QStringLiteral("a backslash ends the text"));
        const QChar e = raw.at(++i);
        switch (e.unicode()) {
        case u'\\':
            out += u'\\';
            break;
        case u'=':
            out += u'=';
            break;
        case u'|':
            out += u'|';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        default:
            fail(origin, line, QStringLiteral("unknown escape \\%1").arg(e));
        }
    }
    return out;
}

} // namespace

QString localizerKey(const QString& context, const QString& sourceText)
{
    return context + QChar(0x1f) + sourceText;
}

LocalizerFile parseLocalizerFile(const QString& content, const QString& origin)
{
    LocalizerFile file;
    QString text = content;
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']'))
                fail(origin, lineNo, QStringLiteral("section header without \"]\""));
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            if (name.isEmpty())
                fail(origin, lineNo, QStringLiteral("empty language name"));
            if (file.languages.contains(name))
                fail(origin, lineNo, QStringLiteral("language \"%1\" listed twice").arg(name));
            file.languages << name;
            file.texts.emplace_back();
            continue;
        }
        if (file.languages.isEmpty())
            fail(origin, lineNo, QStringLiteral("entry before the first [language] section"));
        const qsizetype eq = findUnescaped(line, u'=');
        if (eq < 0)
            fail(origin, lineNo, QStringLiteral("expected Context|Source text=Translation"));
        const QString rawKey = line.left(eq);
        const qsizetype bar = findUnescaped(rawKey, u'|');
        if (bar < 0)
            fail(origin, lineNo, QStringLiteral("key without \"|\" between context and source text"));
        const QString context = unescape(rawKey.left(bar), origin, lineNo).trimmed();
        const QString source = unescape(rawKey.mid(bar + 1), origin, lineNo);
        const QString value = unescape(line.mid(eq + 1), origin, lineNo);
        if (context.isEmpty())
            fail(origin, lineNo, QStringLiteral("empty context"));
        file.texts.back().insert(localizerKey(context, source), value);
    }
    return file;
}

} // namespace vargo::ui::detail
