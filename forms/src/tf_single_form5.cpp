#include "vargo/forms/tf_single_form5.h"

#include "key_preview_p.h"

#include "vargo/forms/speed_button.h"
#include "vargo/ui/exception_hook.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QShowEvent>

namespace vargo::forms {

QPointer<TF_Single_Form5> F_Single_Form5;

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setBorder(true, true, false);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), tr("&Sair"), tr("Fechar a tela"), 4);
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(tr("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    // A menu that is not open has no shortcuts of its own; the window holds
    // the action too so Esc works from any control.
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, [this] { vargo::ui::runGuarded(Sair1, [this] { Sair1Click(Sair1); }); });

    m_keyPreview = new detail::KeyPreview(this, [this](QObject* s, QChar& k) { FormKeyPress(s, k); });

    FormCreate(this);
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::Free()
{
    vargo::ui::runGuarded(this, [this] { FormDestroy(this); });
    delete this;
}

void TF_Single_Form5::FormCreate(QObject*)
{
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject*)
{
}

void TF_Single_Form5::FormDestroy(QObject*)
{
}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key)
{
    if (Key.unicode() != 13)
        return;
    if (detail::enterKey(QApplication::focusWidget(), true) == detail::EnterAction::NextControl) {
        Key = QChar();
        focusNextChild();
    }
}

void TF_Single_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject*)
{
    B_Sair->Click();
}

void TF_Single_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    if (!event->spontaneous())
        vargo::ui::runGuarded(this, [this] { FormShow(this); });
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu3->popup(event->globalPos());
}

} // namespace vargo::forms
