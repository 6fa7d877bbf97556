#include "vargo/forms/date_box.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace vargo::forms {
namespace {

// Watches the box's text field: once a click has placed the cursor, the
// part under it is selected.
class SectionOnClick : public QObject {
public:
    explicit SectionOnClick(QDateTimeEdit* box) : QObject(box), m_box(box) { }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            // After the text field has handled the release (cursor placed,
            // the box's current part updated).
            QPointer<QDateTimeEdit> box = m_box;
            QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(watched);
            const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
            QTimer::singleShot(0, this, [box, field, x] {
                if (!box || !field || field->hasSelectedText())
                    return;
                // Past the end of the text no part is under the click.
                const int fim = field->fontMetrics().horizontalAdvance(field->text()) + field->textMargins().left();
                QDateTimeEdit::Section s = box->currentSection();
                if (s == QDateTimeEdit::NoSection || (field->cursorPosition() == field->text().size() && x > fim + 4))
                    s = box->sectionAt(0);
                box->setSelectedSection(s);
            });
        }
        return false;
    }

private:
    QDateTimeEdit* m_box;
};

} // namespace

void selectSectionOnClick(QDateTimeEdit* box)
{
    if (auto* field = box->findChild<QLineEdit*>())
        field->installEventFilter(new SectionOnClick(box));
}

DateRange previousMonth(const QDate& today)
{
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {first, first.addDays(first.daysInMonth() - 1)};
}

} // namespace vargo::forms
