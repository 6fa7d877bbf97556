// Exports whose work is done by windows and print routines of other modules.
// The mirror exports pass the address of the host's window variable on to
// their layout unchanged.

#include "library.h"
#include "vargo/host/exports.h"
#include "vargo/mirror/layouts.h"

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

extern "C" void ex_impressao_nota_espelho_borvale(void* window)
{
    VerificaInicializacao();
    vargo::mirror::ImpressaoEspelhoBorvale(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(window));
}

extern "C" void ex_impressao_nota_espelho_lavendro(void* window)
{
    VerificaInicializacao();
    vargo::mirror::ImpressaoEspelhoLavendro(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(window));
}

extern "C" void ex_impressao_nota_espelho_corantil(void* window)
{
    VerificaInicializacao();
    vargo::mirror::ImpressaoEspelhoCorantil(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(window));
}

extern "C" void ex_impressao_nota_espelho_palmeno(void* window)
{
    VerificaInicializacao();
    vargo::mirror::ImpressaoEspelhoPalmeno(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(window));
}

extern "C" void ex_impressaonotaespelhoteviso(void* window)
{
    VerificaInicializacao();
    vargo::mirror::ImpressaoEspelhoTeviso(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(window));
}
