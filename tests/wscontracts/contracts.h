#pragma once

#include "vargo/soap/registry.h"
#include "vargo/wscontracts/wscontracts.h"

namespace wstest {

// The process-wide registry after the library's load-time registration.
inline const vargo::soap::Registry& contracts()
{
    vargo::wscontracts::RegisterWebServiceContracts();
    return vargo::soap::Registry::instance();
}

inline QString dc(const char* path)
{
    return vargo::wscontracts::dataContractNamespace(QLatin1String(path));
}

} // namespace wstest
