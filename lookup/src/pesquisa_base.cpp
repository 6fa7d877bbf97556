/*
 * Provides the common body of the lookup dialogs: a query shown through a QueryModel in a grid, a
 * search panel, OK and Cancel, and the menus with their shortcuts. Derived dialogs supply the
 * search button and override hooks such as FormShow, QueryAfterOpen and the title click. Data
 * passes from trocaSql to abreQuery, which opens the query, refreshes the model and sizes the
 * columns. The grid and the query each have a current row, so sincronizaCursor has to run before
 * fields are read for the selected line. Handlers run from signals go through runGuarded.
 */
#include "vargo/lookup/pesquisa_base.h"

#include "vargo/db/query.h"
#include "vargo/forms/db_grid.h"
#include "vargo/forms/speed_button.h"
#include "vargo/lookup/query_model.h"
#include "vargo/ui/exception_hook.h"
#include "vargo/ui/translated_text.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

#include <stdexcept>

namespace vargo::lookup {

using vargo::forms::TSpeedButton;

namespace {

// Glyphs of the confirm and cancel buttons (drawn on a 12-unit grid at the
// button's glyph edge, normal and disabled).
QIcon desenhaGlifo(bool ok, int lado)
{
    QIcon icon;
    for (QIcon::Mode modo : {QIcon::Normal, QIcon::Disabled}) {
        QPixmap pm(lado, lado);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The strokes below are given in 12 units whatever the pixel size: with lado 24 the factor
        // is 2, so the point (10.5, 2.5) lands on pixel (21, 5).
        p.scale(lado / 12.0, lado / 12.0);
        const QColor cor = modo == QIcon::Disabled ? QColor(150, 150, 150) : (ok ? QColor(0, 128, 0) : QColor(192, 0, 0));
        p.setPen(QPen(cor, 2));
        if (ok) {
            p.drawLine(QPointF(1.5, 6.5), QPointF(4.5, 9.5));
            p.drawLine(QPointF(4.5, 9.5), QPointF(10.5, 2.5));
        } else {
            p.drawLine(QPointF(2, 2), QPointF(10, 10));
            p.drawLine(QPointF(10, 2), QPointF(2, 10));
        }
        // Painting must end before the pixmap is handed to the icon, since a pixmap should not be
        // copied while a painter is active on it.
        p.end();
        icon.addPixmap(pm, modo);
    }
    return icon;
}

// Accepts both Enter keys without modifiers. The keypad flag is masked out because the numeric
// Enter carries it, while Ctrl+Enter or Shift+Enter is left to others.
bool teclaEnter(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TPesquisaBase::TPesquisaBase(QWidget* parent, const QString& nome, TipoGrade tipo) : vargo::forms::TF_Global_Form5(parent)
{
    setObjectName(nome);
    // Texts follow a change of language: the dialogs are created at load.
    const char* const ctx = staticMetaObject.className();
    vargo::ui::setTranslated(this, "windowTitle", ctx, QT_TR_NOOP("Pesquisa"));
    setModal(true);

    // Created without a parent; the destructor deletes it explicitly, after detaching the grid.
    Query = new vargo::db::Query(vargo::db::kLibraryDatabase);
    Query->setObjectName(QStringLiteral("Query"));

    // Tool bar: OK and Cancel; the search button is the derived dialog's.
    B_OK = addToolButton(QStringLiteral("B_OK"), QString(), QString(), 0);
    vargo::ui::setTranslated(B_OK, "text", ctx, QT_TR_NOOP("&OK"));
    B_OK->setGlyph(desenhaGlifo(true, B_OK->iconSize().width()));
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela = addToolButton(QStringLiteral("B_Cancela"), QString(), QString(), 4);
    vargo::ui::setTranslated(B_Cancela, "text", ctx, QT_TR_NOOP("&Cancela"));
    B_Cancela->setGlyph(desenhaGlifo(false, B_Cancela->iconSize().width()));
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    B_Tabela = addToolButton(QStringLiteral("B_Tabela"), QString(), QString(), 6);
    vargo::ui::setTranslated(B_Tabela, "text", ctx, QT_TR_NOOP("&Tabela"));
    B_Tabela->setVisible(false);

    // The body: the search panel above the grid (the base window ends its
    // layout with a stretch, which the grid replaces).
    QVBoxLayout* corpo = bodyLayout();
    // takeAt hands over ownership of the layout item, so it has to be deleted here. The test
    // leaves the layout alone if its last item is not a spacer.
    if (corpo->count() > 0 && corpo->itemAt(corpo->count() - 1)->spacerItem())
        delete corpo->takeAt(corpo->count() - 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_layoutPainel = new QHBoxLayout(Panel1);
    m_layoutPainel->setContentsMargins(6, 4, 6, 4);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumWidth(160);
    m_layoutPainel->addWidget(Word_Search, 1);
    corpo->addWidget(Panel1);

    // Only this kind of grid has the TitleClick signal, so a dialog built on the plain table gets
    // no sorting by title from here.
    if (tipo == TipoGrade::DBGrid) {
        auto* g = new vargo::forms::TDBGrid(this);
        connect(g, &vargo::forms::TDBGrid::TitleClick, this,
                [this](int coluna) { vargo::ui::runGuarded(this, [&] { DBGrid1TitleClick(coluna); }); });
        m_grade = g;
    } else {
        m_grade = new QTableView(this);
        m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->setDefaultSectionSize(m_grade->fontMetrics().height() + 6);
    m_modelo = new QueryModel(Query, this);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    m_grade->setTextElideMode(Qt::ElideRight);
    // Tool tip events arrive at the viewport and not at the table itself, so this is where the
    // filter has to listen.
    m_grade->viewport()->installEventFilter(this);
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int coluna, int, int largura) {
        // Only a drag by the user counts; the stretched last column follows
        // the dialog's width.
        if (m_ajustando || coluna == m_grade->horizontalHeader()->count() - 1)
            return;
        // Widths are remembered under the field name, not the position, so a column keeps the
        // user's width when the query reopens or its columns move. A column without a name is not
        // remembered.
        const QString campo = m_modelo->headerData(coluna, Qt::Horizontal, Qt::UserRole).toString();
        if (!campo.isEmpty())
            m_larguraUsuario.insert(campo, largura);
    });
    corpo->addWidget(m_grade, 1);
    m_avisoVazio = new QLabel(this);
    m_avisoVazio->setObjectName(QStringLiteral("L_NenhumRegistro"));
    m_avisoVazio->setContentsMargins(6, 2, 6, 2);
    m_avisoVazio->setVisible(false);
    corpo->addWidget(m_avisoVazio);
    connect(m_grade, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { vargo::ui::runGuarded(this, [this] { DBGrid1DblClick(m_grade); }); });

    // Menus. Their Enter and Esc items are window shortcuts; Enter in the
    // search box is taken by the event filter first (ligaEnterBusca), so the
    // two Enter items never compete for the same key.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QString());
    vargo::ui::setTranslated(Pesquisar1, "text", ctx, QT_TR_NOOP("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    OK1 = PopupMenu1->addAction(QString());
    vargo::ui::setTranslated(OK1, "text", ctx, QT_TR_NOOP("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    // Qt treats the main Enter and the keypad Enter as different keys, so both are listed.
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = PopupMenu1->addAction(QString());
    vargo::ui::setTranslated(Cancela1, "text", ctx, QT_TR_NOOP("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Actions held only by a closed popup menu would not answer their shortcuts; adding them to
    // the dialog makes F3, Enter and Esc work throughout the window. Localizar1 is left out, so
    // its Return does not compete with OK1.
    for (QAction* a : {Pesquisar1, OK1, Cancela1})
        addAction(a);
    connect(Pesquisar1, &QAction::triggered, this,
            [this] { vargo::ui::runGuarded(this, [this] { Pesquisar1Click(Pesquisar1); }); });
    connect(OK1, &QAction::triggered, this, [this] { vargo::ui::runGuarded(this, [this] { OK1Click(OK1); }); });
    connect(Cancela1, &QAction::triggered, this,
            [this] { vargo::ui::runGuarded(this, [this] { Cancela1Click(Cancela1); }); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QString());
    vargo::ui::setTranslated(Localizar1, "text", ctx, QT_TR_NOOP("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    connect(Localizar1, &QAction::triggered, this,
            [this] { vargo::ui::runGuarded(this, [this] { Localizar1Click(Localizar1); }); });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    m_grade->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates; mapping from the grid
    // itself would shift the menu by the size of the headers.
    connect(m_grade, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(m_grade->viewport()->mapToGlobal(p)); });
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });

    setBorder(true, false, true);
    resize(640, 420);
}

TPesquisaBase::~TPesquisaBase()
{
    // The model reads the query; detach it before the query goes.
    m_grade->setModel(nullptr);
    delete Query;
    Query = nullptr;
}

// Makes Enter in the given control start a search. The control goes on the list that eventFilter
// consults, which tells it apart from other objects watched by the same filter.
void TPesquisaBase::ligaEnterBusca(QWidget* w)
{
    m_enterBusca.append(w);
    w->installEventFilter(this);
}

bool TPesquisaBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grade->viewport() && event->type() == QEvent::ToolTip)
        return dicaCelula(static_cast<QHelpEvent*>(event));
    if (m_enterBusca.contains(watched)) {
        if (event->type() == QEvent::ShortcutOverride && teclaEnter(static_cast<QKeyEvent*>(event))) {
            // Claim Enter for this control, so the window's OK1 does not fire.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && teclaEnter(static_cast<QKeyEvent*>(event))) {
            // The same path as the menu item: search first, then move the focus to the grid, so
            // that the next Enter can confirm the row.
            vargo::ui::runGuarded(this, [this] { Localizar1Click(Localizar1); });
            return true;
        }
    }
    return vargo::forms::TF_Global_Form5::eventFilter(watched, event);
}

void TPesquisaBase::B_OKClick(QObject*)
{
    accept();
}

void TPesquisaBase::B_CancelaClick(QObject*)
{
    reject();
}

void TPesquisaBase::Pesquisar1Click(QObject*)
{
    // Straight to the button's handler: F3 searches even while the button
    // is disabled (empty box).
    if (m_botaoBusca)
        m_botaoBusca->Click();
}

void TPesquisaBase::OK1Click(QObject*)
{
    B_OK->Click();
}

void TPesquisaBase::Cancela1Click(QObject*)
{
    B_Cancela->Click();
}

void TPesquisaBase::Localizar1Click(QObject*)
{
    if (m_botaoBusca)
        m_botaoBusca->Click();
    // The search may have closed the dialog by confirming a single row, and a hidden grid should
    // not take the focus.
    if (isVisible())
        m_grade->setFocus();
}

void TPesquisaBase::DBGrid1DblClick(QObject*)
{
    B_OK->Click();
}

// Does nothing by default; a derived dialog that sorts by column overrides it.
void TPesquisaBase::DBGrid1TitleClick(int)
{
}

// Opens the query and brings the view into line with it. The order matters: the model is reset
// first, QueryAfterOpen then hides columns, and ajustaColunas measures those still visible. A
// failed open also resets the model and runs the hook, so the grid drops the old result before the
// exception goes on to the caller.
void TPesquisaBase::abreQuery()
{
    try {
        Query->open();
    } catch (...) {
        m_modelo->reset();
        QueryAfterOpen();
        throw;
    }
    m_modelo->reset();
    QueryAfterOpen();
    ajustaColunas();
    const QString busca = Word_Search->text().trimmed();
    // The text is composed on each opening, with the trimmed search words if there are some, but
    // the label appears only when the result has no rows.
    m_avisoVazio->setText(busca.isEmpty() ? tr("Nenhum registro encontrado.")
                                          : tr("Nenhum registro encontrado para \"%1\".").arg(busca));
    m_avisoVazio->setVisible(Query->isEmpty());
    vaiParaLinha(0);
}

void TPesquisaBase::ajustaColunas()
{
    QHeaderView* titulos = m_grade->horizontalHeader();
    // The limit is given for 96 dpi and scaled to the screen: at 144 dpi it is 1.5 times as wide.
    const int maximo = qRound(kLarguraMaximaColuna * logicalDpiX() / 96.0);
    // While this is set, the sectionResized handler ignores changes, so widths computed here are
    // not stored as if the user had dragged them.
    m_ajustando = true;
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        if (m_grade->isColumnHidden(c))
            continue;
        const QString campo = m_modelo->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        // A width chosen by the user wins over the contents and is not held to the maximum.
        if (const auto usuario = m_larguraUsuario.constFind(campo); usuario != m_larguraUsuario.cend()) {
            titulos->resizeSection(c, *usuario);
            continue;
        }
        m_grade->resizeColumnToContents(c);
        if (titulos->sectionSize(c) > maximo)
            titulos->resizeSection(c, maximo);
    }
    m_ajustando = false;
}

// A cell whose text does not fit its column shows it whole as a tool tip.
bool TPesquisaBase::dicaCelula(QHelpEvent* event)
{
    const QModelIndex i = m_grade->indexAt(event->pos());
    const QString texto = i.isValid() ? i.data(Qt::DisplayRole).toString() : QString();
    // With the 8 pixels of margin, a text 95 pixels wide needs 103: in a column of 100 it gets a
    // tip, in one of 110 it does not. An empty or invalid cell hides a tip left from its
    // neighbour.
    const QRect celula = m_grade->visualRect(i);
    // The cell's text margins: a few pixels on each side.
    if (texto.isEmpty() || m_grade->fontMetrics().horizontalAdvance(texto) + 8 <= celula.width()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Passing the cell's rectangle makes Qt hide the tip once the mouse leaves that cell.
    QToolTip::showText(event->globalPos(), texto, m_grade->viewport(), celula);
    return true;
}

// Replaces the text without opening it. The reset makes the model read the query's state again;
// the rows come with the next abreQuery.
void TPesquisaBase::trocaSql(const QStringList& linhas)
{
    Query->sql().setLines(linhas);
    m_modelo->reset();
}

void TPesquisaBase::fechaQuery()
{
    Query->close();
    m_modelo->reset();
    // A closed query is not an empty result, so the notice must not stay on screen.
    m_avisoVazio->setVisible(false);
}

// Moves the query and the grid to the same row, and gives up if the model cannot reach it, as in
// an empty result.
void TPesquisaBase::vaiParaLinha(int linha)
{
    if (!m_modelo->irPara(linha))
        return;
    int coluna = m_grade->currentIndex().isValid() ? m_grade->currentIndex().column() : 0;
    const int n = m_modelo->columnCount();
    // The current column is kept where possible. If it is gone or hidden, the first visible one is
    // taken: with column 0 hidden that is column 1. With no visible column the grid cursor stays
    // as it was.
    if (coluna >= n || m_grade->isColumnHidden(coluna)) {
        coluna = 0;
        while (coluna < n && m_grade->isColumnHidden(coluna))
            ++coluna;
    }
    if (coluna < n)
        m_grade->setCurrentIndex(m_modelo->index(linha, coluna));
}

// Moves the query to the row selected in the grid and tells whether there is a row to read.
// Callers test the result before they touch a field, so an empty grid gives no value instead of a
// stray one.
bool TPesquisaBase::sincronizaCursor()
{
    if (!Query->isActive())
        return false;
    const QModelIndex atual = m_grade->currentIndex();
    if (atual.isValid())
        return m_modelo->irPara(atual.row());
    // No grid cursor yet: the query's own current row (the first after open).
    return Query->recNo() > 0;
}

// An invalid QVariant stands both for no current row and for a null field, so callers cannot tell
// the two apart. Dates take a separate path because they are converted from the database form.
QVariant TPesquisaBase::valorCampo(int campo)
{
    if (!sincronizaCursor())
        return {};
    vargo::db::Field& f = Query->field(campo);
    if (f.isNull())
        return {};
    if (f.dataType() == vargo::db::FieldType::Date || f.dataType() == vargo::db::FieldType::DateTime)
        return vargo::db::fromDateTime(f.asDateTime());
    return f.value();
}

// Tells whether the result has exactly one row, reading no further than the second, so a large
// result costs no more than a small one. It leaves the query on its first row, so the grid's row
// must be synchronised again before its fields are read.
bool TPesquisaBase::umaLinha()
{
    if (!Query->isActive() || Query->isEmpty())
        return false;
    Query->first();
    int contagem = 0;
    while (!Query->eof()) {
        if (++contagem == 2)
            break;
        Query->next();
    }
    Query->first();
    return contagem == 1;
}

// A dialog runs one modal loop at a time: a second call would share the query and the outcome of
// the first, so it is refused with an exception.
int TPesquisaBase::executaModal()
{
    if (isVisible())
        throw std::logic_error(QStringLiteral("%1 is already open: one call at a time").arg(objectName()).toStdString());
    return exec();
}

void TPesquisaBase::showEvent(QShowEvent* event)
{
    vargo::forms::TF_Global_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps FormShow from moving the focus or searching again in the
    // middle of the user's work.
    if (!event->spontaneous())
        vargo::ui::runGuarded(this, [this] { FormShow(this); });
}

void TPesquisaBase::FormShow(QObject*)
{
}

} // namespace vargo::lookup
