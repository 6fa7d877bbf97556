#pragma once
// Small database look-ups every window and print routine uses: the current
// company, its name, business line and logo, a configuration value and the
// server's clock. Each runs its own short-lived query on the shared
// connection ("Data_Base") and frees it before returning.

#include <QImage>
#include <QString>
#include <QVariant>

namespace vargo::services {

/// Legal name of company `codigo` in upper case; "<Todas>" for 0 or less
/// (without touching the database); empty when the company does not exist.
QString RetornaNomeEmpresa(double codigo);

/// Logo of the current company; a null image when there is none or on any
/// error (this look-up never fails).
QImage RetornaLogotipoEmpresa();

/// Value of `coluna` in the configuration row, or a null variant when the
/// table has no row. `coluna` must be a plain identifier: anything else is
/// refused instead of being put into the statement.
QVariant RetornaConfiguracao(const QString& coluna);

/// Code of the company current in the database session (0 when null).
QVariant RetornaEmpresaAtual();

/// The server's date and time (days since 30/12/1899). The only source of
/// server time in the library.
double RetornaDataServidor();

/// Business line of company `codigo`; empty when none.
QString RetornaRamoAtividade(double codigo);

} // namespace vargo::services
