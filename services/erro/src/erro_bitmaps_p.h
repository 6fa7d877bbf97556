#pragma once
// The error window's two pictures, drawn rather than shipped as files.

#include <QPixmap>

namespace vargo::erro {

/// Background, 479 × 209: white page, a navy band on the left, a thin frame.
QPixmap fundo();
/// Icon, 48 × 49 on a transparent ground: a red disc with a white cross.
QPixmap icone();

} // namespace vargo::erro
