#include "vargo/ui/language_translator.h"

#include "vargo/ui/language_dispatcher.h"

#include <QVariant>
#include <QWidget>

#include <stdexcept>

namespace vargo::ui {

LanguageTranslator::LanguageTranslator(QWidget* root, const QString& name)
    : QObject(root), root_(root),
      languages_({QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")})
{
    setObjectName(name);
}

LanguageTranslator::~LanguageTranslator() = default;

void LanguageTranslator::addEntry(const QString& name, const QByteArray& property,
                                  const QStringList& texts)
{
    if (texts.size() != languages_.size()) {
        throw std::invalid_argument(
            QStringLiteral("Translator %1: entry %2.%3 has %4 texts for %5 languages")
                .arg(objectName(), name, QString::fromLatin1(property))
                .arg(texts.size())
                .arg(languages_.size())
                .toStdString());
    }
    for (Entry& e : entries_) {
        if (e.objectName == name && e.property == property) {
            e.texts = texts;
            apply(e);
            return;
        }
    }
    entries_.push_back({name, property, texts});
    apply(entries_.back());
}

QString LanguageTranslator::text(const QString& objectName, const QByteArray& property, int n) const
{
    for (const Entry& e : entries_) {
        if (e.objectName == objectName && e.property == property)
            return n >= 1 && n <= e.texts.size() ? e.texts.at(n - 1) : QString();
    }
    return QString();
}

void LanguageTranslator::setDispatcher(LanguageDispatcher* dispatcher)
{
    if (link_)
        disconnect(link_);
    dispatcher_ = dispatcher;
    if (!dispatcher)
        return;
    link_ = connect(dispatcher, &LanguageDispatcher::activeLanguageChanged, this,
                    &LanguageTranslator::setActiveLanguage);
    setActiveLanguage(dispatcher->activeLanguage());
}

void LanguageTranslator::setActiveLanguage(int n)
{
    if (n < 1 || n > languages_.size())
        n = 1;
    active_ = n;
    for (const Entry& e : entries_)
        apply(e);
}

void LanguageTranslator::apply(const Entry& e) const
{
    if (!root_)
        return;
    QObject* target = root_;
    if (!e.objectName.isEmpty() && e.objectName != root_->objectName())
        target = root_->findChild<QObject*>(e.objectName);
    // An entry added before the language list grew has fewer texts: it
    // shows its design text.
    if (target && !e.texts.isEmpty())
        target->setProperty(e.property.constData(),
                            e.texts.at(active_ <= e.texts.size() ? active_ - 1 : 0));
}

} // namespace vargo::ui
