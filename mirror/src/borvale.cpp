// The Borvale invoice mirror: one page per invoice on the host's geometry
// (72 x 170; positions reach column 150). The page routine here also prints
// the Lavendro and Teviso layouts, each from its own table of places.

#include "formato_p.h"
#include "pagina_borvale_p.h"

#include <algorithm>
#include <iterator>

namespace vargo::mirror {
namespace detail {

namespace {

using vargo::textprinter::Expanded;
using vargo::textprinter::Pitch12;
using vargo::textprinter::Pitch17;

const QString kMoeda = QStringLiteral("###,###,##0.00");
const QString kQuantidade = QStringLiteral("00#.###");
const QString kPeso = QStringLiteral("#####.00");
const QString kPesoTotal = QStringLiteral("###.00");

void imprimeProduto(Execucao& ex, const PaginaBorvale& pg, int L)
{
    auto I = [&](const char* nome) -> vargo::db::Field& { return ex.item(QLatin1String(nome)); };
    const auto& c = pg.item;
    ex.imp(L, c.codigo, direita(numero(QStringLiteral("#######"), I("CODIGO_PRODUTO")), 7));
    ex.imp(L, c.descricao, primeiros(texto(I("DESCRICAO")), 40));
    if (I("QUANTIDADE").asFloat() != 0)
        ex.imp(L, c.quantidade, direita(numero(kQuantidade, I("QUANTIDADE")), 7));
    ex.imp(L, c.classificacao, primeiros(texto(I("CODIGO_CLASSIFICACAO")), 5));
    ex.imp(L, c.cst, texto(I("CODIGO_SITUACAO_TRIBUTARIA")));
    ex.imp(L, c.unidade, primeiros(texto(I("CODIGO_UNIDADE_MEDIDA")), 3));
    // Borvale shows what the item is billed by: its quantity when it has a
    // billing unit of its own, otherwise its net weight.
    if (pg.regrasBorvale && I("CODIGO_UNIDADE_MEDIDA_FATURAM").asString() != QLatin1String("NULL"))
        ex.imp(L, c.pesoOuQuantidade, direita(numero(kQuantidade, I("QUANTIDADE")), 7));
    else
        ex.imp(L, c.pesoOuQuantidade, direita(numero(kPeso, I("PESO_LIQUIDO")), 7));
    ex.imp(L, c.unitario, direita(numero(kMoeda, I("VALOR_UNITARIO")), 10));
    ex.imp(L, c.total, direita(numero(kMoeda, I("TOTAL_ITEM")), 10));
    ex.imp(L, c.aliquota, numero(QStringLiteral("#0.0"), I("ALIQUOTA_ICMS")));
}

} // namespace

void imprimePaginaBorvale(Execucao& ex, const PaginaBorvale& pg)
{
    auto C = [&](const char* nome) -> vargo::db::Field& { return ex.cab(QLatin1String(nome)); };
    auto I = [&](const char* nome) -> vargo::db::Field& { return ex.item(QLatin1String(nome)); };
    auto imp = [&](Posicao p, const QString& t) { ex.imp(p.linha, p.coluna, t); };

    // ---- Company and customer block
    if (pg.blocoEmpresa) {
        ex.impF(4, 5, texto(C("EMPRESA")), Expanded);
        ex.imp(5, 5, texto(C("EMDERECO")));
        ex.imp(6, 5, texto(C("CIDADE")));
        ex.imp(7, 5, texto(C("CNPJ")));
        ex.imp(8, 5, texto(C("INSCRICAO_ESTADUAL")));
    }
    ex.impF(pg.numeroNota.linha, pg.numeroNota.coluna, numero(QStringLiteral("000000"), double(C("NOTA_SAIDA").asInteger())),
            Expanded);
    ex.impF(pg.natureza.linha, pg.natureza.coluna, primeiros(texto(C("DESCRICAO_NATUREZA_OPERACAO")), 40), Pitch17);
    imp(pg.codigoNatureza, texto(C("CODIGO_NATUREZA_OPERACAO")));
    imp(pg.nome, texto(C("NOME_CLIENTE")));
    if (!C("CGC_CLIENTE").isNull())
        imp(pg.cgc, numeroFiscal(texto(C("CGC_CLIENTE")), texto(C("tipo_pessoa"))));
    imp(pg.emissao, texto(C("DATA_EMISSAO")));
    imp(pg.endereco, texto(C("ENDERECO_CLIENTE")));
    imp(pg.bairro, texto(C("BAIRRO_CLIENTE")));
    imp(pg.cep, texto(C("CEP_CLIENTE")));
    imp(pg.saida, texto(C("DATA_SAIDA")));
    imp(pg.cidade, texto(C("CIDADE_CLIENTE")));
    imp(pg.fone, texto(C("FONE_CLIENTE")));
    imp(pg.uf, texto(C("UF_CLIENTE")));
    imp(pg.inscricao, texto(C("INSCRICAO_ESTADUAL_CLIENTE")));

    // ---- Item lines (no page break, whatever the count)
    preparaItens(ex, true);
    int L = pg.primeiraLinha;
    int contador = 0;
    for (; !ex.janela->Q_Item_Nota.eof(); ex.janela->Q_Item_Nota.next()) {
        if (pg.regrasBorvale && I("codigo_produto").isNull()) {
            // A row without product (a text row, the Suframa discount row):
            // its body text, and the discount on the text's last line.
            if (!I("observacoes_corpo").isNull()) {
                ex.impMultiLinha(L, 9, texto(I("observacoes_corpo")), contador);
                if (I("DESCONTO_SUFRAMA").asFloat() != 0)
                    ex.imp(L, 140, direitaAjustada(numero(kMoeda, I("DESCONTO_SUFRAMA")), 10));
            }
        } else {
            imprimeProduto(ex, pg, L);
        }
        ++L;
        ++contador;
    }
    // The item area ends above the tax and totals boxes.
    ex.fimDosItens(L - 1, pg.linhaCaixas1 - 1);

    // ---- Discounts, observations (the item query stands on its last row)
    blocoDescontos(ex, L, contador);
    blocoObservacoes(ex, L, contador, pg.colunaCorpo);
    if (pg.regrasBorvale) {
        if (contador < 19)
            ++L;
        if (C("FRETE").asFloat() > 0) {
            ++contador;
            ex.imp(L, 9,
                   QStringLiteral("VENDA SOB. CLAUSULA CIF. FRETE INCLUSO NO VALOR DA MERCADORIA......FRETE R$ ")
                       + numero(QStringLiteral("#,###,##0.00"), C("FRETE")));
        }
    }
    recarregaParametrosEFrete(ex);

    // ---- Tax and totals boxes (not padded)
    const int* col = pg.colunasCaixas;
    ex.imp(pg.linhaCaixas1, col[0], numero(kMoeda, C("BASE_ICMS")));
    ex.imp(pg.linhaCaixas1, col[1], numero(kMoeda, C("IMPOSTO_ICMS")));
    ex.imp(pg.linhaCaixas1, col[2], numero(kMoeda, C("BASE_ICMS_SUBSTITUICAO")));
    ex.imp(pg.linhaCaixas1, col[3], numero(kMoeda, C("IMPOSTO_ICMS_SUBSTITUICAO")));
    ex.imp(pg.linhaCaixas1, col[4], numero(kMoeda, C("total_produtos")));
    ex.imp(pg.linhaCaixas2, col[0], valorCaixaFrete(ex));
    ex.imp(pg.linhaCaixas2, col[1], QStringLiteral("0,00"));
    ex.imp(pg.linhaCaixas2, col[2], numero(kMoeda, C("despesas_acessorias")));
    ex.imp(pg.linhaCaixas2, col[3], numero(kMoeda, C("VALOR_TOTAL_IPI")));
    ex.imp(pg.linhaCaixas2, col[4], numero(kMoeda, C("valor_total")));

    // ---- Carrier block
    ex.imp(pg.linhaTransp1, pg.colRazao, texto(C("razao_social_transportadora")));
    ex.imp(pg.linhaTransp1, pg.colTipoFrete, texto(C("tipo_frete")));
    ex.impF(pg.linhaTransp1, pg.colPlaca, texto(C("PLACA_VEICULO")), Pitch12);
    ex.imp(pg.linhaTransp1, pg.colCgcTransp, texto(C("cgc_transportadora")));
    ex.imp(pg.linhaTransp2, pg.colEnderecoTransp, texto(C("endereco_transportadora")));
    ex.imp(pg.linhaTransp2, pg.colCidadeTransp, texto(C("cidade_transportadora")));
    ex.imp(pg.linhaTransp2, pg.colUfTransp, texto(C("uf_transportadora")));
    ex.imp(pg.linhaTransp2, pg.colInscricaoTransp, texto(C("inscricao_estadual_transp")));
    if (C("quantidade_volumes").asFloat() != 0)
        ex.imp(pg.linhaTransp3, pg.colVolumes, texto(C("quantidade_volumes")));
    ex.imp(pg.linhaTransp3, pg.colEspecie, texto(C("especie_volumes")));
    ex.imp(pg.linhaTransp3, pg.colMarca, texto(C("marca")));
    ex.imp(pg.linhaTransp3, pg.colPesoBruto, numero(kPesoTotal, C("peso_bruto")));
    ex.imp(pg.linhaTransp3, pg.colPesoLiquido, numero(kPesoTotal, C("peso_liquido")));

    // ---- ICMS summary, guideline prices, order notes and driver
    blocoResumoEPauta(ex, L, pg.S, pg.E);
    blocoNotasPedido(ex, pg.notas);
}

const PaginaBorvale& paginaBorvale()
{
    static const PaginaBorvale pagina = [] {
        PaginaBorvale p;
        p.blocoEmpresa = true;
        p.numeroNota = {5, 148};
        p.natureza = {11, 5};
        p.codigoNatureza = {11, 48};
        p.nome = {13, 5};
        p.cgc = {13, 115};
        p.emissao = {13, 150};
        p.endereco = {15, 5};
        p.bairro = {15, 85};
        p.cep = {15, 128};
        p.saida = {15, 150};
        p.cidade = {17, 5};
        p.fone = {17, 70};
        p.uf = {17, 98};
        p.inscricao = {17, 120};
        p.primeiraLinha = 21;
        p.item = {5, 15, 60, 70, 76, 84, 97, 113, 135, 149};
        p.regrasBorvale = true;
        p.colunaCorpo = 9;
        p.linhaCaixas1 = 43;
        p.linhaCaixas2 = 45;
        const int caixas[5] = {26, 60, 85, 120, 148};
        std::copy(std::begin(caixas), std::end(caixas), p.colunasCaixas);
        p.linhaTransp1 = 48;
        p.linhaTransp2 = 50;
        p.linhaTransp3 = 52;
        p.colRazao = 9;
        p.colTipoFrete = 94;
        p.colPlaca = 103;
        p.colCgcTransp = 138;
        p.colEnderecoTransp = 9;
        p.colCidadeTransp = 79;
        p.colUfTransp = 124;
        p.colInscricaoTransp = 138;
        p.colVolumes = 20;
        p.colEspecie = 34;
        p.colMarca = 65;
        p.colPesoBruto = 130;
        p.colPesoLiquido = 148;
        p.S = 54;
        p.E = 58;
        p.notas = {59, 60, 60, 61, 62};
        return p;
    }();
    return pagina;
}

} // namespace detail

void ImpressaoEspelhoBorvale(TF_Espelho_Nota_Saida** janela)
{
    static const detail::Layout borvale{
        nullptr, [](detail::Execucao& ex) { detail::imprimePaginaBorvale(ex, detail::paginaBorvale()); }};
    detail::executaEspelho(janela, borvale);
}

} // namespace vargo::mirror
