#pragma once

// A small contract of two interfaces and a handful of types, registered in a
// private registry, so that the registry and codec rules are tested apart
// from the service contracts.

#include <memory>

#include "vargo/soap/registry.h"
#include "vargo/soap/value.h"

namespace soaptest {

inline const QString NsA = QStringLiteral("urn:test:a");
inline const QString NsArrays = QStringLiteral("urn:test:arrays");
inline const QString NsMsg = QStringLiteral("urn:test:msg");
inline const QString NsDoc = QStringLiteral("urn:test:doc/");
inline const QString NsRpc = QStringLiteral("urn:test:rpc");

// Color {Red, Green}
// Inner {Name: text (optional, nillable), Count: int (optional), Tone: Color (optional)}
// ArrayOfInner: Inner; ArrayOfstring: string; StreamBody: bytes
// Outer {Title: text; Child: Inner; Items: ArrayOfInner [item Inner]; Required: text (nillable, required);
//        Strict: int (required); When: dateTime (optional, nillable); Amount: decimal (optional)}
// Node {Next: Node} (recursive)
// IDoc (document): Walk(): Node (no operation entry); Send(outer: Outer, color: Color, n: int, body: StreamBody, tags: ArrayOfstring): Outer
// IRpc (rpc, ISO-8859-1): echo(a: string, b: string): string
std::unique_ptr<vargo::soap::Registry> makeRegistry();

vargo::soap::Value inner(const vargo::soap::Registry& r, const QString& name, int count);

} // namespace soaptest
