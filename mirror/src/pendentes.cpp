// Layouts not yet part of this build: their exports fail with a clear message
// instead of printing a wrong mirror. Each moves to a file of its own when
// written.

#include "vargo/mirror/layouts.h"

namespace vargo::mirror {
namespace {
[[noreturn]] void indisponivel(const char* layout)
{
    throw MirrorError(std::string("invoice mirror: the ") + layout + " layout is not available in this build");
}
} // namespace

void ImpressaoEspelhoCorantil(TF_Espelho_Nota_Saida**)
{
    indisponivel("Corantil");
}

void ImpressaoEspelhoBorvale(TF_Espelho_Nota_Saida**)
{
    indisponivel("Borvale");
}

void ImpressaoEspelhoLavendro(TF_Espelho_Nota_Saida**)
{
    indisponivel("Lavendro");
}

void ImpressaoEspelhoTeviso(TF_Espelho_Nota_Saida**)
{
    indisponivel("Teviso");
}

} // namespace vargo::mirror
