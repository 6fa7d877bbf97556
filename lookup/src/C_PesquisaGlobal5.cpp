/*
 * Runs a lookup dialog that can also take an ordering field, keeps ROWID out of the user's sight
 * and enables its search button only while the search box has text. Open builds the SQL with
 * TextoPesquisa and leaves the rest to the inherited openList. Once a query opens, the base calls
 * QueryAfterOpen to hide the ROWID column, while selectDefaultColumn drops the same name from the
 * column list. A search reapplies the query's current lines and then tries the single-row
 * shortcut.
 */
#include "vargo/lookup/C_PesquisaGlobal5.h"

#include "vargo/db/query.h"
#include "vargo/forms/db_grid.h"
#include "vargo/forms/speed_button.h"
#include "vargo/lookup/query_model.h"
#include "vargo/ui/translated_text.h"

#include <QComboBox>
#include <QLineEdit>

namespace vargo::lookup {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

using vargo::lookup::TextoPesquisa;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : TPesquisaColuna(parent, QStringLiteral("F_PesquisaGlobal5"), TipoGrade::DBGrid,
                      {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                       QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                       QStringLiteral(">="), QStringLiteral("<>")})
{
    DBGrid1 = static_cast<vargo::forms::TDBGrid*>(grade());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QString(), QString(), 5);
    vargo::ui::setTranslated(B_Localiza, "text", staticMetaObject.className(), QT_TR_NOOP("&Localizar"));
    vargo::ui::setTranslated(B_Localiza, "toolTip", staticMetaObject.className(), QT_TR_NOOP("Localiza um registro"));
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    // The box starts empty and textChanged fires only on a change, so the initial state has to be
    // set by hand.
    B_Localiza->setEnabled(false);
    setBotaoBusca(B_Localiza);
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                  const QString& OrderField)
{
    return openList(TextoPesquisa(SQL, OrderField), ResultField, DefaultField, DefaultOperator, Style);
}

void TF_PesquisaGlobal5::showSearch(bool show)
{
    B_Localiza->setVisible(show);
    TPesquisaColuna::showSearch(show);
}

void TF_PesquisaGlobal5::selectDefaultColumn(int defaultField)
{
    int rowid = -1;
    for (int i = 0; i < ComboBox1->count(); ++i)
        if (ComboBox1->itemData(i).toString().toUpper() == QLatin1String("ROWID"))
            rowid = i;
    // The default counts every field, ROWID included; removing ROWID
    // afterwards keeps the chosen entry selected.
    selecionaPosicao(ComboBox1, defaultField);
    // QComboBox keeps the selected item current when an earlier one goes: with ID, ROWID, NAME and
    // NAME selected at index 2, removing index 1 leaves NAME current at index 1.
    if (rowid >= 0)
        ComboBox1->removeItem(rowid);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*)
{
    aplicaBusca(Query->sql().lines());
    // Has to follow the search, since it judges the new result.
    atalhoUmaLinha();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column)
{
    ordenaPorColuna(Column);
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::FormShow(QObject*)
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// The base calls this after each model reset in abreQuery and before ajustaColunas, which skips
// hidden columns. Setting the flag for each column also shows again one that an earlier result had
// hidden.
void TF_PesquisaGlobal5::QueryAfterOpen()
{
    // A caller may select ROWID for its own use; the user never sees it.
    for (int c = 0; c < modelo()->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, DBGrid1->FieldName(c).toUpper() == QLatin1String("ROWID"));
}

} // namespace vargo::lookup
