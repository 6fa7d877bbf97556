// The host's main window and session on a demo database, in-process: the
// session company the host makes current is the one the library works for.

#include "vargo/commission/U_RComissoesLiquidacaoNovo.h"
#include "vargo/lookup/C_PesquisaGlobal5.h"
#include "vargo/forms/speed_button.h"
#include "vargo/lookup/pesquisa_base.h"
#include "vargo/lookup/query_model.h"
#include "host_session.h"
#include "main_window.h"
#include "vargo/db/query.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/engine/engine.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QPointer>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using vargo::lookup::F_PesquisaGlobal5;

namespace {

// The library is loaded once per process (a second load finds it released),
// so the whole suite shares one session; the command-line tests cover how
// the first company is chosen.
class HostWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qputenv("VARGO_USER_NAME", "VARGO");
        qunsetenv("VARGO_CONFIG");
        vargo::engine::installEmbeddedEngine();
        dir = new QTemporaryDir;
        db = dir->filePath(QStringLiteral("demo.db"));
        vargo::dbserver::generateDemo(db.toStdString(), 1, 20251, {});
        HostOptions o;
        o.databasePath = db;
        o.company = 2;
        // VARGO_WINDOW_LANGUAGE (1, 2, 3) runs the suite in another language.
        if (const int l = qEnvironmentVariableIntValue("VARGO_WINDOW_LANGUAGE"); l >= 1 && l <= 3)
            o.language = l;
        session = new HostSession(o);
        session->connectLibrary();
        session->commit();
    }
    static void TearDownTestSuite()
    {
        delete session;
        session = nullptr;
        delete dir;
        dir = nullptr;
    }

    /// The company as the library sees it on the connection it adopted.
    static QString libraryCompany()
    {
        vargo::db::Query q(vargo::db::kLibraryDatabase);
        q.sql().add(QStringLiteral("select VARGO.PKG_VARGO.Get_Empresa EMPRESA from dual"));
        q.open();
        return q.fieldByName(QStringLiteral("EMPRESA")).asString();
    }

    static QTemporaryDir* dir;
    static QString db;
    static HostSession* session;
};
QTemporaryDir* HostWindow::dir = nullptr;
QString HostWindow::db;
HostSession* HostWindow::session = nullptr;

TEST_F(HostWindow, StatusBarListsThePermittedCompaniesAndSwitchesTheSession)
{
    session->setCompany(2);
    HostMainWindow w(*session);
    w.show();
    QComboBox* c = w.companyChooser();
    ASSERT_EQ(c->count(), 5);
    EXPECT_EQ(c->currentData().toInt(), 2);
    EXPECT_TRUE(c->currentText().startsWith(QStringLiteral("2 - "))) << c->currentText().toStdString();
    EXPECT_EQ(libraryCompany(), QStringLiteral("2"));
    // A look at the window: VARGO_WINDOW_GRAB names a PNG file to keep.
    if (const QString keep = qEnvironmentVariable("VARGO_WINDOW_GRAB"); !keep.isEmpty())
        w.grab().save(keep);

    const int i = c->findData(5);
    ASSERT_GE(i, 0);
    c->setCurrentIndex(i);
    emit c->activated(i);
    EXPECT_EQ(session->company(), std::optional<int>(5));
    EXPECT_EQ(libraryCompany(), QStringLiteral("5"));
}

// The host and the library it loads share one copy of each module: the
// search window the library created at load time is the one the host sees.
TEST_F(HostWindow, HostAndLibraryShareOneCopyOfEachModule)
{
    ASSERT_NE(F_PesquisaGlobal5, nullptr);
    EXPECT_NE(F_PesquisaGlobal5->findChild<QWidget*>(QStringLiteral("DBGrid1")), nullptr);
}

TEST_F(HostWindow, ACompanyTheUserMayNotUseIsRefusedAndTheCurrentOneStays)
{
    session->setCompany(3);
    EXPECT_THROW(session->setCompany(99), std::invalid_argument);
    EXPECT_EQ(session->company(), std::optional<int>(3));
    EXPECT_EQ(libraryCompany(), QStringLiteral("3"));
}

// The menu's actions, searched through its sub-menus, by their text less
// the mnemonic marks.
QAction* acao(QWidget* w, const QString& texto)
{
    for (QAction* a : w->findChildren<QAction*>())
        if (a->text().remove(u'&') == texto)
            return a;
    return nullptr;
}

// The non-modal commission window: its menu entry again brings the open one
// to the front instead of opening a second one on top; closing the main
// window closes it.
TEST_F(HostWindow, NonModalCommissionWindowComesToTheFrontAndClosesWithTheMainWindow)
{
    using vargo::commission::TF_RComissoesLiquidacaoNovo;
    auto abertas = [] {
        int n = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            n += qobject_cast<TF_RComissoesLiquidacaoNovo*>(t) && t->isVisible() ? 1 : 0;
        return n;
    };
    HostMainWindow w(*session);
    w.show();
    QAction* entrada = acao(&w, QStringLiteral("Comissões por Liquidação (não modal)"));
    ASSERT_TRUE(entrada);
    entrada->trigger();
    QPointer<TF_RComissoesLiquidacaoNovo> primeira = vargo::commission::F_RComissoesLiquidacaoNovo.data();
    ASSERT_TRUE(primeira);
    EXPECT_TRUE(primeira->isVisible());
    EXPECT_FALSE(primeira->isModal());
    EXPECT_EQ(abertas(), 1);

    // The main window in front again, then the entry once more.
    QApplication::setActiveWindow(&w);
    entrada->trigger();
    EXPECT_EQ(vargo::commission::F_RComissoesLiquidacaoNovo.data(), primeira.data());
    EXPECT_EQ(abertas(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(primeira.data()));

    // Closed by the user, the entry opens one again.
    primeira->close();
    EXPECT_EQ(abertas(), 0);
    entrada->trigger();
    EXPECT_EQ(abertas(), 1);

    w.close();
    EXPECT_EQ(abertas(), 0) << "the commission window closes with the main window";
}

// The menus name what a clerk opens; the search entries open their dialog on
// the whole list (no SELECT to type), titled by labels, the search box
// empty. The database stays in the status bar whatever message shows.
TEST_F(HostWindow, MenusNameTheWindowsAndTheSearchesAskForWhatToSearch)
{
    HostMainWindow w(*session);
    w.show();
    for (QAction* a : w.findChildren<QAction*>()) {
        EXPECT_FALSE(a->text().contains(QStringLiteral("TF_"))) << a->text().toStdString();
        EXPECT_FALSE(a->text().contains(QStringLiteral("Pesquisa &5"))) << a->text().toStdString();
    }
    struct Caso {
        const char* entrada;
        const char* classe;
        const char* titulo;
    };
    const Caso casos[] = {
        {"Pesquisa de clientes...", "vargo::lookup::TF_PesquisaGlobal5", "Razão Social"},
        {"Pesquisa de produtos...", "vargo::lookup::TF_PesquisaGlobal2", "Descrição"},
        {"Pesquisa de agentes...", "vargo::lookup::TF_PesquisaGlobal", "Nome Fantasia"},
        {"Seleção de agentes para relatório...", "vargo::lookup::TF_PesquisaGlobal5Report", "Razão Social"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        QAction* a = acao(&w, QString::fromUtf8(c.entrada));
        ASSERT_TRUE(a);
        QStringList vistos, titulos;
        QString busca = QStringLiteral("?");
        int linhas = 0;
        QTimer responde;
        responde.setInterval(10);
        QObject::connect(&responde, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m)
                return;
            vistos << QString::fromLatin1(m->metaObject()->className());
            if (auto* d = qobject_cast<vargo::lookup::TPesquisaBase*>(m)) {
                busca = d->Word_Search->text();
                linhas = d->modelo()->rowCount();
                for (int i = 0; i < d->modelo()->columnCount(); ++i)
                    titulos << d->modelo()->headerData(i, Qt::Horizontal).toString();
                d->B_Cancela->Click();
            } else if (auto* caixa = qobject_cast<QMessageBox*>(m)) {
                caixa->done(QMessageBox::Ok);
            } else {
                m->close();
            }
        });
        responde.start();
        a->trigger();
        responde.stop();
        ASSERT_GE(vistos.size(), 1);
        EXPECT_EQ(vistos[0], QString::fromLatin1(c.classe)) << "the dialog first: no SELECT asked";
        EXPECT_TRUE(titulos.contains(QString::fromUtf8(c.titulo))) << titulos.join(u',').toStdString();
        EXPECT_TRUE(busca.isEmpty());
        EXPECT_GT(linhas, 0);
    }

    auto* banco = w.findChild<QLabel*>(QStringLiteral("bancoDeDados"));
    ASSERT_TRUE(banco);
    EXPECT_TRUE(banco->text().endsWith(QStringLiteral("demo.db"))) << banco->text().toStdString();
    w.statusBar()->showMessage(QStringLiteral("Uma mensagem passageira"));
    EXPECT_TRUE(banco->isVisible());
}

} // namespace
