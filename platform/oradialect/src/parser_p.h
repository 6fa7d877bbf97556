#pragma once

#include "ast_p.h"
#include "lexer_p.h"

#include <string_view>
#include <vector>

namespace vargo::ora {

// Parses one Oracle statement, or an anonymous block "BEGIN ... END;" into
// the statements it holds, in order. Throws TranslateError with the position
// of the offending token.
std::vector<Statement> parseStatements(std::string_view sql);

} // namespace vargo::ora
