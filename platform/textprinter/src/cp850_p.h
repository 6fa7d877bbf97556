#pragma once

#include <QByteArray>
#include <QStringView>

namespace vargo::textprinter::detail {

// Code page 850 byte for a character; '?' when the page lacks it.
char toCp850(char16_t c);
QByteArray toCp850(QStringView text);

} // namespace vargo::textprinter::detail
