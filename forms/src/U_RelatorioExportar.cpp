#include "vargo/forms/U_RelatorioExportar.h"

#include "vargo/forms/speed_button.h"
#include "vargo/forms/tf_print_form5.h"
#include "vargo/ui/exception_hook.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace vargo::forms {

QPointer<TF_RelatorioExportar> F_RelatorioExportar;

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent)
{
    // FormCreate: the base's ran in its constructor; this body is ours.
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(tr("Exportar"));
    resize(489, 168);
    F_RelatorioExportar = this;

    // Not "&Salvar": Alt+S is the inherited "&Sair".
    B_Localiza->setText(tr("Sal&var"));
    B_Localiza->setToolTip(tr("Salvar"));
    b_detalhe->hide();
    b_imprime->hide();
    b_grafico->hide();

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    Label1 = new QLabel(tr("Formato"), body);
    Label1->setObjectName(QStringLiteral("Label1"));
    cxComboFormaExportar = new QComboBox(body);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    Label11 = new QLabel(tr("Caminho"), body);
    Label11->setObjectName(QStringLiteral("Label11"));
    caminho = new QLineEdit(body);
    caminho->setObjectName(QStringLiteral("caminho"));
    b_arquivo = new QToolButton(body);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setText(QStringLiteral("..."));
    b_arquivo->setAutoRaise(true);
    connect(b_arquivo, &QToolButton::clicked, this,
            [this] { vargo::ui::runGuarded(b_arquivo, [this] { b_arquivoClick(b_arquivo); }); });
    Label1->setBuddy(cxComboFormaExportar);
    Label11->setBuddy(caminho);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cxComboFormaExportar, 0, 1, 1, 2);
    grid->addWidget(Label11, 1, 0);
    grid->addWidget(caminho, 1, 1);
    grid->addWidget(b_arquivo, 1, 2);
    grid->setColumnStretch(1, 1);
    bodyLayout()->addWidget(body);
    bodyLayout()->addStretch(1);

    // The exporter: a report window that is never shown. Owned by this
    // dialog, so that its messages open over the dialog.
    m_exporter = new TF_Print_Form5(this);
    F_Print_Form5 = m_exporter;
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Free() releases the exporter in FormDestroy; a plain delete must too.
    delete m_exporter.data();
}

QFileDialog* TF_RelatorioExportar::SaveDialog1()
{
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(this);
        m_saveDialog->setObjectName(QStringLiteral("SaveDialog1"));
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setDefaultSuffix(QStringLiteral("xlsx"));
        m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    return m_saveDialog;
}

void TF_RelatorioExportar::FormShow(QObject* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender)
{
    TF_Consult_Form5::FormDestroy(Sender);
    delete m_exporter.data();
}

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    QFileDialog* dlg = SaveDialog1();
    // The chosen format's files, in the folder of the path typed so far.
    const bool pdf = cxComboFormaExportar->currentIndex() == 1;
    dlg->setNameFilter(pdf ? tr("Arquivos PDF (*.pdf)") : tr("Planilhas Excel (*.xlsx)"));
    dlg->setDefaultSuffix(pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
    const QString digitado = caminho->text().trimmed();
    if (!digitado.isEmpty()) {
        const QFileInfo fi(digitado);
        const QString pasta = digitado.endsWith(u'/') ? digitado : fi.absolutePath();
        if (QFileInfo(pasta).isDir())
            dlg->setDirectory(pasta);
        if (!digitado.endsWith(u'/'))
            dlg->selectFile(fi.fileName());
    }
    if (dlg->exec() == QDialog::Accepted && !dlg->selectedFiles().isEmpty())
        caminho->setText(dlg->selectedFiles().constFirst());
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->text().isEmpty()) {
        QMessageBox::information(this, tr("Informação"),
                                 tr("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus();
        return;
    }
    TF_Print_Form5* exporter = m_exporter.data();
    if (!exporter)
        throw std::logic_error("TF_RelatorioExportar: the exporter window is gone");
    if (cxComboFormaExportar->currentIndex() == 0) {
        if (!Q_Registro)
            throw std::invalid_argument("TF_RelatorioExportar: no query (Q_Registro) to export");
        exporter->exportar_excel2(*Q_Registro, caminho->text());
    } else {
        if (!ppRelatorio)
            throw std::invalid_argument("TF_RelatorioExportar: no report (ppRelatorio) to export");
        // ".pdf" is added unless the path already ends in it.
        const QString destino = caminho->text();
        exporter->exportar_pdf(
            *ppRelatorio,
            destino.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? destino : destino + QStringLiteral(".pdf"));
    }
}

} // namespace vargo::forms
