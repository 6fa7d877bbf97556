#pragma once
// The tool-bar glyphs of the base windows, drawn in code: 12 × 12 pixels, a
// coloured normal state and a grey disabled state.

#include <QIcon>

namespace vargo::forms::detail {

enum class Glyph { Visualiza, Imprime, Exportar, Envia, Sair, Localiza, Detalhe, Grafico };

QIcon glyph(Glyph kind);

} // namespace vargo::forms::detail
