#pragma once

#include <map>
#include <string>

struct sqlite3;

namespace oratest {

// Sections of a data file: a line "@@ name" starts a section, whose text runs
// to the next such line (lines before the first one are comments).
std::map<std::string, std::string> readSections(const std::string& fileName);
std::string readDataFile(const std::string& fileName);

// The statement a function of the commission module's statements_text.cpp
// returns ("mainDataText", "deductionsText"), read from that source file at
// test time: the checks run the texts the commission window runs.
std::string commissionStatement(const std::string& function);

// Every statement of the library: the sections of library_statements.sql and
// the two commission statements ("relatorio_comissoes", "deductions").
std::map<std::string, std::string> libraryStatements();

// The deductions statement put together from its pieces: the outer levels,
// the five sources joined by UNION ALL with their order-wide expressions
// written out, and the closing levels.
std::string assembleDeductions();

// Stand-ins for the database routines the statements call (the database
// module registers the real ones): the company is 1, the over-price premium
// 10 %, TRANSFORMA_VALOR reads a number from text.
void registerRoutines(sqlite3* db);

} // namespace oratest
