// The session's translators (the program's texts and Qt's own, switched by
// the language dispatcher), texts that follow a language change, and the
// translation files themselves: every entry finished and fit to show.
#include "vargo/ui/language_dispatcher.h"
#include "vargo/ui/session_translators.h"
#include "vargo/ui/translated_text.h"

#include <QAction>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using vargo::ui::LanguageDispatcher;
using vargo::ui::SessionTranslators;

namespace {

// A text of the program and Qt's "Yes" button in each language.
struct LanguageCase {
    int language;
    const char* exit; // vargo::forms::TF_Single_Form5 "&Sair"
    const char* yes; // QMessageBox's Yes button
    const char* cancel; // QMessageBox's Cancel button
};

const LanguageCase kLanguages[] = {
    {1, "&Sair", "&Sim", "Cancelar"},
    {2, "&Salir", "&Sí", "Cancelar"},
    {3, "E&xit", "&Yes", "Cancel"},
};

TEST(SessionTranslators, FollowTheDispatcherForTheProgramsTextsAndQtsOwn)
{
    LanguageDispatcher dispatcher;
    SessionTranslators translators;
    translators.setDispatcher(&dispatcher);
    // Round trip, so each language is also reached from another one.
    for (int pass = 0; pass < 2; ++pass) {
        for (const LanguageCase& c : kLanguages) {
            SCOPED_TRACE(c.language);
            dispatcher.setActiveLanguage(c.language);
            EXPECT_EQ(translators.language(), c.language);
            // English is the language of Qt's own texts.
            EXPECT_EQ(translators.qtTextsLoaded(), c.language != 3)
                << "qtbase_" << SessionTranslators::localeName(c.language).toStdString();
            EXPECT_EQ(translators.programTextsLoaded(), c.language != 1);
            EXPECT_EQ(QCoreApplication::translate("vargo::forms::TF_Single_Form5", "&Sair"), QString::fromUtf8(c.exit));
            QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                            QMessageBox::Yes | QMessageBox::Cancel);
            EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes));
            EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel));
        }
    }
    // A number outside the list: Portuguese, as the dispatcher takes it.
    translators.setLanguage(7);
    EXPECT_EQ(translators.language(), 1);
    EXPECT_EQ(QCoreApplication::translate("vargo::forms::TF_Single_Form5", "&Sair"), QStringLiteral("&Sair"));
}

TEST(SessionTranslators, RemoveTheirTextsWhenDestroyed)
{
    {
        SessionTranslators translators;
        translators.setLanguage(3);
        EXPECT_EQ(QCoreApplication::translate("vargo::forms::TF_Single_Form5", "&Sair"), QStringLiteral("E&xit"));
    }
    EXPECT_EQ(QCoreApplication::translate("vargo::forms::TF_Single_Form5", "&Sair"), QStringLiteral("&Sair"));
}

TEST(TranslatedText, FollowsEveryLanguageChangeOnWidgetsAndActions)
{
    LanguageDispatcher dispatcher;
    SessionTranslators translators;
    translators.setDispatcher(&dispatcher);
    QWidget window;
    auto* label = new QLabel(&window);
    auto* action = new QAction(&window);
    vargo::ui::setTranslated(&window, "windowTitle", "vargo::erro::TF_Erro", "Mensagem");
    vargo::ui::setTranslated(label, "text", "vargo::lookup::TPesquisaBase", "&Cancela");
    vargo::ui::setTranslated(action, "text", "vargo::erro::TF_Erro", "Fechar");
    // Set again: the later source wins, once.
    vargo::ui::setTranslated(label, "toolTip", "vargo::erro::TF_Erro", "Mensagem");
    vargo::ui::setTranslated(label, "toolTip", "vargo::erro::TF_Erro", "Fechar");
    EXPECT_EQ(label->text(), QStringLiteral("&Cancela"));

    const struct {
        int language;
        const char *title, *cancel, *close;
    } steps[]
        = {{3, "Message", "&Cancel", "Close"}, {2, "Mensaje", "&Cancelar", "Cerrar"}, {1, "Mensagem", "&Cancela", "Fechar"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.language);
        dispatcher.setActiveLanguage(s.language);
        QCoreApplication::processEvents(); // LanguageChange reaches the widgets
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(s.title));
        EXPECT_EQ(label->text(), QString::fromUtf8(s.cancel));
        EXPECT_EQ(label->toolTip(), QString::fromUtf8(s.close));
        EXPECT_EQ(action->text(), QString::fromUtf8(s.close));
    }
    EXPECT_EQ(label->findChildren<QObject*>(QStringLiteral("vargo_translated_texts")).size(), 1);
}

// ---- the translation files ---------------------------------------------------

struct TsEntry {
    QString context, source, translation, type;
};

std::vector<TsEntry> readTs(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    QDomDocument doc;
    const auto parsed = doc.setContent(&f);
    if (!parsed) {
        ADD_FAILURE() << path.toStdString() << ": not XML";
        return {};
    }
    std::vector<TsEntry> entries;
    for (QDomElement c = doc.documentElement().firstChildElement(QStringLiteral("context")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("context"))) {
        const QString context = c.firstChildElement(QStringLiteral("name")).text();
        for (QDomElement m = c.firstChildElement(QStringLiteral("message")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("message"))) {
            const QDomElement t = m.firstChildElement(QStringLiteral("translation"));
            entries.push_back({context, m.firstChildElement(QStringLiteral("source")).text(), t.text(),
                               t.attribute(QStringLiteral("type"))});
        }
    }
    return entries;
}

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
        return text.at(i + 1);
    }
    return {};
}

std::vector<QString> placeholders(const QString& text)
{
    std::vector<QString> found;
    static const QRegularExpression arg(QStringLiteral("%\\d"));
    for (auto it = arg.globalMatch(text); it.hasNext();)
        found.push_back(it.next().captured());
    std::sort(found.begin(), found.end());
    return found;
}

class TranslationFile : public ::testing::TestWithParam<const char*> { };

TEST_P(TranslationFile, EveryEntryIsFinishedAndFitToShow)
{
    const QString path = qEnvironmentVariable("VARGO_SOURCE_DIR") + QStringLiteral("/translations/") + GetParam();
    const std::vector<TsEntry> entries = readTs(path);
    ASSERT_GT(entries.size(), 100u) << path.toStdString();
    for (const TsEntry& e : entries) {
        const std::string where = (e.context + QStringLiteral(" / ") + e.source).toStdString();
        EXPECT_TRUE(e.type.isEmpty()) << where << ": type=\"" << e.type.toStdString() << "\"";
        EXPECT_FALSE(e.translation.isEmpty()) << where;
        // The same arguments, and a mnemonic where the source has one.
        EXPECT_EQ(placeholders(e.translation), placeholders(e.source)) << where;
        EXPECT_EQ(mnemonic(e.translation).isNull(), mnemonic(e.source).isNull()) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslationFile, ::testing::Values("vargo_es.ts", "vargo_en.ts"));

} // namespace
