#pragma once
// The five mirror layouts as the host offers them, and their exports in the
// library the host has loaded.

#include <QString>
#include <QStringList>

struct LayoutEspelho {
    const char* nome; ///< as typed on the command line: "palmeno"
    const char* titulo; ///< as the window lists it: "Palmeno"
    const char* exportacao; ///< the library's export
};

/// Every layout, in menu order.
const std::vector<LayoutEspelho>& layoutsEspelho();
/// The layout named `nome` (case-insensitive); throws std::invalid_argument
/// listing the names when there is none.
const LayoutEspelho& layoutEspelho(const QString& nome);

/// The export of `layout` in the already loaded library (found by name, as
/// the host finds every export). Throws std::runtime_error when the library
/// is not loaded or lacks the export.
void (*exportacaoEspelho(const LayoutEspelho& layout))(void*);
