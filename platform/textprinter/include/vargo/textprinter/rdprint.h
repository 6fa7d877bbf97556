#pragma once

#include "vargo/print/printqueue.h"
#include "vargo/textprinter/attributes.h"
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/printjob.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;
class QPrinter;

namespace vargo::textprinter {

class PreviewDialog;

// The text-mode page printer component that invoice mirrors print through.
// Properties and operations keep the component's Portuguese names
// (TamanhoQteLinhas, Imp, Novapagina...); getters carry the property name and
// setters prefix it with "set". A job is opened with Abrir, filled with Imp /
// ImpF / Novapagina and ended with Fechar, which shows the preview (when
// OpcoesPreview.Preview is on) or sends the pages to the chosen output.
//
// Only the operations and their visible behaviour are fixed for this component;
// its inner working is our own: pages are stored compactly by PrintJob and
// drawn by the outputs of outputs.h, so every output shows the same page.
//
// The defaults are those of the host's mirror window: 72 lines of 170 columns,
// 6 lines per inch, 20 cpi, no default style, portrait, preview off, progress
// window on, output to the printer.
class TRDprint : public QObject {
    Q_OBJECT
public:
    struct TOpcoesPreview {
        bool Preview = false;
        QColor CorLetraPreview = Qt::black; // also the letter colour of printer and PDF output
        QColor CorPapelPreview = Qt::white;
        QString Titulo; // caption of the preview window; a default when empty
    };

    // Where a closed job goes when the preview is off.
    enum class Saida {
        Impressora, // Impressora(), at true geometry
        ArquivoPdf, // PDF file at true geometry
        ArquivoTexto, // plain text file, one character per column
        ArquivoEscP, // raw ESC/P file
        DispositivoEscP, // raw ESC/P to a QIODevice (a printer port, a socket, a pipe)
        Fila, // a CUPS print queue (setSaidaFila): ESC/P to a raw queue, PDF pages to any other
    };

    explicit TRDprint(QObject* parent = nullptr);
    ~TRDprint() override;

    // ---- Geometry and defaults (read by Abrir; a change while a job is open
    // applies to the next job). Setters throw TextPrinterError on a bad value.
    int TamanhoQteLinhas() const { return m_geometry.lines; }
    void setTamanhoQteLinhas(int lines);
    int TamanhoQteColunas() const { return m_geometry.columns; }
    void setTamanhoQteColunas(int columns);
    int TamanhoQteLPP() const { return m_geometry.linesPerInch; }
    void setTamanhoQteLPP(int linesPerInch);
    int FonteTamanhoPadrao() const { return m_geometry.defaultCpi; }
    void setFonteTamanhoPadrao(int cpi);
    AttributeSet FonteEstiloPadrao() const { return m_geometry.defaultStyle; }
    void setFonteEstiloPadrao(AttributeSet style);
    Orientation Orientacao() const { return m_geometry.orientation; }
    void setOrientacao(Orientation orientation);

    TOpcoesPreview OpcoesPreview;

    bool MostrarProgresso() const { return m_mostrarProgresso; }
    void setMostrarProgresso(bool on) { m_mostrarProgresso = on; }

    // ---- Output
    Saida saida() const { return m_saida; }
    // For the file outputs `path` names the file (an existing one is replaced
    // only once the new one is complete).
    void setSaida(Saida saida, const QString& path = {});
    // ESC/P straight to an open device; the component does not own it.
    void setDispositivoSaida(QIODevice* device);
    // A CUPS queue, with the copies and pages to print (cupsoutput.h).
    void setSaidaFila(const print::JobSettings& settings);
    const print::JobSettings& fila() const { return m_fila; }
    // The printer of the Impressora output, created on first use, so the host
    // can set it up with its own print dialog before Fechar. It starts on the
    // queue this machine last printed on from a print dialog, when CUPS still
    // has it.
    QPrinter* Impressora();
    // Sends the closed job as Impressora()'s print dialog left it: into its
    // file when the dialog chose printing to a file, else on the chosen CUPS
    // queue with the dialog's page range, copies and collation. A queue that
    // took the job is remembered on this machine for the next Impressora().
    // Returns the job the queue accepted (none for a file, or when the
    // progress window was cancelled). Throws TextPrinterError.
    std::optional<print::SubmittedJob> imprimeEscolha(QWidget* parent = nullptr);
    // The last job a print queue accepted from this component; empty before
    // the first one.
    const std::optional<print::SubmittedJob>& ultimoTrabalho() const { return m_ultimoTrabalho; }

    // ---- Operations
    // Starts an empty job at page 1 with the current geometry and defaults.
    // A job left open (an error passed through before Fechar) is discarded.
    void Abrir();
    // Prints at the default pitch and style. Positions outside lines 1..999 or
    // columns 1..TamanhoQteColunas and empty texts are dropped silently (the
    // return value says whether the request was kept). Throws when no job is open.
    bool Imp(int linha, int coluna, const QString& texto);
    // Prints with an attribute set (Bold, Italic, Underline, Expanded, Pitch*).
    bool ImpF(int linha, int coluna, const QString& texto, AttributeSet atributos);
    // Ends the current page and starts the next.
    void Novapagina();
    // Ends the job and shows or sends it. Does nothing when no job is open.
    // Output errors throw TextPrinterError; the job is closed all the same.
    void Fechar();
    // Ends the job without showing or sending it: for a run that failed, so
    // that neither a preview nor a printer nor a file gets part of its pages.
    // The job stays readable through trabalho(). Does nothing when no job is
    // open.
    void Descartar();

    bool aberto() const { return m_open; }
    // The open job, or the last closed one; null before the first Abrir.
    const PrintJob* trabalho() const { return m_job.get(); }
    // Page (1-based) that requests go to.
    int paginaAtual() const { return m_job ? m_job->pageCount() : 0; }

signals:
    // Emitted with the preview window just before it runs modally, so a caller
    // can adjust or drive it.
    void previewAberto(vargo::textprinter::PreviewDialog* dialog);

private:
    void requireOpen(const char* operation) const;
    void printFromPreview(PreviewDialog* dialog);
    PaintOptions paintOptions() const;

    PageGeometry m_geometry;
    bool m_mostrarProgresso = true;
    Saida m_saida = Saida::Impressora;
    QString m_arquivo;
    QPointer<QIODevice> m_device;
    print::JobSettings m_fila;
    std::optional<print::SubmittedJob> m_ultimoTrabalho;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<PrintJob> m_job;
    bool m_open = false;
};

} // namespace vargo::textprinter
