#include "vargo/format/econverterror.h"

namespace vargo {

EConvertError::EConvertError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

} // namespace vargo
