#pragma once
// The host's invoice-mirror window as the mirror exports receive it: every
// query of the contract with the host's SQL over our schema, the
// selection table written before an export, and the print-to-file run that
// the headless jobs use. The on-screen window (espelho_window.h) shows one of
// these.

#include "vargo/mirror/espelho_nota_saida.h"
#include "vargo/print/printqueue.h"

#include <QList>
#include <QString>
#include <QStringList>

class EspelhoHost : public vargo::mirror::TF_Espelho_Nota_Saida {
public:
    /// Sets every query's SQL text (the host's mirror SQL of the database
    /// module) and FSQLImprimeNota.
    EspelhoHost();

    /// Opens Q_Parametros and the invoice list (Q_Nota_Saida) of `empresa`,
    /// and the load queries for the first invoice listed.
    void abreEmpresa(double empresa);
    double empresa() const { return m_empresa; }

    /// Makes the invoice with internal key `sequencial` the current row of
    /// Q_Nota_Saida and opens Q_VerificaMarchant / Q_VerificaDistribuicao for
    /// its load. Returns false when the list does not hold it.
    bool selecionaNota(double sequencial);

    /// Internal keys (SEQUENCIAL_NOTA_SAIDA) of the company's invoices with
    /// these numbers, in the order given. Throws naming the numbers that do
    /// not exist.
    static QList<double> chavesDasNotas(double empresa, const QList<qint64>& numeros);

    /// Replaces the selection under key 1 of VARGO.CLAUSULA_IN.
    static void gravaSelecao(const QList<double>& sequenciais);
    /// Removes the selection under key 1.
    static void limpaSelecao();

private:
    void abreCarga(const QVariant& romaneio);
    double m_empresa = 0;
};

/// Where a headless run writes its pages: the output kind by the file's
/// extension (.txt plain text, .pdf, .prn ESC/P).
enum class SaidaArquivo { Texto, Pdf, EscP };
/// The kind for `path`; throws std::invalid_argument for another extension.
SaidaArquivo saidaPorExtensao(const QString& path);

/// The command line's warnings after a run on `janela` with the layout
/// titled `layout`: one "warning: ..." line per invoice whose items ran past
/// the form's item area (NotasExcedentes), naming it.
QStringList avisosNotasExcedentes(const vargo::mirror::TF_Espelho_Nota_Saida& janela, const QString& layout);

/// The window's message after such a run: the invoices listed in one text;
/// empty when there are none.
QString mensagemNotasExcedentes(const vargo::mirror::TF_Espelho_Nota_Saida& janela, const QString& layout);

/// Runs `exportar` (a mirror export) on `janela` with the preview off and
/// the print dialog answered "print to `arquivo`". The pages go to a
/// temporary file beside `arquivo` that replaces it only when the run
/// succeeds: a failed run leaves no file (and an older one untouched).
/// Throws std::runtime_error with the export's message, or when the file
/// cannot be written.
void imprimeEspelhoEmArquivo(void (*exportar)(void*), EspelhoHost& janela, const QString& arquivo);

/// Runs `exportar` on `janela` with the preview off and the print dialog
/// answered "print on this CUPS queue" (its copies and pages): the text
/// printer sends its ESC/P stream to a raw queue and its pages as PDF to any
/// other. Only a run that succeeded sends anything, and it sends the whole
/// job. Returns the job CUPS accepted; throws std::runtime_error with the
/// export's or CUPS's message (the queue named).
vargo::print::SubmittedJob imprimeEspelhoNaFila(void (*exportar)(void*), EspelhoHost& janela,
                                                const vargo::print::JobSettings& fila);
