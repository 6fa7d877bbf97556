#pragma once

#include <map>
#include <string>

namespace oratest {

// Sections of a data file: a line "@@ name" starts a section, whose text runs
// to the next such line (lines before the first one are comments).
std::map<std::string, std::string> readSections(const std::string& fileName);
std::string readDataFile(const std::string& fileName);

// The deductions statement put together from its pieces: the outer levels,
// the five sources joined by UNION ALL with their order-wide expressions
// written out, and the closing levels.
std::string assembleDeductions();

} // namespace oratest
