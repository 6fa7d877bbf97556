#pragma once
// Formatting conventions of the layout tables: field text, float patterns,
// the width terms (right n, right-trim n, left-trim n, first n, chars a+b),
// customer tax numbers and observation pieces. Pure text; nothing here
// prints.

#include "vargo/db/dataset.h"
#include "vargo/db/types.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vargo::mirror::detail {

/// A field as text: null is empty, dates "dd/mm/yyyy" (with the time when the
/// stored value has one), numbers in the general number text. A date column
/// holding a text that is not a date throws MirrorError naming the column
/// and the text (the run adds the invoice).
QString texto(const vargo::db::Field& field);

/// A date column's value; throws MirrorError as texto() does for a text
/// that is not a date. Null is 0.
vargo::db::DateTime data(const vargo::db::Field& field);

/// A float pattern ("###,###,##0.00") with the library's Brazilian
/// separators. A null field prints empty.
QString numero(const QString& pattern, const vargo::db::Field& field);
QString numero(const QString& pattern, double value);

/// right n: padded on the left with spaces to n characters; never cut.
QString direita(const QString& text, int n);
/// right-trim n: PreencheEsquerda (trimmed, padded on the untrimmed length).
QString direitaAjustada(const QString& text, int n);
/// left-trim n: PreencheDireita.
QString esquerdaAjustada(const QString& text, int n);
/// first n characters.
QString primeiros(const QString& text, int n);
/// chars a+b: the b characters from the 1-based position a (empty past the end).
QString caracteres(const QString& text, int a, int b);

/// A customer tax number (digits only): company form 99.999.999/9999-99 when
/// `tipoPessoa` is "J", personal form 999.999.999-99 otherwise. A number of
/// the wrong length is cut into the same pieces (missing pieces are empty).
QString numeroFiscal(const QString& digits, const QString& tipoPessoa);

/// Observation chunks: the non-empty pieces of `text` for the given ranges
/// (1-based start, length), in order.
QStringList pedacos(const QString& text, const std::vector<std::pair<int, int>>& faixas);

} // namespace vargo::mirror::detail
