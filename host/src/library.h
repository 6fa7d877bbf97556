#pragma once
// Start-up and release of the library's global objects.

class QWidget;

/// Creates the global windows and the data module; run once at load.
void InicializaBiblioteca();

/// Non-modal windows the library opened; closed by LibExit if still open.
void RegistraJanelaBiblioteca(QWidget* window);

/// Throws the start-up failure, if load went wrong, so the first export
/// reports it to the host.
void VerificaInicializacao();
