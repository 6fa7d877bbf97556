#include "formato_p.h"

#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"
#include "vargo/mirror/layouts.h"
#include "vargo/services/texto.h"

namespace vargo::mirror::detail {

namespace {

bool colunaDeData(const vargo::db::Field& field)
{
    return field.dataType() == vargo::db::FieldType::Date || field.dataType() == vargo::db::FieldType::DateTime;
}

} // namespace

vargo::db::DateTime data(const vargo::db::Field& field)
{
    try {
        return field.asDateTime();
    } catch (const vargo::db::DatabaseError&) {
        throw MirrorError(QStringLiteral("%1 holds '%2', which is not a date")
                              .arg(field.fieldName(), field.value().toString())
                              .toStdString());
    }
}

QString texto(const vargo::db::Field& field)
{
    // A date column holds the stored date number; a text found there prints
    // as the date it names, and one that names none is an error rather than
    // a text printed raw in a date's place.
    if (colunaDeData(field) && field.value().typeId() == QMetaType::QString)
        return vargo::DateTimeToStr(data(field));
    return field.asString();
}

QString numero(const QString& pattern, const vargo::db::Field& field)
{
    return vargo::FormatFloat(pattern, field.value());
}

QString numero(const QString& pattern, double value)
{
    return vargo::FormatFloat(pattern, value);
}

QString direita(const QString& text, int n)
{
    if (text.isEmpty())
        return {}; // a null field prints nothing, not a run of blanks
    return text.size() >= n ? text : QString(n - text.size(), QLatin1Char(' ')) + text;
}

QString direitaAjustada(const QString& text, int n)
{
    if (text.isEmpty())
        return {};
    return vargo::services::PreencheEsquerda(text, n);
}

QString esquerdaAjustada(const QString& text, int n)
{
    if (text.isEmpty())
        return {};
    return vargo::services::PreencheDireita(text, n);
}

QString primeiros(const QString& text, int n)
{
    return text.left(n);
}

QString caracteres(const QString& text, int a, int b)
{
    // Positions before the first character count from the first, as a copy
    // of a text does.
    if (a < 1)
        a = 1;
    if (b <= 0 || a > text.size())
        return {};
    return text.mid(a - 1, b);
}

QString numeroFiscal(const QString& digits, const QString& tipoPessoa)
{
    const QString& s = digits;
    if (tipoPessoa == QLatin1String("J"))
        return caracteres(s, 1, 2) + u'.' + caracteres(s, 3, 3) + u'.' + caracteres(s, 6, 3) + u'/' + caracteres(s, 9, 4)
            + u'-' + caracteres(s, 13, 2);
    return caracteres(s, 1, 3) + u'.' + caracteres(s, 4, 3) + u'.' + caracteres(s, 7, 3) + u'-' + caracteres(s, 10, 2);
}

QStringList pedacos(const QString& text, const std::vector<std::pair<int, int>>& faixas)
{
    QStringList out;
    for (const auto& [a, b] : faixas) {
        const QString p = caracteres(text, a, b);
        if (!p.isEmpty())
            out << p;
    }
    return out;
}

} // namespace vargo::mirror::detail
