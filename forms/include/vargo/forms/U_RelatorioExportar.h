#pragma once
// TF_RelatorioExportar: the export-destination dialog ("Exportar"). The user
// picks "Excel" or "PDF" and a path; "&Salvar" exports through a hidden
// TF_Print_Form5 of its own (F_Print_Form5), kept while the dialog lives.
// Opened by TF_Print_Form5::exportar_relatorio.

#include "vargo/forms/tf_consult_form5.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QToolButton;

namespace vargo::db {
class DataSet;
}
namespace vargo::report {
class Report;
}

namespace vargo::forms {

class TF_Print_Form5;

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT

public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    QLabel* Label1 = nullptr;
    QComboBox* cxComboFormaExportar = nullptr; ///< 0 "Excel", 1 "PDF"
    QLabel* Label11 = nullptr;
    QLineEdit* caminho = nullptr;
    QToolButton* b_arquivo = nullptr;
    /// The save dialog (default suffix "xlsx", no filter), built on first use.
    QFileDialog* SaveDialog1();

    // Set by whoever opens the dialog (not owned).
    vargo::db::DataSet* Q_Registro = nullptr;
    vargo::report::Report* ppRelatorio = nullptr;
    /// Kept with the other two; the spreadsheet export writes every field.
    int NumeroTotalColunas = 0;

    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void b_arquivoClick(QObject* Sender);
    /// "&Salvar".
    void B_LocalizaClick(QObject* Sender) override;

private:
    QFileDialog* m_saveDialog = nullptr;
    QPointer<TF_Print_Form5> m_exporter; // also held in F_Print_Form5
};

extern QPointer<TF_RelatorioExportar> F_RelatorioExportar;

} // namespace vargo::forms
