#include "vargo/forms/tf_consult_form5.h"

#include "vargo/forms/db_grid.h"
#include "vargo/forms/sortable_query.h"
#include "vargo/forms/speed_button.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace vargo::forms {
namespace {

// The busy cursor for the span of a scope, restored also when an error
// leaves it.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

QPointer<TF_Consult_Form5> F_Consult_Form5;

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setBorder(true, true, true);
    B_Sair->setToolTip(tr("Fechar a janela"));

    ToolButton1 = addToolDivider(QStringLiteral("ToolButton1"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), tr("&Localizar"), tr("Localiza um registro"), 5);
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    b_detalhe = addToolButton(QStringLiteral("b_detalhe"), tr("&Detalhes"), tr("Exibir detalhes do item selecionado"), 6);
    b_imprime = addToolButton(QStringLiteral("b_imprime"), tr("&Imprime"), tr("Imprimir os dados da consulta"), 1);
    b_grafico = addToolButton(QStringLiteral("b_grafico"), tr("&Gráfico"), tr("Exibir o gráfico da consulta"), 7);
    b_grafico->setVisible(false);
}

TF_Consult_Form5::~TF_Consult_Form5()
{
    // The dialog refers to the printer, which is destroyed with the members.
    delete m_printDialog;
}

QPrintDialog* TF_Consult_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printer = std::make_unique<QPrinter>();
        m_printDialog = new QPrintDialog(m_printer.get(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick(QObject*)
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(TDBGrid* Grid, int Column)
{
    if (!Grid || !Grid->DataSet())
        return;
    CliqueTitulo(*Grid->DataSet(), Grid->FieldName(Column));
}

void TF_Consult_Form5::CliqueTitulo(ISortableQuery& Query, const QString& FieldName)
{
    WaitCursor wait;
    Query.setSQL(OrdenaSqlPorCampo(Query.SQL(), FieldName));
    Query.Open();
}

} // namespace vargo::forms
