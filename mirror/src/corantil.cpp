// The Corantil invoice mirror: its own form (96 lines of 175 columns, 8 lpi,
// 20 cpi, left on the host's text printer after the run), at most 20 item
// rows per page with the running total carried from page to page, the
// customer block on every page and the fiscal classification legend.

#include "blocos_compartilhados_p.h"
#include "formato_p.h"
#include "motor_p.h"

#include "vargo/db/query.h"
#include "vargo/services/consultas.h"
#include "vargo/services/texto.h"

#include <cmath>

namespace vargo::mirror {
namespace {

using namespace detail;
using vargo::services::JuntaLinhas;
using vargo::services::TiraEspacos;
using vargo::textprinter::Pitch12;
using vargo::textprinter::Pitch20;

const QString kMoeda = QStringLiteral("###,###,##0.00");
const QString kMilhar = QStringLiteral("##,###.000");
constexpr int kLinhasPorPagina = 20;
constexpr int kPrimeiraLinha = 31; // the line before the first item row
constexpr int kLinhasLegenda = 8;

void geometriaCorantil(vargo::textprinter::TRDprint& rd)
{
    rd.setTamanhoQteLinhas(96);
    rd.setTamanhoQteColunas(175);
    rd.setTamanhoQteLPP(8);
    rd.setFonteTamanhoPadrao(20);
}

QString asteriscos(int n)
{
    return QString(n, QLatin1Char('*'));
}

/// Operation code 5101 as 5.101: the first character of the trimmed code, a
/// point, then its characters 2 to 16. An empty code prints nothing.
QString formaNatureza(const QString& codigo)
{
    const QString t = TiraEspacos(codigo);
    if (t.isEmpty())
        return {};
    return t.left(1) + QLatin1Char('.') + caracteres(t, 2, 15);
}

/// hh:mm:ss of a server date-time (days since 1899-12-30, the fraction
/// being the time of day).
QString horaDoDia(double dataHora)
{
    const double fracao = dataHora - std::floor(dataHora);
    int segundos = int(std::lround(fracao * 86400.0));
    if (segundos > 86399)
        segundos = 86399;
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg(segundos / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

class NotaCorantil {
public:
    explicit NotaCorantil(Execucao& ex) : ex(ex) { }
    void imprime();

private:
    vargo::db::Field& C(const char* nome) { return ex.cab(QLatin1String(nome)); }
    vargo::db::Field& I(const char* nome) { return ex.item(QLatin1String(nome)); }

    void blocoCliente();
    void linhaItem(int L);
    void rodapeQuebra();
    void totaisETransportadora();
    void legenda();

    Execucao& ex;
    int n = 0; // item rows of the invoice
    int P = 1; // pages of the invoice
    int pagina = 0; // number of the page being closed
    bool suframa = false;
};

void NotaCorantil::blocoCliente()
{
    const QString tipoPessoa = texto(C("tipo_pessoa"));
    const bool estrangeiro = tipoPessoa == QLatin1String("E");
    ex.imp(11, 2, primeiros(texto(C("DESCRICAO_NATUREZA_OPERACAO")), 40));
    ex.imp(11, 62, formaNatureza(texto(C("CODIGO_NATUREZA_OPERACAO"))));
    ex.imp(15, 2, texto(C("NOME_CLIENTE")));
    if (estrangeiro)
        ex.imp(15, 110, QStringLiteral("00.000.000/0000-00"));
    else if (!C("CGC_CLIENTE").isNull())
        ex.imp(15, 110, numeroFiscal(texto(C("CGC_CLIENTE")), tipoPessoa));
    ex.imp(15, 151, texto(C("DATA_EMISSAO")));
    ex.imp(17, 2, texto(C("ENDERECO_CLIENTE")));
    ex.imp(17, 90, texto(C("BAIRRO_CLIENTE")));
    ex.imp(17, 130, texto(C("CEP_CLIENTE")));
    ex.imp(17, 151, texto(C("DATA_SAIDA")));
    ex.imp(20, 2, texto(C("CIDADE_CLIENTE")));
    ex.imp(20, 75, texto(C("FONE_CLIENTE")));
    ex.imp(20, 103, texto(C("UF_CLIENTE")));
    ex.imp(20, 115, estrangeiro ? QStringLiteral("ISENTO") : texto(C("INSCRICAO_ESTADUAL_CLIENTE")));
    // The server's clock, read each time the block prints.
    ex.imp(20, 152, horaDoDia(vargo::services::RetornaDataServidor()));
}

void NotaCorantil::linhaItem(int L)
{
    if (!I("CODIGO_PRODUTO").isNull()) {
        ex.imp(L, 1, direita(numero(QStringLiteral("#####"), I("CODIGO_PRODUTO")), 5));
        ex.imp(L, 11, primeiros(texto(I("DESCRICAO")), 27));
        ex.imp(L, 69, direita(numero(kMilhar, I("PESO_LIQUIDO")), 12));
        ex.imp(L, 87, primeiros(texto(I("CODIGO_CLASSIFICACAO")), 4));
        ex.imp(L, 93, texto(I("CODIGO_SITUACAO_TRIBUTARIA")));
        ex.imp(L, 100, primeiros(texto(I("CODIGO_UNIDADE_MEDIDA")), 3));
        ex.imp(L, 103, direita(numero(kMilhar, I("QUANTIDADE")), 12));
        ex.imp(L, 122, direita(numero(kMoeda, I("VALOR_UNITARIO")), 9));
        ex.imp(L, 145, direita(numero(kMoeda, I("TOTAL_ITEM")), 10));
        // A customer with a valid Suframa enrolment pays no ICMS.
        if (!suframa)
            ex.imp(L, 160, direita(numero(QStringLiteral("#0"), I("ALIQUOTA_ICMS")), 2));
    } else if (!I("observacao_corpo").isNull()) {
        ex.impF(L, 2, JuntaLinhas(texto(I("observacao_corpo"))), Pitch20);
        if (I("DESCONTO_SUFRAMA").asFloat() != 0)
            ex.imp(L, 65, direita(numero(kMoeda, I("DESCONTO_SUFRAMA")), 10));
    } else {
        const bool ordemCarregamento = I("TIPO").asFloat() == 3;
        // A loading-order row prints only on the load's first invoice; on
        // the others it still takes its line.
        if (ordemCarregamento && C("ORDEM_CARREGAMENTO").asFloat() != C("MENOR_ORDEM_CARREGAMENTO").asFloat())
            return;
        ex.imp(L, ordemCarregamento ? 11 : 2, primeiros(texto(I("DESCRICAO")), 40));
        if (I("TOTAL_ITEM").asFloat() > 0)
            ex.imp(L, 65, direita(numero(kMoeda, I("TOTAL_ITEM")), 10));
    }
}

void NotaCorantil::rodapeQuebra()
{
    for (int linha : {60, 63})
        for (int coluna : {3, 40, 77, 115, 145})
            ex.imp(linha, coluna, asteriscos(10));
    ex.imp(67, 3, asteriscos(20));
    ex.imp(67, 89, QStringLiteral("**"));
    ex.imp(67, 105, asteriscos(10));
    ex.imp(67, 124, QStringLiteral("**"));
    ex.imp(67, 135, asteriscos(10));
    ex.imp(69, 3, asteriscos(20));
    ex.imp(69, 75, asteriscos(20));
    ex.imp(69, 124, QStringLiteral("**"));
    ex.imp(69, 135, asteriscos(10));
    ex.imp(72, 3, QStringLiteral("**"));
    for (int coluna : {30, 45, 75, 105, 150})
        ex.imp(72, coluna, asteriscos(10));
    ex.imp(89, 153, numero(QStringLiteral("00"), pagina) + QStringLiteral(" / ") + numero(QStringLiteral("00"), P));
    ex.imp(90, 117, texto(C("nome_fantazia")));
    ex.imp(90, 128, texto(C("PLACA_VEICULO")));
    ex.imp(90, 151, numero(QStringLiteral("000000"), ex.janela->FNumeroRodape));
}

void NotaCorantil::totaisETransportadora()
{
    const double F = C("frete").asFloat();
    ex.imp(60, 3, direita(numero(kMoeda, C("BASE_ICMS")), 10));
    ex.imp(60, 40, direita(numero(kMoeda, C("IMPOSTO_ICMS")), 10));
    ex.imp(60, 145, direita(numero(kMoeda, C("total_produtos")), 10));
    const bool semFrete = ex.par(QStringLiteral("imprime_frete_nota")).asFloat() == 0
        && ex.janela->Q_Frete.fieldByName(QStringLiteral("tipo_frete")).asFloat() != 1;
    ex.imp(63, 3, direita(semFrete ? QStringLiteral("0,00") : numero(kMoeda, F), 10));
    ex.imp(63, 40, direita(numero(kMoeda, C("despesas_acessorias")), 10));
    ex.imp(63, 110, direita(numero(kMoeda, C("VALOR_TOTAL_IPI")), 10));
    ex.imp(63, 145, direita(numero(kMoeda, C("valor_total")), 10));

    ex.imp(67, 2, texto(C("razao_social_transportadora")));
    ex.imp(67, 89, texto(C("tipo_frete")));
    ex.imp(67, 105, texto(C("PLACA_VEICULO")));
    const QString cgc = texto(C("cgc_transportadora"));
    if (cgc != QLatin1String("."))
        ex.imp(67, 135, cgc);
    ex.imp(69, 2, texto(C("endereco_transportadora")));
    ex.imp(69, 75, texto(C("cidade_transportadora")));
    ex.imp(69, 124, texto(C("uf_transportadora")));
    const QString inscricao = texto(C("inscricao_estadual_transp"));
    if (inscricao != QLatin1String("0"))
        ex.imp(69, 135, inscricao);
    ex.imp(72, 6, texto(C("quantidade_volumes")));
    ex.imp(72, 30, texto(C("especie_volumes")));
    ex.imp(72, 50, texto(C("marca")));
    if (texto(C("tipo_pessoa")) == QLatin1String("E"))
        ex.imp(72, 90, direita(numero(QStringLiteral("###.00"), C("peso_bruto")), 10));
    ex.imp(72, 150, direita(numero(QStringLiteral("###.00"), C("peso_liquido")), 10));
    if (P > 1)
        ex.imp(89, 153, numero(QStringLiteral("00"), P) + QStringLiteral(" / ") + numero(QStringLiteral("00"), P));
}

void NotaCorantil::legenda()
{
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().add(QStringLiteral(" SELECT /*PRG#6197*/ DISTINCT CF.Codigo_Classificacao Codigo_Classificacao, "));
    q.sql().add(QStringLiteral("        CF.CODIGO_NCM Classificacao_Fiscal "));
    q.sql().add(QStringLiteral("   FROM Vargo_Fis.Classificacao_Fiscal CF, "));
    q.sql().add(QStringLiteral("        VARGO_VEN.PRODUTO P, "));
    q.sql().add(QStringLiteral("        VARGO_VEN.ITEM_SAIDA_PRODUTO NS "));
    q.sql().add(QStringLiteral("  WHERE CF.Id_Classificacao_Fiscal          = P.Id_Classificacao_Fiscal "));
    q.sql().add(QStringLiteral("    AND P.Sequencial_Produto                = NS.Sequencial_Produto "));
    q.sql().add(QStringLiteral("    AND NS.SEQUENCIAL_NOTA_SAIDA            = :SEQ_NOTA "));
    // In code order: a DISTINCT alone leaves the order (and so which codes
    // fit the legend's lines) to the engine's plan.
    q.sql().add(QStringLiteral("  ORDER BY 1, 2 "));
    q.paramByName(QStringLiteral("SEQ_NOTA")).setAsFloat(C("SEQUENCIAL_NOTA_SAIDA").asFloat());
    q.open();
    int linha = P > 1 ? 78 : 77;
    for (int i = 0; i < kLinhasLegenda && !q.eof(); ++i, q.next())
        ex.imp(linha++, 2,
               texto(q.fieldByName(QStringLiteral("Codigo_Classificacao"))) + QLatin1Char('-')
                   + texto(q.fieldByName(QStringLiteral("Classificacao_Fiscal"))));
}

void NotaCorantil::imprime()
{
    blocoEmpresa(ex, 4);
    blocoCliente();
    // Valid enrolment: the invoice is issued on or before the enrolment's
    // expiry. An enrolment without an expiry date cannot be shown valid.
    suframa = !C("SUFRAMA").isNull() && !C("DATA_VALIDADE_SUFRAMA").isNull() && !C("DATA_EMISSAO").isNull()
        && data(C("DATA_EMISSAO")) <= data(C("DATA_VALIDADE_SUFRAMA"));

    preparaItens(ex, true);
    vargo::db::Query& itens = ex.janela->Q_Item_Nota;
    for (n = 0; !itens.eof(); itens.next())
        ++n;
    itens.first();
    P = (n + kLinhasPorPagina - 1) / kLinhasPorPagina;
    int restantes = P;
    pagina = 0;
    int k = 0;
    double T = 0;
    bool pendente = false;
    int L = kPrimeiraLinha;

    for (; !itens.eof(); itens.next()) {
        ++L;
        if (pendente && T > 0) {
            ex.impF(L, 8, QStringLiteral("DE TRANSPORTE") + QString(43, QLatin1Char('.')), Pitch12);
            ex.impF(L, 65, direita(numero(kMoeda, T), 10), Pitch12);
            pendente = false;
            ++L;
        }
        ++k;
        linhaItem(L);
        T += I("TOTAL_ITEM").asFloat();
        if (k >= kLinhasPorPagina && n > kLinhasPorPagina) {
            pendente = true;
            ++L;
            ex.impF(L, 8, QStringLiteral("A TRANSPORTAR") + QString(43, QLatin1Char('.')), Pitch12);
            ex.impF(L, 66, direita(numero(QStringLiteral("##,###,##0.00"), T), 9), Pitch12);
            if (restantes != 0) {
                ++pagina;
                rodapeQuebra();
                ex.janela->RDprint.Novapagina();
                ex.imp(4, 110, QStringLiteral("XX"));
                ex.imp(4, 155, numero(QStringLiteral("000000"), ex.janela->FNumeroRodape));
                blocoCliente();
                L = kPrimeiraLinha;
                --restantes;
                k = 0;
            }
        }
    }

    // Parameters are reloaded only for invoices of more than one page.
    recarregaParametrosEFrete(ex, P > 1);
    totaisETransportadora();
    legenda();
}

void imprimeNota(Execucao& ex)
{
    NotaCorantil(ex).imprime();
}

} // namespace

void ImpressaoEspelhoCorantil(TF_Espelho_Nota_Saida** janela)
{
    static const detail::Layout corantil{geometriaCorantil, imprimeNota};
    detail::executaEspelho(janela, corantil);
}

} // namespace vargo::mirror
