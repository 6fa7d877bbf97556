#pragma once
// Date boxes that take typed digits after a mouse click: the click selects
// the part of the date under the pointer (the first part when the click
// falls past the text), so the digits typed next replace that part instead
// of being refused by a half-edited date.

#include <QDate>

class QDateTimeEdit;

namespace vargo::forms {

/// Makes a click in `box` select the date part under it (a drag that selects
/// text itself is left alone). The behaviour lives as long as the box.
void selectSectionOnClick(QDateTimeEdit* box);

/// The first and the last day of the month before the month of `today`.
struct DateRange {
    QDate first;
    QDate last;
};
DateRange previousMonth(const QDate& today);

} // namespace vargo::forms
