// TF_Print_Form5's export operations: the questions and messages around the
// file writers of report_export.h.
//
// Workbooks are written by our own streaming writer instead of by driving a
// spreadsheet program (the same cells, no program needed to export); a new
// spreadsheet is shown with the desktop's default application, else
// LibreOffice Calc.

#include "vargo/forms/tf_print_form5.h"
#include "vargo/forms/U_RelatorioExportar.h"
#include "vargo/forms/report_export.h"

#include "vargo/db/dataset.h"
#include "vargo/report/report.h"

#include <QDesktopServices>
#include <QFileInfo>
#include "vargo/io/file_name.h"
#include <QMessageBox>
#include <QProcess>
#include <QUrl>
#include <QVariant>

namespace vargo::forms {

namespace {

const char* const kXls = "XLS";
const char* const kSheets = "worksheets";

// The window a message opens over: this one when it is shown, else the
// shown window that owns it (the export dialog over its hidden exporter).
QWidget* sobre(QWidget* janela)
{
    for (QWidget* w = janela; w; w = w->parentWidget())
        if (w->isVisible())
            return w;
    return janela;
}

bool confirmOverwrite(QWidget* parent, const QString& caminho)
{
    if (!vargo::io::exists(caminho))
        return true;
    return QMessageBox::warning(
               parent, TF_Print_Form5::tr("Aviso"),
               TF_Print_Form5::tr("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void exportado(QWidget* parent)
{
    QMessageBox::information(parent, TF_Print_Form5::tr("Informação"),
                             TF_Print_Form5::tr("Relatório exportado com sucesso"));
}

// The hourglass on the window for the length of a scope.
class BusyCursor {
public:
    explicit BusyCursor(QWidget* w) : m_w(w) { m_w->setCursor(Qt::WaitCursor); }
    ~BusyCursor() { m_w->unsetCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    QWidget* m_w;
};

} // namespace

void TF_Print_Form5::exportar_excel(vargo::db::DataSet& Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    if (!confirmOverwrite(sobre(this), caminho))
        return;
    {
        BusyCursor busy(sobre(this));
        auto rows = exporta::fromDataSet(Q_Registro, true);
        exporta::writeSniffedSheet(*rows, caminho, NumeroTotalColunas);
    }
    exportado(sobre(this));
}

void TF_Print_Form5::exportar_planilha(vargo::db::DataSet& Q_Registro, const QString& caminho, const QString* pFields)
{
    // The workbook component of this window: it starts with one worksheet;
    // each export clears the first and appends one more empty one.
    QObject* xls = findChild<QObject*>(QLatin1String(kXls), Qt::FindDirectChildrenOnly);
    if (!xls) {
        xls = new QObject(this);
        xls->setObjectName(QLatin1String(kXls));
        xls->setProperty(kSheets, 1);
    }
    try {
        const int sheets = xls->property(kSheets).toInt() + 1;
        xls->setProperty(kSheets, sheets);
        exporta::TypedSheetOptions options;
        options.emptySheets = sheets - 1;
        if (pFields) {
            const QString fields = *pFields;
            options.wanted = [fields](const exporta::Column& c) {
                return fields.contains(QLatin1Char(',') + c.displayName + QLatin1Char(','));
            };
        }
        auto rows = exporta::fromDataSet(Q_Registro, true);
        exporta::writeTypedSheet(*rows, caminho, options);
        QMessageBox box(QMessageBox::Question, tr(".:: Processo Concluído ::."),
                        tr("Exportação concluída! \r\nDeseja visualizar a planilha?"), QMessageBox::Yes | QMessageBox::No,
                        sobre(this));
        if (box.exec() == QMessageBox::Yes)
            abrir_planilha(caminho);
    } catch (const std::exception&) {
        // As designed, the cause is not shown: only the hint about the
        // spreadsheet programs.
        QMessageBox::information(
            sobre(this), tr("Informação"),
            tr("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."));
    }
}

void TF_Print_Form5::exportar_excel2(vargo::db::DataSet& Q_Registro, const QString& caminho)
{
    exportar_planilha(Q_Registro, caminho, nullptr);
}

void TF_Print_Form5::exportar_excel_filtro_fields(vargo::db::DataSet& Q_Registro, const QString& pFields,
                                                  const QString& caminho)
{
    exportar_planilha(Q_Registro, caminho, &pFields);
}

void TF_Print_Form5::exportar_csv_filtro_fields(vargo::db::DataSet& DataSet, const QString& caminho,
                                                const QString& pJsonArrayStr)
{
    // Reading the map is the first step: a text that is no JSON array of
    // objects fails with its own message. A member missing is found while
    // the header is built, so it carries the file error's prefix.
    bool missingMember = false;
    std::vector<exporta::CsvColumn> map;
    try {
        map = exporta::parseCsvColumns(pJsonArrayStr, &missingMember);
    } catch (const exporta::ExportError& e) {
        if (!missingMember)
            throw;
        throw exporta::ExportError(tr("Erro ao Gerar Arquivo!\r") + e.message());
    }
    try {
        auto rows = exporta::fromDataSet(DataSet, false);
        exporta::writeCsv(*rows, caminho, map);
    } catch (const exporta::ExportError& e) {
        throw exporta::ExportError(tr("Erro ao Gerar Arquivo!\r") + e.message());
    } catch (const vargo::db::DatabaseError& e) {
        throw exporta::ExportError(tr("Erro ao Gerar Arquivo!\r") + e.message());
    } catch (const std::exception& e) {
        throw exporta::ExportError(tr("Erro ao Gerar Arquivo!\r") + QString::fromUtf8(e.what()));
    }
}

void TF_Print_Form5::exportar_pdf(vargo::report::Report& ppRelatorio, const QString& caminho)
{
    if (!confirmOverwrite(sobre(this), caminho))
        return;
    // The report keeps these settings; whoever previews or prints it next
    // sets the device it needs.
    ppRelatorio.deviceType = vargo::report::DeviceType::PDFFile;
    ppRelatorio.outputFileName = caminho;
    ppRelatorio.showPrintDialog = false;
    ppRelatorio.print();
    exportado(sobre(this));
}

void TF_Print_Form5::exportar_relatorio(vargo::db::DataSet* Q_Registro, vargo::report::Report* ppRelatorio,
                                        int NumeroTotalColunas)
{
    auto* dialog = new TF_RelatorioExportar();
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    struct Release {
        TF_RelatorioExportar* d;
        ~Release() { d->Free(); }
    } release{dialog};
    dialog->exec();
}

bool TF_Print_Form5::abrir_excel(const QString& arquivo)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()));
}

bool TF_Print_Form5::abrir_openoffice(const QString& arquivo)
{
    const QString path = QFileInfo(arquivo).absoluteFilePath();
    for (const char* program : {"libreoffice", "soffice"})
        if (QProcess::startDetached(QLatin1String(program), {QStringLiteral("--calc"), path}))
            return true;
    return false;
}

void TF_Print_Form5::abrir_planilha(const QString& arquivo)
{
    if (abrir_excel(arquivo) || abrir_openoffice(arquivo))
        return;
    QMessageBox::warning(sobre(this), tr(".:: Advertência ::."),
                         tr("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum "
                            "destes softwares estão instalado!"));
}

} // namespace vargo::forms
