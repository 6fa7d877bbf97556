// Exports whose work is done by windows and print routines of other modules.

#include "library.h"
#include "vargo/host/exports.h"

#include <stdexcept>

namespace {
[[noreturn]] void notAvailable(const char* what)
{
    throw std::runtime_error(std::string(what) + " is not available in this build of the library");
}
} // namespace

extern "C" void Ex_F_RComissoesLiquidacaoNovo(void*, bool)
{
    VerificaInicializacao();
    notAvailable("The commission-by-settlement report");
}

extern "C" void ex_impressao_nota_espelho_borvale(void*)
{
    VerificaInicializacao();
    notAvailable("The Borvale invoice mirror");
}

extern "C" void ex_impressao_nota_espelho_lavendro(void*)
{
    VerificaInicializacao();
    notAvailable("The Lavendro invoice mirror");
}

extern "C" void ex_impressao_nota_espelho_corantil(void*)
{
    VerificaInicializacao();
    notAvailable("The Corantil invoice mirror");
}

extern "C" void ex_impressao_nota_espelho_palmeno(void*)
{
    VerificaInicializacao();
    notAvailable("The Palmeno invoice mirror");
}

extern "C" void ex_impressaonotaespelhoteviso(void*)
{
    VerificaInicializacao();
    notAvailable("The Teviso invoice mirror");
}
