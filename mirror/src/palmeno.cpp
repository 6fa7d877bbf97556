// The Palmeno invoice mirror: one page per invoice on the host's geometry
// (72 x 170 at 20 cpi; positions reach column 159).

#include "blocos_compartilhados_p.h"
#include "formato_p.h"
#include "motor_p.h"

#include "vargo/services/consultas.h"
#include "vargo/services/texto.h"

namespace vargo::mirror {
namespace {

using namespace detail;
using vargo::services::JuntaLinhas;
using vargo::services::TiraEspacos;
using vargo::textprinter::Pitch12;
using vargo::textprinter::Pitch17;

const QString kMoeda = QStringLiteral("###,###,##0.00");
const QString kAliquota = QStringLiteral("##0.00");
const QString kValor12 = QStringLiteral("#,###,##0.00");
const QString kPeso = QStringLiteral("###0.000");

inline QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Observation pieces. The body observation and each observation row are cut
// into three consecutive, non-overlapping pieces of 150 characters: 150 is
// what fits from column 9 inside the 159 columns this layout needs, and three
// pieces cover the 450 characters the host's observation texts are cut to.
// Anything past character 450 is not printed, as on the printed form.
const std::vector<std::pair<int, int>> kPedacosObservacao = {{1, 150}, {151, 150}, {301, 150}};

// Line of the discount block and of the observation block from the item
// count n. n = 10 is left open by the form's rules; we place both blocks
// right after what was printed last: the discount block on line 38 (the line
// after the tenth item) and the observations on line 39 without a discount
// block (as for fewer items) or on line 42, the line after "VALOR TOTAL",
// with one, so no observation overwrites the invoice total.
int linhaDesconto(int n)
{
    if (n < 10)
        return 35;
    if (n == 10)
        return 38;
    if (n <= 12)
        return 36;
    return 37;
}

int linhaObservacao(int n, bool houveDesconto)
{
    if (n < 10)
        return 39;
    if (n == 10)
        return houveDesconto ? 42 : 39;
    if (n <= 12)
        return 40;
    return 41;
}

// The stored freight code ("C" CIF, "F" FOB) of the invoice being printed.
// It lives in the window's invoice browse query (Q_Nota_Saida); the header
// query carries it recoded to "1"/"2". The browse query's current row is the
// invoice selected in the window's grid, which is not necessarily the one
// being printed, so the invoice's own row is looked up there and the grid's
// position restored. When the browse query does not list the invoice, the
// header's recoded type stands in ("2" is FOB).
QString tipoFreteOriginal(Execucao& ex)
{
    vargo::db::Query& notas = ex.janela->Q_Nota_Saida;
    const QVariant chave = ex.cab(QStringLiteral("sequencial_nota_saida")).value();
    if (notas.isActive() && notas.findField(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))) {
        const int posicao = notas.recNo();
        const bool achou = notas.locate({QStringLiteral("SEQUENCIAL_NOTA_SAIDA")}, {chave});
        const QString tipo = achou ? notas.fieldByName(QStringLiteral("tipo_frete")).asString() : QString();
        if (posicao > 0)
            notas.setRecNo(posicao);
        if (achou)
            return tipo;
    }
    return ex.cab(QStringLiteral("tipo_frete")).asString() == QLatin1String("2") ? QStringLiteral("F")
                                                                                 : QStringLiteral("C");
}

class NotaPalmeno {
public:
    explicit NotaPalmeno(Execucao& ex) : ex(ex) {}
    void imprime();

private:
    vargo::db::Field& C(const char* nome) { return ex.cab(QLatin1String(nome)); }
    vargo::db::Field& I(const char* nome) { return ex.item(QLatin1String(nome)); }
    vargo::db::Field& P(const char* nome) { return ex.par(QLatin1String(nome)); }

    void blocoCliente();
    void blocoItens();
    void blocoDesconto();
    void blocoObservacao();
    void recarregaConsultas();
    void caixasImpostoETotais();
    void blocoTransportadora();
    void blocoFreteEIcms();
    void servicoTransporte(double percentualBase, double R);
    void resumoIcms(bool freteNota, double R);
    void notasPedidoELegais();

    Execucao& ex;
    bool soap = false;
    int n = 0;              // item rows of the invoice
    bool desconto = false;  // the discount block printed
    QVariant sequencial;    // sequencial_nota_saida of the invoice
    double F = 0;           // freight, read after the reload
    bool serosa = false;
};

// ---- Customer block (the company block is shared)
void NotaPalmeno::blocoCliente()
{
    ex.impF(14, 5, primeiros(texto(C("DESCRICAO_NATUREZA_OPERACAO")), 40), Pitch17);
    ex.imp(14, 48, texto(C("CODIGO_NATUREZA_OPERACAO")));
    ex.imp(17, 5, texto(C("NOME_CLIENTE")));
    if (!C("CGC_CLIENTE").isNull())
        ex.imp(17, 115, numeroFiscal(texto(C("CGC_CLIENTE")), texto(C("tipo_pessoa"))));
    ex.imp(17, 150, texto(C("DATA_EMISSAO")));
    ex.imp(19, 5, texto(C("ENDERECO_CLIENTE")));
    ex.imp(19, 85, texto(C("BAIRRO_CLIENTE")));
    ex.imp(19, 128, texto(C("CEP_CLIENTE")));
    ex.imp(19, 150, texto(C("DATA_SAIDA")));
    ex.imp(21, 5, texto(C("CIDADE_CLIENTE")));
    ex.imp(21, 70, texto(C("FONE_CLIENTE")));
    ex.imp(21, 98, texto(C("UF_CLIENTE")));
    ex.imp(21, 120, texto(C("INSCRICAO_ESTADUAL_CLIENTE")));
    // Parameters as they stand before this invoice's reload.
    if (P("utiliza_selo_fiscal").asFloat() == 1)
        ex.imp(24, 9, S("ESTA NF ACOMPANHA SELO FISCAL N. ") + texto(C("SELO_FISCAL")));
}

// ---- Items
void NotaPalmeno::blocoItens()
{
    const bool trocaSql = ex.calculoFaturamento == QLatin1String("METODO_C")
                       || ex.calculoFaturamento == QLatin1String("METODO_F");
    preparaItens(ex, trocaSql);
    ex.imp(26, 65, QStringLiteral("NCM"));

    const bool ipiItens = P("IMPRIME_IPI_NOTA").asFloat() == 1;
    int L = 28;
    n = 0;
    while (!ex.janela->Q_Item_Nota.eof()) {
        ex.imp(L, 5, direita(numero(QStringLiteral("#######"), I("CODIGO_PRODUTO")), 7));
        ex.imp(L, 15, primeiros(texto(I("DESCRICAO")), 40));
        ex.imp(L, 60, direita(texto(I("NCM")), 8));
        ex.imp(L, ipiItens ? 70 : 77, direita(numero(QStringLiteral("#,###,###0.000"), I("PESO_LIQUIDO")), 12));
        ex.imp(L, ipiItens ? 86 : 92, texto(I("CODIGO_SITUACAO_TRIBUTARIA")));
        ex.imp(L, ipiItens ? 92 : 97, primeiros(texto(I("CODIGO_UNIDADE_MEDIDA")), 3));
        ex.imp(L, ipiItens ? 95 : 105, direita(numero(QStringLiteral("00#.###"), I("QUANTIDADE")), 7));
        ex.imp(L, ipiItens ? 103 : 121, direita(numero(kMoeda, I("VALOR_UNITARIO")), 10));
        ex.imp(L, ipiItens ? 127 : 147, direita(numero(kMoeda, I("TOTAL_ITEM")), 10));
        ex.imp(L, ipiItens ? 142 : 159, numero(kAliquota, I("ALIQUOTA_ICMS")));
        if (ipiItens) {
            ex.imp(L, 148, numero(kAliquota, I("ALIQUOTA_IPI")));
            ex.imp(L, 154, direitaAjustada(numero(kAliquota, I("VALOR_IPI")), 8));
        }
        ++L;
        ++n;
        ex.janela->Q_Item_Nota.next();
    }
    // The item area ends above the tax and totals boxes (line 43 on).
    ex.fimDosItens(L - 1, 42);
}

// ---- Discount block (the item query stands on its last row)
void NotaPalmeno::blocoDesconto()
{
    const double promocional = C("DESCONTO_PROMOCIONAL").asFloat();
    desconto = promocional > 0;
    if (!desconto)
        return;
    const int L = linhaDesconto(n);
    const double totalProdutos = I("TOTAL_PRODUTOS").asFloat();
    ex.imp(L, 121, QStringLiteral("SUBTOTAL.........: "));
    ex.imp(L, 147, direita(numero(kMoeda, totalProdutos), 10));
    ex.imp(L + 1, 121, QStringLiteral("DESCONTO (") + numero(kAliquota, promocional) + QStringLiteral("%) :"));
    ex.imp(L + 1, 147, direita(numero(kMoeda, totalProdutos * promocional / 100), 10));
    ex.imp(L + 2, 147, QStringLiteral("................. "));
    ex.imp(L + 3, 121, QStringLiteral("VALOR TOTAL......: "));
    ex.imp(L + 3, 147, direita(numero(kMoeda, C("valor_total")), 10));
}

// ---- Observation block
void NotaPalmeno::blocoObservacao()
{
    int L = linhaObservacao(n, desconto);
    preparaObservacao(ex);
    if (!C("OBSERVACOES_CORPO").isNull()) {
        for (const QString& p : pedacos(JuntaLinhas(texto(C("OBSERVACOES_CORPO"))), kPedacosObservacao))
            ex.imp(L++, 9, p);
    }
    for (; !ex.janela->Q_Observacao.eof(); ex.janela->Q_Observacao.next()) {
        const QString t = JuntaLinhas(texto(ex.janela->Q_Observacao.fieldByName(QStringLiteral("observacao"))));
        for (const QString& p : pedacos(t, kPedacosObservacao))
            ex.imp(L++, 9, p);
    }
}

// Parameters, freight, the invoice's net weight and the company's state for
// the blocks below.
void NotaPalmeno::recarregaConsultas()
{
    recarregaParametrosEFrete(ex);
    sequencial = C("sequencial_nota_saida").value();
    ex.janela->Q_PesoNota.close();
    ex.janela->Q_PesoNota.paramByName(QStringLiteral("sequencial_nota_saida")).setAsFloat(sequencial.toDouble());
    ex.janela->Q_PesoNota.open();
    ex.janela->Q_PesquisaEmpresa.close();
    ex.janela->Q_PesquisaEmpresa.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(C("codigo_empresa").asFloat());
    ex.janela->Q_PesquisaEmpresa.paramByName(QStringLiteral("sequencial_nota_saida")).setAsFloat(sequencial.toDouble());
    ex.janela->Q_PesquisaEmpresa.open();
    F = C("frete").asFloat();
}

// ---- Tax and totals boxes (parameters as reloaded for this invoice)
void NotaPalmeno::caixasImpostoETotais()
{
    const bool ipiTotais = P("IMPRIME_IPI_NOTA").asFloat() == 1;
    const int colunaSubstIpi = ipiTotais ? 116 : 120;
    if (!C("observacoes").isNull())
        ex.imp(43, 45, texto(C("observacoes")));
    const bool semIcmsProprio = C("BASE_ICMS_SUBSTITUICAO").asFloat() > 0 && !soap;
    const QString zero = QStringLiteral("0,00");
    ex.imp(45, 26, semIcmsProprio ? zero : numero(kMoeda, C("BASE_ICMS")));
    ex.imp(45, 60, semIcmsProprio || C("destaca_icms").asFloat() != 1 ? zero : numero(kMoeda, C("IMPOSTO_ICMS")));
    ex.imp(45, 85, numero(kMoeda, C("BASE_ICMS_SUBSTITUICAO")));
    ex.imp(45, colunaSubstIpi, numero(kMoeda, C("IMPOSTO_ICMS_SUBSTITUICAO")));
    ex.imp(45, 148, numero(kMoeda, C("total_produtos")));
    serosa = C("categoria_serosa").asFloat() == 1;
    ex.imp(47, 26, serosa ? numero(kMoeda, F) : zero);
    ex.imp(47, 60, zero);
    ex.imp(47, 85, numero(kMoeda, C("despesas_acessorias")));
    ex.imp(47, colunaSubstIpi, numero(kMoeda, C("VALOR_TOTAL_IPI")));
    ex.imp(47, 148, numero(kMoeda, C("valor_total")));
}

// ---- Carrier block
void NotaPalmeno::blocoTransportadora()
{
    ex.imp(50, 9, texto(C("razao_social_transportadora")));
    ex.imp(50, 94, texto(C("tipo_frete")));
    ex.impF(50, 103, texto(C("PLACA_VEICULO")), Pitch12);
    ex.imp(50, 138, texto(C("cgc_transportadora")));
    ex.imp(52, 9, texto(C("endereco_transportadora")));
    ex.imp(52, 79, texto(C("cidade_transportadora")));
    ex.imp(52, 124, texto(C("uf_transportadora")));
    ex.imp(52, 138, texto(C("inscricao_estadual_transp")));
    ex.imp(54, 20, texto(C("quantidade_volumes")));
    const QString especie = texto(C("especie_volumes"));
    ex.imp(54, 34, TiraEspacos(especie).isEmpty() ? QStringLiteral("DIVERSOS") : especie);
    ex.imp(54, 130, numero(kPeso, C("peso_bruto")));
    vargo::db::Field& pesoNota = ex.janela->Q_PesoNota.fieldByName(QStringLiteral("peso_liquido"));
    ex.imp(54, 148, pesoNota.asFloat() > 0 ? numero(kPeso, pesoNota) : numero(kPeso, C("peso_liquido")));
}

// ---- Freight and ICMS block
void NotaPalmeno::blocoFreteEIcms()
{
    const double percentualBase = P("PERCENTUAL_BASE").asFloat();
    const bool freteNota = P("imprime_frete_nota").asFloat() == 1;
    const double R = ex.janela->Q_Frete.fieldByName(QStringLiteral("ALIQUOTA_ICMS")).asFloat();
    if (percentualBase > 0 && freteNota)
        servicoTransporte(percentualBase, R);
    else if (percentualBase == 0)
        resumoIcms(freteNota, R);
    // PERCENTUAL_BASE above 0 without freight on the invoice, or below 0:
    // nothing in this block.
}

// Freight service with ICMS retention.
void NotaPalmeno::servicoTransporte(double percentualBase, double R)
{
    ex.imp(57, 10, QStringLiteral("SERVICO DE TRANSPORTE(CONV.ICMS No 25/90 CLAUSULA 2a)"));
    ex.imp(58, 10, QStringLiteral("VALOR DA PRESTACAO R$        ") + direitaAjustada(numero(kValor12, F), 12));
    int linha = 59;
    vargo::db::Query& empresa = ex.janela->Q_PesquisaEmpresa;
    if (empresa.fieldByName(QStringLiteral("uf_empresa")).asString()
        != empresa.fieldByName(QStringLiteral("uf_nota")).asString()) {
        const double B = percentualBase * F / 100;
        ex.imp(59, 10, QStringLiteral("BASE DE CALCULO    R$        ") + direitaAjustada(numero(kValor12, B), 12));
        ex.imp(60, 10, QStringLiteral("ICMS A SER RETIDO  R$        ")
                           + direitaAjustada(numero(kValor12, R * B / 100), 12));
        linha = 61;
    }
    ex.imp(linha, 10, tipoFreteOriginal(ex) != QLatin1String("F")
                          ? QStringLiteral("RESPONSAVEL PELO ICMS - PALMENO INDUSTRIA DE ALIMENTOS LTDA")
                          : QStringLiteral(" "));
}

// ICMS summary by operation code.
void NotaPalmeno::resumoIcms(bool freteNota, double R)
{
    ex.imp(57, 10, QStringLiteral("Nat. Op. Base Calculo dos PRODUTOS   Valor do ICMS PRODUTOS  Aliquota"));
    int L = 57;
    vargo::db::Query& resumo = ex.janela->Q_Resumo;
    resumo.close();
    resumo.paramByName(QStringLiteral("Sequencial_nota_saida")).setAsFloat(sequencial.toDouble());
    resumo.open();
    const bool semFrete = !freteNota && !serosa;
    const double icmsSobreFrete = C("CALCULA_ICMS_SOBRE_FRETE").asFloat();
    for (; !resumo.eof(); resumo.next()) {
        const double base = resumo.fieldByName(QStringLiteral("BASE_CALCULO")).asFloat();
        const double imposto = resumo.fieldByName(QStringLiteral("IMPOSTO_DEBITADO")).asFloat();
        // The freight share is taken out of the products' base and tax
        // unless freight is not on the invoice at all, or a serosa
        // category invoice does not charge ICMS on freight.
        const bool descontaFrete = !(semFrete || (icmsSobreFrete == 0 && serosa));
        ++L;
        ex.imp(L, 10, direitaAjustada(texto(resumo.fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))), 7));
        ex.imp(L, 19, direitaAjustada(numero(kValor12, descontaFrete ? base - F : base), 12));
        ex.imp(L, 32, esquerdaAjustada(texto(resumo.fieldByName(QStringLiteral("OBSERVACAO"))), 22));
        ex.imp(L, 57, direitaAjustada(numero(kValor12, descontaFrete ? imposto - R * F / 100 : imposto), 12));
        ex.imp(L, 74, numero(kAliquota, resumo.fieldByName(QStringLiteral("Aliquota"))));
    }
    if (!semFrete) {
        ++L;
        ex.imp(L, 10, S("Base Cálculo FRETE:"));
        ex.imp(L, 30, direitaAjustada(numero(QStringLiteral("##,##0.00"), F), 9));
        ex.imp(L, 42, QStringLiteral("Valor ICMS Frete:"));
        ex.imp(L, 58, direitaAjustada(numero(QStringLiteral("##,##0.00"), R * F / 100), 9));
        ex.imp(L, 67, QStringLiteral(" Aliq:"));
        ex.imp(L, 74, numero(kAliquota, R));
    }
}

// ---- Order and legal notes
void NotaPalmeno::notasPedidoELegais()
{
    int L = 61;
    if (C("ORIGEM").asString() == QLatin1String("A")) {
        ex.imp(62, 10, QStringLiteral("FAVOR DEVOLVER O CANHOTO CARIMBADO E ASSINADO POR EXTENSO E DATADO."));
        ex.imp(63, 10, QStringLiteral("Pedido ") + texto(C("DADOS_PEDIDO")));
        ex.imp(64, 10, QStringLiteral("Romaneio ") + texto(C("SEQUENCIAL_ROMANEIO")));
        ex.imp(65, 30, QStringLiteral("Vencimento ") + texto(C("DATAS_VENCIMENTO")));
        ex.imp(66, 10, QStringLiteral("Representante ") + texto(C("REPRESENTANTE_FANTASIA")));
        L = 66;
    }
    if (soap) {
        ex.imp(L + 1, 10, QStringLiteral("O DESTINATARIO DEVERA, COM RELACAO AS OPERACOES C/ MERCADORIAS RECEBIDAS"));
        ex.imp(L + 2, 10, QStringLiteral("COM IMPOSTO RETIDO, ESCRITURAR O DOCUMENTO FISCAL NOS TERMOS DO ARTIGO 278"));
        ex.imp(L + 3, 10, QStringLiteral("DO RICMS."));
    }
}

void NotaPalmeno::imprime()
{
    soap = ::RetornaRamoAtividade(C("codigo_empresa").asFloat()) == QLatin1String("SOAP");
    blocoEmpresa(ex, 6);
    blocoCliente();
    blocoItens();
    blocoDesconto();
    blocoObservacao();
    recarregaConsultas();
    caixasImpostoETotais();
    blocoTransportadora();
    blocoFreteEIcms();
    notasPedidoELegais();
}

void imprimeNota(Execucao& ex)
{
    NotaPalmeno(ex).imprime();
}

} // namespace

void ImpressaoEspelhoPalmeno(TF_Espelho_Nota_Saida** janela)
{
    static const detail::Layout palmeno{nullptr, imprimeNota};
    detail::executaEspelho(janela, palmeno);
}

} // namespace vargo::mirror
