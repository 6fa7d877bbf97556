#pragma once
// Search dialog TF_PesquisaGlobal2: the pick list of TF_PesquisaGlobal5
// without an initial sort, with its own operator order ("Contendo" first),
// an always enabled "&Pesquisar" button in the search panel, ROWID shown like
// any column and no confirmation of a single match.

#include "vargo/lookup/pesquisa_coluna.h"

namespace vargo::forms {
class TDBGrid;
}

namespace vargo::lookup {

class TF_PesquisaGlobal2 : public vargo::lookup::TPesquisaColuna {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    vargo::forms::TDBGrid* DBGrid1 = nullptr;
    vargo::forms::TSpeedButton* B_Pesquisa = nullptr;

    /// As TF_PesquisaGlobal5::Open, without an order column.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void B_PesquisaClick(QObject* Sender);
    void DBGrid1TitleClick(int Column) override;

protected:
    void FormShow(QObject* Sender) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Created at library start-up, freed at release.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace vargo::lookup
