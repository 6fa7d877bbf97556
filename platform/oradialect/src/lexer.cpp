#include "lexer_p.h"

#include "vargo/oradialect/translator.h"

namespace vargo::ora {

namespace {

bool isIdentStart(unsigned char c)
{
    // Bytes >= 0x80 belong to UTF-8 letters (accented names in identifiers).
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool isIdentChar(unsigned char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string upperAscii(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return r;
}

} // namespace

std::vector<Token> tokenize(std::string_view sql)
{
    std::vector<Token> out;
    out.reserve(sql.size() / 4 + 8); // about one token per four characters of SQL
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const char c = sql[size_t(i)];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < n && sql[size_t(i + 1)] == '-') {
            while (i < n && sql[size_t(i)] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[size_t(i + 1)] == '*') {
            const auto close = sql.find("*/", size_t(i + 2));
            if (close == std::string_view::npos)
                throw TranslateError("unterminated comment", i);
            if (i + 2 < n && sql[size_t(i + 2)] == '+' && !out.empty() && out.back().isWord("SELECT")) {
                Token h;
                h.kind = Tok::Hint;
                h.pos = i;
                h.text = upperAscii(sql.substr(size_t(i + 3), close - size_t(i + 3)));
                h.end = int(close) + 2;
                out.push_back(std::move(h));
            }
            i = int(close) + 2;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == '\'') {
            std::string text;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    throw TranslateError("unterminated string literal", i);
                if (sql[size_t(j)] == '\'') {
                    if (j + 1 < n && sql[size_t(j + 1)] == '\'') {
                        text += '\'';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                text += sql[size_t(j)];
                ++j;
            }
            t.kind = Tok::String;
            t.text = std::move(text);
            i = j;
        } else if (c == '"') {
            const auto close = sql.find('"', size_t(i + 1));
            if (close == std::string_view::npos)
                throw TranslateError("unterminated quoted identifier", i);
            t.kind = Tok::QuotedIdent;
            t.text = std::string(sql.substr(size_t(i + 1), close - size_t(i + 1)));
            if (t.text.empty())
                throw TranslateError("empty quoted identifier", i);
            i = int(close) + 1;
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(sql[size_t(i + 1)]))) {
            int j = i;
            while (j < n && isDigit(sql[size_t(j)]))
                ++j;
            if (j < n && sql[size_t(j)] == '.' && !(j + 1 < n && sql[size_t(j + 1)] == '.')) {
                ++j;
                while (j < n && isDigit(sql[size_t(j)]))
                    ++j;
            }
            if (j < n && (sql[size_t(j)] == 'e' || sql[size_t(j)] == 'E')) {
                int k = j + 1;
                if (k < n && (sql[size_t(k)] == '+' || sql[size_t(k)] == '-'))
                    ++k;
                if (k < n && isDigit(sql[size_t(k)])) {
                    while (k < n && isDigit(sql[size_t(k)]))
                        ++k;
                    j = k;
                }
            }
            t.kind = Tok::Number;
            t.text = std::string(sql.substr(size_t(i), size_t(j - i)));
            i = j;
        } else if (c == ':' && i + 1 < n && (isIdentChar((unsigned char)sql[size_t(i + 1)]))) {
            int j = i + 1;
            while (j < n && isIdentChar((unsigned char)sql[size_t(j)]))
                ++j;
            t.kind = Tok::Param;
            t.text = std::string(sql.substr(size_t(i), size_t(j - i))); // keeps the colon and the case
            i = j;
        } else if (isIdentStart((unsigned char)c)) {
            int j = i;
            while (j < n && isIdentChar((unsigned char)sql[size_t(j)]))
                ++j;
            t.kind = Tok::Ident;
            t.text = upperAscii(sql.substr(size_t(i), size_t(j - i)));
            i = j;
        } else {
            static const std::string_view two[] = {"||", "<>", "!=", "^=", "<=", ">=", ":="};
            static const std::string_view one = "(),.;+-*/=<>";
            t.kind = Tok::Symbol;
            size_t len = 0;
            for (std::string_view s : two)
                if (sql.substr(size_t(i), 2) == s)
                    len = 2;
            if (len == 0) {
                if (one.find(c) == std::string_view::npos)
                    throw TranslateError(std::string("unexpected character '") + c + "'", i);
                len = 1;
            }
            t.text = std::string(sql.substr(size_t(i), len));
            i += int(len);
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    Token e;
    e.kind = Tok::End;
    e.pos = e.end = n;
    out.push_back(e);
    return out;
}

} // namespace vargo::ora
