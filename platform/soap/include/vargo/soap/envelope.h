#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "vargo/soap/export.h"
#include "vargo/soap/registry.h"
#include "vargo/soap/value.h"

namespace vargo::soap {

// SOAP 1.1 envelopes for the operations of a registered interface.
//
// Interfaces with the document invoke option use document/literal wrapped
// messages: the body holds an element named after the operation in the
// interface's target namespace with one qualified child per parameter, and the
// answer an element "<operation>Response" holding the return element
// registered for the operation. Without the option the framework default
// applies: RPC/encoded, unqualified parts carrying xsi:type, result "return".
// The document is written in the interface's encoding ("utf-8", "ISO-8859-1").
//
// Arguments are given in call order, one per declared parameter; a nil
// argument is written with xsi:nil where the parameter is nillable and is an
// error otherwise. Every function throws SoapError naming the interface,
// operation and element when the call does not fit the contract.

VARGO_SOAP_EXPORT QByteArray serializeRequest(const QString& interfaceName, const QString& operation,
                                              const QList<Value>& arguments,
                                              const Registry& registry = Registry::instance());

VARGO_SOAP_EXPORT QList<Value> deserializeRequest(const QString& interfaceName, const QString& operation,
                                                  const QByteArray& xml, const Registry& registry = Registry::instance());

VARGO_SOAP_EXPORT QByteArray serializeResponse(const QString& interfaceName, const QString& operation, const Value& result,
                                               const Registry& registry = Registry::instance());

// Reads the answer; a SOAP fault in the body is thrown as SoapFault.
VARGO_SOAP_EXPORT Value deserializeResponse(const QString& interfaceName, const QString& operation, const QByteArray& xml,
                                            const Registry& registry = Registry::instance());

// The SOAPAction header value for a call: the interface's default action
// pattern with the operation name filled in.
VARGO_SOAP_EXPORT QString soapActionFor(const QString& interfaceName, const QString& operation,
                                        const Registry& registry = Registry::instance());

} // namespace vargo::soap
