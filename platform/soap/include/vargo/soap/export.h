#pragma once

#if defined(VARGO_SOAP_BUILD)
#define VARGO_SOAP_EXPORT __attribute__((visibility("default")))
#else
#define VARGO_SOAP_EXPORT
#endif
