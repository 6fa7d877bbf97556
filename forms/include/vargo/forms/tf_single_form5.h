#pragma once
// TF_Single_Form5: general window with a close button (B_Sair), Esc through
// the pop-up menu's shortcut (PopupMenu3 / Sair1) and the Enter rule.
// Resizable, with system menu and minimise box only; key preview on.
//
// Handlers, named as in the design. FormCreate runs inside the constructor
// (a derived window's constructor body is its own FormCreate and runs after
// it); FormShow runs each time the window is shown; FormDestroy runs from
// Free(). Derived windows that override FormShow / FormDestroy call the base
// version first.

#include "vargo/forms/tf_global_form5.h"

#include <QChar>

class QAction;
class QMenu;

namespace vargo::forms {

namespace detail {
class KeyPreview;
}

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    TSpeedButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    // Runs FormDestroy with the whole window still alive, then deletes it.
    void Free();

    void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormDestroy(QObject* Sender);
    // Runs for every character typed in the window before the focused
    // control sees it; Key set to 0 swallows it.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    detail::KeyPreview* m_keyPreview = nullptr;
};

extern QPointer<TF_Single_Form5> F_Single_Form5;

} // namespace vargo::forms
