#include "vargo/ui/session_translators.h"

#include "vargo/ui/language_dispatcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace vargo::ui {

SessionTranslators::SessionTranslators(QObject* parent) : QObject(parent)
{
}

SessionTranslators::~SessionTranslators()
{
    remove();
}

QString SessionTranslators::localeName(int n)
{
    switch (n) {
    case 2:
        return QStringLiteral("es");
    case 3:
        return QStringLiteral("en");
    default:
        return QStringLiteral("pt_BR");
    }
}

void SessionTranslators::setDispatcher(LanguageDispatcher* dispatcher)
{
    if (m_link)
        disconnect(m_link);
    m_dispatcher = dispatcher;
    if (!dispatcher)
        return;
    m_link = connect(dispatcher, &LanguageDispatcher::activeLanguageChanged, this, &SessionTranslators::setLanguage);
    setLanguage(dispatcher->activeLanguage());
}

void SessionTranslators::remove()
{
    // Removing one that is not installed does nothing.
    if (QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(&m_program);
        QCoreApplication::removeTranslator(&m_qt);
    }
}

void SessionTranslators::setLanguage(int n)
{
    if (n < 1 || n > 3)
        n = 1;
    if (n == m_language)
        return;
    remove();
    m_language = n;
    const QString locale = localeName(n);
    // A translator that finds no file is left empty: its language then shows
    // the texts as written (the program's in Portuguese, Qt's in English).
    if (n == 1 || !m_program.load(QStringLiteral(":/i18n/vargo_%1.qm").arg(locale)))
        (void)m_program.load(QString());
    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!m_qt.load(QStringLiteral("qtbase_%1").arg(locale), qtDir) && n == 1)
        (void)m_qt.load(QStringLiteral("qtbase_pt"), qtDir);
    if (!QCoreApplication::instance())
        return;
    // The program's texts are asked first.
    if (!m_qt.isEmpty())
        QCoreApplication::installTranslator(&m_qt);
    if (!m_program.isEmpty())
        QCoreApplication::installTranslator(&m_program);
}

} // namespace vargo::ui
