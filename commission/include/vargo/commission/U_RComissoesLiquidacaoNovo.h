#pragma once
// TF_RComissoesLiquidacaoNovo ("Comissões por Liquidação"): filters by
// company, sales team, agent, settlement period and commission rate; previews
// or prints the analytic or synthetic commission report and exports one
// agent's commissions to a text file.
//
// The dialogs it opens (messages, the search dialog, the save dialog, the
// preview) go through the assignable functions below, which default to the
// real windows; tests and the host's headless jobs replace them.
#include "vargo/commission/relatorio_comissoes.h"
#include "vargo/forms/tf_print_form5.h"

#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace vargo::forms {
class TNumEdit;
}

namespace vargo::commission {

/// A two-button radio group with an item index, as the window's options are.
class TRadioGroup;

class TF_RComissoesLiquidacaoNovo : public forms::TF_Print_Form5 {
    Q_OBJECT

public:
    explicit TF_RComissoesLiquidacaoNovo(QWidget* parent = nullptr);
    ~TF_RComissoesLiquidacaoNovo() override;

    // ---- controls ------------------------------------------------------------
    QComboBox* DBLookupComboBox1 = nullptr; ///< company list over Q_Empresa (key in item data)
    QLineEdit* edtEquipeVenda = nullptr;
    forms::TSpeedButton* btnEquipeVenda = nullptr;
    QLabel* txtEquipeVenda = nullptr;
    forms::TNumEdit* edtAgenteVenda = nullptr;
    forms::TSpeedButton* btnAgenteVenda = nullptr;
    QLabel* txtAgenteVenda = nullptr;
    QDateEdit* cxDateEdit1 = nullptr;
    QDateEdit* cxDateEdit2 = nullptr;
    forms::TNumEdit* NumEdit2 = nullptr;
    QLabel* lbAliquota = nullptr;
    TRadioGroup* rgOpcaoImpressao = nullptr;
    TRadioGroup* rgAgrupamento = nullptr;
    QCheckBox* ckbQuebrarPaginaAgenteVenda = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QLabel* LbGauge = nullptr;
    forms::TSpeedButton* b_layout_arquivo = nullptr;
    /// The report's data to a workbook, a CSV file or a PDF, through the
    /// export dialog of the report windows.
    forms::TSpeedButton* b_exportar_dados = nullptr;

    // ---- data ----------------------------------------------------------------
    db::Query Q_Empresa;
    /// Queries, summary tables, pipelines and the three reports.
    RelatorioComissoes& relatorios() { return *m_relatorios; }
    db::Query& Q_Relatorio() { return m_relatorios->Q_Relatorio; }
    db::Query& Q_SubRelatorio() { return m_relatorios->Q_SubRelatorio; }

    /// How long (ms) a report run on screen lasts before its progress dialog
    /// ("Gerando o relatório: N de M linhas", Cancel) shows.
    int AtrasoProgresso = 400;

    /// Internal id of the chosen sales team, 0 for all.
    double FIDEquipeVenda = 0;
    /// Why the last agent export (CriarArquivo) wrote no file: the window
    /// shows no message for it, its caller may. Empty after a success.
    QString ErroExportacao;

    // ---- entry -----------------------------------------------------------------
    /// Modal: refuses (warning, no window) when the server clock is more than
    /// 0.125 day from the local clock, else shows the window modally; the
    /// window is freed in both cases. Non-modal: shows it and returns.
    static void Executa(TF_RComissoesLiquidacaoNovo* janela, bool Modal);

    // ---- handlers ----------------------------------------------------------------
    void FormShow(QObject* Sender) override;
    void btnEquipeVendaClick(QObject* Sender);
    void edtEquipeVendaExit(QObject* Sender);
    void edtEquipeVendaKeyDown(QObject* Sender, int& Key);
    void edtEquipeVendaKeyPress(QObject* Sender, QChar& Key);
    void btnAgenteVendaClick(QObject* Sender);
    void edtAgenteVendaExit(QObject* Sender);
    void edtAgenteVendaKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void NumEdit2Exit(QObject* Sender);
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;
    void B_ExportarClick(QObject* Sender);
    void CriarArquivo(int qtdColunas, const QString& caminhoArquivo, const QString& NomeArquivo);
    void b_layout_arquivoClick(QObject* Sender);
    /// Opens the report's data with the filters on screen, then offers the
    /// export dialog over it (the chosen report for PDF). Refuses, as the
    /// preview does, reversed dates and a period without data.
    void b_exportar_dadosClick(QObject* Sender);

    /// What the preview, the print and the data export do first: checks the
    /// dates, takes the filters and opens the report's data. Shows the
    /// window's message and aborts silently when it cannot. The preview and
    /// the print of the synthetic report open the data without the summary
    /// columns it does not read (`comResumo` false).
    void abreDadosRelatorio(bool comResumo = true);

    /// The filters as the controls hold them now (text conversions may raise
    /// the platform's conversion error).
    FiltrosComissao filtros() const;
    /// Company key of the list's current row (0 = all).
    double empresaSelecionada() const;

    // ---- dialogs (replaceable) -------------------------------------------------------
    /// A message box; returns the button pressed.
    std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons)>
        Mensagem;
    /// The search dialog F_PesquisaGlobal5 (SQL, result column, default column,
    /// default operator, style as the dialog's pgStyle value, order column);
    /// null when cancelled.
    std::function<QVariant(const QString&, int, int, int, int, const QString&)> Pesquisa;
    /// SaveDialog1: proposed file name in, chosen path out (empty: cancelled).
    std::function<QString(const QString& proposto)> EscolheArquivo;
    /// The screen preview of a report (device already Screen).
    std::function<void(report::Report&)> ExibeRelatorio;
    /// Printing through the report engine's print dialog.
    std::function<void(report::Report&)> ImprimeRelatorio;

    /// Sales team condition appended to the agent queries for team text `T`.
    static QString condicaoEquipe(const QString& T);
    /// The agent search SQL (with aliases) and the agent check SQL (plain
    /// names and the :CODIGO_REPRESENTANTE line) for team text `T`.
    static QString sqlPesquisaAgente(const QString& T);
    static QStringList sqlVerificaAgente(const QString& T);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaTela();
    // Blocks of the window; each row function fills the grid from `row` on
    // and returns the next free row.
    void montaBotoes();
    int montaEmpresa(QGridLayout* grid, int row);
    int montaEquipe(QGridLayout* grid, int row);
    int montaAgente(QGridLayout* grid, int row);
    int montaPeriodo(QGridLayout* grid, int row);
    int montaAliquota(QGridLayout* grid, int row);
    int montaOpcoes(QGridLayout* grid, int row);
    int montaProgresso(QGridLayout* grid, int row);
    void setInitialState();
    void mesAnterior();
    void parametrizaRelatorio();

    std::unique_ptr<RelatorioComissoes> m_relatorios;
};

class TRadioGroup : public QWidget {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* button(int index) const { return m_buttons.value(index); }

private:
    QList<QRadioButton*> m_buttons;
};

/// The window the library export opened last (empty when none is alive).
extern QPointer<TF_RComissoesLiquidacaoNovo> F_RComissoesLiquidacaoNovo;

/// The server clock check of the modal entry: true when the server time is
/// within 0.125 day of `local` (both days since 30/12/1899).
bool relogioServidorAceito(double servidor, double local);

} // namespace vargo::commission
