#pragma once
// Language dispatcher: one active language for a set of translator components
// (LanguageTranslator). Languages are numbered from 1 in the order given; the
// default set is "Portuguese" (1, the design language), "Spanish" (2),
// "English" (3) and the active language starts at 1.

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace vargo::ui {

class LanguageDispatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(int activeLanguage READ activeLanguage WRITE setActiveLanguage NOTIFY activeLanguageChanged)

public:
    explicit LanguageDispatcher(QObject* parent = nullptr);
    LanguageDispatcher(const QStringList& languages, QObject* parent = nullptr);
    ~LanguageDispatcher() override;

    const QStringList& languages() const { return m_languages; }
    int languageCount() const { return int(m_languages.size()); }
    // Name of language n (1-based); empty text for a number outside the list.
    QString languageName(int n) const;

    int activeLanguage() const { return m_active; }
    // A number outside 1..languageCount() selects language 1: a bad number in
    // the session parameters must still leave a usable window, and the design
    // language is the one every text exists in.
    void setActiveLanguage(int n);

    // The dispatcher the library's windows follow (the data module's
    // siLangDispatcher_Main). The data module registers it when it creates it;
    // a translator created while none is registered stays in its design
    // language until linked by hand. Held weakly: it clears itself when the
    // dispatcher is destroyed.
    static LanguageDispatcher* main();
    static void setMain(LanguageDispatcher* dispatcher);

signals:
    void activeLanguageChanged(int language);

private:
    QStringList m_languages;
    int m_active = 1;
};

} // namespace vargo::ui
