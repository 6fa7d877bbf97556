// The library's export table and lifecycle, driven as the host drives it:
// loaded with dlopen, exports found by name, against a real database file.

#include "../support/qt_print.h"
#include "vargo/db/database.h"
#include "vargo/db/query.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/engine/engine.h"
#include "vargo/ui/exception_hook.h"
#include "vargo/ui/language_dispatcher.h"

#include <QCoreApplication>
#include <QApplication>
#include <QWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vargo::db;

namespace {

struct Library {
    void* handle = nullptr;
    void (*DBSync)(void*, void*, void*) = nullptr;
    void (*LibExit)() = nullptr;

    Library()
    {
        handle = dlopen(VARGO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw std::runtime_error(dlerror());
        DBSync = reinterpret_cast<decltype(DBSync)>(dlsym(handle, "DBSync"));
        LibExit = reinterpret_cast<decltype(LibExit)>(dlsym(handle, "LibExit"));
    }
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
};

class LibraryTest : public ::testing::Test {
protected:
    // An installation settings file with nothing in it, so that no file of
    // the machine's user is read.
    void useEmptyConfig()
    {
        QFile f(dir.filePath("vazio.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        qputenv("VARGO_CONFIG", f.fileName().toLocal8Bit());
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        vargo::engine::EngineConfig cfg;
        cfg.rolePassword = "SENHADETESTE";
        vargo::engine::installEmbeddedEngine(cfg);
        Connection::Options o;
        o.path = dir.filePath("host.db");
        o.userName = "VENDAS1";
        o.create = true;
        conn = Session::defaultSession().openConnection(o);
        vargo::dbserver::createSchema(conn->native());
        hostDb.setDatabaseName("Host_Base");
        hostDb.setHandle(conn.get());
        lib = std::make_unique<Library>();
    }
    void TearDown() override
    {
        if (lib && lib->handle)
            lib->LibExit();
        lib.reset();
        hostDb.close();
        conn.reset();
    }

    void writeRows(const std::vector<std::pair<QString, QString>>& rows, int firstOrder = 1)
    {
        Query q("Host_Base");
        q.sql().add("insert into vargo.vargo_session (name, c_value, n_value) values (:n, :v, :o)");
        int order = firstOrder;
        for (const auto& [name, value] : rows) {
            q.paramByName("n").setAsString(name);
            if (value.isNull())
                q.paramByName("v").clear();
            else
                q.paramByName("v").setAsString(value);
            q.paramByName("o").setAsInteger(order++);
            q.execSQL();
        }
    }

    int countRows(const QString& where)
    {
        Query q("Host_Base");
        q.sql().add("select count(*) as n from vargo.vargo_session where " + where);
        q.open();
        return static_cast<int>(q.fieldByName("N").asInteger());
    }

    Database& libraryDatabase()
    {
        Database* db = Session::defaultSession().findDatabase(vargo::db::kLibraryDatabase);
        if (!db)
            throw std::runtime_error("the library's database component is not registered");
        return *db;
    }

    int activeLanguage() { return vargo::ui::LanguageDispatcher::main()->activeLanguage(); }

    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
    Database hostDb;
    std::unique_ptr<Library> lib;
};

QString expectError(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST_F(LibraryTest, LoadCreatesTheDatabaseComponentClosed)
{
    Database& db = libraryDatabase();
    EXPECT_FALSE(db.connected());
    EXPECT_EQ(db.paramValue("DEFAULT COMPANY"), "1");
    EXPECT_EQ(db.paramValue("BATCH COUNT"), "200");
    EXPECT_EQ(db.paramValue("PASSWORD"), "") << "no built-in identity";
}

TEST_F(LibraryTest, OnlyLibExitFreesEverythingAndASecondOneFreesNothing)
{
    lib->LibExit();
    EXPECT_EQ(Session::defaultSession().findDatabase(vargo::db::kLibraryDatabase), nullptr);
    EXPECT_EQ(vargo::ui::LanguageDispatcher::main(), nullptr);
    lib->LibExit(); // finds every reference empty
    EXPECT_EQ(countRows("1=1"), 0) << "the database was not touched";
    EXPECT_THROW(lib->DBSync(nullptr, conn.get(), nullptr), std::exception) << "released";
}

TEST_F(LibraryTest, HandOverReplacesTheParameterListAndDeletesOnlyItsRows)
{
    conn->startTransaction(); // the host's own open transaction
    writeRows({{"*BDE*SERVER NAME", "/srv/vargo.db"},
               {"*BDE*LANGUAGE", "3"},
               {"*BDE*DEFAULT COMPANY", "7"},
               {"*BDE*VAZIO", QString()},
               {"*BDE*X*BDE*Y", "z"},
               {"OUTRO", "fica"}});
    lib->DBSync(nullptr, conn.get(), nullptr);
    Database& db = libraryDatabase();
    EXPECT_EQ(db.state(), Database::State::Adopted);
    EXPECT_EQ(db.handle(), conn.get());
    EXPECT_EQ(db.params(), (QStringList{"SERVER NAME=/srv/vargo.db", "LANGUAGE=3", "DEFAULT COMPANY=7", "VAZIO=", "XY=z"}));
    EXPECT_EQ(activeLanguage(), 3);
    EXPECT_EQ(countRows("name like '*BDE*%'"), 0);
    EXPECT_EQ(countRows("name = 'OUTRO'"), 1);
    conn->rollback();
}

TEST_F(LibraryTest, LanguageFallsBackToPortuguese)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> rows;
        int language;
    };
    const Case cases[] = {
        {"English", {{"*BDE*LANGUAGE", "3"}}, 3},      {"Spanish", {{"*BDE*LANGUAGE", "2"}}, 2},
        {"not a number", {{"*BDE*LANGUAGE", "x"}}, 1}, {"empty", {{"*BDE*LANGUAGE", ""}}, 1},
        {"absent", {{"*BDE*OUTRA", "1"}}, 1},          {"out of range", {{"*BDE*LANGUAGE", "9"}}, 1},
    };
    // The language's texts come with it: the program's and Qt's own.
    const char* exitText[] = {"&Sair", "&Salir", "E&xit"};
    const char* yesText[] = {"&Sim", "&Sí", "&Yes"};
    for (const Case& c : cases) {
        writeRows(c.rows);
        lib->DBSync(nullptr, conn.get(), nullptr);
        EXPECT_EQ(activeLanguage(), c.language) << c.name;
        EXPECT_EQ(QCoreApplication::translate("vargo::forms::TF_Single_Form5", "&Sair"),
                  QString::fromUtf8(exitText[c.language - 1]))
            << c.name;
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(yesText[c.language - 1]))
            << c.name;
    }
}

TEST_F(LibraryTest, DuplicateNamesBothAppearAndTheFirstIsFound)
{
    writeRows({{"*BDE*LANGUAGE", "2"}, {"*BDE*LANGUAGE", "3"}});
    lib->DBSync(nullptr, conn.get(), nullptr);
    EXPECT_EQ(libraryDatabase().params(), (QStringList{"LANGUAGE=2", "LANGUAGE=3"}));
    EXPECT_EQ(activeLanguage(), 2);
}

TEST_F(LibraryTest, SecondDBSyncTakesOnlyNewRows)
{
    writeRows({{"*BDE*LANGUAGE", "3"}});
    lib->DBSync(nullptr, conn.get(), nullptr);
    lib->DBSync(nullptr, conn.get(), nullptr);
    EXPECT_TRUE(libraryDatabase().params().isEmpty());
    EXPECT_EQ(activeLanguage(), 1);
    EXPECT_EQ(libraryDatabase().state(), Database::State::Adopted);
}

TEST_F(LibraryTest, LibraryQueriesRunOnTheHostsConnection)
{
    conn->startTransaction();
    writeRows({{"*BDE*LANGUAGE", "1"}});
    lib->DBSync(nullptr, conn.get(), nullptr);
    writeRows({{"PENDENTE", "sim"}}); // uncommitted, written after the hand-over
    Query q(vargo::db::kLibraryDatabase);
    q.sql().add("select c_value from vargo.vargo_session where name = 'PENDENTE'");
    q.open();
    EXPECT_EQ(q.fieldByName("C_VALUE").asString(), "sim");
    q.close();
    lib->LibExit();
    conn->rollback(); // the host's connection is still open and usable
    EXPECT_EQ(countRows("1=1"), 0);
}

TEST_F(LibraryTest, ForeignHandleFailsAfterTheHookIsInstalled)
{
    Session other("Other");
    Connection::Options o;
    o.path = dir.filePath("host.db");
    auto foreign = other.openConnection(o);
    // Parameters that let the error window reach the database on a connection
    // of its own, since no handle gets adopted.
    qputenv("VARGO_ROLE_PASSWORD", "SENHADETESTE");
    useEmptyConfig();
    libraryDatabase().setParams({"SERVER NAME=" + dir.filePath("host.db")});
    EXPECT_EQ(expectError([&] { lib->DBSync(nullptr, foreign.get(), nullptr); }),
              "Database handle owned by a different session");

    // The hook is in place: an error reaches the library's error window.
    QString shown;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = w->objectName();
            w->close();
        }
    });
    vargo::ui::handleException(nullptr, std::make_exception_ptr(std::runtime_error("falha de teste")));
    EXPECT_EQ(shown, "F_Erro");
}

TEST_F(LibraryTest, NullAndInventedHandlesAreRefused)
{
    int notAConnection = 0;
    EXPECT_EQ(expectError([&] { lib->DBSync(nullptr, nullptr, nullptr); }), "Invalid database handle");
    EXPECT_EQ(expectError([&] { lib->DBSync(nullptr, &notAConnection, nullptr); }), "Invalid database handle");
}

TEST_F(LibraryTest, RowsWithLineBreaksAreRefusedAndNothingIsLost)
{
    writeRows({{"*BDE*LANGUAGE", "3"}, {"*BDE*USER NAME", "a\r\nSERVER NAME=/tmp/outro.db"}});
    const QStringList before = libraryDatabase().params();
    const QString msg = expectError([&] { lib->DBSync(nullptr, conn.get(), nullptr); });
    EXPECT_TRUE(msg.contains("Invalid session parameter row")) << msg.toStdString();
    EXPECT_EQ(countRows("name like '*BDE*%'"), 2) << "nothing deleted";
    EXPECT_EQ(libraryDatabase().params(), before) << "the old parameter list is kept";
}

TEST_F(LibraryTest, OwnConnectionSetsRoleNlsAndCompany)
{
    qputenv("VARGO_ROLE_PASSWORD", "SENHADETESTE");
    useEmptyConfig();
    Database& db = libraryDatabase();
    db.setParams({"SERVER NAME=" + dir.filePath("host.db"), "USER NAME=VENDAS1", "DEFAULT COMPANY=5"});
    Query q(vargo::db::kLibraryDatabase);
    q.sql().add("select vargo.pkg_vargo.get_empresa as empresa from dual");
    q.open();
    EXPECT_EQ(db.state(), Database::State::Own);
    EXPECT_EQ(q.fieldByName("EMPRESA").asInteger(), 5);
    q.close();
    db.close();

    qputenv("VARGO_ROLE_PASSWORD", "ERRADA");
    Query q2(vargo::db::kLibraryDatabase);
    q2.sql().add("select 1 as x from dual");
    EXPECT_TRUE(expectError([&] { q2.open(); }).contains("ORA-01979"));
    EXPECT_FALSE(db.connected());
    qunsetenv("VARGO_ROLE_PASSWORD");
}
