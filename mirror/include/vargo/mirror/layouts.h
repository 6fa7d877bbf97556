#pragma once
// One entry per customer layout. Each takes the address of the host's
// variable that holds its mirror window (read through it at every access),
// prints every invoice listed in VARGO.CLAUSULA_IN under key 1 and returns
// when the print job is closed. Errors propagate to the caller after the
// job has been closed.

#include "vargo/mirror/espelho_nota_saida.h"

#include <stdexcept>

namespace vargo::mirror {

/// A run that cannot start (no window) or a layout missing from this build.
class MirrorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void ImpressaoEspelhoPalmeno(TF_Espelho_Nota_Saida** janela);
void ImpressaoEspelhoCorantil(TF_Espelho_Nota_Saida** janela);
void ImpressaoEspelhoBorvale(TF_Espelho_Nota_Saida** janela);
void ImpressaoEspelhoLavendro(TF_Espelho_Nota_Saida** janela);
void ImpressaoEspelhoTeviso(TF_Espelho_Nota_Saida** janela);

} // namespace vargo::mirror
