#include "vargo/textprinter/rdprint.h"
#include "vargo/print/printerchoice.h"
#include "vargo/textprinter/cupsoutput.h"
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/previewdialog.h"
#include "vargo/textprinter/textprintererror.h"

#include <QIODevice>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace vargo::textprinter {

TRDprint::TRDprint(QObject* parent) : QObject(parent)
{
}

TRDprint::~TRDprint() = default;

namespace {
// Checks one value with the geometry's own rules, so the setter and Abrir agree.
PageGeometry checked(PageGeometry g)
{
    g.validate();
    return g;
}
} // namespace

void TRDprint::setTamanhoQteLinhas(int lines)
{
    PageGeometry g = m_geometry;
    g.lines = lines;
    m_geometry = checked(g);
}

void TRDprint::setTamanhoQteColunas(int columns)
{
    PageGeometry g = m_geometry;
    g.columns = columns;
    m_geometry = checked(g);
}

void TRDprint::setTamanhoQteLPP(int linesPerInch)
{
    PageGeometry g = m_geometry;
    g.linesPerInch = linesPerInch;
    m_geometry = checked(g);
}

void TRDprint::setFonteTamanhoPadrao(int cpi)
{
    PageGeometry g = m_geometry;
    g.defaultCpi = cpi;
    m_geometry = checked(g);
}

void TRDprint::setFonteEstiloPadrao(AttributeSet style)
{
    PageGeometry g = m_geometry;
    g.defaultStyle = style;
    m_geometry = checked(g);
}

void TRDprint::setOrientacao(Orientation orientation)
{
    m_geometry.orientation = orientation;
}

void TRDprint::setSaida(Saida saida, const QString& path)
{
    m_saida = saida;
    m_arquivo = path;
}

void TRDprint::setDispositivoSaida(QIODevice* device)
{
    m_saida = Saida::DispositivoEscP;
    m_device = device;
}

void TRDprint::setSaidaFila(const print::JobSettings& settings)
{
    m_saida = Saida::Fila;
    m_fila = settings;
}

QPrinter* TRDprint::Impressora()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString lembrada = rememberedPrinter();
        if (!lembrada.isEmpty() && QPrinterInfo::availablePrinterNames().contains(lembrada))
            m_printer->setPrinterName(lembrada);
    }
    return m_printer.get();
}

void TRDprint::Abrir()
{
    m_job = std::make_unique<PrintJob>(m_geometry);
    m_open = true;
}

void TRDprint::requireOpen(const char* operation) const
{
    if (!m_open)
        throw TextPrinterError(std::string("text printer: ") + operation + " called with no open job (call Abrir first)");
}

bool TRDprint::Imp(int linha, int coluna, const QString& texto)
{
    requireOpen("Imp");
    return m_job->print(linha, coluna, texto);
}

bool TRDprint::ImpF(int linha, int coluna, const QString& texto, AttributeSet atributos)
{
    requireOpen("ImpF");
    return m_job->print(linha, coluna, texto, atributos);
}

void TRDprint::Novapagina()
{
    requireOpen("Novapagina");
    m_job->newPage();
}

void TRDprint::Fechar()
{
    if (!m_open)
        return;
    m_open = false;
    QWidget* parentWidget = qobject_cast<QWidget*>(parent());
    if (OpcoesPreview.Preview) {
        PaintOptions options;
        options.letterColor = OpcoesPreview.CorLetraPreview;
        PreviewDialog dialog(*m_job, options, OpcoesPreview.CorPapelPreview, parentWidget);
        if (!OpcoesPreview.Titulo.isEmpty())
            dialog.setWindowTitle(OpcoesPreview.Titulo);
        connect(&dialog, &PreviewDialog::printRequested, this, [this, &dialog] { printFromPreview(&dialog); });
        emit previewAberto(&dialog);
        dialog.exec();
        return;
    }
    switch (m_saida) {
    case Saida::Impressora:
        imprimeEscolha(parentWidget);
        break;
    case Saida::ArquivoPdf:
        writePdfFile(*m_job, m_arquivo, paintOptions());
        break;
    case Saida::ArquivoTexto:
        writePlainTextFile(*m_job, m_arquivo);
        break;
    case Saida::ArquivoEscP:
        writeEscPFile(*m_job, m_arquivo);
        break;
    case Saida::DispositivoEscP:
        if (!m_device)
            throw TextPrinterError("text printer: ESC/P output to a device chosen but no device set");
        writeEscP(*m_job, *m_device);
        break;
    case Saida::Fila:
        m_ultimoTrabalho = printToQueue(*m_job, m_fila, paintOptions());
        break;
    }
}

void TRDprint::Descartar()
{
    m_open = false;
}

PaintOptions TRDprint::paintOptions() const
{
    PaintOptions options;
    options.letterColor = OpcoesPreview.CorLetraPreview;
    return options;
}

std::optional<print::SubmittedJob> TRDprint::imprimeEscolha(QWidget* parent)
{
    if (!m_job)
        return std::nullopt;
    QPrinter& printer = *Impressora();
    if (print::printsToFile(printer)) {
        if (m_mostrarProgresso)
            printPagesWithProgress(*m_job, printer, paintOptions(), parent);
        else
            printPages(*m_job, printer, paintOptions());
        return std::nullopt;
    }
    print::JobSettings settings = print::settingsFromDialog(printer);
    if (settings.title.isEmpty())
        settings.title = OpcoesPreview.Titulo;
    m_ultimoTrabalho = printToQueue(*m_job, settings, paintOptions());
    rememberPrinter(m_ultimoTrabalho->queue);
    return m_ultimoTrabalho;
}

void TRDprint::printFromPreview(PreviewDialog* dialog)
{
    QPrintDialog printDialog(Impressora(), dialog);
    printDialog.setMinMax(1, m_job->pageCount());
    if (printDialog.exec() != QDialog::Accepted)
        return;
    // A slot of the preview: an error is shown here rather than thrown
    // through the dialog's event loop.
    try {
        if (const auto enviado = imprimeEscolha(dialog))
            dialog->setStatusText(print::sentText(*enviado));
        else
            dialog->setStatusText(tr("Impresso em %1").arg(Impressora()->outputFileName()));
    } catch (const std::exception& e) {
        dialog->setStatusText(tr("Nada foi impresso."));
        QMessageBox::warning(dialog, tr("Impressão"), QString::fromUtf8(e.what()));
    }
}

} // namespace vargo::textprinter
