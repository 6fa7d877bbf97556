#pragma once
// TF_Print_Form5: base of the report windows. Caption "Relatorio", fixed
// single border with system menu only, centred, client area 481 × 199, key
// preview on. Tool bar: B_Visualiza, B_Imprime, B_Exportar (hidden),
// B_Envia (hidden), B_Sair and a divider. No pop-up menu: Esc does nothing.
//
// Click guard: B_Visualiza and B_Imprime run ExecutaVisualizaFilho /
// ExecutaImprimeFilho, which move the focus off the current control (its exit
// handling runs first), ignore a click while a guarded handler is running
// (silent abort) and then call the handler the button had at creation: by
// design the virtual B_VisualizaClick / B_ImprimeClick, which a derived
// report window overrides. A derived window may route B_Imprime to its
// B_VisualizaClick by overriding B_ImprimeClick; the Sender is passed through
// unchanged. A handler assigned to the buttons' OnClick after construction
// replaces the guard and runs unguarded.
//
// The translation component siLang_F_Print_Form5 follows the main language
// dispatcher (Portuguese, Spanish, English).

#include <QChar>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QPrintDialog;
class QPrinter;
class QVBoxLayout;

namespace vargo::ui {
class LanguageTranslator;
}
namespace vargo::report {
class Report;
}
namespace vargo::db {
class DataSet;
}
namespace vargo::report {
class Report;
}

namespace vargo::forms {

class TSpeedButton;

namespace detail {
class KeyPreview;
struct ToolBarParts;
} // namespace detail

class TF_Print_Form5 : public QDialog {
    Q_OBJECT

public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    QWidget* Panel_ToolBar = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QWidget* Bevel_Panel = nullptr;
    TSpeedButton* B_Visualiza = nullptr;
    TSpeedButton* B_Imprime = nullptr;
    TSpeedButton* B_Exportar = nullptr;
    TSpeedButton* B_Envia = nullptr;
    TSpeedButton* B_Sair = nullptr;
    QWidget* ToolButton1 = nullptr;
    vargo::ui::LanguageTranslator* siLang_F_Print_Form5 = nullptr;

    QVBoxLayout* bodyLayout() const { return m_layout; }
    // Appends a button / divider to ToolBar1 (glyph numbers as in TF_Global_Form5).
    TSpeedButton* addToolButton(const QString& name, const QString& caption, const QString& hint, int glyph);
    QWidget* addToolDivider(const QString& name);

    // The printer dialog (page-number selection enabled), created on first use.
    QPrintDialog* PrintDialog1();

    // FormCreate runs inside the constructor (a derived window's constructor
    // body is its own FormCreate); FormShow runs each time the window is
    // shown, and a derived override calls the base version first.
    void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void ToolButton6Click(QObject* Sender);
    // Shows PrintDialog1 modally; the answer is not examined.
    virtual void B_ConfiguraClick(QObject* Sender);

    // Creates the preview window (see report_preview.h), runs it on Report
    // and releases it, also when the preview ends with an error. Throws
    // std::logic_error when no preview window is registered.
    void Preview(QObject* Sender, vargo::report::Report* Report);

    // The guard handlers installed on B_Visualiza / B_Imprime.
    void ExecutaVisualizaFilho(QObject* Sender);
    void ExecutaImprimeFilho(QObject* Sender);

    // Report export (print_form_export.cpp; the file writers themselves are
    // in report_export.h). The spreadsheet variants reuse this window's
    // workbook component "XLS": each export writes one more empty sheet.
    void exportar_excel(vargo::db::DataSet& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    void exportar_excel2(vargo::db::DataSet& Q_Registro, const QString& caminho);
    void exportar_excel_filtro_fields(vargo::db::DataSet& Q_Registro, const QString& pFields, const QString& caminho);
    void exportar_csv_filtro_fields(vargo::db::DataSet& DataSet, const QString& caminho, const QString& pJsonArrayStr);
    void exportar_pdf(vargo::report::Report& ppRelatorio, const QString& caminho);
    void exportar_relatorio(vargo::db::DataSet* Q_Registro, vargo::report::Report* ppRelatorio, int NumeroTotalColunas);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void abrir_planilha(const QString& arquivo);
    bool abrir_excel(const QString& arquivo);
    bool abrir_openoffice(const QString& arquivo);
    void exportar_planilha(vargo::db::DataSet& Q_Registro, const QString& caminho, const QString* pFields);

    void runGuarded(const std::function<void(QObject*)>& handler, QObject* sender);

    QVBoxLayout* m_layout = nullptr;
    std::unique_ptr<detail::ToolBarParts> m_bar;
    detail::KeyPreview* m_keyPreview = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog* m_printDialog = nullptr;
    bool m_centred = false;

    bool BotaoClicado = false;
    std::function<void(QObject*)> EventoVisualizaFilho;
    std::function<void(QObject*)> EventoImprimeFilho;
};

extern QPointer<TF_Print_Form5> F_Print_Form5;

} // namespace vargo::forms
