// Language dispatcher and translator components on real widgets.
#include "vargo/ui/language_dispatcher.h"
#include "vargo/ui/language_translator.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using vargo::ui::LanguageDispatcher;
using vargo::ui::LanguageTranslator;

namespace {

// A window with a caption and a button whose caption and hint translate.
struct Window {
    QWidget root;
    QPushButton* button;
    LanguageTranslator* siLang;

    Window()
    {
        root.setObjectName(QStringLiteral("F_Test"));
        button = new QPushButton(QStringLiteral("&Sair"), &root);
        button->setObjectName(QStringLiteral("B_Sair"));
        siLang = new LanguageTranslator(&root, QStringLiteral("siLang_F_Test"));
        siLang->addEntry(QString(), "windowTitle", {"Relatorio", "Reporte", "Report"});
        siLang->addEntry("B_Sair", "text", {"&Sair", "&Salir", "E&xit"});
        siLang->addEntry("B_Sair", "toolTip", {"Fechar a janela", "Cierre la ventana", "Close the window"});
        siLang->addEntry("B_Gone", "text", {"a", "b", "c"}); // names no object
    }
};

TEST(LanguageDispatcher, DefaultsToThreeLanguagesWithPortugueseActive)
{
    LanguageDispatcher d;
    EXPECT_EQ(d.languages(), QStringList({"Portuguese", "Spanish", "English"}));
    EXPECT_EQ(d.activeLanguage(), 1);
    EXPECT_EQ(d.languageName(3), "English");
    EXPECT_EQ(d.languageName(0), QString());
    EXPECT_EQ(d.languageName(4), QString());
}

TEST(LanguageDispatcher, ActiveLanguageOutsideTheListFallsBackToOne)
{
    struct Case {
        const char* name;
        int set;
        int expected;
    };
    const Case cases[] = {
        {"spanish", 2, 2}, {"english", 3, 3}, {"zero", 0, 1}, {"negative", -5, 1}, {"past the end", 4, 1},
    };
    for (const Case& c : cases) {
        LanguageDispatcher d;
        d.setActiveLanguage(3);
        d.setActiveLanguage(c.set);
        EXPECT_EQ(d.activeLanguage(), c.expected) << c.name;
    }
}

TEST(LanguageDispatcher, SignalsOnlyRealChanges)
{
    LanguageDispatcher d;
    QSignalSpy spy(&d, &LanguageDispatcher::activeLanguageChanged);
    d.setActiveLanguage(1);
    d.setActiveLanguage(2);
    d.setActiveLanguage(2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
}

TEST(LanguageDispatcher, MainClearsItselfWhenTheDispatcherGoes)
{
    {
        LanguageDispatcher d;
        LanguageDispatcher::setMain(&d);
        EXPECT_EQ(LanguageDispatcher::main(), &d);
    }
    EXPECT_EQ(LanguageDispatcher::main(), nullptr);
}

TEST(LanguageTranslator, FollowsItsDispatcher)
{
    Window w;
    LanguageDispatcher d;
    d.setActiveLanguage(3);
    w.siLang->setDispatcher(&d); // takes the dispatcher's language at once
    EXPECT_EQ(w.root.windowTitle(), "Report");
    EXPECT_EQ(w.button->text(), "E&xit");
    EXPECT_EQ(w.button->toolTip(), "Close the window");

    d.setActiveLanguage(2);
    EXPECT_EQ(w.root.windowTitle(), "Reporte");
    EXPECT_EQ(w.button->text(), "&Salir");

    d.setActiveLanguage(1);
    EXPECT_EQ(w.root.windowTitle(), "Relatorio");
    EXPECT_EQ(w.button->toolTip(), "Fechar a janela");
}

TEST(LanguageTranslator, AnEntryAddedLaterShowsTheActiveLanguageAtOnce)
{
    Window w;
    auto* extra = new QLabel(QStringLiteral("Empresa"), &w.root);
    extra->setObjectName(QStringLiteral("Label1"));
    LanguageDispatcher d;
    d.setActiveLanguage(2);
    w.siLang->setDispatcher(&d);
    w.siLang->addEntry("Label1", "text", {"Empresa", "Compañía", "Company"});
    EXPECT_EQ(extra->text(), QString::fromUtf8("Compañía"));
    d.setActiveLanguage(3);
    EXPECT_EQ(extra->text(), "Company");
}

TEST(LanguageTranslator, UnlinkedTranslatorKeepsItsLanguage)
{
    Window w;
    LanguageDispatcher d;
    w.siLang->setDispatcher(&d);
    w.siLang->setDispatcher(nullptr);
    d.setActiveLanguage(3);
    EXPECT_EQ(w.button->text(), "&Sair");
}

TEST(LanguageTranslator, SurvivesItsDispatcherBeingDestroyed)
{
    Window w;
    {
        LanguageDispatcher d;
        w.siLang->setDispatcher(&d);
        d.setActiveLanguage(2);
    }
    EXPECT_EQ(w.siLang->dispatcher(), nullptr);
    w.siLang->setActiveLanguage(3);
    EXPECT_EQ(w.button->text(), "E&xit");
}

TEST(LanguageTranslator, RefusesAnEntryWithoutOneTextPerLanguage)
{
    Window w;
    try {
        w.siLang->addEntry("B_Sair", "text", {"only one"});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("B_Sair.text"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("siLang_F_Test"), std::string::npos) << e.what();
    }
}

TEST(LanguageTranslator, ReplacingAnEntryKeepsOneRow)
{
    Window w;
    const auto before = w.siLang->entries().size();
    w.siLang->addEntry("B_Sair", "text", {"&Fechar", "&Cerrar", "&Close"});
    EXPECT_EQ(w.siLang->entries().size(), before);
    EXPECT_EQ(w.siLang->text("B_Sair", "text", 3), "&Close");
    EXPECT_EQ(w.siLang->text("B_Sair", "text", 9), QString());
}

} // namespace
