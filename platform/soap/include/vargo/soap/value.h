#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "vargo/soap/export.h"
#include "vargo/soap/registry.h"

namespace vargo::soap {

class RemotableObject;
class RemotableArray;

// One value on the wire: nil, a simple value, an enumeration member (held by
// name), a remotable object, an array, or raw bytes (a byte-stream body).
// A value owns the object or array it holds; copying copies deeply.
class VARGO_SOAP_EXPORT Value {
public:
    enum class Kind { Nil, String, Int, Long, Double, Boolean, Decimal, DateTime, Enum, Object, Array, Bytes };

    Value(); // nil
    ~Value();
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    static Value string(const QString& text);
    static Value integer(qint32 v);
    static Value int64(qint64 v);
    static Value real(double v);
    static Value boolean(bool v);
    // Decimal values keep their lexical form ("-12.50"); anything that is not
    // an XSD decimal is refused.
    static Value decimal(const QString& text);
    static Value dateTime(const QDateTime& v);
    static Value enumMember(const QString& memberName);
    static Value object(std::unique_ptr<RemotableObject> obj);
    static Value array(std::unique_ptr<RemotableArray> arr);
    static Value bytes(const QByteArray& data);

    Kind kind() const { return m_kind; }
    bool isNil() const { return m_kind == Kind::Nil; }

    QString toString() const; // String, Decimal, Enum
    qint64 toInteger() const; // Int, Long
    double toDouble() const;
    bool toBool() const;
    QDateTime toDateTime() const;
    QByteArray toBytes() const;
    const RemotableObject* object() const { return m_obj.get(); }
    RemotableObject* object() { return m_obj.get(); }
    const RemotableArray* array() const { return m_arr.get(); }
    RemotableArray* array() { return m_arr.get(); }

    static QString kindName(Kind kind);

    friend VARGO_SOAP_EXPORT bool operator==(const Value& a, const Value& b);

private:
    friend struct ValueAccess;
    Kind m_kind = Kind::Nil;
    QVariant m_scalar;
    std::unique_ptr<RemotableObject> m_obj;
    std::unique_ptr<RemotableArray> m_arr;
};

// An instance of a registered complex type: one value per property in wire
// order. An optional property is written only after it was assigned (its
// _Specified flag); required properties are always written.
class VARGO_SOAP_EXPORT RemotableObject {
public:
    explicit RemotableObject(const TypeEntry& type, const Registry& registry = Registry::instance());
    // Looks the class up by namespace and XML name; throws for unknown types.
    static std::unique_ptr<RemotableObject> create(const QString& nameSpace, const QString& xmlName,
                                                   const Registry& registry = Registry::instance());
    RemotableObject(const RemotableObject& other);
    RemotableObject& operator=(const RemotableObject&) = delete;

    const TypeEntry& type() const { return *m_type; }
    const Registry& registry() const { return *m_registry; }

    // Stores the value and marks an optional property as specified. The value
    // must fit the property's type; nil only for nillable properties.
    void set(const QString& property, Value value);
    void set(int index, Value value);
    const Value& get(const QString& property) const;
    const Value& get(int index) const { return m_values.at(std::size_t(index)); }
    // The stored test: true for required properties and for optional ones once
    // they have been assigned.
    bool isSpecified(const QString& property) const;
    bool isSpecified(int index) const;
    int indexOf(const QString& property) const; // throws for unknown names

    friend VARGO_SOAP_EXPORT bool operator==(const RemotableObject& a, const RemotableObject& b);

private:
    const TypeEntry* m_type;
    const Registry* m_registry;
    std::vector<Value> m_values;
    std::vector<bool> m_specified;
};

// An instance of a registered array type; owns its items.
class VARGO_SOAP_EXPORT RemotableArray {
public:
    explicit RemotableArray(const TypeEntry& type, const Registry& registry = Registry::instance());
    static std::unique_ptr<RemotableArray> create(const QString& nameSpace, const QString& xmlName,
                                                  const Registry& registry = Registry::instance());
    RemotableArray(const RemotableArray& other) = default;
    RemotableArray& operator=(const RemotableArray&) = delete;

    const TypeEntry& type() const { return *m_type; }
    void append(Value item); // must fit the item type
    int size() const { return int(m_items.size()); }
    const Value& at(int i) const { return m_items.at(std::size_t(i)); }

    friend VARGO_SOAP_EXPORT bool operator==(const RemotableArray& a, const RemotableArray& b);

private:
    const TypeEntry* m_type;
    const Registry* m_registry;
    std::vector<Value> m_items;
};

// True for types whose values travel by reference in the service contracts
// (text, anyType, classes and arrays): those may be nil.
VARGO_SOAP_EXPORT bool isReferenceType(const TypeRef& type, const Registry& registry);

// Throws a SoapError naming `context` when `value` cannot travel as `type`
// (nil is accepted here; nillability is the caller's rule).
VARGO_SOAP_EXPORT void checkValueFitsType(const Value& value, const TypeRef& type, const Registry& registry,
                                          const QString& context);

} // namespace vargo::soap
