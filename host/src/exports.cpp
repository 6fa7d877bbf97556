// Exports whose work is done by windows and print routines of other modules.
// The mirror exports pass the address of the host's window variable on to
// their layout unchanged.

#include "library.h"
#include "vargo/host/exports.h"
#include "vargo/commission/U_RComissoesLiquidacaoNovo.h"
#include "vargo/mirror/layouts.h"

extern "C" void Ex_F_RComissoesLiquidacaoNovo(void*, bool Modal)
{
    VerificaInicializacao();
    using vargo::commission::TF_RComissoesLiquidacaoNovo;
    // Each call creates a new window (an earlier non-modal one stays open);
    // like the other global windows it has no parent. A non-modal window is
    // registered so that LibExit closes it if the host has not.
    auto* janela = new TF_RComissoesLiquidacaoNovo();
    vargo::commission::F_RComissoesLiquidacaoNovo = janela;
    if (!Modal)
        RegistraJanelaBiblioteca(janela);
    TF_RComissoesLiquidacaoNovo::Executa(janela, Modal);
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
