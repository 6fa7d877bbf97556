#pragma once

// Small text routines for fixed-column printing and delimited lines. A "space"
// here is U+0020 only: tabs and other blanks are not removed by TiraEspacos*.
// The "standard trim" (JuntaLinhas) removes every character up to and
// including U+0020 from both ends. All run in time linear in their input.

#include <QChar>
#include <QString>

namespace vargo::services {

// Right-aligns: Replica(' ', width - length of `text` as given) followed by
// TiraEspacos(text). The pad is measured on the untrimmed text, so blanks at
// the ends make the result shorter than width; a longer text is not cut.
QString PreencheEsquerda(const QString& text, int width);

// Left-aligns: TiraEspacos(text) followed by Replica(' ', width - length of
// `text` as given). Same measuring rule as PreencheEsquerda.
QString PreencheDireita(const QString& text, int width);

// TiraEspacosEsquerda(TiraEspacosDireita(text)).
QString TiraEspacos(const QString& text);

// The text without its leading U+0020 characters.
QString TiraEspacosEsquerda(const QString& text);

// The text without its trailing U+0020 characters.
QString TiraEspacosDireita(const QString& text);

// `character` repeated `count` times; empty when count <= 0.
QString Replica(QChar character, int count);

// Folds accented letters and a few symbols to plain characters for a
// character printer, one character for one: "Ação" -> "Acao", '"' and '\''
// -> ' '. Characters outside the folding table (ü, š, “ ...) are kept.
QString RemoveAcentos(const QString& text);

// Every occurrence of `search` (case-sensitive, left to right, not
// overlapping) replaced by `replacement`; the replacement is not searched
// again. An empty search text leaves the text unchanged.
QString SubstituiTexto(const QString& text, const QString& search, const QString& replacement);

// The lines of the text (split at CR, LF or CR LF), each after the standard
// trim, joined with one blank each; the whole then trimmed again. An empty
// line still adds its blank.
QString JuntaLinhas(const QString& text);

} // namespace vargo::services
