#pragma once
// Loads the extension library with dlopen and finds its exports by name.

#include <QString>

class LibraryLoader {
public:
    using DBSyncFn = void (*)(void*, void*, void*);
    using LibExitFn = void (*)();
    using ComissoesFn = void (*)(void*, bool);
    using EspelhoFn = void (*)(void*);

    /// Loads `path` (default: libvargo.so in the lib/ folder beside bin/).
    /// Throws with the loader's message when the file or an export is missing.
    explicit LibraryLoader(const QString& path = defaultPath());
    /// Calls LibExit (unless done) and unloads.
    ~LibraryLoader();
    LibraryLoader(const LibraryLoader&) = delete;
    LibraryLoader& operator=(const LibraryLoader&) = delete;

    static QString defaultPath();

    DBSyncFn DBSync = nullptr;
    LibExitFn LibExit = nullptr;
    ComissoesFn Ex_F_RComissoesLiquidacaoNovo = nullptr;
    EspelhoFn ex_impressao_nota_espelho_borvale = nullptr;
    EspelhoFn ex_impressao_nota_espelho_lavendro = nullptr;
    EspelhoFn ex_impressao_nota_espelho_corantil = nullptr;
    EspelhoFn ex_impressao_nota_espelho_palmeno = nullptr;
    EspelhoFn ex_impressaonotaespelhoteviso = nullptr;

    /// Calls LibExit once; later calls do nothing.
    void release();

private:
    void* m_handle = nullptr;
    bool m_released = false;
};
