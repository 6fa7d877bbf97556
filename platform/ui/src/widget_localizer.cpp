#include "vargo/ui/widget_localizer.h"

#include "localizer_file_p.h"

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>

namespace vargo::ui {

WidgetLocalizer::WidgetLocalizer(QObject* parent) : QTranslator(parent)
{
}

WidgetLocalizer::~WidgetLocalizer()
{
    if (m_active && QCoreApplication::instance())
        QCoreApplication::removeTranslator(this);
}

void WidgetLocalizer::loadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Localizer: cannot open %1: %2").arg(path, f.errorString()).toStdString());
    detail::LocalizerFile file = detail::parseLocalizerFile(QString::fromUtf8(f.readAll()), path);
    m_languages = file.languages;
    m_texts = std::move(file.texts);
    setLanguageIndex(m_index);
    retranslate();
}

QString WidgetLocalizer::languageName(int index) const
{
    return index >= 0 && index < m_languages.size() ? m_languages.at(index) : QString();
}

void WidgetLocalizer::setLanguageIndex(int index)
{
    const int last = languageCount() - 1;
    index = std::max(0, std::min(index, last));
    if (index == m_index)
        return;
    m_index = index;
    retranslate();
}

void WidgetLocalizer::setActive(bool active)
{
    if (active == m_active || !QCoreApplication::instance())
        return;
    m_active = active;
    if (active)
        QCoreApplication::installTranslator(this);
    else
        QCoreApplication::removeTranslator(this);
}

QString WidgetLocalizer::translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                                   int /*n*/) const
{
    if (m_index < 0 || std::size_t(m_index) >= m_texts.size() || !context || !sourceText)
        return QString();
    const auto& table = m_texts[std::size_t(m_index)];
    const auto it = table.constFind(detail::localizerKey(QString::fromUtf8(context), QString::fromUtf8(sourceText)));
    return it == table.constEnd() ? QString() : it.value();
}

bool WidgetLocalizer::isEmpty() const
{
    for (const auto& table : m_texts)
        if (!table.isEmpty())
            return false;
    return true;
}

void WidgetLocalizer::retranslate()
{
    // Installing again moves it to the front and sends LanguageChange to
    // every widget, which is how Qt's widgets refresh their built-in texts.
    if (m_active && QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(this);
        QCoreApplication::installTranslator(this);
    }
}

} // namespace vargo::ui
