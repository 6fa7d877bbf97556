#pragma once

#include "vargo/format/formatsettings.h"

#include <QString>
#include <QVariant>

namespace vargo {

// A field value as text, the way a query field reads as text:
//   null (invalid or null QVariant)  -> empty text
//   double / float                   -> FloatToStr (general number text)
//   integers                         -> decimal digits
//   QDate                            -> DateToStr ("dd/mm/yyyy")
//   QDateTime                        -> DateTimeToStr (time only when not midnight)
//   QTime                            -> TimeToStr
//   bool                             -> "True" / "False"
//   QByteArray                       -> its bytes read as Latin-1
//   anything else                    -> QVariant::toString()
QString ValueToStr(const QVariant& value, const FormatSettings& settings = libraryFormatSettings());

} // namespace vargo
