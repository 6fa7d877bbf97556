#include "vargo/ui/language_translator.h"

#include "vargo/ui/language_dispatcher.h"

#include <QVariant>
#include <QWidget>

#include <stdexcept>

namespace vargo::ui {

LanguageTranslator::LanguageTranslator(QWidget* root, const QString& name)
    : QObject(root),
      m_root(root),
      m_languages({QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")})
{
    setObjectName(name);
}

LanguageTranslator::~LanguageTranslator() = default;

void LanguageTranslator::addEntry(const QString& name, const QByteArray& property, const QStringList& texts)
{
    if (texts.size() != m_languages.size()) {
        throw std::invalid_argument(QStringLiteral("Translator %1: entry %2.%3 has %4 texts for %5 languages")
                                        .arg(objectName(), name, QString::fromLatin1(property))
                                        .arg(texts.size())
                                        .arg(m_languages.size())
                                        .toStdString());
    }
    for (Entry& e : m_entries) {
        if (e.objectName == name && e.property == property) {
            e.texts = texts;
            apply(e);
            return;
        }
    }
    m_entries.push_back({name, property, texts});
    apply(m_entries.back());
}

QString LanguageTranslator::text(const QString& objectName, const QByteArray& property, int n) const
{
    for (const Entry& e : m_entries) {
        if (e.objectName == objectName && e.property == property)
            return n >= 1 && n <= e.texts.size() ? e.texts.at(n - 1) : QString();
    }
    return QString();
}

void LanguageTranslator::setDispatcher(LanguageDispatcher* dispatcher)
{
    if (m_link)
        disconnect(m_link);
    m_dispatcher = dispatcher;
    if (!dispatcher)
        return;
    m_link = connect(dispatcher, &LanguageDispatcher::activeLanguageChanged, this, &LanguageTranslator::setActiveLanguage);
    setActiveLanguage(dispatcher->activeLanguage());
}

void LanguageTranslator::setActiveLanguage(int n)
{
    if (n < 1 || n > m_languages.size())
        n = 1;
    m_active = n;
    for (const Entry& e : m_entries)
        apply(e);
}

void LanguageTranslator::apply(const Entry& e) const
{
    if (!m_root)
        return;
    QObject* target = m_root;
    if (!e.objectName.isEmpty() && e.objectName != m_root->objectName())
        target = m_root->findChild<QObject*>(e.objectName);
    // An entry added before the language list grew has fewer texts: it
    // shows its design text.
    if (target && !e.texts.isEmpty())
        target->setProperty(e.property.constData(), e.texts.at(m_active <= e.texts.size() ? m_active - 1 : 0));
}

} // namespace vargo::ui
