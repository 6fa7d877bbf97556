#include "library_statements.h"

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace oratest {

std::string readDataFile(const std::string& fileName)
{
    const std::string path = std::string(ORADIALECT_TEST_DATA) + "/" + fileName;
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::map<std::string, std::string> readSections(const std::string& fileName)
{
    std::istringstream in(readDataFile(fileName));
    std::map<std::string, std::string> out;
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.rfind("@@ ", 0) == 0) {
            current = line.substr(3);
            out[current];
            continue;
        }
        if (current.empty())
            continue;
        std::string& text = out[current];
        if (!text.empty())
            text += '\n';
        text += line;
    }
    for (auto& [name, text] : out)
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
    return out;
}

std::string commissionStatement(const std::string& function)
{
    const std::string path = VARGO_COMMISSION_STATEMENTS;
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string source = ss.str();
    // "const char* name()" followed by its raw string R"SQL(...)SQL".
    const size_t at = source.find("const char* " + function + "()");
    const size_t open = at == std::string::npos ? at : source.find("R\"SQL(", at);
    const size_t begin = open == std::string::npos ? open : open + 6;
    const size_t end = begin == std::string::npos ? begin : source.find(")SQL\"", begin);
    if (end == std::string::npos)
        throw std::runtime_error("no statement text of " + function + "() in " + path);
    return source.substr(begin, end - begin);
}

std::map<std::string, std::string> libraryStatements()
{
    auto statements = readSections("library_statements.sql");
    statements["relatorio_comissoes"] = commissionStatement("mainDataText");
    statements["deductions"] = commissionStatement("deductionsText");
    return statements;
}

namespace {

std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size()))
        s.replace(i, from.size(), to);
    return s;
}

} // namespace

std::string assembleDeductions()
{
    const auto p = readSections("deductions_parts.sql");
    auto expand = [&](const std::string& source, const std::string& alias) {
        const std::string vl = replaceAll(p.at("vl"), "X.", alias + ".");
        const std::string vlt
            = replaceAll(replaceAll(p.at("vl"), "X.VALOR_UNITARIO", "X.VALOR_UNITARIO_TABELA"), "X.", alias + ".");
        const std::string ti = replaceAll(p.at("ti"), "X.", alias + ".");
        return replaceAll(replaceAll(replaceAll(p.at(source), "{VLT}", vlt), "{VL}", vl), "{TI}", ti);
    };
    return p.at("outer") + "\n" + expand("baixas", "IT") + "\nUNION ALL\n" + expand("instrucoes", "IP") + "\nUNION ALL\n"
        + expand("fundersul", "IP") + "\nUNION ALL\n" + expand("devolucoes", "IP") + "\nUNION ALL\n"
        + expand("descontos", "IT") + "\n" + p.at("end") + "\n";
}

// Stand-ins for the database routines the statements call; the database
// module registers the real ones.
void registerRoutines(sqlite3* db)
{
    struct Def {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Def defs[] = {
        {"VARGO__PKG_VARGO__GET_EMPRESA", 0, [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 1); }},
        {"VARGO__PKG_VARGO__SET_EMPRESA", 1, [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }},
        {"VARGO__SET_NLS_PARAMETERS", 0, [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }},
        {"VARGO__PKG_ERRO__MENSAGEM_ERRO", 1,
         [](sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_value(c, v[0]); }},
        {"VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", 0,
         [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }},
        {"VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", 0,
         [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }},
        {"SET_ROLE", 2, [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }},
        // Text to number, as the database function does for the instruction complements.
        {"VARGO__TRANSFORMA_VALOR", 1,
         [](sqlite3_context* c, int, sqlite3_value** v) {
             if (sqlite3_value_type(v[0]) == SQLITE_NULL)
                 return sqlite3_result_null(c);
             sqlite3_result_double(c, std::atof(reinterpret_cast<const char*>(sqlite3_value_text(v[0]))));
         }},
        // A fixed over-price premium of 10 % of the table price.
        {"VARGO_VEN__PKG_COMISSAO__CALCULA_PREMIO_SOBRE_PRECO", 3,
         [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_double(c, 0.1); }},
    };
    for (const Def& d : defs)
        sqlite3_create_function_v2(db, d.name, d.args, SQLITE_UTF8, nullptr, d.fn, nullptr, nullptr, nullptr);
}

} // namespace oratest
