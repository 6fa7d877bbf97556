// The host's main window and session on a demo database, in-process: the
// session company the host makes current is the one the library works for.

#include "vargo/lookup/C_PesquisaGlobal5.h"
#include "host_session.h"
#include "main_window.h"
#include "vargo/db/query.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/engine/engine.h"

#include <QComboBox>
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

} // namespace
