#pragma once
// TNumEdit: one-line edit of a decimal number with a fixed number of decimal
// places.
//
// While it has the focus it shows the plain number (its "fixed text": no
// thousands separators, Decimals places, e.g. "1234,50") and filters the
// typed characters so only a well-formed number can be typed; a refused key
// beeps. Without the focus it paints the number itself, with thousands
// separators when ShowSeparator is on ("1.234,50"), in its alignment. On
// leaving, a range (MinValue..MaxValue, none when both are 0) is enforced:
// out of range, OnOutOfRange runs (or it beeps), the text is selected, the
// focus stays and OnExit does not run.
//
// The value lives in the text (Value() parses it). Separators are the
// control's own, Brazilian by default ("," decimal, "." thousands).
//
// Events (assignable, Sender = the control): OnEnter, OnExit, OnOutOfRange,
// OnKeyPress (may change the typed character or clear it), OnKeyDown (runs
// before any key handling; setting Key to 0 drops the key). Qt's signals
// (textChanged, ...) stand for the edit's other events.

#include <QLineEdit>

#include <functional>

namespace vargo::forms {

class TNumEdit : public QLineEdit {
    Q_OBJECT

public:
    using NotifyEvent = std::function<void(QObject* Sender)>;
    using KeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;
    using KeyDownEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    // Qt::AlignLeft, Qt::AlignRight (default) or Qt::AlignHCenter.
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment value);

    // Decimal places, 0 to 18 (an extended float holds 18 significant
    // digits; more places would only show zeros). Default 2.
    int Decimals() const { return FDecimals; }
    void SetDecimals(int value);

    long double MaxValue() const { return FMaxValue; }
    void SetMaxValue(long double value) { FMaxValue = value; }
    long double MinValue() const { return FMinValue; }
    void SetMinValue(long double value) { FMinValue = value; }

    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool value);

    // The value of the text; a text equal to the object name reads as 0.
    long double Value() const;
    // Writes the fixed text of x; selects it all when focused.
    void SetValue(long double x);

    void SetSeparators(QChar decimalSeparator, QChar thousandSeparator);

    // x written with Decimals places and no thousands separators.
    QString FixedText(long double x) const;
    // The text the control shows: the typed text while focused, else the
    // formatted value.
    QString PaintedText() const;

    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    NotifyEvent OnOutOfRange;
    KeyPressEvent OnKeyPress;
    KeyDownEvent OnKeyDown;

protected:
    // The refusal signal; the system's default beep.
    virtual void Beep();

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    long double ParseNumText(const QString& text) const;
    void FilterKey();
    void ToggleSign();
    void HandleDecimalSeparator();
    void LimitDecimals();
    bool ValidateRange();
    // Left and top offsets of the painted text inside the control.
    QPoint TextMargins() const;

    void refuseKey();
    bool wholeTextSelected() const;
    void typeKey(QChar key, QChar typed, QKeyEvent* event);
    QString formattedText() const;

    Qt::Alignment FAlignment = Qt::AlignRight;
    int FDecimals = 2;
    long double FMaxValue = 0;
    long double FMinValue = 0;
    bool FShowSeparator = true;
    QChar FDecimalSeparator = u',';
    QChar FThousandSeparator = u'.';

    bool FFocused = false; // between our enter and exit handling
    bool FRefocusing = false; // putting the focus back after a failed range check
    bool FSelectOnClick = false; // the click that gave the focus selects all
};

} // namespace vargo::forms
