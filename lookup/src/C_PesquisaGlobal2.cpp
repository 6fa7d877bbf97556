/*
 * Runs a lookup dialog over SQL supplied by the caller. Open wraps the text with TextoPesquisa and
 * passes it, with the starting field, operator and style, to the inherited openList, whose
 * QVariant it returns. The search button feeds the query's current lines back into aplicaBusca, a
 * title click goes to ordenaPorColuna, and Enter in the grid presses B_OK. The constructor has to
 * register its button through setBotaoBusca, because the base's F3 and search-menu handlers reach
 * the search that way.
 */
#include "vargo/lookup/C_PesquisaGlobal2.h"

#include "vargo/db/query.h"
#include "vargo/forms/db_grid.h"
#include "vargo/forms/speed_button.h"
#include "vargo/ui/exception_hook.h"
#include "vargo/ui/translated_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace vargo::lookup {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TPesquisaColuna(parent, QStringLiteral("F_PesquisaGlobal2"), TipoGrade::DBGrid,
                      {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                       QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                       QStringLiteral(">="), QStringLiteral("<>")})
{
    // The cast depends on TipoGrade::DBGrid being passed above; for the other kind the base
    // creates a plain QTableView.
    DBGrid1 = static_cast<vargo::forms::TDBGrid*>(grade());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    B_Pesquisa = new vargo::forms::TSpeedButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    vargo::ui::setTranslated(B_Pesquisa, "text", staticMetaObject.className(), QT_TR_NOOP("&Pesquisar"));
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    layoutPainel()->addWidget(B_Pesquisa);
    setBotaoBusca(B_Pesquisa);
    // DBGrid1KeyDown: Enter in the grid clicks B_OK.
    DBGrid1->installEventFilter(this);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style)
{
    return openList(vargo::lookup::TextoPesquisa(SQL), ResultField, DefaultField, DefaultOperator, Style);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*)
{
    aplicaBusca(Query->sql().lines());
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int Column)
{
    ordenaPorColuna(Column);
}

void TF_PesquisaGlobal2::FormShow(QObject*)
{
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    }
}

bool TF_PesquisaGlobal2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Accepting the override makes Qt deliver Enter as a key press to the grid instead of
            // firing the window's OK1 shortcut, so the confirmation happens once, in the branch
            // below.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
            } else {
                vargo::ui::runGuarded(this, [this] { B_OK->Click(); });
            }
            return true;
        }
    }
    // Other events must still reach the inherited filter, which serves cell tips and Enter in the
    // search box.
    return TPesquisaColuna::eventFilter(watched, event);
}

} // namespace vargo::lookup
