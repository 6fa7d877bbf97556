#pragma once

#include <QLatin1StringView>
#include <QString>

namespace vargo::soap {
class Registry;
}

namespace vargo::wscontracts {

// The standard WCF namespaces the transport-management service uses.
// Data contracts live in the data-contract base followed by their .NET
// namespace path ("...SGT.WebService").
inline constexpr QLatin1StringView DataContractBase{"http://schemas.datacontract.org/2004/07/"};
inline constexpr QLatin1StringView SerializationArraysNamespace{"http://schemas.microsoft.com/2003/10/Serialization/Arrays"};
inline constexpr QLatin1StringView MessageStreamNamespace{"http://schemas.microsoft.com/Message"};
// Target namespace of services that set none.
inline constexpr QLatin1StringView DefaultTempNamespace{"http://tempuri.org/"};
// The cargo-insurance endorsement service.
inline constexpr QLatin1StringView AtmNamespace{"urn:ATMWebSvr"};

inline QString dataContractNamespace(const QString& dotNetNamespace)
{
    return DataContractBase + dotNetNamespace;
}

// Registers every contract with the process-wide SOAP registries, unit by
// unit: ATMWebSvrPortType, then ICTe, IMDFe, INFe and ICargas with their
// operations, parameters and types. Called once while the extension library
// loads, before its start-up routine; a repeated call registers nothing more.
void RegisterWebServiceContracts();
void RegisterWebServiceContracts(soap::Registry& registry);

// The single units, in the order RegisterWebServiceContracts runs them. Each
// throws SoapError when one of its entries is already registered.
void RegisterATMWebSvr(soap::Registry& registry);
void RegisterWSCTe(soap::Registry& registry);
void RegisterWSMDFe(soap::Registry& registry);
void RegisterWSNFe(soap::Registry& registry);
void RegisterWSCargas(soap::Registry& registry);

} // namespace vargo::wscontracts
