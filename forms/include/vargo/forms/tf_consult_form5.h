#pragma once
// TF_Consult_Form5: consultation window. Adds the maximise box, the buttons
// B_Localiza, b_detalhe, b_imprime and b_grafico (hidden) after B_Sair and a
// divider, a printer dialog and the re-sort of a data-aware grid by a click
// on a column title (CliqueTitulo).

#include "vargo/forms/tf_single_form5.h"

#include <memory>

class QPrintDialog;
class QPrinter;

namespace vargo::forms {

class ISortableQuery;
class TDBGrid;

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QWidget* ToolButton1 = nullptr;
    TSpeedButton* B_Localiza = nullptr;
    TSpeedButton* b_detalhe = nullptr;
    TSpeedButton* b_imprime = nullptr;
    TSpeedButton* b_grafico = nullptr;

    // The printer dialog, created on first use (building it queries the
    // printing system, which a window that never prints should not pay for).
    QPrintDialog* PrintDialog1();

    // Moves the focus off the current control so its exit handling runs.
    // Derived windows call it first, then do their own work.
    virtual void B_LocalizaClick(QObject* Sender);

    // Title-click handler of a data-aware grid: re-sorts the grid's query by
    // the field of `Column` (see OrdenaSqlPorCampo) and opens it again. The
    // busy cursor shows meanwhile. A failure to reopen propagates with the
    // SQL left rewritten. A grid without a query is left alone.
    void CliqueTitulo(TDBGrid* Grid, int Column);
    // The same on a query and field name directly.
    static void CliqueTitulo(ISortableQuery& Query, const QString& FieldName);

private:
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog* m_printDialog = nullptr;
};

extern QPointer<TF_Consult_Form5> F_Consult_Form5;

} // namespace vargo::forms
