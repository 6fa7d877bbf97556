#pragma once
// The extension library's export table. The host finds these by name with
// dlsym; every export returns nothing and reports failure by throwing (the
// host and the library share one C++ runtime).

#define VARGO_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/// Adopts the host's open connection (`dbHandle`, a vargo::db::Connection* of
/// the default session), takes over the session-parameter rows, selects the
/// interface language and installs the exception hook. The first and third
/// arguments are ignored.
VARGO_EXPORT void DBSync(void* ignored1, void* dbHandle, void* ignored3);

/// Releases the global windows and the data module. The last call.
VARGO_EXPORT void LibExit(void);

/// Opens the commission-by-settlement report window. The first argument is ignored.
VARGO_EXPORT void Ex_F_RComissoesLiquidacaoNovo(void* ignored, bool Modal);

/// Invoice mirrors: `window` is the address of the host's variable that holds
/// its invoice-mirror window (read through at every access).
VARGO_EXPORT void ex_impressao_nota_espelho_borvale(void* window);
VARGO_EXPORT void ex_impressao_nota_espelho_lavendro(void* window);
VARGO_EXPORT void ex_impressao_nota_espelho_corantil(void* window);
VARGO_EXPORT void ex_impressao_nota_espelho_palmeno(void* window);
VARGO_EXPORT void ex_impressaonotaespelhoteviso(void* window);

#ifdef __cplusplus
}
#endif

/// File name of the library, looked up beside the host's lib/ folder.
#define VARGO_LIBRARY_FILE "libvargo.so"
