#include "vargo/ui/translated_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <vector>

namespace vargo::ui {
namespace {

const char* const kName = "vargo_translated_texts";

// The texts of one object, set again on each LanguageChange of the widget
// that carries them (the object itself, or its nearest widget ancestor for an
// action). A child of the object: it goes with it.
class TranslatedTexts : public QObject {
public:
    TranslatedTexts(QObject* target, QWidget* carrier) : QObject(target), m_target(target)
    {
        setObjectName(QLatin1String(kName));
        carrier->installEventFilter(this);
    }

    void set(const char* property, const char* context, const char* source)
    {
        for (Text& t : m_texts)
            if (qstrcmp(t.property, property) == 0) {
                t = {property, context, source};
                apply(t);
                return;
            }
        m_texts.push_back({property, context, source});
        apply(m_texts.back());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            for (const Text& t : m_texts)
                apply(t);
        return false;
    }

private:
    struct Text {
        const char* property;
        const char* context;
        const char* source;
    };

    void apply(const Text& t) const
    {
        if (m_target)
            m_target->setProperty(t.property, QCoreApplication::translate(t.context, t.source));
    }

    QObject* m_target;
    std::vector<Text> m_texts;
};

QWidget* carrierOf(QObject* o)
{
    for (; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget*>(o);
    return nullptr;
}

} // namespace

void setTranslated(QObject* target, const char* property, const char* context, const char* source)
{
    if (!target)
        return;
    // Only this file names a child so.
    auto* texts
        = static_cast<TranslatedTexts*>(target->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
    if (!texts) {
        QWidget* carrier = carrierOf(target);
        if (!carrier) {
            // Nothing receives LanguageChange: translated once.
            target->setProperty(property, QCoreApplication::translate(context, source));
            return;
        }
        texts = new TranslatedTexts(target, carrier);
    }
    texts->set(property, context, source);
}

} // namespace vargo::ui
