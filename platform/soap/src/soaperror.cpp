#include "vargo/soap/soaperror.h"

namespace vargo::soap {

SoapError::SoapError(const QString& message) : std::runtime_error(message.toStdString())
{
}

QString SoapError::message() const
{
    return QString::fromStdString(what());
}

SoapFault::SoapFault(const QString& faultCode, const QString& faultString)
    : SoapError(QStringLiteral("SOAP fault %1: %2").arg(faultCode, faultString)), m_code(faultCode), m_text(faultString)
{
}

} // namespace vargo::soap
