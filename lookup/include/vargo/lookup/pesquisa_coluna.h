#pragma once
// The dialogs that search by column, operator and value (TF_PesquisaGlobal2,
// TF_PesquisaGlobal5, TF_PesquisaGlobal5Report): ComboBox1 (the result's
// field names), ComboBox2 (the operators, in the dialog's own order), the
// three case buttons, Predicado and the WHERE line after its marker.

#include "vargo/lookup/pesquisa_base.h"
#include "vargo/lookup/search_sql.h"

class QComboBox;
class QRadioButton;

namespace vargo::lookup {

class TPesquisaColuna : public TPesquisaBase {
    Q_OBJECT

public:
    ~TPesquisaColuna() override;

    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;

    /// The comparison after the column expression; the value always as a
    /// quoted SQL literal (see vargo::lookup::Predicado).
    QString Predicado(const QString& operador, const QString& valor) const;

    /// Case handling chosen by the radio buttons.
    Caixa caixa() const;

protected:
    TPesquisaColuna(QWidget* parent, const QString& nome, TipoGrade tipo, const QStringList& operadores);

    /// Open of TF_PesquisaGlobal5 and TF_PesquisaGlobal2: refuses a second
    /// call while the window shows; loads `lines` and opens them; with
    /// pgWordSearch shows the search (showSearch) with the result's columns,
    /// the default column (selectDefaultColumn) and operator (1-based)
    /// selected and Tag 1, otherwise hides it and sets Tag to 0; then runs the
    /// window and returns column `resultField` (1-based) of the confirmed row,
    /// null when the user cancelled. The query is closed again however the
    /// call ends.
    QVariant openList(const QStringList& lines, int resultField, int defaultField, int defaultOperator, pgStyle style);
    /// Shows (or hides) the search panel and enables (or disables) its menu
    /// entry for a call of openList.
    virtual void showSearch(bool show);
    /// Selects 1-based `defaultField` in the freshly filled ComboBox1.
    virtual void selectDefaultColumn(int defaultField);

    /// Fills ComboBox1 with the open query's field names.
    void preencheColunas();
    /// Selects 1-based `posicao` in `combo`; a position outside the list
    /// selects the first entry, so a search always names a column.
    static void selecionaPosicao(QComboBox* combo, int posicao);

    /// Replaces the WHERE line by one for the current search (column,
    /// operator, case buttons, text of Word_Search) and reopens the query,
    /// with the hourglass shown meanwhile. `linhas` is the text to edit;
    /// `extra` lines are appended after the edit.
    void aplicaBusca(const QStringList& linhas, const QStringList& extra = {});
    /// After a search: exactly one row confirms it (B_OK); two or more leave
    /// the cursor on the first. True when the dialog was confirmed.
    bool atalhoUmaLinha();
    /// Title click of TF_PesquisaGlobal5 and TF_PesquisaGlobal2: ascending by
    /// the clicked column, keeping any WHERE line.
    void ordenaPorColuna(int coluna);

    /// The operator lists show their named operators translated.
    void changeEvent(QEvent* event) override;
    static QString nomeOperador(const QString& operador);
};

} // namespace vargo::lookup
