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
    return ex.cab(QStringLiteral("tipo_frete")).asString() == QLatin1String("2") ? QStringLiteral("F") : QStringLiteral("C");
}

class PalmenoInvoice {
public:
    explicit PalmenoInvoice(Execucao& ex) : m_ex(ex) { }
    void print();

private:
    vargo::db::Field& C(const char* name) { return m_ex.cab(QLatin1String(name)); }
    vargo::db::Field& I(const char* name) { return m_ex.item(QLatin1String(name)); }
    vargo::db::Field& P(const char* name) { return m_ex.par(QLatin1String(name)); }

    void blocoCliente();
    void blocoItens();
    void blocoDesconto();
    void blocoObservacao();
    void reloadQueries();
    void caixasImpostoETotais();
    void blocoTransportadora();
    void blocoFreteEIcms();
    void servicoTransporte(double percentualBase, double R);
    void resumoIcms(bool freteNota, double R);
    void notasPedidoELegais();

    Execucao& m_ex;
    bool m_soap = false;
    int m_itemCount = 0;
    bool m_discountPrinted = false;
    QVariant m_invoiceKey; // sequencial_nota_saida
    double m_freight = 0; // read after the reload
    bool m_serosa = false;
};

// ---- Customer block (the company block is shared)
void PalmenoInvoice::blocoCliente()
{
    m_ex.impF(14, 5, primeiros(texto(C("DESCRICAO_NATUREZA_OPERACAO")), 40), Pitch17);
    m_ex.imp(14, 48, texto(C("CODIGO_NATUREZA_OPERACAO")));
    m_ex.imp(17, 5, texto(C("NOME_CLIENTE")));
    if (!C("CGC_CLIENTE").isNull())
        m_ex.imp(17, 115, numeroFiscal(texto(C("CGC_CLIENTE")), texto(C("tipo_pessoa"))));
    m_ex.imp(17, 150, texto(C("DATA_EMISSAO")));
    m_ex.imp(19, 5, texto(C("ENDERECO_CLIENTE")));
    m_ex.imp(19, 85, texto(C("BAIRRO_CLIENTE")));
    m_ex.imp(19, 128, texto(C("CEP_CLIENTE")));
    m_ex.imp(19, 150, texto(C("DATA_SAIDA")));
    m_ex.imp(21, 5, texto(C("CIDADE_CLIENTE")));
    m_ex.imp(21, 70, texto(C("FONE_CLIENTE")));
    m_ex.imp(21, 98, texto(C("UF_CLIENTE")));
    m_ex.imp(21, 120, texto(C("INSCRICAO_ESTADUAL_CLIENTE")));
    // Parameters as they stand before this invoice's reload.
    if (P("utiliza_selo_fiscal").asFloat() == 1)
        m_ex.imp(24, 9, S("ESTA NF ACOMPANHA SELO FISCAL N. ") + texto(C("SELO_FISCAL")));
}

// ---- Items
void PalmenoInvoice::blocoItens()
{
    const bool trocaSql
        = m_ex.calculoFaturamento == QLatin1String("METODO_C") || m_ex.calculoFaturamento == QLatin1String("METODO_F");
    preparaItens(m_ex, trocaSql);
    m_ex.imp(26, 65, QStringLiteral("NCM"));

    const bool ipiItens = P("IMPRIME_IPI_NOTA").asFloat() == 1;
    int L = 28;
    m_itemCount = 0;
    while (!m_ex.janela->Q_Item_Nota.eof()) {
        m_ex.imp(L, 5, direita(numero(QStringLiteral("#######"), I("CODIGO_PRODUTO")), 7));
        m_ex.imp(L, 15, primeiros(texto(I("DESCRICAO")), 40));
        m_ex.imp(L, 60, direita(texto(I("NCM")), 8));
        m_ex.imp(L, ipiItens ? 70 : 77, direita(numero(QStringLiteral("#,###,###0.000"), I("PESO_LIQUIDO")), 12));
        m_ex.imp(L, ipiItens ? 86 : 92, texto(I("CODIGO_SITUACAO_TRIBUTARIA")));
        m_ex.imp(L, ipiItens ? 92 : 97, primeiros(texto(I("CODIGO_UNIDADE_MEDIDA")), 3));
        m_ex.imp(L, ipiItens ? 95 : 105, direita(numero(QStringLiteral("00#.###"), I("QUANTIDADE")), 7));
        m_ex.imp(L, ipiItens ? 103 : 121, direita(numero(kMoeda, I("VALOR_UNITARIO")), 10));
        m_ex.imp(L, ipiItens ? 127 : 147, direita(numero(kMoeda, I("TOTAL_ITEM")), 10));
        m_ex.imp(L, ipiItens ? 142 : 159, numero(kAliquota, I("ALIQUOTA_ICMS")));
        if (ipiItens) {
            m_ex.imp(L, 148, numero(kAliquota, I("ALIQUOTA_IPI")));
            m_ex.imp(L, 154, direitaAjustada(numero(kAliquota, I("VALOR_IPI")), 8));
        }
        ++L;
        ++m_itemCount;
        m_ex.janela->Q_Item_Nota.next();
    }
    // The item area ends above the tax and totals boxes (line 43 on).
    m_ex.fimDosItens(L - 1, 42);
}

// ---- Discount block (the item query stands on its last row)
void PalmenoInvoice::blocoDesconto()
{
    const double promocional = C("DESCONTO_PROMOCIONAL").asFloat();
    m_discountPrinted = promocional > 0;
    if (!m_discountPrinted)
        return;
    const int L = linhaDesconto(m_itemCount);
    const double totalProdutos = I("TOTAL_PRODUTOS").asFloat();
    m_ex.imp(L, 121, QStringLiteral("SUBTOTAL.........: "));
    m_ex.imp(L, 147, direita(numero(kMoeda, totalProdutos), 10));
    m_ex.imp(L + 1, 121, QStringLiteral("DESCONTO (") + numero(kAliquota, promocional) + QStringLiteral("%) :"));
    m_ex.imp(L + 1, 147, direita(numero(kMoeda, totalProdutos * promocional / 100), 10));
    m_ex.imp(L + 2, 147, QStringLiteral("................. "));
    m_ex.imp(L + 3, 121, QStringLiteral("VALOR TOTAL......: "));
    m_ex.imp(L + 3, 147, direita(numero(kMoeda, C("valor_total")), 10));
}

// ---- Observation block
void PalmenoInvoice::blocoObservacao()
{
    int L = linhaObservacao(m_itemCount, m_discountPrinted);
    preparaObservacao(m_ex);
    if (!C("OBSERVACOES_CORPO").isNull()) {
        for (const QString& p : pedacos(JuntaLinhas(texto(C("OBSERVACOES_CORPO"))), kPedacosObservacao))
            m_ex.imp(L++, 9, p);
    }
    for (; !m_ex.janela->Q_Observacao.eof(); m_ex.janela->Q_Observacao.next()) {
        const QString t = JuntaLinhas(texto(m_ex.janela->Q_Observacao.fieldByName(QStringLiteral("observacao"))));
        for (const QString& p : pedacos(t, kPedacosObservacao))
            m_ex.imp(L++, 9, p);
    }
}

// Parameters, freight, the invoice's net weight and the company's state for
// the blocks below.
void PalmenoInvoice::reloadQueries()
{
    recarregaParametrosEFrete(m_ex);
    m_invoiceKey = C("sequencial_nota_saida").value();
    m_ex.janela->Q_PesoNota.close();
    m_ex.janela->Q_PesoNota.paramByName(QStringLiteral("sequencial_nota_saida")).setAsFloat(m_invoiceKey.toDouble());
    m_ex.janela->Q_PesoNota.open();
    m_ex.janela->Q_PesquisaEmpresa.close();
    m_ex.janela->Q_PesquisaEmpresa.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(C("codigo_empresa").asFloat());
    m_ex.janela->Q_PesquisaEmpresa.paramByName(QStringLiteral("sequencial_nota_saida")).setAsFloat(m_invoiceKey.toDouble());
    m_ex.janela->Q_PesquisaEmpresa.open();
    m_freight = C("frete").asFloat();
}

// ---- Tax and totals boxes (parameters as reloaded for this invoice)
void PalmenoInvoice::caixasImpostoETotais()
{
    const bool ipiTotais = P("IMPRIME_IPI_NOTA").asFloat() == 1;
    const int colunaSubstIpi = ipiTotais ? 116 : 120;
    if (!C("observacoes").isNull())
        m_ex.imp(43, 45, texto(C("observacoes")));
    const bool semIcmsProprio = C("BASE_ICMS_SUBSTITUICAO").asFloat() > 0 && !m_soap;
    const QString zero = QStringLiteral("0,00");
    m_ex.imp(45, 26, semIcmsProprio ? zero : numero(kMoeda, C("BASE_ICMS")));
    m_ex.imp(45, 60, semIcmsProprio || C("destaca_icms").asFloat() != 1 ? zero : numero(kMoeda, C("IMPOSTO_ICMS")));
    m_ex.imp(45, 85, numero(kMoeda, C("BASE_ICMS_SUBSTITUICAO")));
    m_ex.imp(45, colunaSubstIpi, numero(kMoeda, C("IMPOSTO_ICMS_SUBSTITUICAO")));
    m_ex.imp(45, 148, numero(kMoeda, C("total_produtos")));
    m_serosa = C("categoria_serosa").asFloat() == 1;
    m_ex.imp(47, 26, m_serosa ? numero(kMoeda, m_freight) : zero);
    m_ex.imp(47, 60, zero);
    m_ex.imp(47, 85, numero(kMoeda, C("despesas_acessorias")));
    m_ex.imp(47, colunaSubstIpi, numero(kMoeda, C("VALOR_TOTAL_IPI")));
    m_ex.imp(47, 148, numero(kMoeda, C("valor_total")));
}

// ---- Carrier block
void PalmenoInvoice::blocoTransportadora()
{
    m_ex.imp(50, 9, texto(C("razao_social_transportadora")));
    m_ex.imp(50, 94, texto(C("tipo_frete")));
    m_ex.impF(50, 103, texto(C("PLACA_VEICULO")), Pitch12);
    m_ex.imp(50, 138, texto(C("cgc_transportadora")));
    m_ex.imp(52, 9, texto(C("endereco_transportadora")));
    m_ex.imp(52, 79, texto(C("cidade_transportadora")));
    m_ex.imp(52, 124, texto(C("uf_transportadora")));
    m_ex.imp(52, 138, texto(C("inscricao_estadual_transp")));
    m_ex.imp(54, 20, texto(C("quantidade_volumes")));
    const QString especie = texto(C("especie_volumes"));
    m_ex.imp(54, 34, TiraEspacos(especie).isEmpty() ? QStringLiteral("DIVERSOS") : especie);
    m_ex.imp(54, 130, numero(kPeso, C("peso_bruto")));
    vargo::db::Field& pesoNota = m_ex.janela->Q_PesoNota.fieldByName(QStringLiteral("peso_liquido"));
    m_ex.imp(54, 148, pesoNota.asFloat() > 0 ? numero(kPeso, pesoNota) : numero(kPeso, C("peso_liquido")));
}

// ---- Freight and ICMS block
void PalmenoInvoice::blocoFreteEIcms()
{
    const double percentualBase = P("PERCENTUAL_BASE").asFloat();
    const bool freteNota = P("imprime_frete_nota").asFloat() == 1;
    const double R = m_ex.janela->Q_Frete.fieldByName(QStringLiteral("ALIQUOTA_ICMS")).asFloat();
    if (percentualBase > 0 && freteNota)
        servicoTransporte(percentualBase, R);
    else if (percentualBase == 0)
        resumoIcms(freteNota, R);
    // PERCENTUAL_BASE above 0 without freight on the invoice, or below 0:
    // nothing in this block.
}

// Freight service with ICMS retention.
void PalmenoInvoice::servicoTransporte(double percentualBase, double R)
{
    const double F = m_freight;
    m_ex.imp(57, 10, QStringLiteral("SERVICO DE TRANSPORTE(CONV.ICMS No 25/90 CLAUSULA 2a)"));
    m_ex.imp(58, 10, QStringLiteral("VALOR DA PRESTACAO R$        ") + direitaAjustada(numero(kValor12, F), 12));
    int linha = 59;
    vargo::db::Query& empresa = m_ex.janela->Q_PesquisaEmpresa;
    if (empresa.fieldByName(QStringLiteral("uf_empresa")).asString()
        != empresa.fieldByName(QStringLiteral("uf_nota")).asString()) {
        const double B = percentualBase * F / 100;
        m_ex.imp(59, 10, QStringLiteral("BASE DE CALCULO    R$        ") + direitaAjustada(numero(kValor12, B), 12));
        m_ex.imp(60, 10,
                 QStringLiteral("ICMS A SER RETIDO  R$        ") + direitaAjustada(numero(kValor12, R * B / 100), 12));
        linha = 61;
    }
    m_ex.imp(linha, 10,
             tipoFreteOriginal(m_ex) != QLatin1String("F")
                 ? QStringLiteral("RESPONSAVEL PELO ICMS - PALMENO INDUSTRIA DE ALIMENTOS LTDA")
                 : QStringLiteral(" "));
}

// ICMS summary by operation code.
void PalmenoInvoice::resumoIcms(bool freteNota, double R)
{
    const double F = m_freight;
    m_ex.imp(57, 10, QStringLiteral("Nat. Op. Base Calculo dos PRODUTOS   Valor do ICMS PRODUTOS  Aliquota"));
    int L = 57;
    vargo::db::Query& resumo = m_ex.janela->Q_Resumo;
    resumo.close();
    resumo.paramByName(QStringLiteral("Sequencial_nota_saida")).setAsFloat(m_invoiceKey.toDouble());
    resumo.open();
    const bool semFrete = !freteNota && !m_serosa;
    const double icmsSobreFrete = C("CALCULA_ICMS_SOBRE_FRETE").asFloat();
    for (; !resumo.eof(); resumo.next()) {
        const double base = resumo.fieldByName(QStringLiteral("BASE_CALCULO")).asFloat();
        const double imposto = resumo.fieldByName(QStringLiteral("IMPOSTO_DEBITADO")).asFloat();
        // The freight share is taken out of the products' base and tax
        // unless freight is not on the invoice at all, or a serosa
        // category invoice does not charge ICMS on freight.
        const bool descontaFrete = !(semFrete || (icmsSobreFrete == 0 && m_serosa));
        ++L;
        m_ex.imp(L, 10, direitaAjustada(texto(resumo.fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))), 7));
        m_ex.imp(L, 19, direitaAjustada(numero(kValor12, descontaFrete ? base - F : base), 12));
        m_ex.imp(L, 32, esquerdaAjustada(texto(resumo.fieldByName(QStringLiteral("OBSERVACAO"))), 22));
        m_ex.imp(L, 57, direitaAjustada(numero(kValor12, descontaFrete ? imposto - R * F / 100 : imposto), 12));
        m_ex.imp(L, 74, numero(kAliquota, resumo.fieldByName(QStringLiteral("Aliquota"))));
    }
    if (!semFrete) {
        ++L;
        m_ex.imp(L, 10, S("Base Cálculo FRETE:"));
        m_ex.imp(L, 30, direitaAjustada(numero(QStringLiteral("##,##0.00"), F), 9));
        m_ex.imp(L, 42, QStringLiteral("Valor ICMS Frete:"));
        m_ex.imp(L, 58, direitaAjustada(numero(QStringLiteral("##,##0.00"), R * F / 100), 9));
        m_ex.imp(L, 67, QStringLiteral(" Aliq:"));
        m_ex.imp(L, 74, numero(kAliquota, R));
    }
}

// ---- Order and legal notes
void PalmenoInvoice::notasPedidoELegais()
{
    int L = 61;
    if (C("ORIGEM").asString() == QLatin1String("A")) {
        m_ex.imp(62, 10, QStringLiteral("FAVOR DEVOLVER O CANHOTO CARIMBADO E ASSINADO POR EXTENSO E DATADO."));
        m_ex.imp(63, 10, QStringLiteral("Pedido ") + texto(C("DADOS_PEDIDO")));
        m_ex.imp(64, 10, QStringLiteral("Romaneio ") + texto(C("SEQUENCIAL_ROMANEIO")));
        m_ex.imp(65, 30, QStringLiteral("Vencimento ") + texto(C("DATAS_VENCIMENTO")));
        m_ex.imp(66, 10, QStringLiteral("Representante ") + texto(C("REPRESENTANTE_FANTASIA")));
        L = 66;
    }
    if (m_soap) {
        m_ex.imp(L + 1, 10, QStringLiteral("O DESTINATARIO DEVERA, COM RELACAO AS OPERACOES C/ MERCADORIAS RECEBIDAS"));
        m_ex.imp(L + 2, 10, QStringLiteral("COM IMPOSTO RETIDO, ESCRITURAR O DOCUMENTO FISCAL NOS TERMOS DO ARTIGO 278"));
        m_ex.imp(L + 3, 10, QStringLiteral("DO RICMS."));
    }
}

void PalmenoInvoice::print()
{
    m_soap = vargo::services::RetornaRamoAtividade(C("codigo_empresa").asFloat()) == QLatin1String("SOAP");
    blocoEmpresa(m_ex, 6);
    blocoCliente();
    blocoItens();
    blocoDesconto();
    blocoObservacao();
    reloadQueries();
    caixasImpostoETotais();
    blocoTransportadora();
    blocoFreteEIcms();
    notasPedidoELegais();
}

void imprimeNota(Execucao& ex)
{
    PalmenoInvoice(ex).print();
}

} // namespace

void ImpressaoEspelhoPalmeno(TF_Espelho_Nota_Saida** janela)
{
    static const detail::Layout palmeno{nullptr, imprimeNota};
    detail::executaEspelho(janela, palmeno);
}

} // namespace vargo::mirror
