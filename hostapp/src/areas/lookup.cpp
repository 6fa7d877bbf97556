// Host jobs and menu entries of this area: the search dialogs, tried by hand
// over a SELECT the user types. The host keeps its own instances of the
// dialogs; their queries reach the library's shared connection ("Data_Base").
#include "areas.h"

#include "vargo/lookup/C_PesquisaGlobal.h"
#include "vargo/lookup/C_PesquisaGlobal2.h"
#include "vargo/lookup/C_PesquisaGlobal5.h"
#include "vargo/lookup/C_PesquisaGlobal5Report.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

using vargo::lookup::TF_PesquisaGlobal;
using vargo::lookup::TF_PesquisaGlobal2;
using vargo::lookup::TF_PesquisaGlobal5;
using vargo::lookup::TF_PesquisaGlobal5Report;

namespace {

const char* const kTitulo = QT_TRANSLATE_NOOP("HostLookups", "Pesquisa");

QString titulo()
{
    return QCoreApplication::translate("HostLookups", kTitulo);
}
const QString kExemplo = QStringLiteral(
    "SELECT CODIGO_REPRESENTANTE CODIGO, RAZAO_SOCIAL NOME, NOME_FANTASIA FANTASIA FROM VARGO_FIN.REPRESENTANTE");
const QString kExemploReport
    = QStringLiteral("SELECT 0 SEL, CODIGO_REPRESENTANTE CODIGO, RAZAO_SOCIAL NOME FROM VARGO_FIN.REPRESENTANTE");
const QString kExemploWordSearch
    = QStringLiteral("SELECT CODIGO_REPRESENTANTE CODIGO, RAZAO_SOCIAL NOME FROM VARGO_FIN.REPRESENTANTE\n"
                     "WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch");

// The SELECT to list; empty when the user gave up.
QString pedeSql(QWidget* parent, const QString& exemplo)
{
    bool ok = false;
    const QString sql = QInputDialog::getMultiLineText(
        parent, titulo(), QCoreApplication::translate("HostLookups", "SELECT a pesquisar:"), exemplo, &ok);
    return ok ? sql.trimmed() : QString();
}

QString descreve(const QVariant& v)
{
    if (v.isNull())
        return QCoreApplication::translate("HostLookups", "(nulo: cancelado)");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return v.toString();
}

// Runs one try of a dialog; errors are shown instead of ending the host.
template <typename F> void tenta(QWidget* parent, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, titulo(), QString::fromUtf8(e.what()));
    }
}

void abre5(QWidget* parent)
{
    const QString sql = pedeSql(parent, kExemplo);
    if (sql.isEmpty())
        return;
    tenta(parent, [&] {
        TF_PesquisaGlobal5 d(parent);
        const QVariant v = d.Open(sql, 1, 2, 3, pgWordSearch, QString());
        QMessageBox::information(parent, titulo(),
                                 QCoreApplication::translate("HostLookups", "Valor escolhido: %1").arg(descreve(v)));
    });
}

void abre2(QWidget* parent)
{
    const QString sql = pedeSql(parent, kExemplo);
    if (sql.isEmpty())
        return;
    tenta(parent, [&] {
        TF_PesquisaGlobal2 d(parent);
        const QVariant v = d.Open(sql, 1, 2, 1, pgWordSearch);
        QMessageBox::information(parent, titulo(),
                                 QCoreApplication::translate("HostLookups", "Valor escolhido: %1").arg(descreve(v)));
    });
}

void abreGlobal(QWidget* parent)
{
    const QString sql = pedeSql(parent, kExemploWordSearch);
    if (sql.isEmpty())
        return;
    tenta(parent, [&] {
        TF_PesquisaGlobal d(parent);
        d.Query->sql().setText(sql);
        d.ResultField = 1;
        d.WordSearch = d.Query->findParam(QStringLiteral("WordSearch")) != nullptr;
        const QVariant v = d.Open();
        QStringList linha;
        for (const QVariant& c : d.Results)
            linha << descreve(c);
        QMessageBox::information(parent, titulo(),
                                 QCoreApplication::translate("HostLookups", "Valor escolhido: %1\nLinha: %2")
                                     .arg(descreve(v), linha.join(QStringLiteral(" | "))));
    });
}

void abreReport(QWidget* parent)
{
    const QString sql = pedeSql(parent, kExemploReport);
    if (sql.isEmpty())
        return;
    const bool multi
        = QMessageBox::question(parent, titulo(),
                                QCoreApplication::translate("HostLookups", "Seleção múltipla (coluna SEL primeiro)?"))
        == QMessageBox::Yes;
    tenta(parent, [&] {
        TF_PesquisaGlobal5Report d(parent);
        d.parametrosPesquisa.Sql = sql;
        d.parametrosPesquisa.utilizaMultiplasSelecao = multi;
        const auto lista = d.Open();
        if (!lista) {
            const QString erro = d.ultimoErro();
            QMessageBox::information(parent, titulo(),
                                     erro.isEmpty()
                                         ? QCoreApplication::translate("HostLookups", "Nada escolhido (cancelado).")
                                         : QCoreApplication::translate("HostLookups", "Nada escolhido: %1").arg(erro));
            return;
        }
        QMessageBox::information(parent, titulo(),
                                 QCoreApplication::translate("HostLookups", "Lista devolvida (%1):\n%2")
                                     .arg(lista->size())
                                     .arg(lista->join(QLatin1Char('\n'))));
    });
}

} // namespace

std::vector<Job> lookupJobs()
{
    return {};
}

void lookupMenu(QMenu* menu, HostSession&, QWidget* parent)
{
    QMenu* sub = menu->addMenu(QCoreApplication::translate("HostMainWindow", "&Pesquisas"));
    sub->addAction(QCoreApplication::translate("HostMainWindow", "Pesquisa &5 (TF_PesquisaGlobal5)..."), parent,
                   [parent] { abre5(parent); });
    sub->addAction(QCoreApplication::translate("HostMainWindow", "Pesquisa &2 (TF_PesquisaGlobal2)..."), parent,
                   [parent] { abre2(parent); });
    sub->addAction(QCoreApplication::translate("HostMainWindow", "Pesquisa &global (TF_PesquisaGlobal)..."), parent,
                   [parent] { abreGlobal(parent); });
    sub->addAction(QCoreApplication::translate("HostMainWindow", "Pesquisa para &relatório (TF_PesquisaGlobal5Report)..."),
                   parent, [parent] { abreReport(parent); });
}

void lookupDemo(JobContext&, const QString&, QStringList&)
{
}
