#pragma once
// Flat tool-bar button of the base windows: 65 × 26 pixels, a two-state glyph
// (normal / disabled) above a bold navy caption, the hint as tool tip.
//
// OnClick is the button's assignable click event, called with the button as
// Sender. Click() runs it directly, so an exception reaches the caller; a
// click by the user runs it through the application's exception hook.

#include <QIcon>
#include <QToolButton>

#include <functional>

namespace vargo::forms {

class TSpeedButton : public QToolButton {
    Q_OBJECT

public:
    using ClickEvent = std::function<void(QObject* Sender)>;

    explicit TSpeedButton(QWidget* parent = nullptr);

    ClickEvent OnClick;

    // Runs OnClick (if assigned) with this button as Sender.
    void Click();

    // The two glyph states; the icon's Disabled mode is the disabled state.
    void setGlyph(const QIcon& glyph);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vargo::forms
