#pragma once
// TF_ProcessarContabilizacaoInconsistencia: "Inconsistências Contábeis", the
// list of the inconsistencies online accounting recorded in
// VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO, with a grid (descriptions cut to
// 250 characters, row count in the footer) and an A4 printout (descriptions
// whole). Created by the error window for one accounting error, shown
// modally when there are rows, released right after.

#include "vargo/forms/tf_single_form5.h"

#include <QString>

#include <memory>

class QLabel;
class QTableView;

namespace vargo::db {
class Query;
}
namespace vargo::report {
class DataPipeline;
class Report;
} // namespace vargo::report
namespace vargo::forms {
class TSpeedButton;
}

class TF_ProcessarContabilizacaoInconsistencia : public vargo::forms::TF_Single_Form5 {
    Q_OBJECT

public:
    /// FormCreate: reads the company's name and the server date (their
    /// errors abandon the creation) and opens Q_Inconsistencia.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QWidget* ToolButton1 = nullptr;
    vargo::forms::TSpeedButton* B_Imprime = nullptr;
    vargo::db::Query* Q_Inconsistencia = nullptr; ///< owned by the window
    QTableView* cxGrid1 = nullptr;
    QLabel* cxGrid1Rodape = nullptr; ///< the footer under "Empresa"
    vargo::report::Report* Relatorio = nullptr; ///< owned by the window

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormShow(QObject* Sender) override;
    /// Prints on the printer, through the print dialog.
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint(QObject* Sender);

    /// Re-reads the grid from Q_Inconsistencia (done on every show).
    void AtualizaGrade();
    /// The footer's text: "Total:" and the row count with thousands separators.
    static QString TextoTotal(int linhas);

private:
    void montaBotoes();
    void createQuery();
    void montaCorpo();
    void montaGrade(QWidget* corpo);
    QWidget* montaRodapeGrade(QWidget* corpo);
    void montaRelatorio();

    struct Private;
    std::unique_ptr<Private> d;
};
