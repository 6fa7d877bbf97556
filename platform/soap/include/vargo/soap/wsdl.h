#pragma once

#include <QByteArray>
#include <QString>

#include "vargo/soap/export.h"
#include "vargo/soap/registry.h"

namespace vargo::soap {

// A WSDL 1.1 document for one registered interface, built from the
// registries: one embedded XML schema per namespace of the types the
// interface's operations reach (plus the wrapper elements of document-style
// operations), messages, the port type and a SOAP 1.1 binding. No service
// element: the library holds no endpoint addresses.
// Throws SoapError for an unknown interface name.
VARGO_SOAP_EXPORT QByteArray generateWsdl(const QString& interfaceName, const Registry& registry = Registry::instance());

} // namespace vargo::soap
