#include "vargo/forms/numedit.h"

#include "numedit_format_p.h"

#include "vargo/ui/exception_hook.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <charconv>
#include <string>

namespace vargo::forms {
namespace {

// The character being filtered while one key press is handled. One for the
// whole module, as the control's key filter was designed; valid only during
// a keyPressEvent on the user-interface thread.
QChar FilteredKey;

constexpr int kMaxDecimals = 18;
// QLineEdit keeps this many pixels between its contents rectangle and the
// text; the painted text uses the same so it does not move on focus.
constexpr int kHorizontalMargin = 2;

bool isControlKeyAccepted(QChar c)
{
    const ushort u = c.unicode();
    return u == 3 || u == 8 || u == 22 || u == 24; // copy, backspace, paste, cut
}

// The character a key press types, as the filter sees it: Ctrl+letter is
// the control character (Ctrl+C = 3, Ctrl+V = 22, Ctrl+X = 24, Ctrl+A = 1,
// ...), Backspace is 8. Keys that move the caret, Delete, Tab, Enter and Esc
// type nothing here: the edit or the window handles them.
QChar typedChar(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return QChar();
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods == Qt::ControlModifier && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return QChar(ushort(e->key() - Qt::Key_A + 1));
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QChar();
    const QString text = e->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(FAlignment | Qt::AlignVCenter);
}

TNumEdit::~TNumEdit() = default;

void TNumEdit::SetAlignment(Qt::Alignment value)
{
    value &= Qt::AlignHorizontal_Mask;
    if (value != Qt::AlignLeft && value != Qt::AlignHCenter)
        value = Qt::AlignRight;
    if (value == FAlignment)
        return;
    FAlignment = value;
    setAlignment(FAlignment | Qt::AlignVCenter);
    if (FFocused)
        selectAll();
    update();
}

void TNumEdit::SetDecimals(int value)
{
    const long double current = Value();
    FDecimals = std::clamp(value, 0, kMaxDecimals);
    setText(FixedText(current));
    if (FFocused)
        selectAll();
    update();
}

void TNumEdit::SetShowSeparator(bool value)
{
    if (value == FShowSeparator)
        return;
    FShowSeparator = value;
    update();
}

long double TNumEdit::Value() const
{
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return ParseNumText(text());
}

void TNumEdit::SetValue(long double x)
{
    setText(FixedText(x));
    if (FFocused)
        selectAll();
    update();
}

void TNumEdit::SetSeparators(QChar decimalSeparator, QChar thousandSeparator)
{
    FDecimalSeparator = decimalSeparator;
    FThousandSeparator = thousandSeparator;
    update();
}

QString TNumEdit::FixedText(long double x) const
{
    return detail::formatFixed(x, FDecimals, FDecimalSeparator);
}

QString TNumEdit::formattedText() const
{
    return FShowSeparator ? detail::formatNumber(Value(), FDecimals, FDecimalSeparator, FThousandSeparator)
                          : FixedText(Value());
}

QString TNumEdit::PaintedText() const
{
    return FFocused ? text() : formattedText();
}

void TNumEdit::Beep()
{
    QApplication::beep();
}

long double TNumEdit::ParseNumText(const QString& text) const
{
    std::string acc = "0";
    bool hasSeparator = false;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            acc += char(c.unicode());
        } else if (c == FDecimalSeparator && !hasSeparator) {
            acc += '.';
            hasSeparator = true;
        }
    }
    long double value = 0;
    std::from_chars(acc.data(), acc.data() + acc.size(), value);
    if (acc != "0" && text.startsWith(u'-'))
        value = -value;
    return value;
}

void TNumEdit::refuseKey()
{
    Beep();
    FilteredKey = QChar();
}

bool TNumEdit::wholeTextSelected() const
{
    // An empty text counts as wholly selected.
    return selectedText().size() == text().size();
}

void TNumEdit::FilterKey()
{
    if (FilteredKey == u',' || FilteredKey == u'.')
        FilteredKey = FDecimalSeparator;
    const QChar k = FilteredKey;
    const bool accepted = (k >= u'0' && k <= u'9') || k == u',' || k == u'-' || k == u'.' || k == FDecimalSeparator
        || isControlKeyAccepted(k);
    if (!accepted) {
        refuseKey();
        return;
    }
    // Nothing may be typed in front of the minus sign.
    if (k != u'-' && Value() < 0 && cursorPosition() == 0 && !hasSelectedText()) {
        refuseKey();
        return;
    }
    if (k == FDecimalSeparator && FDecimals == 0)
        refuseKey();
}

void TNumEdit::ToggleSign()
{
    if (wholeTextSelected())
        return; // the "-" replaces the selection
    const int caret = cursorPosition();
    const int before = int(text().size());
    const long double v = Value();
    if (v > 0)
        setText(QStringLiteral("-") + text());
    else if (v < 0)
        setText(text().mid(1));
    setCursorPosition(std::max(0, caret + int(text().size()) - before));
    FilteredKey = QChar();
}

void TNumEdit::HandleDecimalSeparator()
{
    const bool whole = wholeTextSelected();
    const qsizetype existing = text().indexOf(FDecimalSeparator);
    if (existing >= 0 && !whole) {
        setCursorPosition(int(existing) + 1);
        FilteredKey = QChar();
        return;
    }
    if (!whole) {
        const int caret = cursorPosition();
        if (caret + FDecimals < text().size()) {
            setText(text().left(caret + FDecimals));
            setCursorPosition(caret);
        }
    }
}

void TNumEdit::LimitDecimals()
{
    const qsizetype p = text().indexOf(FDecimalSeparator) + 1; // 1-based; 0 when none
    if (p == 0 || hasSelectedText())
        return;
    const int caret = cursorPosition();
    const qsizetype length = text().size();
    if (caret < p || length - p < FDecimals)
        return;
    if (FilteredKey.unicode() == 8)
        return;
    if (caret < length) {
        // The typed digit takes the place of the last one.
        setText(text().left(length - 1));
        setCursorPosition(caret);
    } else {
        refuseKey();
    }
}

void TNumEdit::typeKey(QChar key, QChar typed, QKeyEvent* event)
{
    if (key.unicode() < 32) {
        if (key == typed) {
            QLineEdit::keyPressEvent(event);
        } else {
            switch (key.unicode()) {
            case 3:
                copy();
                break;
            case 8:
                backspace();
                break;
            case 22:
                paste();
                break;
            case 24:
                cut();
                break;
            default:
                break;
            }
        }
        return;
    }
    // The box does not scroll: a character that would not fit is not typed.
    QString result = text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    result.replace(start, selectedText().size(), key);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    if (fontMetrics().horizontalAdvance(result) > contents.width() - 2 * kHorizontalMargin)
        return;
    insert(QString(key));
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    if (OnKeyDown) {
        int key = event->key();
        bool failed = true;
        vargo::ui::runGuarded(this, [&] {
            OnKeyDown(this, key, event->modifiers());
            failed = false;
        });
        if (failed || key == 0) {
            event->accept();
            return;
        }
    }
    const QChar typed = typedChar(event);
    if (typed.isNull() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();

    QChar key = typed;
    if (OnKeyPress) {
        bool failed = true;
        vargo::ui::runGuarded(this, [&] {
            OnKeyPress(this, key);
            failed = false;
        });
        if (failed)
            return;
    }
    FilteredKey = key;
    if (!FilteredKey.isNull())
        FilterKey();
    if (FilteredKey == u'-')
        ToggleSign();
    if (!FilteredKey.isNull() && FilteredKey == FDecimalSeparator)
        HandleDecimalSeparator();
    if (!FilteredKey.isNull())
        LimitDecimals();
    key = FilteredKey;
    FilteredKey = QChar();
    if (!key.isNull())
        typeKey(key, typed, event);
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Coming back to the window, or out of a menu, is no new entry.
    if ((reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) && FFocused) {
        QLineEdit::focusInEvent(event);
        return;
    }
    if (FRefocusing) {
        FFocused = true;
        QLineEdit::focusInEvent(event);
        selectAll();
        return;
    }
    FFocused = true;
    setText(FixedText(Value()));
    QLineEdit::focusInEvent(event);
    if (OnEnter)
        vargo::ui::runGuarded(this, [this] { OnEnter(this); });
    selectAll();
    FSelectOnClick = reason == Qt::MouseFocusReason;
    update();
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !FFocused) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (!ValidateRange())
        return; // the focus is back here; no exit handling
    FFocused = false;
    FSelectOnClick = false;
    update();
    QLineEdit::focusOutEvent(event);
    if (OnExit)
        vargo::ui::runGuarded(this, [this] { OnExit(this); });
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (FSelectOnClick) {
        FSelectOnClick = false;
        selectAll();
    }
}

bool TNumEdit::ValidateRange()
{
    if (FMaxValue == 0 && FMinValue == 0)
        return true;
    const long double v = Value();
    if (FMinValue <= v && v <= FMaxValue)
        return true;
    if (OnOutOfRange)
        vargo::ui::runGuarded(this, [this] { OnOutOfRange(this); });
    else
        Beep();
    selectAll();
    FRefocusing = true;
    setFocus(Qt::OtherFocusReason);
    FRefocusing = false;
    return false;
}

QPoint TNumEdit::TextMargins() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    const QFontMetrics fm = fontMetrics();
    return QPoint(contents.left() + kHorizontalMargin, contents.top() + (contents.height() - fm.height() + 1) / 2);
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (FFocused) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);

    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    const QString shown = formattedText();
    const QFontMetrics fm = fontMetrics();
    const int width = fm.horizontalAdvance(shown);
    const QPoint margins = TextMargins();
    int x;
    if (FAlignment == Qt::AlignLeft)
        x = margins.x();
    else if (FAlignment == Qt::AlignHCenter)
        x = contents.left() + (contents.width() - width) / 2;
    else
        x = contents.right() + 1 - kHorizontalMargin - width;

    p.setClipRect(contents);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(x, margins.y() + fm.ascent(), shown);
}

} // namespace vargo::forms
