// The Lavendro invoice mirror: the Borvale page (72 x 170 host geometry,
// positions up to column 150) with every item row printed as a product, the
// net weight always in column 97, no extra line nor CIF note after the
// observations, and the body observation at column 22.

#include "pagina_borvale_p.h"

namespace vargo::mirror {
namespace detail {

const PaginaBorvale& paginaLavendro()
{
    static const PaginaBorvale pagina = [] {
        PaginaBorvale p = paginaBorvale();
        p.regrasBorvale = false;
        p.colunaCorpo = 22;
        return p;
    }();
    return pagina;
}

} // namespace detail

void ImpressaoEspelhoLavendro(TF_Espelho_Nota_Saida** janela)
{
    static const detail::Layout lavendro{
        nullptr, [](detail::Execucao& ex) { detail::imprimePaginaBorvale(ex, detail::paginaLavendro()); }};
    detail::executaEspelho(janela, lavendro);
}

} // namespace vargo::mirror
