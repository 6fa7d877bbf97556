#include "library_statements.h"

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
        const std::string vlt =
            replaceAll(replaceAll(p.at("vl"), "X.VALOR_UNITARIO", "X.VALOR_UNITARIO_TABELA"), "X.", alias + ".");
        const std::string ti = replaceAll(p.at("ti"), "X.", alias + ".");
        return replaceAll(replaceAll(replaceAll(p.at(source), "{VLT}", vlt), "{VL}", vl), "{TI}", ti);
    };
    return p.at("outer") + "\n" + expand("baixas", "IT") + "\nUNION ALL\n" + expand("instrucoes", "IP") +
           "\nUNION ALL\n" + expand("fundersul", "IP") + "\nUNION ALL\n" + expand("devolucoes", "IP") +
           "\nUNION ALL\n" + expand("descontos", "IT") + "\n" + p.at("end") + "\n";
}

} // namespace oratest
