/*
 * Runs a report lookup that returns a list of strings, with optional multi-row marking and an
 * active/inactive filter. The caller fills parametrosPesquisa and calls Open, which validates the
 * names, opens the wrapped SQL, locates the special columns, runs the dialog modally and collects
 * the result before closing the query. Marks are written to the SEL field of the open query, so a
 * new search discards them. The parameters serve one call and are reset on the way out, and a
 * failure leaves its text in m_ultimoErro instead of throwing.
 */
#include "vargo/lookup/C_PesquisaGlobal5Report.h"

#include "vargo/db/query.h"
#include "vargo/forms/speed_button.h"
#include "vargo/lookup/query_model.h"
#include "vargo/ui/exception_hook.h"
#include "vargo/ui/translated_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

#include <stdexcept>

namespace vargo::lookup {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// The grid binds at most nine data columns (besides the mark and the
// active-flag columns).
constexpr int kMaxColunasDados = 9;

// Builds the exceptions that Open throws to itself; its catch block turns them into m_ultimoErro,
// so the prefix ends up in that text.
std::runtime_error erro(const QString& texto)
{
    return std::runtime_error(QStringLiteral("F_PesquisaGlobal5Report: %1").arg(texto).toStdString());
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : TPesquisaColuna(parent, QStringLiteral("F_PesquisaGlobal5Report"), TipoGrade::ComponentGrid,
                      {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                       QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                       QStringLiteral(">="), QStringLiteral("<>")})
{
    cxGrid1 = grade();
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The marks are edits of the SEL column held in memory only.
    Query->setCachedUpdates(true);

    // The focused row in white on dark blue, whether or not the grid has
    // the focus; other rows black, inactive ones red (the model's colour).
    QPalette pal = cxGrid1->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, QColor(10, 36, 106));
        pal.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    cxGrid1->setPalette(pal);

    const char* const ctx = staticMetaObject.className();
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QString(), QString(), 5);
    vargo::ui::setTranslated(B_Localiza, "text", ctx, QT_TR_NOOP("&Localizar"));
    vargo::ui::setTranslated(B_Localiza, "toolTip", ctx, QT_TR_NOOP("Localiza um registro"));
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    B_Localiza->setEnabled(false);
    setBotaoBusca(B_Localiza);
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });

    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* la = new QHBoxLayout(pnlAtivo);
    la->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(pnlAtivo);
    vargo::ui::setTranslated(chkAtivos, "text", ctx, QT_TR_NOOP("Ativos"));
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    // Checked before the signals are connected, so this initial state does not start a search.
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(pnlAtivo);
    vargo::ui::setTranslated(chkInativos, "text", ctx, QT_TR_NOOP("Inativos"));
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    la->addWidget(chkAtivos);
    la->addWidget(chkInativos);
    layoutPainel()->addWidget(pnlAtivo);
    // Every change of either box, by the user or by code, searches again.
    connect(chkAtivos, &QCheckBox::toggled, this,
            [this] { vargo::ui::runGuarded(this, [this] { chkAtivosClick(chkAtivos); }); });
    connect(chkInativos, &QCheckBox::toggled, this,
            [this] { vargo::ui::runGuarded(this, [this] { chkInativosClick(chkInativos); }); });

    pnlMultiplasSelecao = new QWidget(Panel1);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* lm = new QHBoxLayout(pnlMultiplasSelecao);
    lm->setContentsMargins(0, 0, 0, 0);
    // Short captions stand for the bulk-marking pictures (their look is ours to choose).
    auto botao = [&](const QString& nome, const char* texto, const char* dica) {
        auto* b = new vargo::forms::TSpeedButton(pnlMultiplasSelecao);
        b->setObjectName(nome);
        vargo::ui::setTranslated(b, "text", ctx, texto);
        vargo::ui::setTranslated(b, "toolTip", ctx, dica);
        lm->addWidget(b);
        return b;
    };
    b_SelecionarTodos = botao(QStringLiteral("b_SelecionarTodos"), QT_TR_NOOP("Todos"), QT_TR_NOOP("Selecionar Todos"));
    b_SelecionarTodos->OnClick = [this](QObject* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos = botao(QStringLiteral("b_DesmarcarTodos"), QT_TR_NOOP("Nenhum"), QT_TR_NOOP("Desmarcar Todos"));
    b_DesmarcarTodos->OnClick = [this](QObject* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao = botao(QStringLiteral("b_InverterSelecao"), QT_TR_NOOP("Inverter"), QT_TR_NOOP("Inverter Seleção"));
    b_InverterSelecao->OnClick = [this](QObject* s) { b_InverterSelecaoClick(s); };
    layoutPainel()->addWidget(pnlMultiplasSelecao);
    // Both panels start hidden; Open shows each one when the parameters ask for it.
    pnlMultiplasSelecao->setVisible(false);
    pnlAtivo->setVisible(false);
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::ResetaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

// Nests the caller's SQL as the derived table T, so that search conditions can name its output
// columns whatever clauses it has inside. The two markers stay on lines of their own, as separate
// list entries, after the closing parenthesis.
QStringList TF_PesquisaGlobal5Report::textoBase() const
{
    return {QStringLiteral("SELECT T.*  FROM ("), m_sql, QStringLiteral(") T "), vargo::lookup::kMarcaWhere,
            vargo::lookup::kMarcaOrderBy};
}

// An empty optional means either cancelled or failed: m_ultimoErro is empty after a cancel and
// holds text after a failure. An accepted dialog gives a list, which may itself be empty.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    m_ultimoErro.clear();
    // Tested before the try block, so that a nested call returns without closing the query or
    // resetting the parameters of the call still running.
    if (isVisible()) {
        m_ultimoErro = QStringLiteral("F_PesquisaGlobal5Report is already open: one call at a time");
        return std::nullopt;
    }
    try {
        // Works on a copy because done() resets parametrosPesquisa when the user cancels, while
        // this method is still in progress.
        const TParametrosPesquisa p = parametrosPesquisa;
        m_multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(m_multi);

        m_nomeAtivo = p.nomeCampoAtivo.trimmed();
        // Without an explicit name, SQL text containing ATIVO in any letter case turns the filter
        // on under that name. The check after opening then requires a result column so named.
        if (m_nomeAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            m_nomeAtivo = QStringLiteral("ATIVO");
        // The name is written into the filter line as it stands: only a
        // plain column name is accepted.
        static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
        if (!m_nomeAtivo.isEmpty() && !identificador.match(m_nomeAtivo).hasMatch())
            throw erro(QStringLiteral("'%1' is not a column name").arg(m_nomeAtivo));
        m_filtraAtivo = !m_nomeAtivo.isEmpty();
        pnlAtivo->setVisible(m_filtraAtivo);
        // Hiding the boxes does not switch the filter off: mostraAoAbrir still leaves chkAtivos
        // checked and chkInativos clear, so the list is limited to rows whose flag is 1.
        chkAtivos->setVisible(!p.EscondeCheckAtivoInativo);
        chkInativos->setVisible(!p.EscondeCheckAtivoInativo);

        m_sql = p.Sql;
        // Indices from an earlier call must go before abreQuery, because it calls QueryAfterOpen,
        // which would hide whatever column now sits at the old position.
        m_campoAtivo = m_campoSel = -1;
        modelo()->setCampoMarca(-1);
        modelo()->setCampoAtivo(-1);
        fechaQuery();
        trocaSql(textoBase());
        abreQuery();

        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        preencheColunas();
        const QStringList nomes = Query->fieldNames();
        // Compares names without regard to case and records field positions. For SEL the first
        // match counts, which matters because the mark column is required at position 0.
        for (int i = 0; i < nomes.size(); ++i) {
            const QString n = nomes.at(i).toUpper();
            if (m_filtraAtivo && n == m_nomeAtivo.toUpper())
                m_campoAtivo = i;
            if (m_multi && n == QLatin1String("SEL") && m_campoSel < 0)
                m_campoSel = i;
        }
        if (m_filtraAtivo && m_campoAtivo < 0)
            throw erro(QStringLiteral("the result has no active-flag column %1").arg(m_nomeAtivo));
        if (m_multi && m_campoSel != 0)
            throw erro(QStringLiteral("multi-select needs the mark column SEL as the first column"));
        // Special columns do not count towards the limit: SEL, ID, NOME, ATIVO with marking and
        // filter on gives 4 - 1 - 1 = 2 data columns.
        const int dados = static_cast<int>(nomes.size()) - (m_campoAtivo >= 0 ? 1 : 0) - (m_multi ? 1 : 0);
        if (dados > kMaxColunasDados)
            throw erro(QStringLiteral("%1 data columns; the grid shows at most %2").arg(dados).arg(kMaxColunasDados));

        modelo()->setCampoMarca(m_multi ? m_campoSel : -1);
        modelo()->setCampoAtivo(m_filtraAtivo ? m_campoAtivo : -1);
        // The call made inside abreQuery ran while both indices were still -1, so the layout is
        // repeated now that the special columns are known.
        QueryAfterOpen();

        // The higher index is removed first. With SEL, ID, ATIVO, taking out 2 and then 0 leaves
        // ID; taking out 0 first would move ATIVO to 1 and make index 2 wrong.
        if (m_campoAtivo >= 0)
            ComboBox1->removeItem(m_campoAtivo);
        if (m_multi)
            ComboBox1->removeItem(m_campoSel);
        // Selected after the removals, so DefaultField counts only the entries left in the list.
        // Text that is not a number converts to 0.
        selecionaPosicao(ComboBox1, p.DefaultField.toInt());
        selecionaPosicao(ComboBox2, p.DefaultOperator.toInt());
        Tag = 1;

        // Cleared before the modal loop, since mostraAoAbrir reads it to learn whether a search
        // has already confirmed the dialog.
        m_confirmado = false;
        std::optional<QStringList> lista;
        if (executaModal() == QDialog::Accepted) {
            bool ok = false;
            // Checked in single-row mode too, although listaResultado uses the number only when it
            // collects marked rows.
            const int campo = p.ResultField.toInt(&ok);
            if (!ok)
                throw erro(QStringLiteral("ResultField is not a number"));
            lista = listaResultado(campo);
        }
        // The list is read from the open query, so closing has to wait until it is complete.
        fechaQuery();
        ResetaParametros();
        return lista;
    } catch (const std::exception& e) {
        m_ultimoErro = QString::fromUtf8(e.what());
    } catch (...) {
        m_ultimoErro = QStringLiteral("unknown error");
    }
    // A failure is not reported: the caller just gets nothing.
    try {
        // Closing may itself throw after a failed open; swallowing that keeps the first error text
        // and lets the reset below run.
        fechaQuery();
    } catch (...) {
    }
    ResetaParametros();
    return std::nullopt;
}

// The list has two shapes. Single-row mode, or a multi-select result of exactly one row, gives all
// the fields of that row, SEL included and marked or not. Otherwise it holds one value per marked
// row: with rows (1,10), (0,11), (1,12) and campo 1 it is 10, 12. Nothing marked gives an empty
// list.
QStringList TF_PesquisaGlobal5Report::listaResultado(int campo)
{
    QStringList lista;
    if (!Query->isActive())
        return lista;
    auto linhaInteira = [&] {
        for (int i = 0; i < Query->fieldCount(); ++i)
            lista << Query->field(i).asString();
    };
    if (!m_multi) {
        // No row under the cursor (empty grid): an empty list.
        if (sincronizaCursor())
            linhaInteira();
        return lista;
    }
    if (umaLinha()) {
        Query->first();
        linhaInteira();
        return lista;
    }
    Query->first();
    while (!Query->eof()) {
        if (Query->field(m_campoSel).asString() == QLatin1String("1"))
            lista << Query->field(campo).asString();
        Query->next();
    }
    return lista;
}

void TF_PesquisaGlobal5Report::FormShow(QObject*)
{
    // Runs once the modal loop is going: a search that confirms a single
    // row must be able to end the loop.
    QTimer::singleShot(0, this, [this] { vargo::ui::runGuarded(this, [this] { mostraAoAbrir(); }); });
}

// Puts the filter back to active rows and runs the first search. Changing a box fires its handler,
// which searches and may close the dialog on a single row, so the state is checked after each
// change before going on.
void TF_PesquisaGlobal5Report::mostraAoAbrir()
{
    // The timer may fire after the dialog has already been closed.
    if (!isVisible())
        return;
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        cxGrid1->setFocus();
    }
    chkInativos->setChecked(false);
    if (m_confirmado || !isVisible())
        return;
    chkAtivos->setChecked(true);
    if (m_confirmado || !isVisible())
        return;
    B_LocalizaClick(this);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*)
{
    if (m_filtraAtivo && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        QMessageBox::information(this, windowTitle(), tr("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                                 QMessageBox::Ok);
        return;
    }
    QStringList extra;
    // With the filter on, exactly one entry is passed even when both boxes are ticked, in which
    // case it is empty. Only active ticked gives " AND ATIVO = 1 " for a column named ATIVO.
    if (m_filtraAtivo) {
        const bool a = chkAtivos->isChecked();
        const bool i = chkInativos->isChecked();
        if (a && !i)
            extra << QStringLiteral(" AND %1 = 1 ").arg(m_nomeAtivo);
        else if (i && !a)
            extra << QStringLiteral(" AND %1 = 0 ").arg(m_nomeAtivo);
        else
            extra << QString();
    }
    // The text is rebuilt from the layout, which drops the previous search
    // and, as the query reopens, the marks.
    aplicaBusca(textoBase(), extra);
    atalhoUmaLinha();
}

void TF_PesquisaGlobal5Report::B_OKClick(QObject*)
{
    accept();
}

// Changes made while the dialog is hidden do not search, as there may be no open query behind
// them.
void TF_PesquisaGlobal5Report::chkAtivosClick(QObject*)
{
    if (isVisible())
        B_LocalizaClick(chkAtivos);
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject*)
{
    if (isVisible())
        B_LocalizaClick(chkInativos);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject*)
{
    if (!Query->isActive() || Query->isEmpty())
        return;
    // The query has to stand on the grid's row before the edit, or the mark would land on another
    // record. The value is set, not toggled, so a row already marked stays marked and is part of
    // the list once OK is pressed.
    if (m_multi && m_campoSel >= 0 && sincronizaCursor()) {
        Query->edit();
        Query->field(m_campoSel).setValue(QVariant(qint64(1)));
        Query->post();
        modelo()->atualizaLinhas();
    }
    B_OK->Click();
}

// Applies one marking rule to the whole result by walking the query itself, so rows the grid has
// not scrolled to are changed as well.
void TF_PesquisaGlobal5Report::marca(Marca m)
{
    if (m_campoSel < 0 || !Query->isActive() || Query->isEmpty())
        return;
    // The walk leaves the query at its end, so the grid's row is kept here and restored
    // afterwards; without a current row it falls back to the first.
    const int linha = cxGrid1->currentIndex().isValid() ? cxGrid1->currentIndex().row() : 0;
    Query->first();
    while (!Query->eof()) {
        qint64 v = 1;
        if (m == Marca::Nenhum)
            v = 0;
        else if (m == Marca::Inverte)
            v = Query->field(m_campoSel).asString() == QLatin1String("1") ? 0 : 1;
        Query->edit();
        Query->field(m_campoSel).setValue(QVariant(v));
        Query->post();
        Query->next();
    }
    modelo()->atualizaLinhas(true);
    vaiParaLinha(linha);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*)
{
    marca(Marca::Todos);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*)
{
    marca(Marca::Nenhum);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*)
{
    marca(Marca::Inverte);
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject*)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

// QDialog's accept and reject both pass through here, which makes it the one place to record the
// outcome. The flag is set before the base ends the loop, so code still unwinding from a search
// sees it.
void TF_PesquisaGlobal5Report::done(int r)
{
    m_confirmado = r == QDialog::Accepted;
    if (!m_confirmado)
        FormCloseQuery(this);
    TPesquisaColuna::done(r);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(QObject*)
{
    ResetaParametros();
}

void TF_PesquisaGlobal5Report::QueryAfterOpen()
{
    const int n = modelo()->columnCount();
    int visiveis = 0;
    for (int c = 0; c < n; ++c) {
        const bool oculta = c == m_campoAtivo;
        cxGrid1->setColumnHidden(c, oculta);
        if (!oculta)
            ++visiveis;
    }
    // Few columns fill the grid's width; more are sized to their contents.
    // The mark column keeps the width of its check box either way.
    QHeaderView* h = cxGrid1->horizontalHeader();
    // Hidden columns do not count: SEL, ID, NOME and a hidden ATIVO make 3 visible, which stretch
    // to the grid's width; a fourth visible column switches to content widths.
    if (visiveis > 3) {
        h->setSectionResizeMode(QHeaderView::Interactive);
        h->setStretchLastSection(false);
        cxGrid1->resizeColumnsToContents();
    } else {
        h->setSectionResizeMode(QHeaderView::Stretch);
    }
    // Must follow the calls above, because setting the mode for the whole header would override
    // the mode of this single section.
    if (m_multi && m_campoSel >= 0 && m_campoSel < n) {
        h->setSectionResizeMode(m_campoSel, QHeaderView::Fixed);
        h->resizeSection(m_campoSel, 28);
    }
}

} // namespace vargo::lookup
