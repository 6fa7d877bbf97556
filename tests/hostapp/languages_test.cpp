// Every window of the program in each of the three languages, in-process on
// a demo database: their texts are the language's, no two controls of one
// window (nor two entries of one menu) share a mnemonic, and the windows the
// library created before the language was known follow a change of it.

#include "host_session.h"
#include "window_tour.h"

#include "vargo/dbserver/dbserver.h"
#include "vargo/engine/engine.h"
#include "vargo/forms/speed_button.h"
#include "vargo/forms/tf_print_form5.h"
#include "vargo/lookup/C_PesquisaGlobal5.h"
#include "vargo/ui/language_dispatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using vargo::ui::LanguageDispatcher;

namespace {

// The library is loaded once per process: the suite shares one session.
class Languages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qputenv("VARGO_USER_NAME", "VARGO");
        qunsetenv("VARGO_CONFIG");
        vargo::engine::installEmbeddedEngine();
        dir = new QTemporaryDir;
        const QString db = dir->filePath(QStringLiteral("demo.db"));
        vargo::dbserver::generateDemo(db.toStdString(), 1, 20251, {});
        HostOptions o;
        o.databasePath = db;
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
    void TearDown() override { dispatcher()->setActiveLanguage(1); }

    static LanguageDispatcher* dispatcher()
    {
        LanguageDispatcher* d = LanguageDispatcher::main();
        EXPECT_NE(d, nullptr) << "the library registers its dispatcher";
        return d;
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline HostSession* session = nullptr;
};

// The mnemonic letter of a text ("E&xit" → 'x'), or a null QChar.
QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return {};
}

// Texts that claim one letter within one scope (a window's controls and
// its menu bar, or one menu).
class Scope {
public:
    explicit Scope(QString name) : m_name(std::move(name)) { }
    void add(const QString& text)
    {
        const QChar m = mnemonic(text);
        if (m.isNull())
            return;
        const auto [it, fresh] = m_seen.emplace(m.unicode(), text);
        if (!fresh)
            m_clashes.push_back(m_name + QStringLiteral(": \"") + it->second + QStringLiteral("\" and \"") + text
                                + QStringLiteral("\" share Alt+") + m.toUpper());
    }
    const std::vector<QString>& clashes() const { return m_clashes; }

private:
    QString m_name;
    std::map<char16_t, QString> m_seen;
    std::vector<QString> m_clashes;
};

std::vector<QString> mnemonicClashes(const QString& name, QWidget* window)
{
    Scope controls(name);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            controls.add(b->text());
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            controls.add(l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            controls.add(g->title());
    }
    if (auto* main = qobject_cast<QMainWindow*>(window))
        for (QAction* a : main->menuBar()->actions())
            if (a->isVisible())
                controls.add(a->text());
    std::vector<QString> all = controls.clashes();
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        Scope entries(name + QStringLiteral(" menu ") + (menu->title().isEmpty() ? menu->objectName() : menu->title()));
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                entries.add(a->text());
        all.insert(all.end(), entries.clashes().begin(), entries.clashes().end());
    }
    return all;
}

QString textOf(QWidget* window, const char* object, const char* property)
{
    QObject* o = *object ? window->findChild<QObject*>(QLatin1String(object)) : window;
    return o ? o->property(property).toString() : QStringLiteral("<no %1>").arg(QLatin1String(object));
}

TEST_F(Languages, EveryWindowShowsItsLanguageAndNoTwoControlsShareAMnemonic)
{
    // A few texts of each window in the three languages ("" names the
    // window itself).
    const struct {
        const char* window;
        const char* object;
        const char* property;
        const char* texts[3];
    } expected[] = {
        {"main-window", "", "windowTitle", {"Vargo ERP", "Vargo ERP", "Vargo ERP"}},
        {"mirror-window",
         "",
         "windowTitle",
         {"Espelho de Nota Fiscal de Saída", "Espejo de factura de salida", "Outgoing invoice mirror"}},
        {"mirror-preview", "B_Sair", "text", {"&Fechar", "&Cerrar", "&Close"}},
        {"commission-window",
         "",
         "windowTitle",
         {"Comissões por Liquidação", "Comisiones por liquidación", "Commissions by settlement"}},
        {"commission-window", "B_Visualiza", "text", {"&Visualiza", "&Ver", "&View"}},
        {"commission-window", "B_Exportar", "text", {"E&xportar", "E&xportar", "&Export"}},
        {"commission-window", "B_Sair", "text", {"&Sair", "&Salir", "E&xit"}},
        {"commission-window", "txtAgenteVenda", "text", {"<Todos>", "<Todos>", "<All>"}},
        {"report-preview", "B_Sair", "text", {"&Sair", "&Salir", "E&xit"}},
        {"report-preview", "B_Imprime", "text", {"&Imprime", "&Imprimir", "&Print"}},
        {"search-5", "B_Cancela", "text", {"&Cancela", "&Cancelar", "&Cancel"}},
        {"search-5", "RadioMaiuscula", "text", {"&Maiúsculas", "&Mayúsculas", "&Uppercase"}},
        {"search-2", "B_Pesquisa", "text", {"&Pesquisar", "&Buscar", "&Search"}},
        {"search-global", "RadioButton1", "text", {"Conteúdo", "Contenido", "Containing"}},
        {"search-report", "chkInativos", "text", {"Inativos", "Inactivos", "Inactive"}},
        {"export-dialog", "B_Localiza", "text", {"Sal&var", "&Guardar", "&Save"}},
        {"error-window", "SpeedButton1", "text", {"&OK", "&OK", "&OK"}},
        {"error-window", "", "windowTitle", {"Mensagem", "Mensaje", "Message"}},
        {"inconsistency-window",
         "",
         "windowTitle",
         {"Inconsistências Contábeis", "Inconsistencias contables", "Accounting inconsistencies"}},
        {"numeric-edit", "", "windowTitle", {"Campo numérico", "Campo numérico", "Numeric field"}},
    };
    for (int language = 1; language <= 3; ++language) {
        SCOPED_TRACE(language);
        dispatcher()->setActiveLanguage(language);
        QStringList visited;
        std::vector<QString> clashes;
        tourWindows(*session, [&](const QString& name, QWidget* w) {
            visited << name;
            for (const QString& c : mnemonicClashes(name, w))
                clashes.push_back(c);
            for (const auto& e : expected) {
                if (name != QLatin1String(e.window))
                    continue;
                EXPECT_EQ(textOf(w, e.object, e.property), QString::fromUtf8(e.texts[language - 1]))
                    << e.window << " " << e.object << "." << e.property;
            }
            if (name == QLatin1String("main-window")) {
                auto* main = qobject_cast<QMainWindow*>(w);
                ASSERT_NE(main, nullptr);
                const char* jobs[] = {"&Trabalhos", "&Trabajos", "&Jobs"};
                EXPECT_EQ(main->menuBar()->actions().value(0)->text(), QString::fromUtf8(jobs[language - 1]));
            }
        });
        EXPECT_EQ(visited, tourWindowNames());
        for (const QString& c : clashes)
            ADD_FAILURE() << c.toStdString();
    }
}

// The search dialogs and the error window are created while the library
// loads, before DBSync chooses the language; a report window follows the
// dispatcher through its translation table.
TEST_F(Languages, WindowsFollowALanguageChangeWhileTheyExist)
{
    using vargo::lookup::F_PesquisaGlobal5;
    ASSERT_NE(F_PesquisaGlobal5, nullptr);
    vargo::forms::TF_Print_Form5 report;
    QWidget* erro = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Erro"))
            erro = w;
    ASSERT_NE(erro, nullptr);
    const struct {
        int language;
        const char *cancel, *containing, *message, *exit, *exportar;
    } steps[] = {
        {3, "&Cancel", "Containing", "Message", "E&xit", "&Export"},
        {2, "&Cancelar", "Conteniendo", "Mensaje", "&Salir", "E&xportar"},
        {1, "&Cancela", "Contendo", "Mensagem", "&Sair", "E&xportar"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.language);
        dispatcher()->setActiveLanguage(s.language);
        QCoreApplication::processEvents();
        EXPECT_EQ(F_PesquisaGlobal5->B_Cancela->text(), QString::fromUtf8(s.cancel));
        // Operator 3 of this dialog; its search still reads the Portuguese name.
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->itemText(2), QString::fromUtf8(s.containing));
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->itemData(2).toString(), QStringLiteral("Contendo"));
        EXPECT_EQ(erro->windowTitle(), QString::fromUtf8(s.message));
        EXPECT_EQ(report.B_Sair->text(), QString::fromUtf8(s.exit));
        EXPECT_EQ(report.B_Exportar->text(), QString::fromUtf8(s.exportar));
    }
}

} // namespace
