#pragma once
// Common ground of the search dialogs: a modal pick list over a query, with
// the tool bar of the base windows (B_OK, B_Cancela, the search button), the
// search panel Panel1 with its box Word_Search, the grid, and the keyboard
// and menu routes:
//   PopupMenu1 (grid and window): Pesquisar1 F3 → search, OK1 Enter → OK,
//                                 Cancela1 Esc → Cancel
//   PopupMenu2 (search box):      Localizar1 Enter → search, focus the grid
// Handlers are named as in the design; the menu handlers only forward to the
// buttons. Exceptions raised by handlers that Qt calls go to the
// application's exception hook (vargo::ui::runGuarded).

#include "vargo/forms/tf_global_form5.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

class QAction;
class QHelpEvent;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

namespace vargo::db {
class Query;
}
namespace vargo::forms {
class TSpeedButton;
}

/// Style of a call: a plain pick list, or one with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

namespace vargo::lookup {

class QueryModel;

class TPesquisaBase : public vargo::forms::TF_Global_Form5 {
    Q_OBJECT

public:
    ~TPesquisaBase() override;

    // Public fields, in the design's order. Only TF_PesquisaGlobal reads
    // ResultField and WordSearch; TableForm is read by nobody and is kept
    // only so callers that set it still build.
    int ResultField = 1;
    bool WordSearch = false;
    QWidget* TableForm = nullptr;

    /// The window's tag: 1 while a call with the search panel runs, else 0.
    int Tag = 0;

    /// The query on "Data_Base" behind the grid (owned by the dialog).
    vargo::db::Query* Query = nullptr;

    QWidget* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    vargo::forms::TSpeedButton* B_OK = nullptr;
    vargo::forms::TSpeedButton* B_Cancela = nullptr;
    /// Invisible and without action, as designed.
    vargo::forms::TSpeedButton* B_Tabela = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar1 = nullptr;

    /// The grid and its model.
    QTableView* grade() const { return m_grade; }
    QueryModel* modelo() const { return m_modelo; }
    /// Below the grid: says that the last listing found no row.
    QLabel* avisoVazio() const { return m_avisoVazio; }

    /// Widest a column grows to fit its content (px, before the screen's
    /// scaling); a longer text shows whole in the cell's tool tip.
    static constexpr int kLarguraMaximaColuna = 320;

    virtual void B_OKClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);

    void Pesquisar1Click(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    /// Double click on the grid: OK (the report dialog marks the row first).
    virtual void DBGrid1DblClick(QObject* Sender);
    /// Click on the title of grid column `Column` (the grid's field index).
    virtual void DBGrid1TitleClick(int Column);

protected:
    enum class TipoGrade { DBGrid, ComponentGrid };
    TPesquisaBase(QWidget* parent, const QString& nome, TipoGrade tipo);

    /// Row of controls inside Panel1, for the derived dialog to fill.
    QHBoxLayout* layoutPainel() const { return m_layoutPainel; }
    void setBotaoBusca(vargo::forms::TSpeedButton* botao) { m_botaoBusca = botao; }
    /// Enter in `w` (instead of OK1) runs Localizar1.
    void ligaEnterBusca(QWidget* w);

    /// Opens Query and shows it; the grid follows even when opening fails.
    void abreQuery();
    /// Replaces the SQL text (which closes the query) and empties the grid.
    void trocaSql(const QStringList& linhas);
    void fechaQuery();
    /// Runs after every (attempted) open, once the grid shows the new result.
    virtual void QueryAfterOpen() { }

    /// Grid cursor and query cursor to `linha` (0-based) when it exists.
    void vaiParaLinha(int linha);
    /// The query's cursor to the grid's current row; false when there is none.
    bool sincronizaCursor();
    /// Value of the 0-based field `campo` of the current row, in the
    /// column's own type (dates as QDateTime); null when there is no row.
    QVariant valorCampo(int campo);
    /// True when the query has exactly one row (reads at most two).
    bool umaLinha();

    /// Shows the window modally; refuses a second call while one runs.
    int executaModal();

    void showEvent(QShowEvent* event) override;
    /// Runs each time the window is shown.
    virtual void FormShow(QObject* Sender);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Columns fit their content (capped); a width the user set by hand
    // stays for the dialog's life, by field name.
    void ajustaColunas();
    bool dicaCelula(QHelpEvent* event);

    QTableView* m_grade = nullptr;
    QLabel* m_avisoVazio = nullptr;
    QHash<QString, int> m_larguraUsuario;
    bool m_ajustando = false;
    QueryModel* m_modelo = nullptr;
    vargo::forms::TSpeedButton* m_botaoBusca = nullptr;
    QHBoxLayout* m_layoutPainel = nullptr;
    QList<QObject*> m_enterBusca;
};

} // namespace vargo::lookup
