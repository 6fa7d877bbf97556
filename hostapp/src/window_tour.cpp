#include "window_tour.h"

#include "host_session.h"
#include "main_window.h"
#include "mirror/espelho_window.h"

#include "vargo/commission/U_RComissoesLiquidacaoNovo.h"
#include "vargo/db/query.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/format/datetime.h"
#include "vargo/forms/numedit.h"
#include "vargo/forms/speed_button.h"
#include "vargo/forms/tf_print_form5.h"
#include "vargo/lookup/C_PesquisaGlobal.h"
#include "vargo/lookup/C_PesquisaGlobal2.h"
#include "vargo/lookup/C_PesquisaGlobal5.h"
#include "vargo/lookup/C_PesquisaGlobal5Report.h"
#include "vargo/report/report.h"
#include "vargo/ui/abort.h"
#include "vargo/ui/exception_hook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEventLoop>
#include <QFormLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

using Visit = std::function<void(const QString&, QWidget*)>;

const char* const kNames[] = {
    "main-window",  "mirror-window", "mirror-preview", "commission-window", "report-preview", "search-5",
    "search-2",     "search-global", "search-report",  "export-dialog",     "error-window",   "inconsistency-window",
    "numeric-edit",
};

const QString kAgentes = QStringLiteral("SELECT CODIGO_REPRESENTANTE \"Código\", NOME_FANTASIA \"Nome Fantasia\", "
                                        "RAZAO_SOCIAL \"Razão Social\" FROM VARGO_FIN.REPRESENTANTE");

// Lets layouts, pending resizes and paints run, so the window is seen as a
// user sees it.
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(60, &loop, &QEventLoop::quit);
    loop.exec();
}

void visitShown(const QString& name, QWidget* w, const Visit& visit)
{
    w->show();
    w->activateWindow();
    settle();
    visit(name, w);
}

// Runs `open`, which shows a modal window and returns once it is closed:
// the first modal window that comes up (a progress dialog aside) is visited
// and closed; any other one that follows is closed too.
void visitModal(const QString& name, const std::function<void()>& open, const Visit& visit)
{
    QWidget* outer = QApplication::activeModalWidget();
    bool seen = false;
    bool busy = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (busy || !w || w == outer || !w->isVisible() || qobject_cast<QProgressDialog*>(w))
            return;
        busy = true;
        if (!seen) {
            seen = true;
            settle();
            visit(name, w);
        }
        if (auto* d = qobject_cast<QDialog*>(w))
            d->done(QDialog::Rejected);
        else
            w->close();
        busy = false;
    });
    poll.start();
    open();
    poll.stop();
    if (!seen)
        throw std::runtime_error(QStringLiteral("%1: the window did not come up").arg(name).toStdString());
}

// Runs `f`; what it throws goes to the application's error window, as an
// error escaping a window's handler does.
void throughErrorWindow(const std::function<void()>& f)
{
    try {
        f();
    } catch (...) {
        vargo::ui::handleException(nullptr, std::current_exception());
    }
}

void tourMirror(HostSession& session, const Visit& visit)
{
    EspelhoWindow w(session.requireCompany());
    // The first invoices: several items, tax substitution.
    w.grade()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, w.grade()->columnCount() - 1), true);
    w.grade()->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    visitShown(QStringLiteral("mirror-window"), &w, visit);
    visitModal(
        QStringLiteral("mirror-preview"), [&] { w.imprime(true); }, visit);
    w.close();
}

void tourCommission(const Visit& visit)
{
    vargo::commission::TF_RComissoesLiquidacaoNovo w;
    w.show();
    // The last quarter of the demo's settlements, every company.
    const QDate ate = vargo::toQDate(vargo::dbserver::demoPeriod().lastSettlement);
    w.cxDateEdit1->setDate(QDate(ate.year(), ate.month(), 1).addMonths(-2));
    w.cxDateEdit2->setDate(ate);
    w.DBLookupComboBox1->setCurrentIndex(w.DBLookupComboBox1->findData(0.0));
    visitShown(QStringLiteral("commission-window"), &w, visit);
    visitModal(
        QStringLiteral("report-preview"),
        [&] {
            try {
                w.B_Visualiza->Click();
            } catch (const vargo::ui::EAbort&) {
                // A message said why (no data): it was seen instead of the preview.
                throw std::runtime_error("report-preview: the report did not run");
            }
        },
        visit);
    w.close();
}

void tourSearches(QWidget* parent, const Visit& visit)
{
    using namespace vargo::lookup;
    // The dialogs the library created at load (they follow the language
    // the session switches to); short-lived ones where there are none.
    std::unique_ptr<QWidget> own;
    auto dialog = [&](auto* global) {
        using T = std::remove_pointer_t<decltype(global)>;
        if (global)
            return global;
        auto* d = new T(parent);
        own.reset(d);
        return d;
    };
    visitModal(
        QStringLiteral("search-5"), [&] { dialog(F_PesquisaGlobal5)->Open(kAgentes, 1, 2, 3, pgWordSearch, QString()); },
        visit);
    visitModal(
        QStringLiteral("search-2"), [&] { dialog(F_PesquisaGlobal2)->Open(kAgentes, 1, 2, 1, pgWordSearch); }, visit);
    visitModal(
        QStringLiteral("search-global"),
        [&] {
            TF_PesquisaGlobal* d = dialog(F_PesquisaGlobal);
            d->Query->sql().setText(kAgentes + QStringLiteral(" WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch"));
            d->ResultField = 1;
            d->WordSearch = true;
            d->Open();
        },
        visit);
    visitModal(
        QStringLiteral("search-report"),
        [&] {
            TF_PesquisaGlobal5Report* d = dialog(F_PesquisaGlobal5Report);
            d->parametrosPesquisa.Sql = QStringLiteral("SELECT 0 SEL, CODIGO_REPRESENTANTE \"Código\", "
                                                       "RAZAO_SOCIAL \"Razão Social\" FROM VARGO_FIN.REPRESENTANTE");
            d->parametrosPesquisa.utilizaMultiplasSelecao = true;
            d->Open();
        },
        visit);
}

void tourExport(const Visit& visit)
{
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().setText(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM VARGO_FIS.EMPRESA"));
    q.open();
    vargo::report::Report relatorio(QStringLiteral("Exportar"));
    vargo::forms::TF_Print_Form5 base;
    visitModal(
        QStringLiteral("export-dialog"), [&] { base.exportar_relatorio(&q, &relatorio, 0); }, visit);
}

void tourErrors(const Visit& visit)
{
    // A key that already exists: the database words the message.
    visitModal(
        QStringLiteral("error-window"),
        [] {
            throughErrorWindow([] {
                vargo::db::Query q(vargo::db::kLibraryDatabase);
                q.sql().add(QStringLiteral("insert into vargo_fis.empresa (codigo_empresa, razao_social) "
                                           "select codigo_empresa, razao_social from vargo_fis.empresa where rownum = 1"));
                q.execSQL();
            });
        },
        visit);
    // A posting online accounting rejects: its inconsistencies are listed.
    visitModal(
        QStringLiteral("inconsistency-window"),
        [] {
            throughErrorWindow([] {
                vargo::db::Query q(vargo::db::kLibraryDatabase);
                q.sql().add(QStringLiteral("BEGIN VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.SIMULA_CTB_ONLINE(1); END;"));
                q.execSQL();
            });
        },
        visit);
}

void tourNumericEdit(const Visit& visit)
{
    QDialog w;
    w.setWindowTitle(QCoreApplication::translate("WindowTour", "Campo numérico"));
    auto* form = new QFormLayout(&w);
    auto* valor = new vargo::forms::TNumEdit(&w);
    valor->SetDecimals(2);
    valor->SetShowSeparator(true);
    valor->SetValue(1234567.5);
    auto* pagina = new vargo::forms::TNumEdit(&w);
    pagina->SetDecimals(0);
    pagina->SetValue(42);
    form->addRow(QCoreApplication::translate("WindowTour", "Valor (sem foco):"), valor);
    form->addRow(QCoreApplication::translate("WindowTour", "Página (com foco):"), pagina);
    w.resize(320, 90);
    w.show();
    pagina->setFocus();
    visitShown(QStringLiteral("numeric-edit"), &w, visit);
}

} // namespace

QStringList tourWindowNames()
{
    QStringList names;
    for (const char* n : kNames)
        names << QLatin1String(n);
    return names;
}

QString languageCode(int language)
{
    return language == 2 ? QStringLiteral("es") : language == 3 ? QStringLiteral("en") : QStringLiteral("pt");
}

void tourWindows(HostSession& session, const Visit& visit)
{
    HostMainWindow main(session);
    main.resize(900, 600);
    visitShown(QStringLiteral("main-window"), &main, visit);
    tourMirror(session, visit);
    tourCommission(visit);
    tourSearches(&main, visit);
    tourExport(visit);
    tourErrors(visit);
    tourNumericEdit(visit);
    main.close();
}
