// The ";"-separated export: UTF-8 with a byte-order mark, CR LF after every
// line, every field followed by ";" and ";" taken out of the values (they
// are not quoted, so a ";" inside one would shift the columns). For the same
// reason a line break inside a value (CR LF, CR or LF) becomes one blank: it
// would split the row in two. A text that a spreadsheet would take for a
// formula (first character "=", "+", "-", "@" or a tab) gets a leading "'",
// as the OWASP guidance on CSV injection recommends; numbers keep their sign.

#include "fast_text_p.h"

#include "vargo/forms/report_export.h"
#include "vargo/io/staged_file.h"
#include "vargo/io/file_name.h"

#include <QJsonArray>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include <string_view>

namespace vargo::forms::exporta {

namespace {

// The parser's error in English: QJsonParseError::errorString() is
// translated into the interface's language, which would put a Portuguese
// phrase into this English message.
QString jsonErrorText(QJsonParseError::ParseError e)
{
    switch (e) {
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("unterminated object");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("missing \":\" after a member name");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("unterminated array");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("missing \",\" between values");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("not a JSON value (the map is an array of objects)");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("the text ends inside a number");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("a number that is not valid");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("an escape sequence that is not valid");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("text that is not valid UTF-8");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("unterminated string");
    case QJsonParseError::MissingObject:
        return QStringLiteral("an object was expected");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("nested too deeply");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("too large");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("text after the end of the map");
    case QJsonParseError::NoError:
        break;
    }
    return QStringLiteral("not valid JSON");
}

} // namespace

std::vector<CsvColumn> parseCsvColumns(const QString& json, bool* missingMember)
{
    if (missingMember)
        *missingMember = false;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError)
        throw ExportError(QStringLiteral("Column map: %1 at offset %2").arg(jsonErrorText(err.error)).arg(err.offset));
    if (!doc.isArray())
        throw ExportError(QStringLiteral("Column map: not a JSON array"));
    const QJsonArray array = doc.array();
    std::vector<CsvColumn> out;
    out.reserve(static_cast<size_t>(array.size()));
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            throw ExportError(QStringLiteral("Column map: element %1 is not an object").arg(i));
        const QJsonObject o = array.at(i).toObject();
        for (const char* member : {"campo", "descricao"}) {
            if (!o.value(QLatin1String(member)).isString()) {
                if (missingMember)
                    *missingMember = true;
                throw ExportError(
                    QStringLiteral("Column map: element %1 has no text member \"%2\"").arg(i).arg(QLatin1String(member)));
            }
        }
        out.push_back({o.value(QLatin1String("campo")).toString(), o.value(QLatin1String("descricao")).toString()});
    }
    return out;
}

namespace {

bool isNumber(ColumnType t)
{
    switch (t) {
    case ColumnType::SmallInt:
    case ColumnType::Integer:
    case ColumnType::LargeInt:
    case ColumnType::Float:
    case ColumnType::Currency:
    case ColumnType::Bcd:
        return true;
    default:
        return false;
    }
}

// The text of a number as text() writes it: sign, digits, separators, exponent.
bool readsAsNumber(std::string_view v)
{
    bool digit = false;
    for (char c : v) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '-' && c != '+' && c != ',' && c != '.' && c != 'E' && c != 'e')
            return false;
    }
    return digit;
}

// Whether s[from..] is valid UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF).
bool validUtf8(const std::string& s, size_t from)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = from; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t len = detail::utf8SequenceLength(p, i, n);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// A value that is not valid UTF-8 (bytes stored as they came into a text
// column) gets U+FFFD for each faulty sequence, as the workbook shows it,
// so that the file is valid UTF-8 throughout.
void replaceInvalidUtf8(std::string& s, size_t from)
{
    if (validUtf8(s, from))
        return;
    const QByteArray fixed = QString::fromUtf8(s.data() + from, static_cast<qsizetype>(s.size() - from)).toUtf8();
    s.resize(from);
    s.append(fixed.constData(), static_cast<size_t>(fixed.size()));
}

// The value appended to s from `from` on, made safe for one field of a line.
void cleanField(std::string& s, size_t from, bool numberColumn)
{
    size_t w = from;
    for (size_t r = from; r < s.size(); ++r) {
        const char c = s[r];
        if (c == ';')
            continue;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && r + 1 < s.size() && s[r + 1] == '\n')
                ++r;
            s[w++] = ' ';
            continue;
        }
        s[w++] = c;
    }
    s.resize(w);
    if (w > from) {
        const char first = s[from];
        const bool formula = first == '=' || first == '+' || first == '-' || first == '@' || first == '\t';
        if (formula && !(numberColumn && readsAsNumber(std::string_view(s).substr(from))))
            s.insert(from, 1, '\'');
    }
}

} // namespace

qint64 writeCsv(RowSource& rows, const QString& path, const std::vector<CsvColumn>& map)
{
    // Column of each map entry: the first field whose name is "campo"
    // exactly; -1 when none (the entry is skipped in every line).
    const auto& columns = rows.columns();
    std::vector<int> source;
    for (const CsvColumn& m : map) {
        int found = -1;
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            if (columns[static_cast<size_t>(c)].fieldName == m.campo) {
                found = c;
                break;
            }
        source.push_back(found);
    }

    std::unique_ptr<vargo::io::StagedFile> staged;
    try {
        staged = std::make_unique<vargo::io::StagedFile>(path);
    } catch (const vargo::io::WriteError& e) {
        throw ExportError(QStringLiteral("%1: %2").arg(vargo::io::displayName(path), e.reason()));
    }
    QIODevice& file = staged->device();
    std::string buf;
    buf.reserve(1 << 20);
    auto flush = [&] {
        if (file.write(buf.data(), static_cast<qint64>(buf.size())) != static_cast<qint64>(buf.size()))
            throw ExportError(QStringLiteral("%1: %2").arg(vargo::io::displayName(path), file.errorString()));
        buf.clear();
    };
    buf += "\xEF\xBB\xBF";
    for (size_t k = 0; k < map.size(); ++k)
        if (source[k] >= 0) {
            buf += map[k].descricao.toStdString();
            buf += ';';
        }
    buf += "\r\n";
    qint64 lines = 0;
    for (; !rows.atEnd(); rows.next()) {
        for (int c : source) {
            if (c < 0)
                continue;
            const size_t start = buf.size();
            if (!rows.isNull(c))
                rows.appendUtf8(c, buf);
            replaceInvalidUtf8(buf, start);
            cleanField(buf, start, isNumber(columns[static_cast<size_t>(c)].type));
            buf += ';';
        }
        buf += "\r\n";
        ++lines;
        if (buf.size() >= (1u << 20) - 4096)
            flush();
    }
    flush();
    try {
        staged->commit();
    } catch (const vargo::io::WriteError& e) {
        throw ExportError(QStringLiteral("%1: %2").arg(vargo::io::displayName(path), e.reason()));
    }
    return lines;
}

} // namespace vargo::forms::exporta
