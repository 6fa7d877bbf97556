#pragma once
// Search dialog TF_PesquisaGlobal5: a modal pick list over a caller's query,
// searched by column, operator and value; hands back one column of the
// chosen row.
//
//   QVariant v = F_PesquisaGlobal5->Open(
//       "SELECT CODIGO_REPRESENTANTE CODIGO, RAZAO_SOCIAL NOME FROM VARGO_FIN.REPRESENTANTE",
//       1, 2, 3, pgWordSearch, "");
//   if (!v.isNull()) ...
//
// The caller's SELECT runs as an inline view, so its aliases are the grid's
// titles and the searchable names. A column named ROWID is neither shown nor
// offered for searching, yet it can be the returned column.

#include "vargo/lookup/pesquisa_coluna.h"

namespace vargo::forms {
class TDBGrid;
}

namespace vargo::lookup {

class TF_PesquisaGlobal5 : public vargo::lookup::TPesquisaColuna {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    vargo::forms::TDBGrid* DBGrid1 = nullptr;
    /// "&Localizar", enabled while the search box holds text.
    vargo::forms::TSpeedButton* B_Localiza = nullptr;

    /// Lists `SQL` and returns the value of column `ResultField` (1-based)
    /// of the row the user confirmed, in the column's own type; null when
    /// the user cancelled or closed the window. `DefaultField` (1-based,
    /// counting a ROWID column) and `DefaultOperator` (1-based) preselect
    /// the search; `OrderField` (blank: none) gives the initial sort. An
    /// error of the caller's SQL leaves as an exception before the window
    /// shows.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    void B_LocalizaClick(QObject* Sender);
    void DBGrid3D1DblClick(QObject* Sender) { DBGrid1DblClick(Sender); }
    void DBGrid1TitleClick(int Column) override;
    void Word_SearchChange(QObject* Sender);

protected:
    void FormShow(QObject* Sender) override;
    void QueryAfterOpen() override;
    /// B_Localiza shows with the search panel.
    void showSearch(bool show) override;
    /// ROWID is counted by the default column, then taken off the list.
    void selectDefaultColumn(int defaultField) override;
};

/// Created at library start-up, freed at release.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace vargo::lookup
