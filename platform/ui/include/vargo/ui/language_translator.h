#pragma once
// Translator component of one window: a table of (object name, property) →
// one text per language, applied to the objects under its root widget when
// the active language changes. Linked to a LanguageDispatcher it follows the
// dispatcher's language.
//
// Object names are the window's component names ("B_Visualiza"); an empty
// object name, or the root's own name, means the root (the window caption).
// Properties are Qt property names: "windowTitle", "text", "toolTip", ...

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class QWidget;

namespace vargo::ui {

class LanguageDispatcher;

class LanguageTranslator : public QObject {
    Q_OBJECT

public:
    struct Entry {
        QString objectName; // empty: the root widget itself
        QByteArray property; // Qt property name
        QStringList texts; // one per language, language 1 first
    };

    // root: the widget whose children the table names (usually the window);
    // the translator is a child of it.
    explicit LanguageTranslator(QWidget* root, const QString& name = QString());
    ~LanguageTranslator() override;

    // Adds or replaces the texts of (objectName, property) and applies the
    // active language's text to the object at once (a derived window adds
    // rows for its own components after its base linked the dispatcher). Throws
    // std::invalid_argument when `texts` has not one text per language.
    void addEntry(const QString& objectName, const QByteArray& property, const QStringList& texts);
    const std::vector<Entry>& entries() const { return m_entries; }

    // The text of (objectName, property) in language n, or a null QString.
    QString text(const QString& objectName, const QByteArray& property, int n) const;

    // Follows `dispatcher` (and takes its current language at once); null unlinks.
    void setDispatcher(LanguageDispatcher* dispatcher);
    LanguageDispatcher* dispatcher() const { return m_dispatcher; }

    int activeLanguage() const { return m_active; }
    // Applies language n (1-based; outside the table's languages: 1) to every
    // entry whose object exists. Entries naming missing objects are skipped,
    // as a window may drop a component its base declared.
    void setActiveLanguage(int n);

private:
    void apply(const Entry& e) const;

    QWidget* m_root;
    QStringList m_languages; // the dispatcher's three, language 1 first
    std::vector<Entry> m_entries;
    QPointer<LanguageDispatcher> m_dispatcher;
    QMetaObject::Connection m_link;
    int m_active = 1;
};

} // namespace vargo::ui
