#include "vargo/commission/relatorio_comissoes.h"

#include "vargo/format/numbers.h"
#include "vargo/services/consultas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace vargo::commission {

using namespace vargo::report;

namespace {

const QString fmtValor = QStringLiteral("#,0.00;-#,0.00");
const QString fmtPeso = QStringLiteral("#,0.000;-#,0.000");
const QString fmtPerc = QStringLiteral("##0.00%");
const QString fmtData = QStringLiteral("dd/mm/yyyy");
const QString fmtCredito = QStringLiteral("#,0.00 C");
const QString fmtDebito = QStringLiteral("#,0.00 D");

FontStyle fonte(double size, bool bold = false)
{
    FontStyle f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

Label* label(Band& band, const QString& name, const QString& text, double left, double top, double width, double height,
             double size, bool bold = false, HAlign align = HAlign::Left)
{
    Label* l = band.addLabel(name, text, left, top, width, height);
    l->font = fonte(size, bold);
    l->alignment = align;
    return l;
}

FieldText* field(Band& band, const QString& name, const QString& fieldName, double left, double top, double width,
                 double height, double size, const QString& format = {}, HAlign align = HAlign::Left, bool bold = false)
{
    FieldText* f = band.addField(name, fieldName, left, top, width, height);
    f->font = fonte(size, bold);
    f->displayFormat = format;
    f->alignment = align;
    return f;
}

Calc* soma(Band& band, const QString& name, const QString& fieldName, ResetPoint reset, Group* group, double left,
           double top, double width, double height, double size, const QString& format, bool bold = true)
{
    auto* c = band.add<Calc>(name);
    c->field = fieldName;
    c->reset = reset;
    c->resetGroup = group;
    c->setGeometry(left, top, width, height);
    c->font = fonte(size, bold);
    c->displayFormat = format;
    c->alignment = HAlign::Right;
    return c;
}

Variable* variavel(Band& band, const QString& name, double left, double top, double width, double height, double size,
                   const QString& format = {}, bool bold = true)
{
    auto* v = band.add<Variable>(name);
    v->setGeometry(left, top, width, height);
    v->font = fonte(size, bold);
    v->displayFormat = format;
    v->alignment = HAlign::Right;
    return v;
}

Line* linha(Band& band, const QString& name, double left, double top, double width, Line::Position pos, double weight = 0.75)
{
    auto* l = band.add<Line>(name);
    l->setGeometry(left, top, width, 0.5);
    l->position = pos;
    l->weight = weight;
    return l;
}

Shape* faixa(Band& band, const QString& name, double left, double top, double width, double height)
{
    auto* s = band.add<Shape>(name);
    s->setGeometry(left, top, width, height);
    s->weight = 0;
    s->penColor = QColor(225, 230, 240);
    s->fill = QColor(225, 230, 240);
    return s;
}

double asDouble(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// Width of the page inside the margins, in mm.
double usableWidth(const Report& r)
{
    return r.pageSetup.pageSize().width() - r.pageSetup.marginLeft - r.pageSetup.marginRight;
}

// Type size and line height of the analytic detail and totals.
constexpr double kAnalyticFontSize = 6.5, kAnalyticLineHeight = 3.4;

// One column of the analytic detail: position and width in mm.
struct Coluna {
    const char* nome;
    const char* titulo;
    const char* campo;
    double x;
    double w;
    const QString* formato;
    HAlign align;
};

// The customer's name and the product's description get the room: names of
// up to some 32 and descriptions of some 38 capitals fit at the smallest
// size (kAnalyticMinFontSize) with Liberation Sans.
const Coluna kAnalyticColumns[] = {
    {"ppDBTextDataFaturamento", "Data Venda", "DATA_FATURAMENTO", 0, 13, &fmtData, HAlign::Left},
    {"ppDBTextNumeroPedido", "Pedido", "NUMERO_PEDIDO", 13, 10, nullptr, HAlign::Right},
    {"ppDBTextValorNota", "Vlr. Venda", "VALOR_NOTA", 23, 16, &fmtValor, HAlign::Right},
    {"ppDBTextCliente", "Cliente", "NOME_FANTASIA_CLIENTE", 40, 37, nullptr, HAlign::Left},
    {"ppDBTextCodigoProduto", "Produto", "CODIGO_PRODUTO", 77, 10, nullptr, HAlign::Right},
    {"ppDBTextDescricaoProduto", "Descrição", "DESCRICAO_PRODUTO", 88, 44, nullptr, HAlign::Left},
    {"ppDBTextPeso", "Peso", "QUANTIDADE_PESO", 132, 15, &fmtPeso, HAlign::Right},
    {"ppDBTextVenda", "Venda", "VALOR_UNITARIO_LIQUIDO", 147, 12, &fmtValor, HAlign::Right},
    {"ppDBTextTabela", "Tabela", "VALOR_UNITARIO_TABELA", 159, 12, &fmtValor, HAlign::Right},
    {"ppDBTextValorTotal", "Venda Bruta", "VALOR_TOTAL", 171, 18, &fmtValor, HAlign::Right},
    {"ppDBTextComissao", "Comissão", "COMISSAO", 189, 12, &fmtPerc, HAlign::Right},
    {"ppDBTextReduzida", "", "REDUZIDA", 201, 3, nullptr, HAlign::Center},
    {"ppDBTextNumeroTitulo", "Título", "NUMERO_TITULO", 205, 12, nullptr, HAlign::Left},
    {"ppDBTextValorTitulo", "Vlr. Título", "VALOR_TITULO", 217, 17, &fmtValor, HAlign::Right},
    {"ppDBTextDataBaixa", "Liquidação", "DATA_BAIXA", 236, 14, &fmtData, HAlign::Left},
    {"ppDBTextPerc", "%Liberado", "PERC", 250, 14, &fmtPerc, HAlign::Right},
    {"ppDBTextValorComissao", "Vlr Comissão", "VALOR_COMISSAO", 264, 20, &fmtValor, HAlign::Right},
};

// Smallest type a long name or description shrinks to in the analytic
// detail; a text longer still is cut at its column's edge.
constexpr double kAnalyticMinFontSize = 5.0;

// Prints `texto` in `c` at `tamanho` points, or smaller (down to `minimo`)
// when it is wider than the column at that size.
void cabeNaColuna(TextComponent& c, const QString& texto, double tamanho, double minimo, const TextMetrics& medida)
{
    FontStyle f = c.font;
    f.pointSize = tamanho;
    const double largura = texto.isEmpty() ? 0 : medida.width(f, texto);
    const double livre = c.width - 0.3; // a hair of room to the next column
    if (largura <= livre) {
        c.font.pointSize = tamanho;
        return;
    }
    // Tenths of a point, rounded down so the text fits.
    c.font.pointSize = std::max(minimo, std::floor(tamanho * livre / largura * 10) / 10);
}

const Coluna& analyticColumn(const char* campo)
{
    for (const Coluna& c : kAnalyticColumns)
        if (qstrcmp(c.campo, campo) == 0)
            return c;
    throw std::logic_error(campo);
}

// Type size, line height and columns (mm) of the synthetic report: agent,
// name, kind and rate; the value runs from xVal to the right margin.
namespace synthetic {
constexpr double fs = 7.5, lh = 4;
constexpr double xAg = 0, wAg = 18, xNome = 19, wNome = 80, xTipo = 100, wTipo = 36, xPerc = 137, wPerc = 18, xVal = 157;
} // namespace synthetic

} // namespace

struct RelatorioComissoes::Parts {
    // Page header labels of both reports: [0] analytic, [1] synthetic.
    std::array<Label*, 2> equipe{}, agente{}, periodo{}, aliquota{};
    std::array<Image*, 2> logo{};
    // Analytic.
    Group* gEquipe = nullptr;
    Group* gAgente = nullptr;
    Group* gPedido = nullptr;
    Group* gTitulo = nullptr;
    std::vector<Component*> colunasLinha; // the eight order-line columns
    Label* ppLabel46 = nullptr;
    Variable* ppVarAgPesoTotal = nullptr;
    Variable* ppVarAgValorTotal = nullptr;
    // Synthetic.
    Group* sEquipe = nullptr;
    Group* sAgente = nullptr;
    Group* sTaxa = nullptr;
    Variable* ppVarTotalComissaoAgenteSintetico = nullptr;
    Variable* ppVarTotalComissaoRegiaoSintetico = nullptr;
};

RelatorioComissoes::RelatorioComissoes()
    : PP_Relatorio(Q_Relatorio, QStringLiteral("PP_Relatorio")),
      PP_RelatorioSintetico(Q_Relatorio, QStringLiteral("PP_Relatorio")),
      pp_SubRelatorio(Q_SubRelatorio, QStringLiteral("pp_SubRelatorio")),
      ppResumo(calculo.Q_Resumo, QStringLiteral("ppResumo")),
      ppResumoEquipeVenda(calculo.Q_ResumoEquipeVenda, QStringLiteral("ppResumoEquipeVenda")),
      Relatorio(QStringLiteral("Relatorio")),
      RelatorioSintetico(QStringLiteral("RelatorioSintetico")),
      ppLayout(QStringLiteral("ppLayout")),
      d(std::make_unique<Parts>())
{
    Q_Relatorio.setObjectName(QStringLiteral("Q_Relatorio"));
    Q_Relatorio.sql().setLines(sqlRelatorio());
    Q_SubRelatorio.setObjectName(QStringLiteral("Q_SubRelatorio"));
    Q_SubRelatorio.sql().setLines(sqlSubRelatorio());
    carregaLogotipo = [] { return vargo::services::RetornaLogotipoEmpresa(); };
    montaAnalitico();
    montaSintetico();
    montaLayout();
}

RelatorioComissoes::~RelatorioComissoes() = default;

bool RelatorioComissoes::abrirConsultas(bool comResumo)
{
    Q_Relatorio.close();
    const QStringList texto = comResumo ? sqlRelatorio() : sqlRelatorioSemResumo();
    if (Q_Relatorio.sql().lines() != texto)
        Q_Relatorio.sql().setLines(texto);
    bindRelatorio(Q_Relatorio, parametros.filtros);
    Q_Relatorio.open();
    Q_SubRelatorio.close();
    const double agente
        = Q_Relatorio.isEmpty() ? 0.0 : Q_Relatorio.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).asFloat();
    bindSubRelatorio(Q_SubRelatorio, agente, parametros.filtros, true);
    Q_SubRelatorio.open();
    return !Q_Relatorio.isEmpty();
}

void RelatorioComissoes::prepararExecucao()
{
    calculo.total_titulo = 0;
    calculo.FSubTotalComissaoAgenteSintetico = 0;
    calculo.FSubTotalComissaoEquipeSintetico = 0;
    calculo.esvaziaResumo();
    calculo.esvaziaResumoEquipeVenda();
}

Report& RelatorioComissoes::relatorio(int opcaoImpressao)
{
    return opcaoImpressao == 0 ? Relatorio : RelatorioSintetico;
}

void RelatorioComissoes::reabrirAbatimentos(double agente)
{
    Q_SubRelatorio.close();
    bindSubRelatorio(Q_SubRelatorio, agente, parametros.filtros, false);
    Q_SubRelatorio.open();
}

QString RelatorioComissoes::textoPeriodo() const
{
    return parametros.textoDataInicial + QStringLiteral(" a ") + parametros.textoDataFinal;
}

QString RelatorioComissoes::textoAgenteCabecalho() const
{
    return parametros.textoAgente + QStringLiteral(" - ") + parametros.nomeAgente;
}

QString RelatorioComissoes::textoEquipeCabecalho() const
{
    return parametros.textoEquipe + QStringLiteral(" - ") + parametros.nomeEquipe;
}

QString RelatorioComissoes::textoAliquota() const
{
    const double c = parametros.filtros.comissao;
    return c <= 0 ? QStringLiteral("< Todas >") : vargo::FloatToStr(c) + QStringLiteral("%");
}

// ---- shared bands -------------------------------------------------------------
// Positions are millimetres inside the margins. The analytic detail uses a
// 6.5-point font so that its seventeen columns fit the landscape width; group
// headers are bold on a light band and totals bold under a rule, so that they
// stand out from the lines.

void RelatorioComissoes::montaCabecalho(Report& r, const QString& titulo, int slot)
{
    const double largura = usableWidth(r);
    Band& h = r.pageHeader(slot == 0 ? QStringLiteral("ppHeaderBand2") : QStringLiteral("ppHeaderBand3"), 30);
    auto* img = h.add<Image>(QStringLiteral("ppImage1"));
    img->setGeometry(0, 0, 38, 20);
    d->logo[slot] = img;
    label(h, QStringLiteral("ppLabelTitulo"), titulo, 42, 0, largura - 84, 7, 13, true, HAlign::Center);
    label(h, QStringLiteral("ppLabelCodigo"), QStringLiteral("VEN110"), largura - 30, 0, 30, 5, 9, true, HAlign::Right);
    const double lx = 42, vx = 92, lh = 4.2;
    double y = 9;
    auto linhaCab = [&](const QString& nome, const QString& texto) {
        label(h, nome + QStringLiteral("Rotulo"), texto, lx, y, vx - lx, lh, 8, true);
        Label* v = label(h, nome, QString(), vx, y, largura - vx - 30, lh, 8);
        y += lh;
        return v;
    };
    label(h, QStringLiteral("ppLabelEmpresaRotulo"), QStringLiteral("Empresa:"), lx, y, vx - lx, lh, 8, true);
    field(h, QStringLiteral("ppDBTextEmpresa"), QStringLiteral("EMPRESA"), vx, y, largura - vx - 30, lh, 8);
    y += lh;
    d->equipe[slot] = linhaCab(QStringLiteral("ppLabelEquipe"), QStringLiteral("Equipe de Venda:"));
    d->agente[slot] = linhaCab(QStringLiteral("ppLabelAgente"), QStringLiteral("Agente:"));
    d->periodo[slot] = linhaCab(QStringLiteral("ppLabelPeriodo"), QStringLiteral("Período (data liquidação):"));
    d->aliquota[slot] = linhaCab(QStringLiteral("ppLabelAliquota"), QStringLiteral("Aliquota"));
    linha(h, QStringLiteral("ppLineCabecalho"), 0, 29, largura, Line::Position::Bottom, 1.2);
    h.beforePrint = [this, &r, slot] { cabecalhoAntesImprimir(r, slot); };
}

void RelatorioComissoes::cabecalhoAntesImprimir(Report&, int slot)
{
    d->periodo[slot]->text = textoPeriodo();
    d->agente[slot]->text = textoAgenteCabecalho();
    d->equipe[slot]->text = textoEquipeCabecalho();
    d->aliquota[slot]->text = textoAliquota();
    Image* img = d->logo[slot];
    if (img->visible && m_logoTag[slot] == 0) {
        m_logoTag[slot] = 1;
        try {
            img->image = carregaLogotipo ? carregaLogotipo() : QImage();
        } catch (...) {
            img->image = QImage(); // a missing logo never stops the report
        }
    }
}

void RelatorioComissoes::montaRodape(Report& r)
{
    const double largura = usableWidth(r);
    Band& f = r.pageFooter(QStringLiteral("ppFooterBand"), 6);
    linha(f, QStringLiteral("ppLineRodape"), 0, 0, largura, Line::Position::Top);
    label(f, QStringLiteral("ppLabelSoftware"), QStringLiteral("Quorvine Software"), 0, 1.2, 40, 4, 7, true);
    label(f, QStringLiteral("ppLabelUsuario"), QStringLiteral("Usuário:"), 45, 1.2, 13, 4, 7);
    field(f, QStringLiteral("ppDBTextUsuario"), QStringLiteral("USUARIO"), 58, 1.2, 35, 4, 7);
    label(f, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), 98, 1.2, 13, 4, 7);
    auto* quando = f.add<SystemText>(QStringLiteral("ppSystemVariableEmissao"));
    quando->what = SystemText::What::PrintDateTime;
    quando->displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
    quando->setGeometry(111, 1.2, 30, 4);
    quando->font = fonte(7);
    auto* pagina = f.add<SystemText>(QStringLiteral("ppSystemVariablePagina"));
    pagina->what = SystemText::What::PageNofM;
    // "Página N de M": the wording the preview's status line uses too.
    pagina->pageTemplate = QStringLiteral("Página %1 de %2");
    pagina->setGeometry(largura - 40, 1.2, 40, 4);
    pagina->font = fonte(7);
    pagina->alignment = HAlign::Right;
}

// ---- analytic -------------------------------------------------------------------

void RelatorioComissoes::montaAnalitico()
{
    Report& r = Relatorio;
    r.pageSetup.orientation = PageSetup::Orientation::Landscape;
    r.setPipeline(&PP_Relatorio);
    montaCabecalho(r, QStringLiteral("Comissões por Liquidação Analítico"), 0);
    montaRodape(r);

    d->gEquipe = &r.addGroup(QStringLiteral("ppGroupEquipeVenda"), QStringLiteral("CODIGO_EQUIPE_VENDA"));
    d->gAgente = &r.addGroup(QStringLiteral("ppGroupAgente"), QStringLiteral("CODIGO_REPRESENTANTE"));
    d->gPedido = &r.addGroup(QStringLiteral("ppGroupPedido"), QStringLiteral("SEQUENCIAL_PEDIDO"));
    d->gTitulo = &r.addGroup(QStringLiteral("ppGroupTitulo"), QStringLiteral("NUMERO_TITULO"));

    montaCabecalhoEquipeAnalitico();
    montaCabecalhoAgenteAnalitico();
    montaDetalheAnalitico();
    montaCabecalhoTituloAnalitico();
    montaRodapeAgenteAnalitico();
    montaRodapeEquipeAnalitico();

    r.beforePrint = [this] { // RelatorioBeforePrint
        calculo.inicioAnalitico();
        const bool porEquipe = parametros.filtros.agrupamento == 1;
        d->gEquipe->header().visible = porEquipe;
        d->gEquipe->footer().visible = porEquipe;
        const bool quebra = parametros.quebrarPaginaAgente;
        d->gAgente->newPage = quebra;
        d->gEquipe->newPage = quebra;
        d->gEquipe->reprintHeaderOnSubsequentPages = quebra;
        m_linhas = 0;
        m_totalLinhas = Q_Relatorio.isActive() ? Q_Relatorio.recordCount() : 0;
    };
}

// Team header.
void RelatorioComissoes::montaCabecalhoEquipeAnalitico()
{
    const double largura = usableWidth(Relatorio);
    Band& eh = d->gEquipe->header();
    eh.height = 7;
    faixa(eh, QStringLiteral("ppShapeEquipe"), 0, 1, largura, 5);
    label(eh, QStringLiteral("ppLabelEquipeVenda"), QStringLiteral("Equipe de Venda:"), 1, 1.5, 28, 4.5, 9, true);
    field(eh, QStringLiteral("ppDBTextCodigoEquipe"), QStringLiteral("CODIGO_EQUIPE_VENDA"), 29, 1.5, 9, 4.5, 9, {},
          HAlign::Left, true);
    label(eh, QStringLiteral("ppLabelEquipeTraco"), QStringLiteral(" - "), 37, 1.5, 5, 4.5, 9, true);
    field(eh, QStringLiteral("ppDBTextDescricaoEquipe"), QStringLiteral("DESCRICAO_EQUIPE_VENDA"), 42, 1.5, 120, 4.5, 9, {},
          HAlign::Left, true);
}

// Agent header: agent line, caption over the settlement columns, titles.
void RelatorioComissoes::montaCabecalhoAgenteAnalitico()
{
    const double largura = usableWidth(Relatorio);
    const double fs = kAnalyticFontSize, lh = kAnalyticLineHeight;
    Band& ah = d->gAgente->header();
    ah.height = 15;
    label(ah, QStringLiteral("ppLabelAgenteVenda"), QStringLiteral("Agente:"), 0, 1, 13, 4.2, 8.5, true);
    field(ah, QStringLiteral("ppDBTextCodigoRepresentante"), QStringLiteral("CODIGO_REPRESENTANTE"), 13, 1, 10, 4.2, 8.5, {},
          HAlign::Left, true);
    label(ah, QStringLiteral("ppLabelAgenteTraco"), QStringLiteral(" - "), 23, 1, 5, 4.2, 8.5, true);
    field(ah, QStringLiteral("ppDBTextRazaoRepresentante"), QStringLiteral("RAZAO_SOCIAL_REPRESENTANTE"), 28, 1, 150, 4.2,
          8.5, {}, HAlign::Left, true);
    const double libX = analyticColumn("NUMERO_TITULO").x;
    label(ah, QStringLiteral("ppLabelLiberacao"), QStringLiteral("Liberação de Comissão"), libX, 6, largura - libX, 3.5, fs,
          true, HAlign::Center);
    linha(ah, QStringLiteral("ppLineLiberacao"), libX, 9.3, largura - libX, Line::Position::Top, 0.5);
    faixa(ah, QStringLiteral("ppShapeTitulos"), 0, 10, largura, 4.2);
    for (const Coluna& c : kAnalyticColumns)
        label(ah, QStringLiteral("ppLabel_") + QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.x, 10.4, c.w, lh, fs,
              true, c.align);
}

// Detail: one order line per row.
void RelatorioComissoes::montaDetalheAnalitico()
{
    const double fs = kAnalyticFontSize, lh = kAnalyticLineHeight;
    Band& det = Relatorio.detail(QStringLiteral("ppDetailBand3"), lh);
    std::vector<FieldText*> campos;
    for (const Coluna& c : kAnalyticColumns)
        campos.push_back(field(det, QString::fromLatin1(c.nome), QString::fromLatin1(c.campo), c.x, 0, c.w, lh, fs,
                               c.formato ? *c.formato : QString(), c.align));
    auto fieldFor
        = [&](const char* campo) { return campos[static_cast<size_t>(&analyticColumn(campo) - kAnalyticColumns)]; };
    // Order columns do not repeat within one order; the receivable's columns
    // not within one receivable. Both print again at the top of a page.
    for (const char* campo : {"DATA_FATURAMENTO", "NUMERO_PEDIDO", "VALOR_NOTA", "NOME_FANTASIA_CLIENTE"}) {
        FieldText* f = fieldFor(campo);
        f->suppressRepeatedValues = true;
        f->suppressResetGroup = d->gPedido;
    }
    for (const char* campo : {"NUMERO_TITULO", "VALOR_TITULO", "DATA_BAIXA", "PERC"}) {
        FieldText* f = fieldFor(campo);
        f->suppressRepeatedValues = true;
        f->suppressResetGroup = d->gTitulo;
    }
    for (const char* campo : {"CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "QUANTIDADE_PESO", "VALOR_UNITARIO_LIQUIDO",
                              "VALOR_UNITARIO_TABELA", "VALOR_TOTAL", "COMISSAO", "REDUZIDA"})
        d->colunasLinha.push_back(fieldFor(campo));

    FieldText* cliente = fieldFor("NOME_FANTASIA_CLIENTE");
    FieldText* descricao = fieldFor("DESCRICAO_PRODUTO");
    det.beforePrint = [this, cliente, descricao] { // ppDetailBand3BeforePrint
        // Names and descriptions longer than their columns print smaller.
        if (!m_medida)
            m_medida = Relatorio.textMetrics ? Relatorio.textMetrics : TextMetrics::system();
        for (FieldText* f : {cliente, descricao})
            cabeNaColuna(*f, PP_Relatorio.value(f->field).toString(), kAnalyticFontSize, kAnalyticMinFontSize, *m_medida);
        for (Component* c : d->colunasLinha)
            c->visible = false;
        const bool nova = calculo.detalheAnalitico(PP_Relatorio.value(QStringLiteral("CTRL_PEDIDO_PRODUTO")).toString(),
                                                   asDouble(PP_Relatorio.value(QStringLiteral("VALOR_TOTAL"))),
                                                   asDouble(PP_Relatorio.value(QStringLiteral("QUANTIDADE_PESO"))));
        if (nova)
            for (Component* c : d->colunasLinha)
                c->visible = true;
    };
    det.afterPrint = [this] { // ppDetailBand3AfterPrint
        calculo.detalheAnaliticoImpresso(PP_Relatorio.value(QStringLiteral("SEQUENCIAL_RESUMO")).toInt(),
                                         PP_Relatorio.value(QStringLiteral("COMPOSICAO")).toString(),
                                         asDouble(PP_Relatorio.value(QStringLiteral("COMISSAO"))),
                                         asDouble(PP_Relatorio.value(QStringLiteral("RESUMO_VLR_COMISSAO"))),
                                         PP_Relatorio.value(QStringLiteral("CODIGO_EQUIPE_VENDA")),
                                         parametros.filtros.agrupamento);
        ++m_linhas;
        if (progresso)
            progresso(m_linhas, m_totalLinhas);
    };
}

// Receivable header (zero height): each receivable counts once per order.
void RelatorioComissoes::montaCabecalhoTituloAnalitico()
{
    d->gTitulo->header().afterPrint = [this] { // ppGroupHeaderBand5AfterPrint
        calculo.cabecalhoTituloImpresso(asDouble(PP_Relatorio.value(QStringLiteral("VALOR_TITULO"))));
    };
}

// Agent footer: totals, then the deductions, then the agent summary.
void RelatorioComissoes::montaRodapeAgenteAnalitico()
{
    const double largura = usableWidth(Relatorio);
    const double fs = kAnalyticFontSize, lh = kAnalyticLineHeight;
    Band& af = d->gAgente->footer();
    af.height = 30;
    linha(af, QStringLiteral("ppLineTotalAgente"), 0, 0.3, largura, Line::Position::Top, 0.75);
    label(af, QStringLiteral("ppLabelTotalAgente"), QStringLiteral("Total do Agente"), 0, 0.8, 40, lh + 0.4, 7.5, true);
    const Coluna& peso = analyticColumn("QUANTIDADE_PESO");
    const Coluna& bruta = analyticColumn("VALOR_TOTAL");
    const Coluna& vtit = analyticColumn("VALOR_TITULO");
    const Coluna& vcom = analyticColumn("VALOR_COMISSAO");
    d->ppVarAgPesoTotal
        = variavel(af, QStringLiteral("ppVarAgPesoTotal"), peso.x - 5, 0.8, peso.w + 5, lh + 0.4, fs, fmtPeso);
    d->ppVarAgValorTotal
        = variavel(af, QStringLiteral("ppVarAgValorTotal"), bruta.x - 5, 0.8, bruta.w + 5, lh + 0.4, fs, fmtValor);
    d->ppLabel46
        = label(af, QStringLiteral("ppLabel46"), QString(), vtit.x - 5, 0.8, vtit.w + 5, lh + 0.4, fs, true, HAlign::Right);
    soma(af, QStringLiteral("ppDBCalcComissaoAgente"), QStringLiteral("VALOR_COMISSAO"), ResetPoint::Group, d->gAgente,
         vcom.x - 6, 0.8, vcom.w + 6, lh + 0.4, fs, fmtValor);

    af.beforePrint = [this] { // ppGroupFooterAgenteAnaliticoBeforePrint
        d->ppLabel46->text = vargo::FormatFloat(QStringLiteral("###,###,##0.00"), calculo.total_titulo);
        d->ppVarAgPesoTotal->value = calculo.FAgentePesoTotal;
        d->ppVarAgValorTotal->value = calculo.FAgenteValorTotal;
        reabrirAbatimentos(asDouble(PP_Relatorio.value(QStringLiteral("CODIGO_REPRESENTANTE"))));
    };
    af.afterPrint = [this] { calculo.rodapeAgenteAnaliticoImpresso(); }; // ppGroupFooterAgenteAnaliticoAfterPrint

    auto* subAbat = af.add<SubReport>(QStringLiteral("ppSubReportAbatimentos"));
    subAbat->setGeometry(0, 6, largura, 10);
    montaAbatimentosAnalitico(subAbat->report());

    // Agent summary sub-report, below the deductions.
    auto* subResumo = af.add<SubReport>(QStringLiteral("ppSubReportResumo"));
    subResumo->setGeometry(0, 18, largura, 10);
    Band& summary = montaResumo(subResumo->report(), &ppResumo, QStringLiteral("Resumo"), QStringLiteral("Agente"));
    summary.afterPrint = [this] { calculo.esvaziaResumo(); }; // ppSummaryBand3AfterPrint
}

// Deductions sub-report of the agent footer.
void RelatorioComissoes::montaAbatimentosAnalitico(Report& s)
{
    const double largura = usableWidth(Relatorio);
    const double fs = kAnalyticFontSize, lh = kAnalyticLineHeight;
    s.setPipeline(&pp_SubRelatorio);
    Band& t = s.title(QStringLiteral("ppTitleBand1"), 10);
    label(t, QStringLiteral("ppLabelAbatimentos"), QStringLiteral("Abatimentos"), 0, 0.5, 60, 4.5, 8.5, true);
    struct C {
        const char* titulo;
        const char* campo;
        double x, w;
        const QString* fmt;
        HAlign a;
        bool repete;
    };
    static const C cols[] = {
        {"Data Venda", "DATA_FATURAMENTO", 0, 15, &fmtData, HAlign::Left, false},
        {"Pedido", "NUMERO_PEDIDO", 15, 12, nullptr, HAlign::Right, false},
        {"Cliente", "RAZAO_SOCIAL_CLIENTE", 29, 55, nullptr, HAlign::Left, false},
        {"Tipo Movimentação", "DESCRICAO_MOVIMENTACAO", 85, 62, nullptr, HAlign::Left, false},
        {"Venda Líquida", "VENDA_LIQUIDA", 147, 22, &fmtValor, HAlign::Right, false},
        {"Base Desconto", "VALOR_BASE", 169, 22, &fmtValor, HAlign::Right, true},
        {"Comissão", "COMISSAO", 191, 15, &fmtPerc, HAlign::Right, true},
        {"Título", "NUMERO_TITULO", 209, 24, nullptr, HAlign::Left, false},
        {"Liquidação", "DATA_BAIXA", 233, 17, &fmtData, HAlign::Left, false},
        {"Valor Debitado", "VALOR_COMISSAO", 256, 28, &fmtValor, HAlign::Right, true},
    };
    faixa(t, QStringLiteral("ppShapeTitulosAbatimento"), 0, 5.5, largura, 4.2);
    for (const C& c : cols)
        label(t, QStringLiteral("ppLabelAbat_") + QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.x, 5.9, c.w, lh, fs,
              true, c.a);
    Group& gTipo = s.addGroup(QStringLiteral("ppGroupTipo"), QStringLiteral("TIPO"));
    gTipo.keepTogether = true;
    gTipo.header().height = lh; // one blank line before each kind
    Group& gPed = s.addGroup(QStringLiteral("ppGroupPedidoAbatimento"), QStringLiteral("NUMERO_PEDIDO"));
    gPed.keepTogether = true;
    Band& dd = s.detail(QStringLiteral("ppDetailBand1"), lh);
    for (const C& c : cols) {
        FieldText* f = field(dd, QStringLiteral("ppDBTextAbat_") + QLatin1String(c.campo), QString::fromLatin1(c.campo), c.x,
                             0, c.w, lh, fs, c.fmt ? *c.fmt : QString(), c.a);
        if (!c.repete) {
            f->suppressRepeatedValues = true;
            f->suppressResetGroup = &gPed;
        }
    }
    dd.afterPrint = [this] { // ppDetailBand1AfterPrint
        calculo.abatimentoImpresso(pp_SubRelatorio.value(QStringLiteral("SEQUENCIAL_RESUMO")).toInt(),
                                   asDouble(pp_SubRelatorio.value(QStringLiteral("COMISSAO"))),
                                   asDouble(pp_SubRelatorio.value(QStringLiteral("RESUMO_VLR_COMISSAO"))),
                                   PP_Relatorio.value(QStringLiteral("CODIGO_EQUIPE_VENDA")),
                                   parametros.filtros.agrupamento);
    };
    Band& sm = s.summary(QStringLiteral("ppSummaryBandAbatimentos"), 5);
    linha(sm, QStringLiteral("ppLineTotalAbatimento"), 147, 0.3, largura - 147, Line::Position::Top, 0.5);
    label(sm, QStringLiteral("ppLabelTotalAbatimento"), QStringLiteral("Total Abatimento"), 85, 0.8, 30, lh, fs, true);
    field(sm, QStringLiteral("ppDBTextTipoAbatimento"), QStringLiteral("TIPO"), 115, 0.8, 30, lh, fs, {}, HAlign::Left,
          true);
    soma(sm, QStringLiteral("ppDBCalcBaseAbatimento"), QStringLiteral("VALOR_BASE"), ResetPoint::Report, nullptr, 163, 0.8,
         28, lh, fs, fmtValor);
    soma(sm, QStringLiteral("ppDBCalcValorAbatimento"), QStringLiteral("VALOR_COMISSAO"), ResetPoint::Report, nullptr, 250,
         0.8, 34, lh, fs, fmtValor);
}

// Summary sub-report by rate and kind (the agent's and the team's); returns
// its summary band.
Band& RelatorioComissoes::montaResumo(Report& s, DataSetPipeline* pipe, const QString& titulo, const QString& sufixo)
{
    const double fs = kAnalyticFontSize, lh = kAnalyticLineHeight;
    s.setPipeline(pipe);
    const double x0 = 150;
    Band& t = s.title(QStringLiteral("ppTitleBandResumo") + sufixo, 9);
    label(t, QStringLiteral("ppLabelResumo") + sufixo, titulo, x0, 1, 80, 4.2, 8, true);
    faixa(t, QStringLiteral("ppShapeResumo") + sufixo, x0, 5, 110, lh + 0.4);
    label(t, QStringLiteral("ppLabelResumoDescricao") + sufixo, QStringLiteral("Descrição"), x0 + 1, 5.2, 40, lh, fs, true);
    label(t, QStringLiteral("ppLabelResumoPerc") + sufixo, QStringLiteral("%"), x0 + 42, 5.2, 18, lh, fs, true,
          HAlign::Right);
    label(t, QStringLiteral("ppLabelResumoValor") + sufixo, QStringLiteral("Valor"), x0 + 62, 5.2, 30, lh, fs, true,
          HAlign::Right);
    label(t, QStringLiteral("ppLabelResumoTipo") + sufixo, QStringLiteral("Tipo"), x0 + 95, 5.2, 12, lh, fs, true,
          HAlign::Center);
    Group& g = s.addGroup(QStringLiteral("ppGroupTipoResumo") + sufixo, QStringLiteral("TIPO"));
    g.keepTogether = true;
    Band& dd = s.detail(QStringLiteral("ppDetailBandResumo") + sufixo, lh);
    field(dd, QStringLiteral("ppDBTextResumoDescricao") + sufixo, QStringLiteral("DESCRICAO"), x0 + 1, 0, 40, lh, fs);
    field(dd, QStringLiteral("ppDBTextResumoComissao") + sufixo, QStringLiteral("COMISSAO"), x0 + 42, 0, 18, lh, fs,
          QStringLiteral("#,0.00"), HAlign::Right);
    field(dd, QStringLiteral("ppDBTextResumoValor") + sufixo, QStringLiteral("VALOR_COMISSAO"), x0 + 62, 0, 30, lh, fs,
          fmtValor, HAlign::Right);
    field(dd, QStringLiteral("ppDBTextResumoTipo") + sufixo, QStringLiteral("TIPO"), x0 + 95, 0, 12, lh, fs, {},
          HAlign::Center);
    Band& gf = g.footer();
    gf.height = lh + 0.8;
    linha(gf, QStringLiteral("ppLineTipoResumo") + sufixo, x0 + 62, 0.2, 30, Line::Position::Top, 0.5);
    soma(gf, QStringLiteral("ppDBCalcTipoResumo") + sufixo, QStringLiteral("VALOR_COMISSAO"), ResetPoint::Group, &g, x0 + 62,
         0.5, 30, lh, fs, fmtValor);
    Band& sm = s.summary(
        sufixo == QLatin1String("Equipe") ? QStringLiteral("ppSummaryBand4") : QStringLiteral("ppSummaryBand3"), lh + 2);
    linha(sm, QStringLiteral("ppLineResumoTotal") + sufixo, x0, 0.5, 110, Line::Position::Top, 1.0);
    label(sm, QStringLiteral("ppLabelValorComissao") + sufixo, QStringLiteral("Valor Comissão"), x0 + 1, 1.2, 40, lh, 7.5,
          true);
    soma(sm, QStringLiteral("ppDBCalcValorReal") + sufixo, QStringLiteral("VALOR_COMISSAO_REAL"), ResetPoint::Report,
         nullptr, x0 + 62, 1.2, 30, lh, 7.5, fmtValor);
    return sm;
}

// Team footer: the team summary.
void RelatorioComissoes::montaRodapeEquipeAnalitico()
{
    const double largura = usableWidth(Relatorio);
    Band& ef = d->gEquipe->footer();
    ef.height = 12;
    auto* subEquipe = ef.add<SubReport>(QStringLiteral("ppSubReportResumoEquipe"));
    subEquipe->setGeometry(0, 1, largura, 10);
    Band& summary = montaResumo(subEquipe->report(), &ppResumoEquipeVenda, QStringLiteral("Resumo da Equipe de Venda"),
                                QStringLiteral("Equipe"));
    summary.afterPrint = [this] { calculo.esvaziaResumoEquipeVenda(); }; // ppSummaryBand4AfterPrint
}

// ---- synthetic ------------------------------------------------------------------

void RelatorioComissoes::montaSintetico()
{
    Report& r = RelatorioSintetico;
    // The main data comes ordered by customer within the agent; the synthetic
    // report prints one line per agent and rate, so it walks the same rows
    // ordered by team, agent and rate (stable, so nothing else moves).
    PP_RelatorioSintetico.setOrder(
        {QStringLiteral("CODIGO_EQUIPE_VENDA"), QStringLiteral("CODIGO_REPRESENTANTE"), QStringLiteral("COMISSAO")});
    r.setPipeline(&PP_RelatorioSintetico);
    montaCabecalho(r, QStringLiteral("Comissões por Liquidação Sintético"), 1);
    montaRodape(r);

    d->sEquipe = &r.addGroup(QStringLiteral("ppGroupEquipeVendaSintetico"), QStringLiteral("CODIGO_EQUIPE_VENDA"));
    d->sAgente = &r.addGroup(QStringLiteral("ppGroupAgenteSintetico"), QStringLiteral("CODIGO_REPRESENTANTE"));
    d->sTaxa = &r.addGroup(QStringLiteral("ppGroupComissaoSintetico"), QStringLiteral("COMISSAO"));

    montaCabecalhoEquipeSintetico();
    montaCabecalhoAgenteSintetico();
    montaDetalheSintetico();
    montaRodapeTaxaSintetico();
    montaRodapeAgenteSintetico();
    montaRodapeEquipeSintetico();

    r.beforePrint = [this] { // RelatorioSinteticoBeforePrint
        calculo.inicioSintetico();
        const bool porEquipe = parametros.filtros.agrupamento == 1;
        d->sEquipe->header().visible = porEquipe;
        d->sEquipe->footer().visible = porEquipe;
        const bool quebra = parametros.quebrarPaginaAgente;
        d->sAgente->newPage = quebra;
        d->sEquipe->newPage = quebra;
        d->sEquipe->reprintHeaderOnSubsequentPages = quebra;
        m_linhas = 0;
        m_totalLinhas = Q_Relatorio.isActive() ? Q_Relatorio.recordCount() : 0;
    };
}

// Team header.
void RelatorioComissoes::montaCabecalhoEquipeSintetico()
{
    const double largura = usableWidth(RelatorioSintetico);
    Band& eh = d->sEquipe->header();
    eh.height = 7;
    faixa(eh, QStringLiteral("ppShapeEquipeSintetico"), 0, 1, largura, 5);
    label(eh, QStringLiteral("ppLabelEquipeVendaSintetico"), QStringLiteral("Equipe de Venda:"), 1, 1.5, 28, 4.5, 9, true);
    field(eh, QStringLiteral("ppDBTextCodigoEquipeSintetico"), QStringLiteral("CODIGO_EQUIPE_VENDA"), 29, 1.5, 9, 4.5, 9, {},
          HAlign::Left, true);
    label(eh, QStringLiteral("ppLabelEquipeTracoSintetico"), QStringLiteral(" - "), 37, 1.5, 5, 4.5, 9, true);
    field(eh, QStringLiteral("ppDBTextDescricaoEquipeSintetico"), QStringLiteral("DESCRICAO_EQUIPE_VENDA"), 42, 1.5, 120,
          4.5, 9, {}, HAlign::Left, true);
}

// Agent header: the column titles.
void RelatorioComissoes::montaCabecalhoAgenteSintetico()
{
    using namespace synthetic;
    const double largura = usableWidth(RelatorioSintetico);
    Band& ah = d->sAgente->header();
    ah.height = lh + 2;
    faixa(ah, QStringLiteral("ppShapeTitulosSintetico"), 0, 1, largura, lh + 0.4);
    label(ah, QStringLiteral("ppLabelAgenteSintetico"), QStringLiteral("Agente"), xAg, 1.2, wAg, lh, fs, true,
          HAlign::Right);
    label(ah, QStringLiteral("ppLabelNomeSintetico"), QStringLiteral("Nome"), xNome + 1, 1.2, wNome, lh, fs, true);
    label(ah, QStringLiteral("ppLabelTipoSintetico"), QStringLiteral("Tipo Lançamento"), xTipo, 1.2, wTipo, lh, fs, true);
    label(ah, QStringLiteral("ppLabelValorPercSintetico"), QStringLiteral("Valor %"), xPerc, 1.2, wPerc, lh, fs, true,
          HAlign::Right);
}

// Detail (zero height): the rows are summed in the rate footer.
void RelatorioComissoes::montaDetalheSintetico()
{
    Band& det = RelatorioSintetico.detail(QStringLiteral("ppDetailBand6"), 0);
    det.afterPrint = [this] { // ppDetailBand6AfterPrint
        calculo.detalheSinteticoImpresso(asDouble(PP_RelatorioSintetico.value(QStringLiteral("VALOR_COMISSAO"))));
        ++m_linhas;
        if (progresso)
            progresso(m_linhas, m_totalLinhas);
    };
}

// Rate footer: one line per agent and rate.
void RelatorioComissoes::montaRodapeTaxaSintetico()
{
    using namespace synthetic;
    const double wVal = usableWidth(RelatorioSintetico) - xVal;
    Band& tf = d->sTaxa->footer();
    tf.height = lh;
    field(tf, QStringLiteral("ppDBTextAgenteSintetico"), QStringLiteral("CODIGO_REPRESENTANTE"), xAg, 0, wAg, lh, fs, {},
          HAlign::Right);
    field(tf, QStringLiteral("ppDBTextNomeSintetico"), QStringLiteral("RAZAO_SOCIAL_REPRESENTANTE"), xNome + 1, 0, wNome, lh,
          fs);
    field(tf, QStringLiteral("ppDBTextTipoSintetico"), QStringLiteral("TIPO_LANCAMENTO"), xTipo, 0, wTipo, lh, fs);
    field(tf, QStringLiteral("ppDBTextComissaoSintetico"), QStringLiteral("COMISSAO"), xPerc, 0, wPerc, lh, fs, fmtValor,
          HAlign::Right);
    soma(tf, QStringLiteral("ppDBCalcTaxaSintetico"), QStringLiteral("VALOR_COMISSAO"), ResetPoint::Group, d->sTaxa, xVal, 0,
         wVal, lh, fs, fmtCredito, false);
}

// Agent footer: the agent's credit, the deductions and the agent's total.
void RelatorioComissoes::montaRodapeAgenteSintetico()
{
    using namespace synthetic;
    const double largura = usableWidth(RelatorioSintetico);
    const double wVal = largura - xVal;
    Band& af = d->sAgente->footer();
    af.height = 16;
    linha(af, QStringLiteral("ppLineAgenteSintetico"), xVal, 0.3, wVal, Line::Position::Top, 0.5);
    soma(af, QStringLiteral("ppDBCalcAgenteSintetico"), QStringLiteral("VALOR_COMISSAO"), ResetPoint::Group, d->sAgente,
         xVal, 0.6, wVal, lh, fs, fmtCredito);
    auto* sub = af.add<SubReport>(QStringLiteral("ppSubReportAbatimentosSintetico"));
    sub->setGeometry(0, 5, largura, 4);
    montaAbatimentosSintetico(sub->report());
    faixa(af, QStringLiteral("ppShapeValorAgenteSintetico"), xTipo, 10, largura - xTipo, lh + 0.6);
    label(af, QStringLiteral("ppLabelValorComissaoSintetico"), QStringLiteral("Valor Comissão"), xTipo + 1, 10.3, 40, lh, 8,
          true);
    d->ppVarTotalComissaoAgenteSintetico
        = variavel(af, QStringLiteral("ppVarTotalComissaoAgenteSintetico"), xVal, 10.3, wVal, lh, 8);
    af.beforePrint = [this] { // ppGroupFooterAgenteSinteticoBeforePrint
        reabrirAbatimentos(asDouble(PP_RelatorioSintetico.value(QStringLiteral("CODIGO_REPRESENTANTE"))));
        if (Q_SubRelatorio.isEmpty())
            d->ppVarTotalComissaoAgenteSintetico->value
                = CalculoComissao::textoCreditoDebito(calculo.FSubTotalComissaoAgenteSintetico);
    };
    af.afterPrint = [this] { calculo.rodapeAgenteSinteticoImpresso(); };
}

// Deductions sub-report of the agent footer: one line per rate.
void RelatorioComissoes::montaAbatimentosSintetico(Report& s)
{
    using namespace synthetic;
    const double wVal = usableWidth(RelatorioSintetico) - xVal;
    s.setPipeline(&pp_SubRelatorio);
    s.title(QStringLiteral("ppTitleBandAbatSintetico"), 0);
    Group& g = s.addGroup(QStringLiteral("ppGroupComissaoAbatSintetico"), QStringLiteral("COMISSAO"));
    g.keepTogether = true;
    Band& dd = s.detail(QStringLiteral("ppDetailBand7"), 0);
    dd.afterPrint = [this] { // ppDetailBand7AfterPrint
        calculo.abatimentoSinteticoImpresso(asDouble(pp_SubRelatorio.value(QStringLiteral("VALOR_COMISSAO"))));
    };
    Band& gf = g.footer();
    gf.height = lh;
    field(gf, QStringLiteral("ppDBTextTipoAbatSintetico"), QStringLiteral("TIPO_LANCAMENTO"), xTipo, 0, wTipo, lh, fs);
    field(gf, QStringLiteral("ppDBTextComissaoAbatSintetico"), QStringLiteral("COMISSAO"), xPerc, 0, wPerc, lh, fs, fmtValor,
          HAlign::Right);
    soma(gf, QStringLiteral("ppDBCalcTaxaAbatSintetico"), QStringLiteral("VALOR_COMISSAO"), ResetPoint::Group, &g, xVal, 0,
         wVal, lh, fs, fmtDebito, false);
    Band& sm = s.summary(QStringLiteral("ppSummaryBand6"), lh + 0.6);
    linha(sm, QStringLiteral("ppLineAbatSintetico"), xVal, 0.3, wVal, Line::Position::Top, 0.5);
    soma(sm, QStringLiteral("ppDBCalcAbatSintetico"), QStringLiteral("VALOR_COMISSAO"), ResetPoint::Report, nullptr, xVal,
         0.6, wVal, lh, fs, fmtDebito);
    sm.afterPrint = [this] { // ppSummaryBand6AfterPrint
        d->ppVarTotalComissaoAgenteSintetico->value
            = CalculoComissao::textoCreditoDebito(calculo.FSubTotalComissaoAgenteSintetico);
    };
}

// Team footer: the team's total.
void RelatorioComissoes::montaRodapeEquipeSintetico()
{
    using namespace synthetic;
    const double largura = usableWidth(RelatorioSintetico);
    const double wVal = largura - xVal;
    Band& ef = d->sEquipe->footer();
    ef.height = lh + 3;
    faixa(ef, QStringLiteral("ppShapeValorEquipeSintetico"), xTipo - 40, 1, largura - xTipo + 40, lh + 0.6);
    label(ef, QStringLiteral("ppLabelValorComissaoEquipe"), QStringLiteral("Valor Comissão Equipe Venda"), xTipo - 39, 1.3,
          70, lh, 8, true);
    d->ppVarTotalComissaoRegiaoSintetico
        = variavel(ef, QStringLiteral("ppVarTotalComissaoRegiaoSintetico"), xVal, 1.3, wVal, lh, 8);
    ef.beforePrint = [this] { // ppGroupFooterEquipeVendaSinteticoBeforePrint
        d->ppVarTotalComissaoRegiaoSintetico->value
            = CalculoComissao::textoCreditoDebito(calculo.FSubTotalComissaoEquipeSintetico);
    };
    ef.afterPrint = [this] { calculo.rodapeEquipeSinteticoImpresso(); };
}

// ---- file layout document ------------------------------------------------------

void RelatorioComissoes::montaLayout()
{
    Report& r = ppLayout;
    const double largura = usableWidth(r);
    Band& h = r.pageHeader(QStringLiteral("ppHeaderBandLayout"), 24);
    auto* img = h.add<Image>(QStringLiteral("ppImageLayout"));
    img->setGeometry(0, 0, 40, 20);
    h.beforePrint = [this, img] {
        // The layout document shows the company logo in its header (any
        // picture would do; the logo ties the page to its issuer).
        if (img->image.isNull()) {
            try {
                img->image = carregaLogotipo ? carregaLogotipo() : QImage();
            } catch (...) {
                img->image = QImage();
            }
        }
    };
    linha(h, QStringLiteral("ppLineLayout"), 0, 22, largura, Line::Position::Top, 1.0);

    Band& det = r.detail(QStringLiteral("ppDetailBandLayout"), 200);
    label(det, QStringLiteral("ppLabelLayoutTitulo"), QStringLiteral("Lay-Out de Exportação de Comissões."), 0, 2, largura,
          7, 14, true, HAlign::Center);
    double y = 14;
    auto texto = [&](const QString& nome, const QString& t, bool bold) {
        label(det, nome, t, 0, y, largura, 5, 10, bold);
        y += 6;
    };
    texto(QStringLiteral("ppLabelLayout1"), QStringLiteral("Informações gerais sobre o arquivo."), true);
    texto(QStringLiteral("ppLabelLayout2"), QStringLiteral("Os campos serão separados por \";\"."), false);
    texto(QStringLiteral("ppLabelLayout3"), QStringLiteral("Exemplo: \"; CAMPO1;\"."), false);
    texto(QStringLiteral("ppLabelLayout4"),
          QStringLiteral("O arquivo deverá possuir a extensão txt, e conter apenas um agente por arquivo."), false);
    y += 3;
    texto(QStringLiteral("ppLabelLayout5"), QStringLiteral("Estrutura lógica do arquivo."), true);
    static const char* const linhas[20][2] = {
        {"Data", "Data da Venda"},
        {"Numérico", "Pedido"},
        {"Numérico", "Valor Venda"},
        {"Numérico", "Código do Cliente"},
        {"Alfa-Numérico", "Nome Fantasia do Cliente"},
        {"Numérico", "Código do Produto"},
        {"Alfa-Numérico", "Descrição do Produto"},
        {"Numérico", "Peso"},
        {"Numérico", "Venda"},
        {"Numérico", "Tabela"},
        {"Numérico", "Venda Bruta"},
        {"Numérico", "Comissão"},
        {"Alfa-Numérico", "Número do Título"},
        {"Numérico", "Valor Titulo"},
        {"Data", "Data da Baixa"},
        {"Numérico", "Percentual"},
        {"Numérico", "Valor da Comissão"},
        {"Numérico", "Valor Debitado"},
        {"Numérico", "Base de Desconto"},
        {"Data", "Data Liquidação"},
    };
    const double x0 = 10, wPos = 22, wTipo = 40, wDesc = 90, rh = 5.5;
    const double wTab = wPos + wTipo + wDesc;
    auto celula = [&](const QString& nome, const QString& t, double x, double w, bool bold, HAlign a) {
        label(det, nome, t, x + 1.5, y + 0.8, w - 3, rh - 1.2, 9, bold, a);
    };
    auto grade = [&](const QString& nome) {
        auto* s = det.add<Shape>(nome);
        s->setGeometry(x0, y, wTab, rh);
        s->weight = 0.5;
        for (double x : {x0 + wPos, x0 + wPos + wTipo}) {
            auto* l = det.add<Line>(nome + QStringLiteral("_") + QString::number(x));
            l->setGeometry(x, y, 0.5, rh);
            l->position = Line::Position::Left;
            l->weight = 0.5;
        }
    };
    grade(QStringLiteral("ppShapeLayoutTitulos"));
    faixa(det, QStringLiteral("ppShapeLayoutFundo"), x0 + 0.3, y + 0.3, wTab - 0.6, rh - 0.6);
    celula(QStringLiteral("ppLabelPosicao"), QStringLiteral("Posição"), x0, wPos, true, HAlign::Center);
    celula(QStringLiteral("ppLabelTipo"), QStringLiteral("Tipo"), x0 + wPos, wTipo, true, HAlign::Left);
    celula(QStringLiteral("ppLabelDescricao"), QStringLiteral("Descrição"), x0 + wPos + wTipo, wDesc, true, HAlign::Left);
    y += rh;
    for (int i = 0; i < 20; ++i) {
        const QString n = QString::number(i + 1);
        grade(QStringLiteral("ppShapeLayout") + n);
        celula(QStringLiteral("ppLabelPosicao") + n, n, x0, wPos, false, HAlign::Center);
        celula(QStringLiteral("ppLabelTipo") + n, QString::fromUtf8(linhas[i][0]), x0 + wPos, wTipo, false, HAlign::Left);
        celula(QStringLiteral("ppLabelDescricao") + n, QString::fromUtf8(linhas[i][1]), x0 + wPos + wTipo, wDesc, false,
               HAlign::Left);
        y += rh;
    }
    det.height = y + 2;
}

} // namespace vargo::commission
