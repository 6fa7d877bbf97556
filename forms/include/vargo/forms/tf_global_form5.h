#pragma once
// TF_Global_Form5: root of the general windows. It lays out the tool bar
// (Panel_ToolBar: a 5-pixel white strip, ToolBar1 with 65 × 26 flat buttons,
// a bottom line) above the body; caption "<Inserir um Título>", fixed single
// border, centred on the screen, client area 398 × 210.
//
// Derived windows put their controls in bodyLayout() (below the tool bar)
// and their buttons in the tool bar with addToolButton()/addToolDivider().

#include <QDialog>
#include <QPointer>

#include <memory>

class QVBoxLayout;

namespace vargo::forms {

class TSpeedButton;

namespace detail {
struct ToolBarParts;
}

class TF_Global_Form5 : public QDialog {
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
    ~TF_Global_Form5() override;

    // Components, named as in the design (their object names are the same).
    QWidget* Panel_ToolBar = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QWidget* Bevel_Panel = nullptr;
    QWidget* Panel_Separator_1 = nullptr;

    // The window's layout; the tool-bar panel is its first item.
    QVBoxLayout* bodyLayout() const { return m_layout; }

    // Appends a button / divider to ToolBar1. glyph: 0 Visualiza, 1 Imprime,
    // 2 Exportar, 3 Envia, 4 Sair, 5 Localiza, 6 Detalhe, 7 Grafico.
    TSpeedButton* addToolButton(const QString& name, const QString& caption, const QString& hint, int glyph);
    QWidget* addToolDivider(const QString& name);

protected:
    // Selects the window's flags, fixed or free size; used by the derived
    // bases to change the design of this one.
    void setBorder(bool resizable, bool minimizeBox, bool maximizeBox);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* m_layout = nullptr;
    std::unique_ptr<detail::ToolBarParts> m_bar;
    bool m_centred = false;
};

// The designed instance while it exists (cleared when it is destroyed).
extern QPointer<TF_Global_Form5> F_Global_Form5;

} // namespace vargo::forms
