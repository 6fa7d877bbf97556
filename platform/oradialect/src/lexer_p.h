#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vargo::ora {

enum class Tok { Ident, QuotedIdent, String, Number, Param, Symbol, Hint, End };

struct Token {
    Tok kind = Tok::End;
    // Ident: upper-cased; QuotedIdent/String: content without quotes; Symbol:
    // the symbol; Hint: the comment's text after "/*+", upper-cased.
    std::string text;
    int pos = 0; // byte offset of the first character in the source
    int end = 0; // byte offset just past the token
    // Lengths first: the parser asks these questions of every token many times.
    bool is(std::string_view sym) const
    {
        return kind == Tok::Symbol && text.size() == sym.size() && std::string_view(text) == sym;
    }
    bool isWord(std::string_view w) const
    {
        return kind == Tok::Ident && text.size() == w.size() && std::string_view(text) == w;
    }
};

// Splits Oracle SQL into tokens; comments and blanks are dropped, except a
// "/*+ ... */" comment right after SELECT, which is Oracle's optimizer hint.
// Throws TranslateError on an unterminated literal or an unknown character.
std::vector<Token> tokenize(std::string_view sql);

} // namespace vargo::ora
