#include "vargo/forms/tf_print_form5.h"

#include "key_preview_p.h"
#include "toolbar_p.h"
#include "window_common_p.h"

#include "vargo/forms/report_preview.h"
#include "vargo/forms/speed_button.h"
#include "vargo/ui/abort.h"
#include "vargo/ui/exception_hook.h"
#include "vargo/ui/language_dispatcher.h"
#include "vargo/ui/language_translator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <stdexcept>

namespace vargo::forms {

QPointer<TF_Print_Form5> F_Print_Form5;

namespace {

// The texts of siLang_F_Print_Form5: Portuguese (design), Spanish, English.
struct TranslationRow {
    const char* object; // "" is the window itself
    const char* property;
    const char* pt;
    const char* es;
    const char* en;
};

constexpr TranslationRow kTexts[] = {
    {"", "windowTitle", "Relatorio", "Reporte", "Report"},
    {"B_Visualiza", "text", "&Visualiza", "&Ver", "&View"},
    {"B_Visualiza", "toolTip", "Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"},
    {"B_Imprime", "text", "&Imprime", "&Imprime", "&Print"},
    {"B_Imprime", "toolTip", "Imprimir o relatório", "Imprimir el informe", "Print the report"},
    // Not in the designed table: without it, "E&xportar" shared Alt+X with "E&xit".
    {"B_Exportar", "text", "E&xportar", "E&xportar", "&Export"},
    {"B_Exportar", "toolTip", "Exportar", "Exportar", "Export"},
    {"B_Envia", "text", "&Envia", "&Envia", "&Send"},
    {"B_Envia", "toolTip", "Enviar E-mail", "Enviar correo", "Send E-mail"},
    {"B_Sair", "text", "&Sair", "&Salir", "E&xit"},
    {"B_Sair", "toolTip", "Fechar a janela", "Cierre la ventana", "Close the window"},
};

// Clears the flag when the guarded handler returns or throws.
class FlagReset {
public:
    explicit FlagReset(bool& flag) : m_flag(flag) { }
    ~FlagReset() { m_flag = false; }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    bool& m_flag;
};

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(tr("Relatorio"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(481, 199);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_bar = std::make_unique<detail::ToolBarParts>(detail::buildToolBar(this, m_layout));
    m_layout->addStretch(1);
    Panel_ToolBar = m_bar->Panel_ToolBar;
    Panel_TopToolBar = m_bar->Panel_TopToolBar;
    ToolBar1 = m_bar->ToolBar1;
    Bevel_Panel = m_bar->Bevel_Panel;

    using detail::Glyph;
    B_Visualiza = detail::addSpeedButton(*m_bar, QStringLiteral("B_Visualiza"), tr("&Visualiza"),
                                         tr("Exibir o relatório em vídeo"), Glyph::Visualiza);
    B_Imprime = detail::addSpeedButton(*m_bar, QStringLiteral("B_Imprime"), tr("&Imprime"), tr("Imprimir o relatório"),
                                       Glyph::Imprime);
    B_Exportar
        = detail::addSpeedButton(*m_bar, QStringLiteral("B_Exportar"), tr("E&xportar"), tr("Exportar"), Glyph::Exportar);
    B_Envia = detail::addSpeedButton(*m_bar, QStringLiteral("B_Envia"), tr("&Envia"), tr("Enviar E-mail"), Glyph::Envia);
    B_Sair = detail::addSpeedButton(*m_bar, QStringLiteral("B_Sair"), tr("&Sair"), tr("Fechar a janela"), Glyph::Sair);
    ToolButton1 = detail::addDivider(*m_bar, QStringLiteral("ToolButton1"));
    B_Exportar->setVisible(false);
    B_Envia->setVisible(false);

    // Design-time bindings: by handler name, so a derived window's override
    // is what runs.
    B_Visualiza->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    siLang_F_Print_Form5 = new vargo::ui::LanguageTranslator(this, QStringLiteral("siLang_F_Print_Form5"));
    for (const TranslationRow& row : kTexts)
        siLang_F_Print_Form5->addEntry(QString::fromLatin1(row.object), QByteArray(row.property),
                                       {QString::fromUtf8(row.pt), QString::fromUtf8(row.es), QString::fromUtf8(row.en)});
    siLang_F_Print_Form5->setDispatcher(vargo::ui::LanguageDispatcher::main());

    m_keyPreview = new detail::KeyPreview(this, [this](QObject* s, QChar& k) { FormKeyPress(s, k); });
    detail::keepEscapeForPopups(this);

    FormCreate(this);
}

TF_Print_Form5::~TF_Print_Form5()
{
    delete m_printDialog;
}

TSpeedButton* TF_Print_Form5::addToolButton(const QString& name, const QString& caption, const QString& hint, int glyph)
{
    return detail::addSpeedButton(*m_bar, name, caption, hint, detail::Glyph(glyph));
}

QWidget* TF_Print_Form5::addToolDivider(const QString& name)
{
    return detail::addDivider(*m_bar, name);
}

QPrintDialog* TF_Print_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printer = std::make_unique<QPrinter>();
        m_printDialog = new QPrintDialog(m_printer.get(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::FormCreate(QObject*)
{
    QCoreApplication::processEvents();
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = [this](QObject* s) { ExecutaVisualizaFilho(s); };
    B_Imprime->OnClick = [this](QObject* s) { ExecutaImprimeFilho(s); };
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject*)
{
}

void TF_Print_Form5::FormKeyPress(QObject*, QChar& Key)
{
    if (Key.unicode() != 13)
        return;
    if (detail::enterKey(QApplication::focusWidget(), false) == detail::EnterAction::NextControl) {
        Key = QChar();
        focusNextChild();
    }
}

void TF_Print_Form5::B_VisualizaClick(QObject*)
{
}

void TF_Print_Form5::B_ImprimeClick(QObject*)
{
}

void TF_Print_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject*)
{
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject*)
{
    PrintDialog1()->exec();
}

void TF_Print_Form5::Preview(QObject*, vargo::report::Report* Report)
{
    const ReportPreviewFactory& factory = reportPreviewFactory();
    if (!factory)
        throw std::logic_error("TF_Print_Form5::Preview: no report preview window is registered");
    // The unique_ptr releases the preview window also when Execute throws.
    std::unique_ptr<IReportPreview> F_Preview = factory();
    if (!F_Preview)
        throw std::logic_error("TF_Print_Form5::Preview: the preview factory returned no window");
    F_Preview->Execute(Report);
}

void TF_Print_Form5::ExecutaVisualizaFilho(QObject* Sender)
{
    runGuarded(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ExecutaImprimeFilho(QObject* Sender)
{
    runGuarded(EventoImprimeFilho, Sender);
}

void TF_Print_Form5::runGuarded(const std::function<void(QObject*)>& handler, QObject* sender)
{
    // The focused control's exit handling (a range check, a code lookup)
    // runs before the report. A control that keeps the focus has refused
    // its value and said so; the report does not run on it.
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == this) {
        focused->clearFocus();
        if (QApplication::focusWidget() == focused)
            vargo::ui::Abort();
    }
    if (BotaoClicado)
        vargo::ui::Abort();
    BotaoClicado = true;
    FlagReset reset(BotaoClicado);
    // Copied: the handler may replace the captured event while it runs.
    const std::function<void(QObject*)> call = handler;
    if (call)
        call(sender);
}

void TF_Print_Form5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_centred) {
        m_centred = true;
        detail::centreOnScreen(this);
    }
    vargo::ui::runGuarded(this, [this] { FormShow(this); });
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* event)
{
    if (!detail::keepDialogKeys(event))
        QDialog::keyPressEvent(event);
}

} // namespace vargo::forms
