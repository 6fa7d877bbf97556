#include "espelho_layouts.h"

#include "library_loader.h"

#include <QFile>
#include <dlfcn.h>
#include <stdexcept>
#include <vector>

const std::vector<LayoutEspelho>& layoutsEspelho()
{
    static const std::vector<LayoutEspelho> lista = {
        {"palmeno", "Palmeno", "ex_impressao_nota_espelho_palmeno"},
        {"corantil", "Corantil", "ex_impressao_nota_espelho_corantil"},
        {"borvale", "Borvale", "ex_impressao_nota_espelho_borvale"},
        {"lavendro", "Lavendro", "ex_impressao_nota_espelho_lavendro"},
        {"teviso", "Teviso", "ex_impressaonotaespelhoteviso"},
    };
    return lista;
}

const LayoutEspelho& layoutEspelho(const QString& nome)
{
    QStringList nomes;
    for (const LayoutEspelho& l : layoutsEspelho()) {
        if (nome.compare(QLatin1String(l.nome), Qt::CaseInsensitive) == 0)
            return l;
        nomes << QLatin1String(l.nome);
    }
    throw std::invalid_argument(
        QStringLiteral("unknown layout '%1' (one of %2)").arg(nome, nomes.join(QStringLiteral(", "))).toStdString());
}

void (*exportacaoEspelho(const LayoutEspelho& layout))(void*)
{
    // The session has loaded the library already; RTLD_NOLOAD only finds it.
    void* handle = dlopen(QFile::encodeName(LibraryLoader::defaultPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        throw std::runtime_error("the extension library is not loaded");
    void* simbolo = dlsym(handle, layout.exportacao);
    dlclose(handle); // the session's own reference keeps it loaded
    if (!simbolo)
        throw std::runtime_error(std::string("the extension library has no export ") + layout.exportacao);
    return reinterpret_cast<void (*)(void*)>(simbolo);
}
