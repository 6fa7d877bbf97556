#pragma once

// Sample values for any registered type: every property assigned down to a
// given depth, two items per array, enumeration members and texts that
// exercise escaping and non-ASCII letters.

#include "vargo/soap/registry.h"
#include "vargo/soap/value.h"

namespace wstest {

vargo::soap::Value sampleValue(const vargo::soap::TypeRef& type, int depth,
                               const vargo::soap::Registry& registry = vargo::soap::Registry::instance());

QList<vargo::soap::Value> sampleArguments(const QString& interfaceName, const QString& operation, int depth,
                                          const vargo::soap::Registry& registry = vargo::soap::Registry::instance());

} // namespace wstest
