#include "vargo/forms/tf_global_form5.h"

#include "toolbar_p.h"
#include "window_common_p.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vargo::forms {

QPointer<TF_Global_Form5> F_Global_Form5;

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(tr("<Inserir um Título>"));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_bar = std::make_unique<detail::ToolBarParts>(detail::buildToolBar(this, m_layout));
    m_layout->addStretch(1);
    Panel_ToolBar = m_bar->Panel_ToolBar;
    Panel_TopToolBar = m_bar->Panel_TopToolBar;
    ToolBar1 = m_bar->ToolBar1;
    Bevel_Panel = m_bar->Bevel_Panel;
    Panel_Separator_1 = detail::addSpacer(*m_bar, QStringLiteral("Panel_Separator_1"), 1);

    resize(398, 210);
    setBorder(false, true, true);
    detail::keepEscapeForPopups(this);
}

TF_Global_Form5::~TF_Global_Form5() = default;

TSpeedButton* TF_Global_Form5::addToolButton(const QString& name, const QString& caption, const QString& hint, int glyph)
{
    return detail::addSpeedButton(*m_bar, name, caption, hint, detail::Glyph(glyph));
}

QWidget* TF_Global_Form5::addToolDivider(const QString& name)
{
    return detail::addDivider(*m_bar, name);
}

void TF_Global_Form5::setBorder(bool resizable, bool minimizeBox, bool maximizeBox)
{
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    if (!resizable)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    const QSize size = this->size();
    setWindowFlags(flags);
    if (resizable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    } else {
        setFixedSize(size);
    }
}

void TF_Global_Form5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_centred && !event->spontaneous()) {
        m_centred = true;
        detail::centreOnScreen(this);
    }
}

void TF_Global_Form5::keyPressEvent(QKeyEvent* event)
{
    if (!detail::keepDialogKeys(event))
        QDialog::keyPressEvent(event);
}

} // namespace vargo::forms
