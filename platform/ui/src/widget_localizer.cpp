#include "vargo/ui/widget_localizer.h"

#include "localizer_file_p.h"

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>

namespace vargo::ui {

WidgetLocalizer::WidgetLocalizer(QObject* parent) : QTranslator(parent) {}

WidgetLocalizer::~WidgetLocalizer()
{
    if (active_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(this);
}

void WidgetLocalizer::loadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Localizer: cannot open %1: %2").arg(path, f.errorString()).toStdString());
    detail::LocalizerFile file = detail::parseLocalizerFile(QString::fromUtf8(f.readAll()), path);
    languages_ = file.languages;
    texts_ = std::move(file.texts);
    setLanguageIndex(index_);
    retranslate();
}

QString WidgetLocalizer::languageName(int index) const
{
    return index >= 0 && index < languages_.size() ? languages_.at(index) : QString();
}

void WidgetLocalizer::setLanguageIndex(int index)
{
    const int last = languageCount() - 1;
    index = std::max(0, std::min(index, last));
    if (index == index_)
        return;
    index_ = index;
    retranslate();
}

void WidgetLocalizer::setActive(bool active)
{
    if (active == active_ || !QCoreApplication::instance())
        return;
    active_ = active;
    if (active)
        QCoreApplication::installTranslator(this);
    else
        QCoreApplication::removeTranslator(this);
}

QString WidgetLocalizer::translate(const char* context, const char* sourceText,
                                   const char* /*disambiguation*/, int /*n*/) const
{
    if (index_ < 0 || std::size_t(index_) >= texts_.size() || !context || !sourceText)
        return QString();
    const auto& table = texts_[std::size_t(index_)];
    const auto it = table.constFind(
        detail::localizerKey(QString::fromUtf8(context), QString::fromUtf8(sourceText)));
    return it == table.constEnd() ? QString() : it.value();
}

bool WidgetLocalizer::isEmpty() const
{
    for (const auto& table : texts_)
        if (!table.isEmpty())
            return false;
    return true;
}

void WidgetLocalizer::retranslate()
{
    // Installing again moves it to the front and sends LanguageChange to
    // every widget, which is how Qt's widgets refresh their built-in texts.
    if (active_ && QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(this);
        QCoreApplication::installTranslator(this);
    }
}

} // namespace vargo::ui
