#pragma once

#include <stdexcept>

#include <QString>

#include "vargo/soap/export.h"

namespace vargo::soap {

// Every failure of the registries, the value model and the codecs. The message
// names what was wrong and where (type, property, operation, line).
class VARGO_SOAP_EXPORT SoapError : public std::runtime_error {
public:
    explicit SoapError(const QString& message);
    QString message() const;
};

// A SOAP fault read from a response envelope.
class VARGO_SOAP_EXPORT SoapFault : public SoapError {
public:
    SoapFault(const QString& faultCode, const QString& faultString);
    const QString& faultCode() const { return m_code; }
    const QString& faultString() const { return m_text; }

private:
    QString m_code;
    QString m_text;
};

} // namespace vargo::soap
