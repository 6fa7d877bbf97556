#include "vargo/ui/language_dispatcher.h"

namespace vargo::ui {
namespace {

QPointer<LanguageDispatcher>& mainDispatcher()
{
    static QPointer<LanguageDispatcher> dispatcher;
    return dispatcher;
}

} // namespace

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : LanguageDispatcher({QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}, parent)
{
}

LanguageDispatcher::LanguageDispatcher(const QStringList& languages, QObject* parent)
    : QObject(parent), m_languages(languages)
{
    if (m_languages.isEmpty())
        m_languages << QStringLiteral("Portuguese");
}

LanguageDispatcher::~LanguageDispatcher() = default;

QString LanguageDispatcher::languageName(int n) const
{
    return n >= 1 && n <= languageCount() ? m_languages.at(n - 1) : QString();
}

void LanguageDispatcher::setActiveLanguage(int n)
{
    if (n < 1 || n > languageCount())
        n = 1;
    if (n == m_active)
        return;
    m_active = n;
    emit activeLanguageChanged(n);
}

LanguageDispatcher* LanguageDispatcher::main()
{
    return mainDispatcher().data();
}

void LanguageDispatcher::setMain(LanguageDispatcher* dispatcher)
{
    mainDispatcher() = dispatcher;
}

} // namespace vargo::ui
