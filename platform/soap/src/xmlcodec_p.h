#pragma once

// Writing and reading remotable values as XML elements, shared by the SOAP
// envelope codec. Element names and namespaces follow the registered
// contract: properties in their type's namespace, array items in the array
// type's namespace, enumeration members by name, byte streams as base64 text.

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "vargo/soap/registry.h"
#include "vargo/soap/value.h"

namespace vargo::soap::detail {

struct WriteOptions {
    // SOAP-encoded (RPC) messages carry xsi:type on simple values.
    bool typedSimpleValues = false;
};

// Namespace prefixes declared on the ancestors of the element being written.
// An object or array element declares its type's namespace once for all its
// children (prefixes a, b, c, ... in document order) unless already in scope.
class WriteScope {
public:
    explicit WriteScope(int* counter) : m_counter(counter) { }
    bool has(const QString& ns) const { return m_declared.contains(ns); }
    // A child scope with `ns` declared on the element just started.
    WriteScope declare(QXmlStreamWriter& w, const QString& ns) const;
    void markDeclared(const QString& ns) { m_declared << ns; }

private:
    QStringList m_declared;
    int* m_counter;
};

void writeElement(QXmlStreamWriter& w, const QString& nameSpace, const QString& name, const TypeRef& type,
                  const Value& value, bool nillable, const QString& arrayItemName, const Registry& registry,
                  const WriteOptions& options, const WriteScope& scope);

// Deepest element nesting a message may have below the operation element;
// recursive types would otherwise let a hostile answer exhaust the stack.
inline constexpr int MaxReadDepth = 200;

// The reader stands on the element's start; on return it stands on its end.
Value readElement(QXmlStreamReader& r, const TypeRef& type, bool nillable, const QString& arrayItemName,
                  const Registry& registry, const QString& path, int depth = 0);

QString formatSimple(const Value& v);
Value parseSimple(const QString& xsdName, const QString& text, const QString& where);

// The value a required, non-nillable element carries when never assigned.
Value defaultValue(const TypeRef& type, const Registry& registry);

// Moves to the next start or end element, skipping whitespace, comments and
// processing instructions; text that is not whitespace is an error.
QXmlStreamReader::TokenType nextTag(QXmlStreamReader& r, const QString& path);

QString where(const QXmlStreamReader& r, const QString& path);

} // namespace vargo::soap::detail
