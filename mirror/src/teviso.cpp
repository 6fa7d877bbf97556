// The Teviso invoice mirror: the Lavendro page moved onto a longer form of
// its own (100 lines of 165 columns, 8 lpi, 20 cpi, left on the host's text
// printer after the run), with no company block (the invoice number alone at
// the top right) and every block at its own place.

#include "pagina_borvale_p.h"

#include <algorithm>

namespace vargo::mirror {
namespace detail {
namespace {

void geometriaTeviso(vargo::textprinter::TRDprint& rd)
{
    rd.setTamanhoQteLinhas(100);
    rd.setTamanhoQteColunas(165);
    rd.setTamanhoQteLPP(8);
    rd.setFonteTamanhoPadrao(20);
}

const PaginaBorvale& paginaTeviso()
{
    static const PaginaBorvale pagina = [] {
        PaginaBorvale p = paginaBorvale();
        p.regrasBorvale = false;
        p.colunaCorpo = 22;
        p.blocoEmpresa = false;
        p.numeroNota = {1, 127};
        p.natureza = {11, 12};
        p.codigoNatureza = {11, 58};
        p.nome = {15, 12};
        p.cgc = {15, 110};
        p.emissao = {15, 149};
        p.endereco = {18, 12};
        p.bairro = {18, 86};
        p.cep = {18, 120};
        p.saida = {18, 149};
        p.cidade = {20, 12};
        p.fone = {20, 66};
        p.uf = {20, 97};
        p.inscricao = {20, 104};
        p.primeiraLinha = 31;
        p.item = {11, 20, 79, 86, 91, 99, 109, 124, 145, 157};
        p.linhaCaixas1 = 58;
        p.linhaCaixas2 = 61;
        const int caixas[5] = {23, 52, 83, 111, 141};
        std::copy(std::begin(caixas), std::end(caixas), p.colunasCaixas);
        p.linhaTransp1 = 65;
        p.linhaTransp2 = 67;
        p.linhaTransp3 = 70;
        p.colRazao = 12;
        p.colTipoFrete = 101;
        p.colPlaca = 106;
        p.colCgcTransp = 133;
        p.colEnderecoTransp = 12;
        p.colCidadeTransp = 87;
        p.colUfTransp = 127;
        p.colInscricaoTransp = 133;
        p.colVolumes = 15;
        p.colEspecie = 25;
        p.colMarca = 59;
        p.colPesoBruto = 120;
        p.colPesoLiquido = 141;
        p.S = 75;
        p.E = 79;
        p.notas = {80, 81, 82, 83, 84};
        return p;
    }();
    return pagina;
}

} // namespace
} // namespace detail

void ImpressaoEspelhoTeviso(TF_Espelho_Nota_Saida** janela)
{
    static const detail::Layout teviso{
        detail::geometriaTeviso, [](detail::Execucao& ex) { detail::imprimePaginaBorvale(ex, detail::paginaTeviso()); }};
    detail::executaEspelho(janela, teviso);
}

} // namespace vargo::mirror
