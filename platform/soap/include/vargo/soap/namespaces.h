#pragma once

#include <QLatin1StringView>

namespace vargo::soap::xmlns {

inline constexpr QLatin1StringView Xsd{"http://www.w3.org/2001/XMLSchema"};
inline constexpr QLatin1StringView Xsi{"http://www.w3.org/2001/XMLSchema-instance"};
inline constexpr QLatin1StringView SoapEnvelope{"http://schemas.xmlsoap.org/soap/envelope/"};
inline constexpr QLatin1StringView SoapEncoding{"http://schemas.xmlsoap.org/soap/encoding/"};
inline constexpr QLatin1StringView Wsdl{"http://schemas.xmlsoap.org/wsdl/"};
inline constexpr QLatin1StringView WsdlSoap{"http://schemas.xmlsoap.org/wsdl/soap/"};
inline constexpr QLatin1StringView SoapHttpTransport{"http://schemas.xmlsoap.org/soap/http"};

} // namespace vargo::soap::xmlns
