#pragma once
// Localizer of the widgets' built-in texts (standard dialog buttons, the edit
// context menu, ...): a QTranslator that, while active, is installed on the
// application and answers Qt's own translate() look-ups from a text file.
//
// File format ("traducaodevexpress.ini", UTF-8):
//
//   ; comment (also "#")            blank lines are ignored
//   [English]                       a language section; languages are
//   [Portuguese]                    numbered from 0 in file order
//   QPlatformTheme|Cancel=Cancelar  Context|Source text=Translation
//   QLineEdit|&Undo=&Desfazer
//
// Context and source text are those Qt passes to QCoreApplication::translate
// (class name and English text). In keys and values `\\`, `\=`, `\|`, `\n`
// and `\t` stand for a backslash, "=", "|", a line break and a tab. A section
// may be empty: that language keeps Qt's built-in (English) texts. A text not
// listed in the active language keeps its built-in form as well.

#include <QHash>
#include <QStringList>
#include <QTranslator>

#include <vector>

namespace vargo::ui {

class WidgetLocalizer : public QTranslator {
    Q_OBJECT

public:
    explicit WidgetLocalizer(QObject* parent = nullptr);
    ~WidgetLocalizer() override;

    // Replaces the languages and texts with those of the file. Throws
    // std::runtime_error naming the file (and line) when it cannot be read or
    // a line is malformed; the previous contents are then kept. While active,
    // the widgets are retranslated.
    void loadFromFile(const QString& path);

    int languageCount() const { return int(m_languages.size()); }
    QString languageName(int index) const;

    // 0-based index into the file's languages; limited to the languages
    // loaded (0 when none).
    void setLanguageIndex(int index);
    int languageIndex() const { return m_index; }

    // Active: installed on the application, so every widget asks it for its
    // built-in texts; inactive: removed.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

private:
    void retranslate();

    QStringList m_languages;
    std::vector<QHash<QString, QString>> m_texts; // per language: key(context, source) → text
    int m_index = 0;
    bool m_active = false;
};

} // namespace vargo::ui
