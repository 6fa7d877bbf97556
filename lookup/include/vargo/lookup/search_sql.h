#pragma once
// Text edits of the search dialogs' SQL: literals, the WHERE line after its
// marker, the wrapped query layout and the "WordSearch" parameter value.
// Pure functions over lists of lines, so the dialogs only run them.

#include <QString>
#include <QStringList>

namespace vargo::lookup {

inline const QString kMarcaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kMarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

/// `valor` as an SQL string literal: in single quotes, inner quotes doubled.
QString LiteralSql(const QString& valor);
/// `nome` as a quoted identifier: in double quotes, inner double quotes doubled.
QString IdentificadorSql(const QString& nome);

/// The comparison that follows the column expression of a WHERE line. The
/// value is trimmed and always written as a string literal, never spliced:
/// "Contendo" → LIKE '%v%', "Iniciado" → LIKE 'v%', "Finalizado" → LIKE '%v',
/// any other operator text → "<op> 'v'". Ends with one blank.
QString Predicado(const QString& operador, const QString& valor);

/// Case handling of a search (the three radio buttons).
enum class Caixa { Maiusculas, Minusculas, Identico };

/// "WHERE <column expression> <Predicado>" for a search of `texto` in column
/// `coluna` (a field name of the result).
QString LinhaWhere(const QString& coluna, Caixa caixa, const QString& operador, const QString& texto);

/// Index of the last marker line of `marca`, -1 when there is none. Only a
/// line that is the marker itself counts: a WHERE line holding a searched
/// value that happens to contain the marker text can never pass for one.
int UltimaMarca(const QStringList& linhas, const QString& marca);

/// Replaces whatever an earlier search put after the WHERE marker (up to the
/// ORDER BY marker) by the marker and `linhaWhere`; the ORDER BY marker and
/// everything after it stay.
QStringList AplicaWhere(const QStringList& linhas, const QString& linhaWhere);

/// The caller's SELECT as an inline view, so its aliases are searchable:
/// "SELECT * FROM (", sql, ")", the WHERE marker, the ORDER BY marker and,
/// when `campoOrdem` is not blank, ORDER BY the trimmed name, quoted.
QStringList TextoPesquisa(const QString& sql, const QString& campoOrdem = QString());

/// Value of the "WordSearch" parameter: the text upper-cased and trimmed, with
/// '%' wildcards by mode (0 content, 1 starting with, 2 ending with).
QString ValorWordSearch(const QString& texto, int modo);

/// The one-line query text after a title click on `campo` in a grid whose
/// query text is `texto` (toggling ascending / descending; see the dialog).
QString OrdenaTextoAlternando(const QString& texto, const QString& campo);

} // namespace vargo::lookup
