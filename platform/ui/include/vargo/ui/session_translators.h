#pragma once
// The translators of the session's interface language: the program's own
// texts (translations/vargo_<lang>.ts, built into this library as
// :/i18n/vargo_<lang>.qm) and Qt's (qtbase_<lang>.qm from Qt's translations
// folder: standard buttons, print and file dialogs). Portuguese is the
// language the texts are written in, so for it only Qt's translator is
// installed (qtbase_pt_BR). Linked to a LanguageDispatcher, it installs the
// pair of the dispatcher's active language (1 Portuguese, 2 Spanish,
// 3 English); installing sends every widget a LanguageChange.

#include <QObject>
#include <QPointer>
#include <QTranslator>

namespace vargo::ui {

class LanguageDispatcher;

class SessionTranslators : public QObject {
    Q_OBJECT

public:
    explicit SessionTranslators(QObject* parent = nullptr);
    ~SessionTranslators() override; // removes its translators from the application

    // Follows `dispatcher` (and takes its current language at once); null unlinks.
    void setDispatcher(LanguageDispatcher* dispatcher);

    // Installs the translators of language n (1-based; outside 1..3: 1).
    void setLanguage(int n);
    int language() const { return m_language; }

    // The locale name of language n: "pt_BR", "es", "en" ("pt_BR" outside 1..3).
    static QString localeName(int n);

    // Whether the program's / Qt's texts of the current language were found.
    bool programTextsLoaded() const { return !m_program.isEmpty(); }
    bool qtTextsLoaded() const { return !m_qt.isEmpty(); }

private:
    void remove();

    QTranslator m_program;
    QTranslator m_qt;
    QPointer<LanguageDispatcher> m_dispatcher;
    QMetaObject::Connection m_link;
    int m_language = 0; // none installed yet
};

} // namespace vargo::ui
