// The widget localizer: its file format, language index and live
// retranslation of Qt's built-in texts.
#include "vargo/ui/widget_localizer.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using vargo::ui::WidgetLocalizer;

namespace {

QString writeFile(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

const QByteArray kTwoLanguages = "; built-in texts\n"
                                 "[English]\n"
                                 "\n"
                                 "[Portuguese]\r\n"
                                 "QPlatformTheme|Cancel=Cancelar\r\n"
                                 "QPlatformTheme|OK=Confirmar\n"
                                 "# escapes\n"
                                 "Ctx|a\\=b\\|c=line\\none\\\\\n";

TEST(WidgetLocalizer, LoadsLanguagesInFileOrder)
{
    QTemporaryDir dir;
    WidgetLocalizer loc;
    loc.loadFromFile(writeFile(dir, kTwoLanguages));
    ASSERT_EQ(loc.languageCount(), 2);
    EXPECT_EQ(loc.languageName(0), "English");
    EXPECT_EQ(loc.languageName(1), "Portuguese");

    loc.setLanguageIndex(1);
    EXPECT_EQ(loc.translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_EQ(loc.translate("Ctx", "a=b|c"), "line\none\\");
    EXPECT_TRUE(loc.translate("QPlatformTheme", "Help").isNull());
    loc.setLanguageIndex(0);
    EXPECT_TRUE(loc.translate("QPlatformTheme", "Cancel").isNull());
}

TEST(WidgetLocalizer, LanguageIndexIsLimitedToTheLanguagesLoaded)
{
    QTemporaryDir dir;
    WidgetLocalizer loc;
    loc.setLanguageIndex(5);
    EXPECT_EQ(loc.languageIndex(), 0); // nothing loaded yet
    loc.loadFromFile(writeFile(dir, kTwoLanguages));
    loc.setLanguageIndex(5);
    EXPECT_EQ(loc.languageIndex(), 1);
    loc.setLanguageIndex(-1);
    EXPECT_EQ(loc.languageIndex(), 0);
}

TEST(WidgetLocalizer, ActiveLocalizerRetranslatesStandardButtons)
{
    QTemporaryDir dir;
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QString builtIn = box.button(QDialogButtonBox::Cancel)->text();

    WidgetLocalizer loc;
    loc.loadFromFile(writeFile(dir, kTwoLanguages));
    loc.setLanguageIndex(1);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), builtIn) << "inactive: untouched";

    loc.setActive(true);
    QCoreApplication::processEvents(); // Qt posts the language change to the windows
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Cancelar");
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), "Confirmar");

    loc.setLanguageIndex(0); // English section is empty: built-in texts
    QCoreApplication::processEvents();
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), builtIn);

    loc.setLanguageIndex(1);
    loc.setActive(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), builtIn);
}

TEST(WidgetLocalizer, ShippedFileTranslatesToPortugueseAtIndexOne)
{
    const QString path = QStringLiteral(VARGO_UI_DATA_DIR "/traducaodevexpress.ini");
    WidgetLocalizer loc;
    loc.loadFromFile(path);
    loc.setLanguageIndex(1);
    EXPECT_EQ(loc.languageName(1), "Portuguese");
    loc.setActive(true);
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), "&Sim");
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text(), "&Não");
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Cancelar");
}

TEST(WidgetLocalizer, MalformedFilesAreRefusedWithFileAndLine)
{
    struct Case {
        const char* name;
        QByteArray content;
        const char* where; // expected "file:line" suffix
        const char* problem; // part of the message
    };
    const Case cases[] = {
        {"entry before a section", "Ctx|a=b\n", ":1:", "before the first"},
        {"no equals sign", "[Pt]\nCtx|ab\n", ":2:", "expected"},
        {"no bar", "[Pt]\n\nCtxab=x\n", ":3:", "\"|\""},
        {"empty context", "[Pt]\n|a=b\n", ":2:", "empty context"},
        {"unknown escape", "[Pt]\nCtx|a=\\q\n", ":2:", "unknown escape"},
        {"trailing backslash", "[Pt]\nCtx|a=b\\\n", ":2:", "backslash"},
        {"unclosed section", "[Pt\n", ":1:", "\"]\""},
        {"language twice", "[Pt]\n[Pt]\n", ":2:", "twice"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = writeFile(dir, c.content);
        WidgetLocalizer loc;
        try {
            loc.loadFromFile(path);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::runtime_error& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find((path + c.where).toStdString()), std::string::npos) << c.name << ": " << msg;
            EXPECT_NE(msg.find(c.problem), std::string::npos) << c.name << ": " << msg;
        }
        EXPECT_EQ(loc.languageCount(), 0) << c.name;
    }
}

TEST(WidgetLocalizer, MissingFileNamesThePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent.ini"));
    WidgetLocalizer loc;
    try {
        loc.loadFromFile(path);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
    }
}

TEST(WidgetLocalizer, AFailedReloadKeepsThePreviousTexts)
{
    QTemporaryDir dir;
    WidgetLocalizer loc;
    loc.loadFromFile(writeFile(dir, kTwoLanguages));
    loc.setLanguageIndex(1);
    EXPECT_THROW(loc.loadFromFile(writeFile(dir, "junk\n")), std::runtime_error);
    EXPECT_EQ(loc.translate("QPlatformTheme", "Cancel"), "Cancelar");
}

} // namespace
