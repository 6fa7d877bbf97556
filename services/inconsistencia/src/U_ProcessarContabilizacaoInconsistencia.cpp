#include "vargo/inconsistencia/U_ProcessarContabilizacaoInconsistencia.h"

#include "vargo/report/datasetpipeline.h"

#include "vargo/db/query.h"
#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"
#include "vargo/forms/speed_button.h"
#include "vargo/report/report.h"
#include "vargo/services/consultas.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayoutItem>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using vargo::report::HAlign;

namespace {

struct Coluna {
    const char* titulo;
    const char* campo;
    int largura; // pixels; 0 = the rest of the grid
};

constexpr Coluna kColunas[] = {
    {QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Empresa"), "CODIGO_EMPRESA", 76},
    {QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Data"), "DATA", 74},
    {QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Chave"), "CHAVE", 69},
    {QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Espécie"), "ESPECIE", 126},
    {QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Documento"), "DOCUMENTO", 146},
    {QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Descrição"), "DESCRICAO", 0},
};

constexpr int kDescricao = static_cast<int>(std::size(kColunas)) - 1;

// The grid's rows as display texts, read once per show (the table is small
// and does not change while the window is open).
class GradeModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void carrega(vargo::db::DataSet& ds)
    {
        beginResetModel();
        m_linhas.clear();
        if (ds.isActive()) {
            std::vector<vargo::db::Field*> campos;
            for (const Coluna& c : kColunas)
                campos.push_back(ds.findField(QString::fromUtf8(c.campo)));
            for (ds.first(); !ds.eof(); ds.next()) {
                QStringList linha;
                for (auto* f : campos)
                    linha << (f ? f->displayText() : QString());
                m_linhas.push_back(linha);
            }
            ds.first();
        }
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_linhas.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(std::size(kColunas));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        const QString& texto = m_linhas[static_cast<size_t>(index.row())].at(index.column());
        // The description whole in its tool tip as well (it may run long).
        if (role == Qt::ToolTipRole)
            return index.column() == kDescricao && !texto.isEmpty() ? QVariant(texto) : QVariant();
        return texto;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return TF_ProcessarContabilizacaoInconsistencia::tr(kColunas[section].titulo);
        if (role == Qt::UserRole)
            return QString::fromUtf8(kColunas[section].campo);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

private:
    std::vector<QStringList> m_linhas;
};

// Item helpers for the layout below (positions in mm from the band's corner).
vargo::report::Label* rotulo(vargo::report::Band& b, const QString& nome, const QString& texto, double l, double t, double w,
                             double h, double pt, bool bold = false, bool italic = false, HAlign a = HAlign::Left)
{
    auto* x = b.addLabel(nome, texto, l, t, w, h);
    x->font.pointSize = pt;
    x->font.bold = bold;
    x->font.italic = italic;
    x->alignment = a;
    return x;
}

void linha(vargo::report::Band& b, const QString& nome, double l, double t, double w, double h)
{
    auto* x = b.add<vargo::report::Line>(nome);
    x->setGeometry(l, t, w, h);
    x->position = vargo::report::Line::Position::Top;
    x->weight = 0.75;
}

void campo(vargo::report::Band& b, const QString& f, double l, double w, HAlign a)
{
    auto* x = b.addField(QStringLiteral("ppDB") + f, f, l, 0, w, 3.704);
    x->font.pointSize = 8;
    x->alignment = a;
}

// Page header: title, company and period lines, column titles.
void montaCabecalho(vargo::report::Report& r)
{
    auto& cab = r.pageHeader(QStringLiteral("ppHeaderBand1"), 38.1);
    rotulo(cab, QStringLiteral("ppLabel1"), QStringLiteral("Relação Inconsistências Contabilização"), 99.748, 11.377, 97.102,
           5.821, 14, true, false, HAlign::Right);
    linha(cab, QStringLiteral("ppLine1"), 0.265, 18.256, 202.142, 1.058);
    rotulo(cab, QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), 0.794, 20.638, 14.023, 3.969, 9, false, true);
    rotulo(cab, QStringLiteral("pplbEmpresa"), QStringLiteral("-"), 15.610, 20.638, 113.242, 3.969, 9, false, true);
    rotulo(cab, QStringLiteral("ppLabel3"), QStringLiteral("Período:"), 2.117, 25.4, 12.7, 3.969, 9, false, true);
    rotulo(cab, QStringLiteral("pplbPeriodo"), QStringLiteral("-"), 15.610, 25.4, 67.733, 3.969, 9, false, true);
    linha(cab, QStringLiteral("ppLine2"), 0, 32.808, 202.142, 0.265);
    rotulo(cab, QStringLiteral("ppLabel4"), QStringLiteral("Empresa"), 0.794, 33.338, 11.113, 3.704, 8);
    rotulo(cab, QStringLiteral("ppLabel5"), QStringLiteral("Data"), 13.229, 33.338, 5.821, 3.704, 8);
    rotulo(cab, QStringLiteral("ppLabel6"), QStringLiteral("Chave"), 40.217, 33.338, 8.202, 3.704, 8);
    rotulo(cab, QStringLiteral("ppLabel7"), QStringLiteral("Espécie"), 49.477, 33.338, 10.054, 3.704, 8);
    rotulo(cab, QStringLiteral("ppLabel8"), QStringLiteral("Documento"), 86.519, 33.338, 14.288, 3.704, 8);
    rotulo(cab, QStringLiteral("ppLabel9"), QStringLiteral("Descrição"), 107.95, 33.338, 12.965, 3.704, 8);
    linha(cab, QStringLiteral("ppLine3"), 0, 37.306, 202.142, 0.265);
}

// Detail: one inconsistency per row, its description whole.
void montaDetalhe(vargo::report::Report& r)
{
    auto& det = r.detail(QStringLiteral("ppDetailBand1"), 3.704);
    campo(det, QStringLiteral("CODIGO_EMPRESA"), 0.529, 11.113, HAlign::Right);
    campo(det, QStringLiteral("DATA"), 13.229, 16.933, HAlign::Left);
    campo(det, QStringLiteral("CHAVE"), 30.956, 17.463, HAlign::Right);
    campo(det, QStringLiteral("ESPECIE"), 49.213, 35.983, HAlign::Left);
    campo(det, QStringLiteral("DOCUMENTO"), 86.519, 20.638, HAlign::Left);
    auto* descr = det.add<vargo::report::Memo>(QStringLiteral("ppDBMemo1"));
    descr->field = QStringLiteral("DESCRICAO_ERRO");
    descr->setGeometry(107.95, 0, 85.461, 3.704);
    descr->font.pointSize = 8;
}

// Page footer: issuer, print date and page number.
void montaRodape(vargo::report::Report& r)
{
    auto& rod = r.pageFooter(QStringLiteral("ppFooterBand1"), 5.027);
    linha(rod, QStringLiteral("ppLine4"), 0, 0, 202.142, 1.058);
    rotulo(rod, QStringLiteral("ppLabel10"), QStringLiteral("Vargo - Sistemas Corporativos - RB"), 0, 0.529, 52.652, 3.969,
           9);
    rotulo(rod, QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), 138.377, 0.529, 14.5, 3.969, 9);
    auto* data = rod.add<vargo::report::SystemText>(QStringLiteral("ppSystemVariable1"));
    data->what = vargo::report::SystemText::What::PrintDate;
    data->setGeometry(153.723, 0.529, 16.404, 3.969);
    data->font.pointSize = 9;
    rotulo(rod, QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), 178.859, 0.529, 8.5, 3.969, 9);
    auto* pagina = rod.add<vargo::report::SystemText>(QStringLiteral("ppSystemVariable2"));
    pagina->what = vargo::report::SystemText::What::PageNumber;
    pagina->setGeometry(194.998, 0.529, 1.852, 3.969);
    pagina->font.pointSize = 9;
    pagina->alignment = HAlign::Right;
}

} // namespace

struct TF_ProcessarContabilizacaoInconsistencia::Private {
    std::unique_ptr<vargo::db::Query> query;
    std::unique_ptr<vargo::report::DataSetPipeline> pipeline; // Q_Relatorio
    std::unique_ptr<vargo::report::Report> report;
    GradeModel* model = nullptr;
};

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(tr("Inconsistências Contábeis"));
    setBorder(true, true, true);
    resize(885, 560);

    montaBotoes();
    createQuery();
    montaCorpo();
    montaRelatorio();

    // FormCreate.
    sEmpresaContabil = vargo::services::RetornaNomeEmpresa(vargo::services::RetornaEmpresaAtual().toDouble());
    const QString de = vargo::DateToStr(vargo::services::RetornaDataServidor());
    const QString ate = vargo::DateToStr(vargo::services::RetornaDataServidor());
    sPeriodoContabil = de + QStringLiteral(" a ") + ate;

    Q_Inconsistencia->open();
    AtualizaGrade();
}

void TF_ProcessarContabilizacaoInconsistencia::montaBotoes()
{
    ToolButton1 = addToolDivider(QStringLiteral("ToolButton1"));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), tr("&Imprime"), tr("Imprimir o relatório"), 1);
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
}

void TF_ProcessarContabilizacaoInconsistencia::createQuery()
{
    d->query = std::make_unique<vargo::db::Query>(vargo::db::kLibraryDatabase);
    Q_Inconsistencia = d->query.get();
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->sql().setLines({
        QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from vargo_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie"),
        QStringLiteral(" "),
    });
}

// cxGrid1 and its footer.
void TF_ProcessarContabilizacaoInconsistencia::montaCorpo()
{
    auto* corpo = new QWidget(this);
    auto* vbox = new QVBoxLayout(corpo);
    vbox->setContentsMargins(0, 0, 0, 0);
    vbox->setSpacing(0);
    montaGrade(corpo);
    vbox->addWidget(cxGrid1, 1);
    vbox->addWidget(montaRodapeGrade(corpo));
    // The grid fills the client area below the tool bar: the base's filler
    // below the tool bar goes.
    for (int i = bodyLayout()->count() - 1; i >= 0; --i)
        if (bodyLayout()->itemAt(i)->spacerItem())
            delete bodyLayout()->takeAt(i);
    bodyLayout()->addWidget(corpo, 1);
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, cxGrid1Rodape, [this](int i, int, int w) {
        if (i == 0)
            cxGrid1Rodape->setFixedWidth(w);
        if (i == kDescricao) // the wrapped descriptions take new heights
            cxGrid1->resizeRowsToContents();
    });
}

void TF_ProcessarContabilizacaoInconsistencia::montaGrade(QWidget* corpo)
{
    cxGrid1 = new QTableView(corpo);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    d->model = new GradeModel(cxGrid1);
    cxGrid1->setModel(d->model);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->setWordWrap(true);
    cxGrid1->setTextElideMode(Qt::ElideRight);
    cxGrid1->setStyleSheet(QStringLiteral("QTableView { gridline-color: #c5d5ea; alternate-background-color: #eef3fa; }"
                                          "QHeaderView::section { background: #dfe9f5; border: 1px solid #a5bfe1; }"));
    cxGrid1->setAlternatingRowColors(true);
    for (int i = 0; i < static_cast<int>(std::size(kColunas)); ++i)
        if (kColunas[i].largura > 0)
            cxGrid1->setColumnWidth(i, kColunas[i].largura);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
}

// The grid's footer: the row count under the first column.
QWidget* TF_ProcessarContabilizacaoInconsistencia::montaRodapeGrade(QWidget* corpo)
{
    auto* rodape = new QWidget(corpo);
    rodape->setObjectName(QStringLiteral("cxGrid1Footer"));
    rodape->setStyleSheet(QStringLiteral("#cxGrid1Footer { background: #dfe9f5; border-top: 1px solid #a5bfe1; }"));
    auto* hbox = new QHBoxLayout(rodape);
    hbox->setContentsMargins(0, 2, 0, 2);
    cxGrid1Rodape = new QLabel(rodape);
    cxGrid1Rodape->setObjectName(QStringLiteral("cxGrid1Rodape"));
    cxGrid1Rodape->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxGrid1Rodape->setFixedWidth(kColunas[0].largura);
    hbox->addWidget(cxGrid1Rodape);
    hbox->addStretch(1);
    return rodape;
}

// Relatorio: A4 portrait, one detail band per row, no groups.
void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio()
{
    d->pipeline = std::make_unique<vargo::report::DataSetPipeline>(*Q_Inconsistencia, QStringLiteral("Q_Relatorio"));
    d->report = std::make_unique<vargo::report::Report>(QStringLiteral("Relatorio"));
    Relatorio = d->report.get();
    Relatorio->setPipeline(d->pipeline.get());
    auto& ps = Relatorio->pageSetup;
    ps.paper = vargo::report::PageSetup::Paper::Custom;
    ps.customWidth = 210.079;
    ps.customHeight = 296.863;
    ps.marginTop = 6.35;
    ps.marginLeft = 6.35;
    ps.marginRight = 6.35;
    ps.marginBottom = 19.05;
    Relatorio->deviceType = vargo::report::DeviceType::Screen;
    Relatorio->beforePrint = [this] { RelatorioBeforePrint(nullptr); };

    montaCabecalho(*Relatorio);
    montaDetalhe(*Relatorio);
    montaRodape(*Relatorio);
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The report and its pipeline go before the query they read.
    d->report.reset();
    d->pipeline.reset();
}

QString TF_ProcessarContabilizacaoInconsistencia::TextoTotal(int linhas)
{
    return QStringLiteral("Total:") + vargo::FormatFloat(QStringLiteral(",0"), static_cast<double>(linhas));
}

void TF_ProcessarContabilizacaoInconsistencia::AtualizaGrade()
{
    d->model->carrega(*Q_Inconsistencia);
    cxGrid1Rodape->setText(TextoTotal(d->model->rowCount()));
    // Each column at least as wide as its values (the design widths are the
    // least); the description takes the rest and wraps, its rows as tall as
    // their text.
    for (int i = 0; i < kDescricao; ++i) {
        cxGrid1->resizeColumnToContents(i);
        cxGrid1->setColumnWidth(i, std::max(cxGrid1->columnWidth(i), kColunas[i].largura));
    }
    cxGrid1->resizeRowsToContents();
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // The caller reopened the query after creation: show what it holds now.
    AtualizaGrade();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    Relatorio->deviceType = vargo::report::DeviceType::Printer;
    Relatorio->showPrintDialog = true;
    Relatorio->print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*)
{
    if (auto* l = Relatorio->find<vargo::report::Label>(QStringLiteral("pplbEmpresa")))
        l->text = sEmpresaContabil;
    if (auto* l = Relatorio->find<vargo::report::Label>(QStringLiteral("pplbPeriodo")))
        l->text = sPeriodoContabil;
}
