#include "library_loader.h"

#include "vargo/host/exports.h"

#include <QCoreApplication>
#include <QDir>
#include <dlfcn.h>
#include <stdexcept>

QString LibraryLoader::defaultPath()
{
    const QString env = qEnvironmentVariable("VARGO_LIBRARY");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/" VARGO_LIBRARY_FILE));
}

LibraryLoader::LibraryLoader(const QString& path)
{
    m_handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw std::runtime_error(std::string("Cannot load the library: ") + dlerror());
    auto find = [this](auto& target, const char* name) {
        void* sym = dlsym(m_handle, name);
        if (!sym) {
            const std::string msg = std::string("The library has no export named ") + name;
            dlclose(m_handle);
            m_handle = nullptr;
            throw std::runtime_error(msg);
        }
        target = reinterpret_cast<std::remove_reference_t<decltype(target)>>(sym);
    };
    find(DBSync, "DBSync");
    find(LibExit, "LibExit");
    find(Ex_F_RComissoesLiquidacaoNovo, "Ex_F_RComissoesLiquidacaoNovo");
    find(ex_impressao_nota_espelho_borvale, "ex_impressao_nota_espelho_borvale");
    find(ex_impressao_nota_espelho_lavendro, "ex_impressao_nota_espelho_lavendro");
    find(ex_impressao_nota_espelho_corantil, "ex_impressao_nota_espelho_corantil");
    find(ex_impressao_nota_espelho_palmeno, "ex_impressao_nota_espelho_palmeno");
    find(ex_impressaonotaespelhoteviso, "ex_impressaonotaespelhoteviso");
}

void LibraryLoader::release()
{
    if (m_handle && !m_released) {
        m_released = true;
        LibExit();
    }
}

LibraryLoader::~LibraryLoader()
{
    try {
        release();
    } catch (...) {
    }
    if (m_handle)
        dlclose(m_handle);
}
