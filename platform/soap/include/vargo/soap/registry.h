#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "vargo/soap/export.h"

namespace vargo::soap {

// Element flags of operations, parameters and properties.
enum ElementFlag : int {
    NoFlags = 0,
    Optional = 1, // written only when assigned (the _Specified rule)
    Nillable = 4, // may be written as xsi:nil
};

// A reference to an XML type: a built-in XSD type (namespace = XML Schema) or a
// registered type by namespace and XML name.
struct VARGO_SOAP_EXPORT TypeRef {
    QString nameSpace;
    QString name;

    static TypeRef xsd(const QString& name);
    bool isBuiltIn() const;
    bool isEmpty() const { return name.isEmpty(); }
    QString display() const; // "{ns}name", for messages
    friend bool operator==(const TypeRef&, const TypeRef&) = default;
};

// Built-in XSD names the value model understands.
namespace builtin {
inline const char* const String = "string";
inline const char* const Int = "int";
inline const char* const Long = "long";
inline const char* const Double = "double";
inline const char* const Boolean = "boolean";
inline const char* const Decimal = "decimal";
inline const char* const DateTime = "dateTime";
inline const char* const AnyType = "anyType";
inline const char* const UnsignedByte = "unsignedByte";
} // namespace builtin

// How an interface's operations are put on the wire. Without an invoke option
// the framework default applies: RPC style with SOAP encoding.
enum class InvokeOption { RpcEncoded, DocumentLiteral };

// An operation as the interface declares it (the interface's own description,
// independent of the operation entries): parameters in call order and result.
struct VARGO_SOAP_EXPORT MethodParam {
    QString name;
    TypeRef type;
};
struct VARGO_SOAP_EXPORT MethodInfo {
    QString name;
    QList<MethodParam> params;
    TypeRef result;
    int paramIndex(const QString& paramName) const;
};

struct VARGO_SOAP_EXPORT InterfaceEntry {
    QString name;
    QUuid guid;
    QString targetNamespace;
    QString encoding; // XML encoding of messages, e.g. "utf-8"
    QString soapAction; // default action pattern with "%operationName%"
    InvokeOption invokeOption = InvokeOption::RpcEncoded;
    QList<MethodInfo> methods;
    const MethodInfo* method(const QString& name) const;
    QString soapActionFor(const QString& operation) const;
};

struct VARGO_SOAP_EXPORT OperationEntry {
    QString interfaceName;
    QString name;
    QString externalName; // empty: the XML name equals the operation name
    QString returnName;
    int returnFlags = NoFlags;
    friend bool operator==(const OperationEntry&, const OperationEntry&) = default;
};

struct VARGO_SOAP_EXPORT ParameterEntry {
    QString interfaceName;
    QString operationName;
    QString name;
    QString externalName; // empty: the XML name equals the parameter name
    QString nameSpace; // Namespace option
    QString arrayItemName; // ArrayItemName option
    int flags = NoFlags;
    friend bool operator==(const ParameterEntry&, const ParameterEntry&) = default;
};

enum class TypeKind { Class, Enumeration, Array };

struct VARGO_SOAP_EXPORT PropertyInfo {
    QString name;
    TypeRef type;
    int flags = NoFlags;
    QString arrayItemName; // set by a property option; empty: the item type's name
    bool isOptional() const { return flags & Optional; }
    bool isNillable() const { return flags & Nillable; }
    friend bool operator==(const PropertyInfo&, const PropertyInfo&) = default;
};

struct VARGO_SOAP_EXPORT TypeEntry {
    TypeKind kind = TypeKind::Class;
    QString nameSpace;
    QString className; // the library's class name (unique in the registry)
    QString xmlName; // external (XML) name
    QString elementClassName; // classes: the class of the global element
    QList<PropertyInfo> properties; // classes, in wire order
    QStringList enumMembers; // enumerations, ordinal order
    TypeRef itemType; // arrays
    QStringList registeredBy; // units (contract sets) that registered it

    TypeRef ref() const { return {nameSpace, xmlName}; }
    int propertyIndex(const QString& name) const;
    // True when the array's items travel as raw bytes (a byte stream body).
    bool isByteStream() const;
    bool sameDefinition(const TypeEntry& other) const;
};

struct VARGO_SOAP_EXPORT PropertyOption {
    QString nameSpace;
    QString className;
    QString property;
    QString arrayItemName;
    friend bool operator==(const PropertyOption&, const PropertyOption&) = default;
};

// The invokable-interface and remotable-type registries. These are our own
// registries rather than a third-party SOAP toolkit's: the contracts only fix
// the pairing of namespace, XML name, properties in order, types, flags and
// item names, and plain tables keyed by name give exactly that with cheap
// look-ups and no code generation per type. One instance per
// process (instance()); separate instances can be made for tests. Entries are
// never removed, so the pointers handed out stay valid for the registry's life.
// Registration and look-up are guarded by a lock.
class VARGO_SOAP_EXPORT Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    static Registry& instance();

    // --- invokable interfaces ---
    void registerInterface(const InterfaceEntry& entry);
    void setDefaultSoapAction(const QString& interfaceName, const QString& action);
    void setInvokeOption(const QString& interfaceName, InvokeOption option);
    void registerOperation(const OperationEntry& entry);
    void registerParameter(const ParameterEntry& entry);

    const InterfaceEntry* interface(const QString& name) const;
    const InterfaceEntry* interfaceByGuid(const QUuid& guid) const;
    QStringList interfaceNames() const; // registration order
    QList<OperationEntry> operations(const QString& interfaceName) const;
    const OperationEntry* operation(const QString& interfaceName, const QString& operation) const;
    QList<ParameterEntry> parameters(const QString& interfaceName, const QString& operation) const;
    const ParameterEntry* parameter(const QString& interfaceName, const QString& operation, const QString& name) const;

    // --- remotable types ---
    // Registers a type under its namespace and XML name. The same definition
    // registered again (by another contract set) only records the new unit;
    // a different definition under the same name is an error.
    void registerType(const TypeEntry& entry, const QString& unit);
    void registerPropertyOption(const PropertyOption& option);

    const TypeEntry* type(const QString& nameSpace, const QString& xmlName) const;
    const TypeEntry* type(const TypeRef& ref) const { return type(ref.nameSpace, ref.name); }
    const TypeEntry* typeByClassName(const QString& className) const;
    QList<const TypeEntry*> types() const; // registration order
    QList<const TypeEntry*> typesInNamespace(const QString& nameSpace) const;
    QList<PropertyOption> propertyOptions() const;

    // Type references (properties, array items, method signatures) that name
    // no registered type, as readable descriptions. Empty when consistent.
    QStringList unresolvedReferences() const;

    // The registered type, or a SoapError naming the reference and context.
    const TypeEntry& requireType(const TypeRef& ref, const QString& context) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace vargo::soap
