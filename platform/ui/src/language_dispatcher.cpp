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
    : LanguageDispatcher({QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                          QStringLiteral("English")},
                         parent)
{
}

LanguageDispatcher::LanguageDispatcher(const QStringList& languages, QObject* parent)
    : QObject(parent), languages_(languages)
{
    if (languages_.isEmpty())
        languages_ << QStringLiteral("Portuguese");
}

LanguageDispatcher::~LanguageDispatcher() = default;

QString LanguageDispatcher::languageName(int n) const
{
    return n >= 1 && n <= languageCount() ? languages_.at(n - 1) : QString();
}

void LanguageDispatcher::setActiveLanguage(int n)
{
    if (n < 1 || n > languageCount())
        n = 1;
    if (n == active_)
        return;
    active_ = n;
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
