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
    const QString& faultCode() const { return code_; }
    const QString& faultString() const { return text_; }

private:
    QString code_;
    QString text_;
};

} // namespace vargo::soap
