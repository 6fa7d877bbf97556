#pragma once
// The tool-bar layout shared by TF_Global_Form5 and TF_Print_Form5:
//
//   Panel_ToolBar    37 px high, white, aligned to the top of the window
//     Panel_TopToolBar  5 px white strip
//     ToolBar1          the buttons (26 px high) left to right
//     Bevel_Panel       3 px with a bottom line (shadow over highlight)

#include "glyphs_p.h"

#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace vargo::forms {
class TSpeedButton;
}

namespace vargo::forms::detail {

struct ToolBarParts {
    QWidget* Panel_ToolBar = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QWidget* Bevel_Panel = nullptr;
    QHBoxLayout* buttons = nullptr; // ToolBar1's row; ends with a stretch
};

// Builds the panel as the first item of `windowLayout` (margins and spacing 0).
ToolBarParts buildToolBar(QWidget* window, QVBoxLayout* windowLayout);

// A flat 65 × 26 button appended to the tool bar (before the final stretch).
TSpeedButton* addSpeedButton(const ToolBarParts& bar, const QString& name, const QString& caption, const QString& hint,
                             Glyph glyph);

// A divider (8 px wide, an etched vertical line) appended to the tool bar.
QWidget* addDivider(const ToolBarParts& bar, const QString& name);

// A plain widget of `width` px appended to the tool bar (white spacer).
QWidget* addSpacer(const ToolBarParts& bar, const QString& name, int width);

} // namespace vargo::forms::detail
