#include "vargo/commission/U_RComissoesLiquidacaoNovo.h"

#include "vargo/lookup/C_PesquisaGlobal5.h"
#include "vargo/commission/exportacao_comissoes.h"
#include "vargo/commission/preview.h"
#include "vargo/format/datetime.h"
#include "vargo/forms/date_box.h"
#include "vargo/forms/numedit.h"
#include "vargo/forms/speed_button.h"
#include "vargo/io/file_name.h"
#include "vargo/services/consultas.h"
#include "vargo/ui/abort.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QLocale>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using vargo::lookup::F_PesquisaGlobal5;
using vargo::lookup::TF_PesquisaGlobal5;

namespace vargo::commission {

QPointer<TF_RComissoesLiquidacaoNovo> F_RComissoesLiquidacaoNovo;

namespace {

const char* const kSqlEmpresa = R"SQL(SELECT 0 "Código", /*PRG#8342*/
       '<Todas>' "Razão Social"
  FROM DUAL
UNION ALL
SELECT *   FROM(
      SELECT codigo_empresa "Código",
             codigo_empresa || ' - ' || razao_social "Razão Social"
        FROM vargo_fis.empresa
       WHERE codigo_empresa IN (SELECT codigo_empresa
                                  FROM vargo.empresas_permitidas)
  ) ORDER BY "Razão Social")SQL";

const char* const kSqlPesquisaEquipe = R"SQL( select e.codigo_equipe_venda "Código", e.Descricao "Descricao"
   from vargo_ven.equipe_venda e ,
        vargo_ven.equipe_venda_usuario eu
  where e.id_equipe_venda = eu.id_equipe_venda
    and eu.username = user)SQL";

const char* const kSqlVerificaEquipe = R"SQL( select e.id_equipe_venda
      , e.Descricao
   from vargo_ven.equipe_venda e ,
        vargo_ven.equipe_venda_usuario eu
  where e.id_equipe_venda = eu.id_equipe_venda
    and e.codigo_equipe_venda = :codigo_equipe_venda
    and eu.username = user)SQL";

// The agent queries after their column list.
const char* const kSqlAgenteCorpo = R"SQL(  FROM VARGO_VEN.V_ENTIDADE           E,
       VARGO_FIN.REPRESENTANTE        R,
       VARGO_VEN.EQUIPE_VENDA_MEMBRO  EVM,
       VARGO_VEN.EQUIPE_VENDA         EV,
       (SELECT DISTINCT EVU.ID_EQUIPE_VENDA,
               EVU.USERNAME,
               EVU.VISUALIZA_PEDIDO_EQUIPE,
               F.ID_ENTIDADE
          FROM VARGO_VEN.EQUIPE_VENDA_USUARIO EVU,
               VARGO_RH.FUNCIONARIO F
         WHERE F.USERNAME = EVU.USERNAME
           AND F.USERNAME = TRIM(USER)) EU
 WHERE E.ID_ENTIDADE = R.ID_ENTIDADE
   AND R.CODIGO_REPRESENTANTE = EVM.CODIGO_REPRESENTANTE
   AND EVM.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA
   AND EV.ID_EQUIPE_VENDA  = EU.ID_EQUIPE_VENDA
   AND ((EU.VISUALIZA_PEDIDO_EQUIPE = 1) OR
        (EU.VISUALIZA_PEDIDO_EQUIPE = 0 AND R.ID_ENTIDADE = EU.ID_ENTIDADE)))SQL";

// Shown through TF_RComissoesLiquidacaoNovo::tr.
const char* const kMsgRelogio = QT_TRANSLATE_NOOP("vargo::commission::TF_RComissoesLiquidacaoNovo",
                                                  "Data/hora do servidor é muito diferente do computador local.");
const char* const kMsgAgente = QT_TRANSLATE_NOOP("vargo::commission::TF_RComissoesLiquidacaoNovo",
                                                 "Agente não encontrado! Verifique se o código foi digitado corretamente!");
const char* const kMsgAliquota
    = QT_TRANSLATE_NOOP("vargo::commission::TF_RComissoesLiquidacaoNovo", "A aliquota não pode ser menor que zero!");
const char* const kMsgDatas
    = QT_TRANSLATE_NOOP("vargo::commission::TF_RComissoesLiquidacaoNovo", "A Data inicial não pode ser maior que a final!");
const char* const kMsgSemDados
    = QT_TRANSLATE_NOOP("vargo::commission::TF_RComissoesLiquidacaoNovo", "Não há dados para a Impressão do Relatório!");

QStringList linhas(const char* text)
{
    return QString::fromUtf8(text).split(u'\n');
}

// Text as an SQL string literal: enclosed in single quotes, quotes doubled.
QString literal(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// The progress of a report run on screen: a dialog over the window with the
// rows done and a Cancel button, shown once the run has lasted `atraso` ms.
// Cancel ends the run with the silent abort before any page is shown or
// printed. Lives for one run; puts the window's hook back afterwards.
class ProgressoRelatorio {
public:
    ProgressoRelatorio(QWidget* janela, std::function<void(int, int)>& gancho, int atraso)
        : m_janela(janela), m_gancho(gancho), m_anterior(gancho), m_atraso(atraso)
    {
        m_relogio.start();
        m_gancho = [this](int feitas, int total) { passo(feitas, total); };
    }
    ~ProgressoRelatorio()
    {
        m_gancho = m_anterior;
        delete m_dialogo;
    }
    ProgressoRelatorio(const ProgressoRelatorio&) = delete;
    ProgressoRelatorio& operator=(const ProgressoRelatorio&) = delete;

private:
    void passo(int feitas, int total)
    {
        if (!m_dialogo) {
            if (m_relogio.elapsed() < m_atraso)
                return;
            m_dialogo = new QProgressDialog(m_janela);
            m_dialogo->setObjectName(QStringLiteral("ProgressoRelatorio"));
            m_dialogo->setWindowTitle(m_janela->windowTitle());
            m_dialogo->setWindowModality(Qt::WindowModal);
            m_dialogo->setAutoReset(false);
            m_dialogo->setAutoClose(false);
            m_dialogo->setMinimumDuration(0);
            m_dialogo->setMinimumWidth(360);
            m_dialogo->setCancelButtonText(
                QCoreApplication::translate("vargo::commission::TF_RComissoesLiquidacaoNovo", "Cancelar"));
            m_passo.invalidate();
        } else if (m_passo.isValid() && m_passo.elapsed() < 50 && feitas < total) {
            return; // the screen gets a new figure some 20 times a second
        }
        m_passo.start();
        m_dialogo->setMaximum(std::max(total, 1));
        m_dialogo->setValue(std::min(feitas, std::max(total, 1)));
        m_dialogo->setLabelText(QCoreApplication::translate("vargo::commission::TF_RComissoesLiquidacaoNovo",
                                                            "Gerando o relatório: %1 de %2 linhas")
                                    .arg(QLocale().toString(feitas), QLocale().toString(total)));
        if (!m_dialogo->isVisible())
            m_dialogo->show();
        QCoreApplication::processEvents();
        if (m_dialogo->wasCanceled())
            vargo::ui::Abort();
        // The last row: the pages show next, without the dialog over them
        // (a later run of the same report, a print from the preview, shows
        // it again).
        if (feitas >= total)
            m_dialogo->hide();
    }

    QWidget* m_janela;
    std::function<void(int, int)>& m_gancho;
    std::function<void(int, int)> m_anterior;
    int m_atraso;
    QElapsedTimer m_relogio;
    QElapsedTimer m_passo;
    QPointer<QProgressDialog> m_dialogo;
};

QLabel* rotulo(const QString& texto, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f2f5f;"));
    return l;
}

} // namespace

bool relogioServidorAceito(double servidor, double local)
{
    return !(servidor - 0.125 > local || servidor + 0.125 < local);
}

// ---- radio group ------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(caption, this);
    outer->addWidget(box);
    auto* lay = new QVBoxLayout(box);
    lay->setSpacing(2);
    for (const QString& item : items) {
        auto* b = new QRadioButton(item, box);
        lay->addWidget(b);
        m_buttons << b;
    }
    SetItemIndex(0);
}

int TRadioGroup::ItemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return i;
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QRadioButton* b = m_buttons.value(index))
        b->setChecked(true);
}

// ---- window ------------------------------------------------------------------------

TF_RComissoesLiquidacaoNovo::TF_RComissoesLiquidacaoNovo(QWidget* parent)
    : forms::TF_Print_Form5(parent), m_relatorios(std::make_unique<RelatorioComissoes>())
{
    setObjectName(QStringLiteral("F_RComissoesLiquidacaoNovo"));
    setWindowTitle(tr("Comissões por Liquidação"));
    Q_Empresa.setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa.sql().setLines(linhas(kSqlEmpresa));
    montaTela();

    Mensagem = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        QMessageBox box(icon, windowTitle(), text, buttons, this);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    Pesquisa = [this](const QString& sql, int result, int field, int op, int estilo, const QString& order) {
        const auto style = static_cast<pgStyle>(estilo);
        if (F_PesquisaGlobal5)
            return F_PesquisaGlobal5->Open(sql, result, field, op, style, order);
        // Outside the library (a host running the module directly) there is
        // no global dialog: use a short-lived one.
        TF_PesquisaGlobal5 dlg(this);
        return dlg.Open(sql, result, field, op, style, order);
    };
    EscolheArquivo = [this](const QString& proposto) {
        QFileDialog SaveDialog1(this, QString(), QDir::homePath(), tr("Arquivos Texto (*.txt)"));
        SaveDialog1.setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1.setDefaultSuffix(QStringLiteral("TXT"));
        // The initial folder is the user's home folder: the drive root of
        // the original system has no counterpart here.
        SaveDialog1.selectFile(proposto);
        if (SaveDialog1.exec() != QDialog::Accepted || SaveDialog1.selectedFiles().isEmpty())
            return QString();
        return SaveDialog1.selectedFiles().first();
    };
    ExibeRelatorio = [this](report::Report& r) { ExibeRelatorioNaTela(this, r); };
    ImprimeRelatorio = [](report::Report& r) {
        r.deviceType = report::DeviceType::Printer;
        r.showPrintDialog = true;
        r.print();
    };
}

TF_RComissoesLiquidacaoNovo::~TF_RComissoesLiquidacaoNovo() = default;

void TF_RComissoesLiquidacaoNovo::montaTela()
{
    montaBotoes();

    auto* corpo = new QWidget(this);
    auto* grid = new QGridLayout(corpo);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    int row = 0;
    row = montaEmpresa(grid, row);
    row = montaEquipe(grid, row);
    row = montaAgente(grid, row);
    row = montaPeriodo(grid, row);
    row = montaAliquota(grid, row);
    row = montaOpcoes(grid, row);
    row = montaProgresso(grid, row);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);

    // The filters take the body below the tool bar (in place of the base
    // window's filler).
    QVBoxLayout* corpoJanela = bodyLayout();
    if (QLayoutItem* item = corpoJanela->itemAt(corpoJanela->count() - 1); item && item->spacerItem()) {
        corpoJanela->removeItem(item);
        delete item;
    }
    corpoJanela->addWidget(corpo, 1);
    setFixedSize(560, 350);

    setInitialState();
}

// Tool bar: export shown, send hidden, the layout and data buttons added.
void TF_RComissoesLiquidacaoNovo::montaBotoes()
{
    B_Exportar->setVisible(true);
    B_Exportar->OnClick = [this](QObject* s) { B_ExportarClick(s); };
    B_Envia->setVisible(false);
    b_layout_arquivo = addToolButton(QStringLiteral("b_layout_arquivo"), tr("&Lay-Out"), tr("Imprimir o relatório"), 1);
    b_layout_arquivo->OnClick = [this](QObject* s) { b_layout_arquivoClick(s); };
    // Glyph 2: the export arrow of B_Exportar.
    b_exportar_dados = addToolButton(QStringLiteral("b_exportar_dados"), tr("&Dados"),
                                     tr("Exportar os dados do relatório (planilha, CSV ou PDF)"), 2);
    b_exportar_dados->OnClick = [this](QObject* s) { b_exportar_dadosClick(s); };
}

int TF_RComissoesLiquidacaoNovo::montaEmpresa(QGridLayout* grid, int row)
{
    QWidget* corpo = grid->parentWidget();
    grid->addWidget(rotulo(tr("Empresa"), corpo), row, 0);
    DBLookupComboBox1 = new QComboBox(corpo);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    grid->addWidget(DBLookupComboBox1, row++, 1, 1, 3);
    return row;
}

int TF_RComissoesLiquidacaoNovo::montaEquipe(QGridLayout* grid, int row)
{
    QWidget* corpo = grid->parentWidget();
    grid->addWidget(rotulo(tr("Equipe de Venda"), corpo), row, 0);
    edtEquipeVenda = new QLineEdit(corpo);
    edtEquipeVenda->setObjectName(QStringLiteral("edtEquipeVenda"));
    edtEquipeVenda->setFixedWidth(80);
    edtEquipeVenda->installEventFilter(this);
    grid->addWidget(edtEquipeVenda, row, 1);
    btnEquipeVenda = new forms::TSpeedButton(corpo);
    btnEquipeVenda->setObjectName(QStringLiteral("btnEquipeVenda"));
    btnEquipeVenda->setText(QStringLiteral("..."));
    btnEquipeVenda->setToolTip(tr("Pesquisa Equipes de Venda"));
    btnEquipeVenda->setFixedSize(26, 22);
    btnEquipeVenda->OnClick = [this](QObject* s) { btnEquipeVendaClick(s); };
    grid->addWidget(btnEquipeVenda, row, 2);
    txtEquipeVenda = new QLabel(corpo);
    txtEquipeVenda->setObjectName(QStringLiteral("txtEquipeVenda"));
    grid->addWidget(txtEquipeVenda, row++, 3);
    return row;
}

int TF_RComissoesLiquidacaoNovo::montaAgente(QGridLayout* grid, int row)
{
    QWidget* corpo = grid->parentWidget();
    grid->addWidget(rotulo(tr("Agente de Vendas"), corpo), row, 0);
    edtAgenteVenda = new forms::TNumEdit(corpo);
    edtAgenteVenda->setObjectName(QStringLiteral("edtAgenteVenda"));
    edtAgenteVenda->SetDecimals(0);
    edtAgenteVenda->SetShowSeparator(false);
    edtAgenteVenda->setFixedWidth(80);
    edtAgenteVenda->OnExit = [this](QObject* s) { edtAgenteVendaExit(s); };
    edtAgenteVenda->OnKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) { edtAgenteVendaKeyDown(s, k, m); };
    grid->addWidget(edtAgenteVenda, row, 1);
    btnAgenteVenda = new forms::TSpeedButton(corpo);
    btnAgenteVenda->setObjectName(QStringLiteral("btnAgenteVenda"));
    btnAgenteVenda->setText(QStringLiteral("..."));
    btnAgenteVenda->setToolTip(tr("Pesquisa Pecuaristas"));
    btnAgenteVenda->setFixedSize(26, 22);
    btnAgenteVenda->OnClick = [this](QObject* s) { btnAgenteVendaClick(s); };
    grid->addWidget(btnAgenteVenda, row, 2);
    txtAgenteVenda = new QLabel(corpo);
    txtAgenteVenda->setObjectName(QStringLiteral("txtAgenteVenda"));
    grid->addWidget(txtAgenteVenda, row++, 3);
    return row;
}

int TF_RComissoesLiquidacaoNovo::montaPeriodo(QGridLayout* grid, int row)
{
    QWidget* corpo = grid->parentWidget();
    grid->addWidget(rotulo(tr("Período"), corpo), row, 0);
    auto* periodo = new QHBoxLayout;
    auto data = [&](const QString& nome) {
        auto* e = new QDateEdit(corpo);
        e->setObjectName(nome);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        e->setFixedWidth(110);
        vargo::forms::selectSectionOnClick(e);
        return e;
    };
    cxDateEdit1 = data(QStringLiteral("cxDateEdit1"));
    cxDateEdit2 = data(QStringLiteral("cxDateEdit2"));
    periodo->addWidget(cxDateEdit1);
    periodo->addWidget(new QLabel(tr("a"), corpo));
    periodo->addWidget(cxDateEdit2);
    periodo->addStretch();
    grid->addLayout(periodo, row++, 1, 1, 3);
    return row;
}

int TF_RComissoesLiquidacaoNovo::montaAliquota(QGridLayout* grid, int row)
{
    QWidget* corpo = grid->parentWidget();
    grid->addWidget(rotulo(tr("Aliquota (%)"), corpo), row, 0);
    NumEdit2 = new forms::TNumEdit(corpo);
    NumEdit2->setObjectName(QStringLiteral("NumEdit2"));
    NumEdit2->SetDecimals(2);
    NumEdit2->SetShowSeparator(true);
    NumEdit2->setFixedWidth(80);
    NumEdit2->OnExit = [this](QObject* s) { NumEdit2Exit(s); };
    grid->addWidget(NumEdit2, row, 1);
    lbAliquota = new QLabel(corpo);
    lbAliquota->setObjectName(QStringLiteral("lbAliquota"));
    grid->addWidget(lbAliquota, row++, 2, 1, 2);
    return row;
}

// Print option, grouping and the page break per agent.
int TF_RComissoesLiquidacaoNovo::montaOpcoes(QGridLayout* grid, int row)
{
    QWidget* corpo = grid->parentWidget();
    auto* opcoes = new QHBoxLayout;
    rgOpcaoImpressao = new TRadioGroup(tr("Opção de Impressão"), {tr("Analítico"), tr("Sintético")}, corpo);
    rgOpcaoImpressao->setObjectName(QStringLiteral("rgOpcaoImpressao"));
    rgAgrupamento = new TRadioGroup(tr("Agrupamento"), {tr("Agente de Vendas"), tr("Equipe e Agente de Vendas")}, corpo);
    rgAgrupamento->setObjectName(QStringLiteral("rgAgrupamento"));
    opcoes->addWidget(rgOpcaoImpressao);
    opcoes->addWidget(rgAgrupamento, 1);
    grid->addLayout(opcoes, row++, 0, 1, 4);

    ckbQuebrarPaginaAgenteVenda = new QCheckBox(tr("Quebrar Página por Agente de Vendas"), corpo);
    ckbQuebrarPaginaAgenteVenda->setObjectName(QStringLiteral("ckbQuebrarPaginaAgenteVenda"));
    grid->addWidget(ckbQuebrarPaginaAgenteVenda, row++, 0, 1, 4);
    return row;
}

// The progress caption and bar, hidden until a run.
int TF_RComissoesLiquidacaoNovo::montaProgresso(QGridLayout* grid, int row)
{
    QWidget* corpo = grid->parentWidget();
    LbGauge = new QLabel(tr("Imprimindo Comissões"), corpo);
    LbGauge->setObjectName(QStringLiteral("LbGauge"));
    LbGauge->setVisible(false);
    grid->addWidget(LbGauge, row++, 0, 1, 4);
    Gauge1 = new QProgressBar(corpo);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setVisible(false);
    grid->addWidget(Gauge1, row++, 0, 1, 4);
    return row;
}

// Initial state (FormShow sets the dates and lists again on every show).
void TF_RComissoesLiquidacaoNovo::setInitialState()
{
    edtEquipeVenda->setText(QStringLiteral("0"));
    txtEquipeVenda->setText(tr("<Todas>"));
    edtAgenteVenda->SetValue(0);
    txtAgenteVenda->setText(tr("<Todos>"));
    NumEdit2->SetValue(0);
    lbAliquota->setText(tr("<Todos>"));
    mesAnterior();
}

// The period a clerk asks for most: the last closed month (today to today
// never has a settlement to report).
void TF_RComissoesLiquidacaoNovo::mesAnterior()
{
    const vargo::forms::DateRange mes = vargo::forms::previousMonth(QDate::currentDate());
    cxDateEdit1->setDate(mes.first);
    cxDateEdit2->setDate(mes.last);
}

// ---- entry ----------------------------------------------------------------------------

void TF_RComissoesLiquidacaoNovo::Executa(TF_RComissoesLiquidacaoNovo* janela, bool Modal)
{
    if (!Modal) {
        // Closing only hides it; it lives until the library releases it.
        janela->show();
        return;
    }
    std::unique_ptr<TF_RComissoesLiquidacaoNovo> dono(janela); // freed afterwards, whatever happens
    const double servidor = vargo::services::RetornaDataServidor();
    const double local = vargo::toTDateTime(QDateTime::currentDateTime());
    if (!relogioServidorAceito(servidor, local)) {
        janela->Mensagem(QMessageBox::Warning, tr(kMsgRelogio), QMessageBox::Ok);
        return;
    }
    janela->exec();
}

// ---- show --------------------------------------------------------------------------------

void TF_RComissoesLiquidacaoNovo::FormShow(QObject* Sender)
{
    TF_Print_Form5::FormShow(Sender);
    Q_Empresa.close();
    Q_Empresa.open();
    DBLookupComboBox1->clear();
    for (Q_Empresa.first(); !Q_Empresa.eof(); Q_Empresa.next())
        DBLookupComboBox1->addItem(Q_Empresa.field(1).asString(), Q_Empresa.field(0).asFloat());
    const QVariant atual = vargo::services::RetornaEmpresaAtual();
    const int i = DBLookupComboBox1->findData(atual.isNull() ? 0.0 : atual.toDouble());
    DBLookupComboBox1->setCurrentIndex(i);
    mesAnterior();
    FIDEquipeVenda = 0;
    m_relatorios->calculo.inicioJanela();
}

double TF_RComissoesLiquidacaoNovo::empresaSelecionada() const
{
    const QVariant v = DBLookupComboBox1->currentData();
    return v.isValid() ? v.toDouble() : 0.0;
}

FiltrosComissao TF_RComissoesLiquidacaoNovo::filtros() const
{
    FiltrosComissao f;
    f.empresa = empresaSelecionada();
    f.agente = static_cast<double>(edtAgenteVenda->Value());
    f.dataInicial = vargo::toTDateTime(cxDateEdit1->date());
    f.dataFinal = vargo::toTDateTime(cxDateEdit2->date());
    f.comissao = static_cast<double>(NumEdit2->Value());
    f.idEquipeVenda = FIDEquipeVenda;
    f.agrupamento = rgAgrupamento->ItemIndex();
    return f;
}

// ---- sales team ------------------------------------------------------------------------

bool TF_RComissoesLiquidacaoNovo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtEquipeVenda) {
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            int key = ke->key() == Qt::Key_F3 ? 114 : 0;
            if (key) {
                edtEquipeVendaKeyDown(edtEquipeVenda, key);
                return true;
            }
            const QString t = ke->text();
            if (t.size() == 1 && t[0].isPrint()) {
                QChar c = t[0];
                edtEquipeVendaKeyPress(edtEquipeVenda, c);
                if (c.isNull())
                    return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The box is left for another control (not for a dialog or
            // another window, which is no exit).
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                edtEquipeVendaExit(edtEquipeVenda);
        }
    }
    return TF_Print_Form5::eventFilter(watched, event);
}

void TF_RComissoesLiquidacaoNovo::edtEquipeVendaKeyPress(QObject*, QChar& Key)
{
    if (!(Key.isDigit() && Key.unicode() < 128) && Key != QChar(8))
        Key = QChar();
}

void TF_RComissoesLiquidacaoNovo::edtEquipeVendaKeyDown(QObject*, int& Key)
{
    if (Key == 114)
        btnEquipeVendaClick(btnEquipeVenda);
}

void TF_RComissoesLiquidacaoNovo::btnEquipeVendaClick(QObject*)
{
    if (!btnEquipeVenda->isEnabled())
        return;
    const QVariant v = Pesquisa(QString::fromUtf8(kSqlPesquisaEquipe), 1, 2, 2, pgWordSearch, QString());
    if (v.isNull())
        return;
    edtEquipeVenda->setText(v.toString());
    edtEquipeVendaExit(edtEquipeVenda);
}

void TF_RComissoesLiquidacaoNovo::edtEquipeVendaExit(QObject*)
{
    if (edtEquipeVenda->text().trimmed().isEmpty())
        edtEquipeVenda->setText(QStringLiteral("0"));
    if (edtEquipeVenda->text() == QLatin1String("0")) {
        txtEquipeVenda->setText(tr("<Todas>"));
        FIDEquipeVenda = 0;
        return;
    }
    db::Query q;
    q.sql().setLines(linhas(kSqlVerificaEquipe));
    q.paramByName(QStringLiteral("codigo_equipe_venda")).setAsString(edtEquipeVenda->text());
    q.open();
    if (!q.isEmpty()) {
        FIDEquipeVenda = q.fieldByName(QStringLiteral("ID_EQUIPE_VENDA")).asFloat();
        txtEquipeVenda->setText(q.fieldByName(QStringLiteral("DESCRICAO")).asString());
    } else {
        // Said at once, over the window; the typed code stays for the user
        // to correct, and the preview does not run on it (the click guard
        // sees the box keep the focus).
        FIDEquipeVenda = 0;
        txtEquipeVenda->clear();
        Mensagem(QMessageBox::Warning,
                 tr("Equipe de venda não encontrada! Verifique se o código foi digitado corretamente!"), QMessageBox::Ok);
        edtEquipeVenda->setFocus();
    }
}

// ---- agent ----------------------------------------------------------------------------------

QString TF_RComissoesLiquidacaoNovo::condicaoEquipe(const QString& T)
{
    const QString t = literal(T);
    return QStringLiteral("AND EV.CODIGO_EQUIPE_VENDA =  DECODE(") + t + QStringLiteral(", '0', EV.CODIGO_EQUIPE_VENDA, ")
        + t + QStringLiteral(")");
}

QString TF_RComissoesLiquidacaoNovo::sqlPesquisaAgente(const QString& T)
{
    return QStringLiteral("SELECT DISTINCT R.CODIGO_REPRESENTANTE \"Código\",\n"
                          "                R.NOME_FANTASIA        \"Nome Fantasia\",\n"
                          "                R.RAZAO_SOCIAL         \"Razão Social\"\n")
        + QString::fromUtf8(kSqlAgenteCorpo) + u'\n' + condicaoEquipe(T) + u' ';
}

QStringList TF_RComissoesLiquidacaoNovo::sqlVerificaAgente(const QString& T)
{
    QStringList l;
    l << QStringLiteral("SELECT DISTINCT R.CODIGO_REPRESENTANTE,") << QStringLiteral("                R.NOME_FANTASIA,")
      << QStringLiteral("                R.RAZAO_SOCIAL");
    l << linhas(kSqlAgenteCorpo);
    l << condicaoEquipe(T);
    l << QStringLiteral("   AND R.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE");
    return l;
}

void TF_RComissoesLiquidacaoNovo::edtAgenteVendaKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F3 || Key == 114)
        btnAgenteVendaClick(Sender);
}

void TF_RComissoesLiquidacaoNovo::btnAgenteVendaClick(QObject*)
{
    edtAgenteVenda->setFocus();
    const QVariant v = Pesquisa(sqlPesquisaAgente(edtEquipeVenda->text()), 1, 2, 3, pgWordSearch, QString());
    if (v.isNull())
        return;
    edtAgenteVenda->SetValue(v.toDouble());
    edtAgenteVendaExit(edtAgenteVenda);
}

void TF_RComissoesLiquidacaoNovo::edtAgenteVendaExit(QObject*)
{
    const double agente = static_cast<double>(edtAgenteVenda->Value());
    if (agente == 0) {
        txtAgenteVenda->setText(tr("<Todos>"));
        return;
    }
    db::Query q;
    q.sql().setLines(sqlVerificaAgente(edtEquipeVenda->text()));
    q.paramByName(QStringLiteral("CODIGO_REPRESENTANTE")).setAsFloat(agente);
    q.open();
    if (!q.isEmpty()) {
        txtAgenteVenda->setText(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
        return;
    }
    Mensagem(QMessageBox::Warning, tr(kMsgAgente), QMessageBox::Ok);
    edtAgenteVenda->setFocus();
    txtAgenteVenda->clear();
    edtAgenteVenda->SetValue(0);
}

// ---- rate -------------------------------------------------------------------------------------

void TF_RComissoesLiquidacaoNovo::NumEdit2Exit(QObject*)
{
    const long double v = NumEdit2->Value();
    if (v < 0) {
        Mensagem(QMessageBox::Warning, tr(kMsgAliquota), QMessageBox::Ok);
        NumEdit2->SetValue(0);
    } else if (v == 0) {
        lbAliquota->setText(tr("<Todos>"));
    } else {
        lbAliquota->clear();
    }
}

// ---- preview and print --------------------------------------------------------------------

void TF_RComissoesLiquidacaoNovo::parametrizaRelatorio()
{
    ParametrosRelatorio& p = m_relatorios->parametros;
    p.filtros = filtros();
    p.quebrarPaginaAgente = ckbQuebrarPaginaAgenteVenda->isChecked();
    p.textoDataInicial = cxDateEdit1->text();
    p.textoDataFinal = cxDateEdit2->text();
    p.textoAgente = edtAgenteVenda->text();
    p.nomeAgente = txtAgenteVenda->text();
    p.textoEquipe = edtEquipeVenda->text();
    p.nomeEquipe = txtEquipeVenda->text();
}

void TF_RComissoesLiquidacaoNovo::B_ImprimeClick(QObject* Sender)
{
    B_VisualizaClick(Sender);
}

void TF_RComissoesLiquidacaoNovo::abreDadosRelatorio(bool comResumo)
{
    if (cxDateEdit2->date() < cxDateEdit1->date()) {
        Mensagem(QMessageBox::Warning, tr(kMsgDatas), QMessageBox::Ok);
        vargo::ui::Abort();
    }
    parametrizaRelatorio();
    if (!m_relatorios->abrirConsultas(comResumo)) {
        Mensagem(QMessageBox::Information, tr(kMsgSemDados), QMessageBox::Ok);
        vargo::ui::Abort();
    }
}

void TF_RComissoesLiquidacaoNovo::B_VisualizaClick(QObject* Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);
    const int opcao = rgOpcaoImpressao->ItemIndex();
    abreDadosRelatorio(opcao == 0);
    m_relatorios->prepararExecucao();
    report::Report& r = m_relatorios->relatorio(opcao);
    // A whole period of all agents takes seconds to lay out: on screen a
    // progress dialog with Cancel follows the rows (a window driven without
    // being shown keeps its own progress hook).
    std::optional<ProgressoRelatorio> progresso;
    if (isVisible())
        progresso.emplace(this, m_relatorios->progresso, AtrasoProgresso);
    if (Sender == B_Visualiza) {
        r.deviceType = report::DeviceType::Screen;
        ExibeRelatorio(r);
    } else {
        ImprimeRelatorio(r);
    }
}

// ---- export ----------------------------------------------------------------------------------

void TF_RComissoesLiquidacaoNovo::b_exportar_dadosClick(QObject*)
{
    abreDadosRelatorio();
    // A PDF runs the report: its totals start from zero, as in a preview.
    m_relatorios->prepararExecucao();
    exportar_relatorio(&Q_Relatorio(), &m_relatorios->relatorio(rgOpcaoImpressao->ItemIndex()), 0);
}

void TF_RComissoesLiquidacaoNovo::B_ExportarClick(QObject*)
{
    if (edtAgenteVenda->Value() == 0) {
        Mensagem(QMessageBox::Warning,
                 tr("Operação não permitida! \nÉ necessário informar um agente para exportar os registros."),
                 QMessageBox::Ok);
        edtAgenteVenda->setFocus();
        vargo::ui::Abort();
    }
    if (Mensagem(QMessageBox::Question,
                 tr("Deseja exportar as comissões do agente %1 para txt? ").arg(txtAgenteVenda->text()),
                 QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QString proposto
        = ExportacaoComissoes::nomeProposto(cxDateEdit1->text(), cxDateEdit2->text(),
                                            static_cast<double>(edtAgenteVenda->Value()), DBLookupComboBox1->currentData());
    const QString escolhido = EscolheArquivo(proposto);
    if (escolhido.isEmpty())
        return;
    // Folder and name split by the path's bytes (io/file_name.h): a name
    // that is not UTF-8 reaches the file system as chosen.
    const QString absoluto = io::absolutePath(escolhido);
    CriarArquivo(20, io::folderOf(absoluto) + u'/', io::nameOf(absoluto));
}

void TF_RComissoesLiquidacaoNovo::CriarArquivo(int qtdColunas, const QString& caminhoArquivo, const QString& NomeArquivo)
{
    struct Oculta {
        QWidget* a;
        QWidget* b;
        ~Oculta()
        {
            a->setVisible(false);
            b->setVisible(false);
        }
    } oculta{Gauge1, LbGauge};
    Gauge1->setVisible(true);
    LbGauge->setVisible(true);

    ExportacaoComissoes exp;
    exp.codificacao = codificacaoInstalacao();
    exp.rotulo = [this](const QString& t) { LbGauge->setText(t); };
    exp.faixa = [this](int a, int b) {
        Gauge1->setRange(a, b);
        Gauge1->setValue(a);
    };
    exp.posicao = [this](int p) { Gauge1->setValue(p); };
    ErroExportacao.clear();
    const ExportacaoComissoes::Resultado resultado = exp.CriarArquivo(qtdColunas, caminhoArquivo, NomeArquivo, filtros());
    ErroExportacao = exp.erro();
    switch (resultado) {
    case ExportacaoComissoes::Resultado::SemComissoes:
        Mensagem(QMessageBox::Warning, tr("Não foi localizado comissões para este agente!"), QMessageBox::Ok);
        vargo::ui::Abort();
    case ExportacaoComissoes::Resultado::Falhou:
        // No partial file, an earlier one untouched; the action ends without
        // a message (ErroExportacao holds the reason).
        QCoreApplication::processEvents();
        return;
    case ExportacaoComissoes::Resultado::Gerado:
        break;
    }
    Mensagem(QMessageBox::Information, tr("Arquivo gerado com sucesso!"), QMessageBox::Ok);
}

void TF_RComissoesLiquidacaoNovo::b_layout_arquivoClick(QObject*)
{
    report::Report& r = m_relatorios->ppLayout;
    r.deviceType = report::DeviceType::Screen;
    ExibeRelatorio(r);
}

} // namespace vargo::commission
