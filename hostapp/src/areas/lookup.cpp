// Host jobs and menu entries of this area: the search dialogs over the
// customers, products and agents of the database. The host keeps its own instances of the
// dialogs; their queries reach the library's shared connection ("Data_Base").
#include "areas.h"

#include "vargo/lookup/C_PesquisaGlobal.h"
#include "vargo/lookup/C_PesquisaGlobal2.h"
#include "vargo/lookup/C_PesquisaGlobal5.h"
#include "vargo/lookup/C_PesquisaGlobal5Report.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMenu>
#include <QMessageBox>

using vargo::lookup::TF_PesquisaGlobal;
using vargo::lookup::TF_PesquisaGlobal2;
using vargo::lookup::TF_PesquisaGlobal5;
using vargo::lookup::TF_PesquisaGlobal5Report;

namespace {

// QT_TRANSLATE_NOOP only marks the text for the translation tools; the constant itself stays
// untranslated, so windows take their title from titulo().
const char* const kTitulo = QT_TRANSLATE_NOOP("HostLookups", "Pesquisa");

// Translates at each call, so a translator installed after static initialisation still takes
// effect.
QString titulo()
{
    return QCoreApplication::translate("HostLookups", kTitulo);
}

// What each entry searches: the lists a clerk knows, titled by their labels.
const QString kClientes
    = QStringLiteral("SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Razão Social\", NOME_FANTAZIA \"Nome Fantasia\",\n"
                     "       CIDADE \"Cidade\", UF \"UF\"\n"
                     "  FROM VARGO_FIN.CLIENTE");
// Unlike kAgentes, this text carries no :WordSearch parameter and no WHERE clause of its own.
const QString kProdutos = QStringLiteral(
    "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\", CODIGO_UNIDADE_MEDIDA \"Unidade\" FROM VARGO_VEN.PRODUTO");
// abreAgentes looks the parameter up by the name WordSearch, so a rename here must be made there
// too. As the column is upper-cased, a pattern with lower-case letters matches nothing.
const QString kAgentes = QStringLiteral("SELECT CODIGO_REPRESENTANTE \"Código\", RAZAO_SOCIAL \"Razão Social\",\n"
                                        "       NOME_FANTASIA \"Nome Fantasia\"\n"
                                        "  FROM VARGO_FIN.REPRESENTANTE\n"
                                        " WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch");
// The constant 0 SEL must stay the first column: it holds the ticks of the multiple selection that
// abreAgentesRelatorio turns on.
const QString kAgentesRelatorio = QStringLiteral(
    "SELECT 0 SEL, CODIGO_REPRESENTANTE \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM VARGO_FIN.REPRESENTANTE");

// Turns a dialog's result into text for the message boxes. Null is tested first, because
// toString() would show a cancelled search as an empty text.
QString descreve(const QVariant& v)
{
    if (v.isNull())
        return QCoreApplication::translate("HostLookups", "(nulo: cancelado)");
    // Only QDateTime gets the day-first form, e.g. 05/03/2024 14:07:09; a plain QDate falls
    // through to toString(), which gives 2024-03-05.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return v.toString();
}

// Runs one try of a dialog; errors are shown instead of ending the host.
template <typename F> void tenta(QWidget* parent, F&& f)
{
    // f runs to its end before tenta returns, so the callers' lambdas may capture their locals by
    // reference. Only exceptions derived from std::exception are caught.
    try {
        f();
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, titulo(), QString::fromUtf8(e.what()));
    }
}

void abreClientes(QWidget* parent)
{
    tenta(parent, [&] {
        // The dialog lives on the stack of the lambda, so it is destroyed on a normal return and
        // also when Open throws, before tenta shows the error.
        TF_PesquisaGlobal5 d(parent);
        const QVariant v = d.Open(kClientes, 1, 2, 3, pgWordSearch, QString());
        // Shown after a cancelled search too; descreve then supplies the text for the null value.
        QMessageBox::information(parent, titulo(),
                                 QCoreApplication::translate("HostLookups", "Valor escolhido: %1").arg(descreve(v)));
    });
}

// Same course as abreClientes, but with TF_PesquisaGlobal2, whose Open is called here without a
// trailing text argument.
void abreProdutos(QWidget* parent)
{
    tenta(parent, [&] {
        TF_PesquisaGlobal2 d(parent);
        const QVariant v = d.Open(kProdutos, 1, 2, 1, pgWordSearch);
        QMessageBox::information(parent, titulo(),
                                 QCoreApplication::translate("HostLookups", "Valor escolhido: %1").arg(descreve(v)));
    });
}

// Here the search is set up through the dialog's own members before an Open without arguments, and
// the whole chosen row is shown besides the value.
void abreAgentes(QWidget* parent)
{
    tenta(parent, [&] {
        TF_PesquisaGlobal d(parent);
        d.Query->sql().setText(kAgentes);
        d.ResultField = 1;
        // Asked only after the SQL is set, so that it reflects this statement. With kAgentes the
        // parameter exists and the flag becomes true; a text without :WordSearch would make it
        // false.
        d.WordSearch = d.Query->findParam(QStringLiteral("WordSearch")) != nullptr;
        const QVariant v = d.Open();
        QStringList linha;
        // Results is read while the dialog still exists. A row of 7, ABC and a null field is shown
        // as "7 | ABC | (nulo: cancelado)".
        for (const QVariant& c : d.Results)
            linha << descreve(c);
        // The two-argument arg() fills both markers in one pass, so a chosen value that itself
        // contains "%2" is not replaced by the row.
        QMessageBox::information(parent, titulo(),
                                 QCoreApplication::translate("HostLookups", "Valor escolhido: %1\nLinha: %2")
                                     .arg(descreve(v), linha.join(QStringLiteral(" | "))));
    });
}

void abreAgentesRelatorio(QWidget* parent)
{
    tenta(parent, [&] {
        TF_PesquisaGlobal5Report d(parent);
        d.parametrosPesquisa.Sql = kAgentesRelatorio;
        d.parametrosPesquisa.utilizaMultiplasSelecao = true; // ticks in the first column
        const auto lista = d.Open();
        // No list can mean a cancel or a failure; ultimoErro() tells them apart, an empty text
        // being the cancel.
        if (!lista) {
            const QString erro = d.ultimoErro();
            QMessageBox::information(parent, titulo(),
                                     erro.isEmpty()
                                         ? QCoreApplication::translate("HostLookups", "Nada escolhido (cancelado).")
                                         : QCoreApplication::translate("HostLookups", "Nada escolhido: %1").arg(erro));
            // Leaves only the lambda; tenta then returns normally.
            return;
        }
        // The count goes in first: a number can't contain a marker, so the following arg() finds
        // only the %2 of the text and puts the lines there, one entry each.
        QMessageBox::information(parent, titulo(),
                                 QCoreApplication::translate("HostLookups", "Lista devolvida (%1):\n%2")
                                     .arg(lista->size())
                                     .arg(lista->join(QLatin1Char('\n'))));
    });
}

} // namespace

// These searches are reached from the menu alone; there is no command-line job.
std::vector<Job> lookupJobs()
{
    return {};
}

void lookupMenu(QMenu* menu, HostSession&, QWidget* parent)
{
    // The parent is captured by value and also serves as context object of each action, so the
    // connections end with that window and no entry runs with a deleted parent.
    QMenu* sub = menu->addMenu(QCoreApplication::translate("HostMainWindow", "&Pesquisas"));
    // Each entry names what it searches; the dialog opens on the whole list
    // with an empty search box.
    sub->addAction(QCoreApplication::translate("HostLookups", "Pesquisa de &clientes..."), parent,
                   [parent] { abreClientes(parent); });
    sub->addAction(QCoreApplication::translate("HostLookups", "Pesquisa de &produtos..."), parent,
                   [parent] { abreProdutos(parent); });
    sub->addAction(QCoreApplication::translate("HostLookups", "Pesquisa de &agentes..."), parent,
                   [parent] { abreAgentes(parent); });
    // The & letters within this submenu are c, p, a and S; a new entry needs another one to keep
    // its shortcut unambiguous.
    sub->addAction(QCoreApplication::translate("HostLookups", "&Seleção de agentes para relatório..."), parent,
                   [parent] { abreAgentesRelatorio(parent); });
}

void lookupDemo(JobContext&, const QString&, QStringList&)
{
}
