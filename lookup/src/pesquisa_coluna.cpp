#include "vargo/lookup/pesquisa_coluna.h"

#include "ampulheta_p.h"

#include "vargo/db/query.h"
#include "vargo/forms/sortable_query.h"
#include "vargo/forms/speed_button.h"
#include "vargo/lookup/query_model.h"
#include "vargo/ui/translated_text.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>

#include <stdexcept>

namespace vargo::lookup {

TPesquisaColuna::TPesquisaColuna(QWidget* parent, const QString& nome, TipoGrade tipo, const QStringList& operadores)
    : TPesquisaBase(parent, nome, tipo)
{
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    // Both lists as wide as their longest entry in the session's language
    // (fixed: in a narrow dialog the search box gives way, not the names).
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QComboBox* c : {ComboBox1, ComboBox2})
        c->setSizePolicy(QSizePolicy::Fixed, c->sizePolicy().verticalPolicy());
    // Each operator shows translated and keeps its own text as its data,
    // which the search reads.
    for (const QString& op : operadores)
        ComboBox2->addItem(nomeOperador(op), op);
    const char* const ctx = staticMetaObject.className();
    RadioMaiuscula = new QRadioButton(Panel1);
    vargo::ui::setTranslated(RadioMaiuscula, "text", ctx, QT_TR_NOOP("&Maiúsculas"));
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(Panel1);
    vargo::ui::setTranslated(RadioMinuscula, "text", ctx, QT_TR_NOOP("Mi&núsculas"));
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(Panel1);
    vargo::ui::setTranslated(RadioIdentico, "text", ctx, QT_TR_NOOP("&Idêntico"));
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico})
        layoutPainel()->addWidget(w);
    ligaEnterBusca(Word_Search);
}

TPesquisaColuna::~TPesquisaColuna() = default;

QString TPesquisaColuna::nomeOperador(const QString& operador)
{
    // The others are symbols.
    static const char* const nomes[] = {QT_TR_NOOP("Iniciado"), QT_TR_NOOP("Finalizado"), QT_TR_NOOP("Contendo")};
    for (const char* n : nomes)
        if (operador == QString::fromUtf8(n))
            return tr(n);
    return operador;
}

void TPesquisaColuna::changeEvent(QEvent* event)
{
    TPesquisaBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        for (int i = 0; i < ComboBox2->count(); ++i)
            ComboBox2->setItemText(i, nomeOperador(ComboBox2->itemData(i).toString()));
}

QString TPesquisaColuna::Predicado(const QString& operador, const QString& valor) const
{
    return vargo::lookup::Predicado(operador, valor);
}

Caixa TPesquisaColuna::caixa() const
{
    if (RadioMinuscula->isChecked())
        return Caixa::Minusculas;
    if (RadioIdentico->isChecked())
        return Caixa::Identico;
    return Caixa::Maiusculas;
}

QVariant TPesquisaColuna::openList(const QStringList& lines, int resultField, int defaultField, int defaultOperator,
                                   pgStyle style)
{
    if (isVisible())
        throw std::logic_error(QStringLiteral("%1 is already open: one call at a time").arg(objectName()).toStdString());
    // The query is closed again however the call ends.
    auto closeAtEnd = qScopeGuard([this] { fechaQuery(); });

    fechaQuery();
    trocaSql(lines);
    // Every call starts with an empty search box: the text of the previous
    // look-up (another caller's, another column's) was never applied here.
    Word_Search->clear();
    abreQuery();

    const bool search = style == pgWordSearch;
    showSearch(search);
    if (search) {
        preencheColunas();
        selectDefaultColumn(defaultField);
        selecionaPosicao(ComboBox2, defaultOperator);
    }
    Tag = search ? 1 : 0;

    QVariant result;
    if (executaModal() == QDialog::Accepted)
        result = valorCampo(resultField - 1);
    return result;
}

void TPesquisaColuna::showSearch(bool show)
{
    Panel1->setVisible(show);
    Pesquisar1->setEnabled(show);
}

void TPesquisaColuna::selectDefaultColumn(int defaultField)
{
    selecionaPosicao(ComboBox1, defaultField);
}

void TPesquisaColuna::preencheColunas()
{
    ComboBox1->clear();
    // The field's name as the statement gives it, in the session's language
    // when it is one of the program's titles; the search names the field
    // itself (item data).
    for (const QString& campo : Query->fieldNames())
        ComboBox1->addItem(QCoreApplication::translate("Campos", campo.toUtf8().constData()), campo);
}

void TPesquisaColuna::selecionaPosicao(QComboBox* combo, int posicao)
{
    const int i = posicao - 1;
    combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : (combo->count() > 0 ? 0 : -1));
}

void TPesquisaColuna::aplicaBusca(const QStringList& linhas, const QStringList& extra)
{
    detail::Ampulheta ampulheta;
    const QString linhaWhere
        = LinhaWhere(ComboBox1->currentData().toString(), caixa(), ComboBox2->currentData().toString(), Word_Search->text());
    trocaSql(AplicaWhere(linhas, linhaWhere) + extra);
    abreQuery();
}

bool TPesquisaColuna::atalhoUmaLinha()
{
    if (!Query->isActive() || Query->isEmpty())
        return false;
    if (umaLinha()) {
        vaiParaLinha(0);
        B_OK->Click();
        return true;
    }
    vaiParaLinha(0);
    return false;
}

void TPesquisaColuna::ordenaPorColuna(int coluna)
{
    detail::Ampulheta ampulheta;
    const QString campo = modelo()->headerData(coluna, Qt::Horizontal, Qt::UserRole).toString();
    if (campo.isEmpty())
        return;
    // Everything from the ORDER BY marker on is replaced; a WHERE line above
    // it stays, so a sort keeps the search and a later search keeps the sort.
    trocaSql(vargo::forms::OrdenaSqlPorCampo(Query->sql().lines(), campo));
    abreQuery();
}

} // namespace vargo::lookup
