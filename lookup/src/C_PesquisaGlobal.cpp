#include "vargo/lookup/C_PesquisaGlobal.h"

#include "ampulheta_p.h"

#include "vargo/db/query.h"
#include "vargo/forms/db_grid.h"
#include "vargo/forms/sortable_query.h"
#include "vargo/forms/speed_button.h"
#include "vargo/lookup/query_model.h"
#include "vargo/lookup/search_sql.h"
#include "vargo/ui/abort.h"
#include "vargo/ui/translated_text.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>

#include <functional>
#include <stdexcept>

namespace vargo::lookup {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

// The dialog's query as the grid re-sort sees it. Changing the text keeps
// the values of the parameters that remain in it (the query's own rule), so
// a re-sort needs no copy of them.
class FonteOrdenavel : public vargo::forms::ISortableQuery {
public:
    std::function<QStringList()> ler;
    std::function<void(const QStringList&)> trocar;
    std::function<void()> abrir;

    QStringList SQL() const override { return ler(); }
    void setSQL(const QStringList& lines) override { trocar(lines); }
    void Open() override { abrir(); }
};

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : TPesquisaBase(parent, QStringLiteral("F_PesquisaGlobal"), TipoGrade::DBGrid)
{
    DBGrid1 = static_cast<vargo::forms::TDBGrid*>(grade());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    const char* const ctx = staticMetaObject.className();
    RadioButton1 = new QRadioButton(Panel1);
    vargo::ui::setTranslated(RadioButton1, "text", ctx, QT_TR_NOOP("Conteúdo"));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(Panel1);
    vargo::ui::setTranslated(RadioButton2, "text", ctx, QT_TR_NOOP("Iniciado por"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(Panel1);
    vargo::ui::setTranslated(RadioButton3, "text", ctx, QT_TR_NOOP("Finalizado por"));
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    B_Pesquisa = new vargo::forms::TSpeedButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    vargo::ui::setTranslated(B_Pesquisa, "text", ctx, QT_TR_NOOP("&Pesquisar"));
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RadioButton3, B_Pesquisa})
        layoutPainel()->addWidget(w);
    setBotaoBusca(B_Pesquisa);

    // This member's panel menu: Pesquisar2 "&Localizar", Enter anywhere in
    // Panel1 (the search box and the mode buttons).
    Pesquisar2 = Localizar1;
    Pesquisar2->setObjectName(QStringLiteral("Pesquisar2"));
    vargo::ui::setTranslated(Pesquisar2, "text", ctx, QT_TR_NOOP("&Localizar"));
    for (QWidget* w : std::initializer_list<QWidget*>{Word_Search, RadioButton1, RadioButton2, RadioButton3})
        ligaEnterBusca(w);

    auto fonte = std::make_unique<FonteOrdenavel>();
    fonte->ler = [this] { return Query->sql().lines(); };
    fonte->trocar = [this](const QStringList& l) { trocaSql(l); };
    fonte->abrir = [this] { abreQuery(); };
    m_fonte = std::move(fonte);
    DBGrid1->setDataSet(m_fonte.get());
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    DBGrid1->setDataSet(nullptr);
}

QVariant TF_PesquisaGlobal::Open()
{
    if (isVisible())
        throw std::logic_error("F_PesquisaGlobal is already open: one call at a time");
    auto fecha = qScopeGuard([this] { fechaQuery(); });
    // The caller changed the text of Query: the grid must not show the old result.
    modelo()->reset();

    QVariant resultado;
    if (executaModal() == QDialog::Accepted) {
        resultado = valorCampo(ResultField - 1);
        QVariantList linha;
        if (sincronizaCursor()) {
            for (int i = 0; i < Query->fieldCount(); ++i)
                linha << valorCampo(i);
        }
        Results = linha;
    }
    return resultado;
}

QVariant TF_PesquisaGlobal::GetResults(int indice) const
{
    if (indice < 1 || indice > Results.size())
        throw std::out_of_range(QStringLiteral("F_PesquisaGlobal.GetResults: index %1 outside 1..%2")
                                    .arg(indice)
                                    .arg(Results.size())
                                    .toStdString());
    return Results.at(indice - 1);
}

void TF_PesquisaGlobal::defineParametro()
{
    int modo = 0;
    if (RadioButton2->isChecked())
        modo = 1;
    else if (RadioButton3->isChecked())
        modo = 2;
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(vargo::lookup::ValorWordSearch(Word_Search->text(), modo));
}

void TF_PesquisaGlobal::FormShow(QObject*)
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->setVisible(true);
        Word_Search->setFocus();
        defineParametro();
    } else {
        Panel1->setVisible(false);
    }
    fechaQuery();
    abreQuery();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*)
{
    defineParametro();
    fechaQuery();
    abreQuery();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int Column)
{
    OrdenarColunaGrid(DBGrid1, Column);
}

void TF_PesquisaGlobal::OrdenarColunaGrid(vargo::forms::TDBGrid* grid, int Column)
{
    vargo::lookup::detail::Ampulheta ampulheta;
    vargo::forms::ISortableQuery* query = grid ? grid->DataSet() : nullptr;
    if (!query)
        return;
    const QStringList antigo = query->SQL();
    QString texto;
    for (const QString& l : antigo)
        texto += l + QStringLiteral("\r\n");
    const QString novo = vargo::lookup::OrdenaTextoAlternando(texto, grid->FieldName(Column));
    try {
        query->setSQL({novo});
        query->Open();
    } catch (const vargo::ui::EAbort&) {
        throw;
    } catch (...) {
        {
            // The message box runs its own event loop: no hourglass over it.
            QApplication::restoreOverrideCursor();
            auto volta = qScopeGuard([] { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); });
            QMessageBox::critical(this, tr("Erro"), tr("Erro no filtro!"), QMessageBox::Ok);
        }
        query->setSQL(antigo);
        query->Open();
        vargo::ui::Abort();
    }
}

} // namespace vargo::lookup
