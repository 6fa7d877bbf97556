#pragma once
// The tool-bar glyphs of the base windows, drawn in code on a 12-unit grid
// and scaled to the edge asked for: a coloured normal state and a grey
// disabled state.

#include <QIcon>

class QWidget;

namespace vargo::forms::detail {

enum class Glyph { Visualiza, Imprime, Exportar, Envia, Sair, Localiza, Detalhe, Grafico };

QIcon glyph(Glyph kind, int edge);

// Edge of a tool-bar glyph on `w`'s screen: 16 pixels at 96 dpi, scaled
// with the screen's dpi, never less than 16.
int glyphEdge(const QWidget* w);
// `design` pixels at 96 dpi on `w`'s screen.
int scaled(const QWidget* w, int design);
// Height of a tool-bar button on `w`'s screen: glyph above a caption line.
int speedButtonHeight(const QWidget* w);

} // namespace vargo::forms::detail
