#pragma once
// The Borvale page and the layouts printed on it: Lavendro (the same page
// with every row printed as a product) and Teviso (the Lavendro page moved
// onto a longer form). One routine prints all three from a table of places.

#include "blocos_compartilhados_p.h"

namespace vargo::mirror::detail {

struct Posicao {
    int linha;
    int coluna;
};

struct PaginaBorvale {
    /// Company block on lines 4 to 8 (Borvale, Lavendro); without it only
    /// the invoice number prints (Teviso).
    bool blocoEmpresa = true;
    Posicao numeroNota; ///< NOTA_SAIDA, expanded

    // Customer block.
    Posicao natureza, codigoNatureza; ///< description at 17 cpi, code
    Posicao nome, cgc, emissao;
    Posicao endereco, bairro, cep, saida;
    Posicao cidade, fone, uf, inscricao;

    // Item lines from `primeiraLinha`, one column per field.
    int primeiraLinha = 21;
    struct {
        int codigo, descricao, quantidade, classificacao, cst, unidade, pesoOuQuantidade, unitario, total, aliquota;
    } item{};

    /// Borvale: rows without product print their body text (multi-line at
    /// column 9) and the Suframa discount at column 140; the column 97 shows
    /// the quantity when the item has a billing unit of its own; after the
    /// observations one line more below 19 item lines, and the CIF note.
    bool regrasBorvale = false;
    /// Column of the body observation (multi-line print).
    int colunaCorpo = 9;

    // Tax and totals boxes: two lines, five columns.
    int linhaCaixas1 = 43, linhaCaixas2 = 45;
    int colunasCaixas[5] = {};

    // Carrier block: three lines.
    int linhaTransp1, linhaTransp2, linhaTransp3;
    int colRazao, colTipoFrete, colPlaca, colCgcTransp;
    int colEnderecoTransp, colCidadeTransp, colUfTransp, colInscricaoTransp;
    int colVolumes, colEspecie, colMarca, colPesoBruto, colPesoLiquido;

    // ICMS summary and guideline prices; order notes and driver.
    int S = 54, E = 58;
    LinhasNotasPedido notas{59, 60, 60, 61, 62};
};

/// Prints the header query's current invoice on `pagina`.
void imprimePaginaBorvale(Execucao& ex, const PaginaBorvale& pagina);

/// The Borvale page (72 x 170 host geometry; positions reach column 150).
const PaginaBorvale& paginaBorvale();

} // namespace vargo::mirror::detail
