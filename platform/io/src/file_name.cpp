#include "vargo/io/file_name.h"

#include "file_name_p.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vargo::io {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // byte b (0x80..0xFF) ↔ U+DC00 + b

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at p (at most n bytes), or 0 when
// the byte at p begins none. Overlong forms, encoded surrogates and code
// points past U+10FFFF are not valid.
int sequenceLength(const unsigned char* p, qsizetype n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return n >= 2 && continuation(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (n < 3 || !continuation(p[1]) || !continuation(p[2]))
            return 0;
        if (c == 0xE0 && p[1] < 0xA0)
            return 0; // overlong
        if (c == 0xED && p[1] >= 0xA0)
            return 0; // a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (n < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
            return 0;
        if (c == 0xF0 && p[1] < 0x90)
            return 0; // overlong
        if (c == 0xF4 && p[1] >= 0x90)
            return 0; // past U+10FFFF
        return 4;
    }
    return 0;
}

void appendUtf8(QByteArray& out, char32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

bool isEscape(char16_t c)
{
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

bool statOf(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::stat(fileNameBytes(path).constData(), &st) == 0;
}

} // namespace

QString fileNameFromBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const int len = sequenceLength(p + i, n - i);
        if (len == 0) {
            out += QChar(char16_t(kEscapeBase + p[i]));
            ++i;
            continue;
        }
        char32_t u = 0;
        switch (len) {
        case 1:
            u = p[i];
            break;
        case 2:
            u = (p[i] & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu);
            break;
        case 3:
            u = (p[i] & 0x0Fu) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu);
            break;
        default:
            u = (p[i] & 0x07u) << 18 | (p[i + 1] & 0x3Fu) << 12 | (p[i + 2] & 0x3Fu) << 6 | (p[i + 3] & 0x3Fu);
        }
        if (u >= 0x10000) {
            out += QChar(QChar::highSurrogate(u));
            out += QChar(QChar::lowSurrogate(u));
        } else {
            out += QChar(char16_t(u));
        }
        i += len;
    }
    return out;
}

QByteArray fileNameBytes(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(name[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(c, name[i + 1].unicode()));
            ++i;
        } else if (isEscape(c)) {
            out += char(c - kEscapeBase);
        } else if (QChar::isSurrogate(c)) {
            out += '?'; // as toUtf8() writes it
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

QString displayName(const QString& name)
{
    QString out = name;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = out[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(out[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

bool exists(const QString& path)
{
    struct stat st { };
    return statOf(path, st);
}

bool isDirectory(const QString& path)
{
    struct stat st { };
    return statOf(path, st) && S_ISDIR(st.st_mode);
}

bool isRegularFile(const QString& path)
{
    struct stat st { };
    return statOf(path, st) && S_ISREG(st.st_mode);
}

bool isWritable(const QString& path)
{
    return !path.isEmpty() && ::access(fileNameBytes(path).constData(), W_OK) == 0;
}

QString folderOf(const QString& path)
{
    return fileNameFromBytes(QByteArray::fromStdString(detail::folderOf(fileNameBytes(path).toStdString())));
}

QString absolutePath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return path;
    QByteArray folder(cwd);
    std::free(cwd);
    if (!folder.endsWith('/'))
        folder += '/';
    return fileNameFromBytes(folder) + path;
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString resolveLinks(const QString& path)
{
    std::string file = fileNameBytes(path).toStdString();
    if (!detail::followLinks(file))
        return path;
    return fileNameFromBytes(QByteArray::fromStdString(file));
}

bool makePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const std::string bytes = fileNameBytes(path).toStdString();
    for (size_t slash = bytes.find('/', 1);; slash = bytes.find('/', slash + 1)) {
        const std::string part = bytes.substr(0, slash);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat st { };
    return ::stat(bytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace detail {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool followLinks(std::string& path)
{
    for (int hops = 0;; ++hops) {
        struct stat st { };
        if (::lstat(path.c_str(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
        if (n < 0)
            return false;
        const std::string link(buf, static_cast<size_t>(n));
        path = link.starts_with('/') ? link : folderOf(path) + '/' + link;
    }
}

} // namespace detail

} // namespace vargo::io
