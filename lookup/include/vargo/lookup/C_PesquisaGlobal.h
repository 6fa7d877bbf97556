#pragma once
// Search dialog TF_PesquisaGlobal, the oldest of the family: the caller
// writes its SQL into the dialog's Query, sets ResultField (1-based) and
// WordSearch, and calls Open. With WordSearch the SQL must hold a parameter
// named WordSearch (typically `UPPER(col) LIKE :WordSearch`): the search
// panel fills it from the box ("Conteúdo", "Iniciado por", "Finalizado
// por") and reopens the query. A title click sorts by that column,
// alternating ascending and descending (OrdenarColunaGrid).

#include "vargo/db/query.h" // callers write their SQL into Query
#include "vargo/lookup/pesquisa_base.h"

#include <QVariantList>
#include <memory>

class QRadioButton;

namespace vargo::forms {
class TDBGrid;
class ISortableQuery;
} // namespace vargo::forms

namespace vargo::lookup {

class TF_PesquisaGlobal : public vargo::lookup::TPesquisaBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    /// Every column of the last confirmed row (kept after a Cancel).
    QVariantList Results;

    vargo::forms::TDBGrid* DBGrid1 = nullptr;
    vargo::forms::TSpeedButton* B_Pesquisa = nullptr;
    QRadioButton* RadioButton1 = nullptr; ///< "Conteúdo"
    QRadioButton* RadioButton2 = nullptr; ///< "Iniciado por"
    QRadioButton* RadioButton3 = nullptr; ///< "Finalizado por"
    /// "&Localizar" (Enter in the search panel): search, then focus the grid.
    QAction* Pesquisar2 = nullptr;

    /// Shows the window over the caller's Query; the value of column
    /// ResultField of the confirmed row, null on Cancel.
    QVariant Open();
    /// Element `indice` (1-based) of Results; throws when out of range.
    QVariant GetResults(int indice) const;

    void B_PesquisaClick(QObject* Sender);
    void DBGrid1TitleClick(int Column) override;

    /// Title click on any grid whose data set is a query: re-sorts it by the
    /// column, alternating ascending / descending on repeated clicks. A
    /// statement the database refuses shows "Erro no filtro!", puts the
    /// former text back and ends silently.
    void OrdenarColunaGrid(vargo::forms::TDBGrid* grid, int Column);

protected:
    void FormShow(QObject* Sender) override;

private:
    void defineParametro();
    std::unique_ptr<vargo::forms::ISortableQuery> m_fonte;
};

/// Created at library start-up, freed at release.
extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace vargo::lookup
