#include "vargo/soap/value.h"

#include <QRegularExpression>

#include "vargo/soap/soaperror.h"

namespace vargo::soap {

Value::Value() = default;
Value::~Value() = default;

Value::Value(const Value& o)
    : m_kind(o.m_kind),
      m_scalar(o.m_scalar),
      m_obj(o.m_obj ? std::make_unique<RemotableObject>(*o.m_obj) : nullptr),
      m_arr(o.m_arr ? std::make_unique<RemotableArray>(*o.m_arr) : nullptr)
{
}

Value::Value(Value&& o) noexcept = default;

Value& Value::operator=(const Value& o)
{
    if (this != &o) {
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept = default;

// Small private factory: Value has no public constructor from parts.
struct ValueAccess {
    static Value make(Value::Kind kind, QVariant v)
    {
        Value r;
        r.m_kind = kind;
        r.m_scalar = std::move(v);
        return r;
    }
    static void setObject(Value& r, std::unique_ptr<RemotableObject> o)
    {
        r.m_kind = o ? Value::Kind::Object : Value::Kind::Nil;
        r.m_obj = std::move(o);
    }
    static void setArray(Value& r, std::unique_ptr<RemotableArray> a)
    {
        r.m_kind = a ? Value::Kind::Array : Value::Kind::Nil;
        r.m_arr = std::move(a);
    }
};

namespace {

Value make(Value::Kind kind, QVariant v)
{
    return ValueAccess::make(kind, std::move(v));
}

} // namespace

Value Value::string(const QString& text)
{
    return make(Kind::String, text);
}
Value Value::integer(qint32 v)
{
    return make(Kind::Int, qint64(v));
}
Value Value::int64(qint64 v)
{
    return make(Kind::Long, v);
}
Value Value::real(double v)
{
    return make(Kind::Double, v);
}
Value Value::boolean(bool v)
{
    return make(Kind::Boolean, v);
}

Value Value::decimal(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        throw SoapError(QStringLiteral("'%1' is not a decimal number").arg(text));
    return make(Kind::Decimal, t);
}

Value Value::dateTime(const QDateTime& v)
{
    if (!v.isValid())
        throw SoapError(QStringLiteral("Invalid date-time value"));
    return make(Kind::DateTime, v);
}

Value Value::enumMember(const QString& memberName)
{
    if (memberName.isEmpty())
        throw SoapError(QStringLiteral("An enumeration value needs a member name"));
    return make(Kind::Enum, memberName);
}

Value Value::object(std::unique_ptr<RemotableObject> obj)
{
    Value r;
    ValueAccess::setObject(r, std::move(obj));
    return r;
}

Value Value::array(std::unique_ptr<RemotableArray> arr)
{
    Value r;
    ValueAccess::setArray(r, std::move(arr));
    return r;
}

Value Value::bytes(const QByteArray& data)
{
    return make(Kind::Bytes, data);
}

QString Value::toString() const
{
    return m_scalar.toString();
}
qint64 Value::toInteger() const
{
    return m_scalar.toLongLong();
}
double Value::toDouble() const
{
    return m_scalar.toDouble();
}
bool Value::toBool() const
{
    return m_scalar.toBool();
}
QDateTime Value::toDateTime() const
{
    return m_scalar.toDateTime();
}
QByteArray Value::toBytes() const
{
    return m_scalar.toByteArray();
}

QString Value::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Nil:
        return QStringLiteral("nil");
    case Kind::String:
        return QStringLiteral("text");
    case Kind::Int:
        return QStringLiteral("int");
    case Kind::Long:
        return QStringLiteral("long");
    case Kind::Double:
        return QStringLiteral("double");
    case Kind::Boolean:
        return QStringLiteral("Boolean");
    case Kind::Decimal:
        return QStringLiteral("decimal");
    case Kind::DateTime:
        return QStringLiteral("dateTime");
    case Kind::Enum:
        return QStringLiteral("enumeration member");
    case Kind::Object:
        return QStringLiteral("object");
    case Kind::Array:
        return QStringLiteral("array");
    case Kind::Bytes:
        return QStringLiteral("bytes");
    }
    return QString();
}

bool operator==(const Value& a, const Value& b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case Value::Kind::Nil:
        return true;
    case Value::Kind::Object:
        return *a.m_obj == *b.m_obj;
    case Value::Kind::Array:
        return *a.m_arr == *b.m_arr;
    default:
        return a.m_scalar == b.m_scalar;
    }
}

bool isReferenceType(const TypeRef& type, const Registry& registry)
{
    if (type.isBuiltIn())
        return type.name == QLatin1String(builtin::String) || type.name == QLatin1String(builtin::AnyType);
    const TypeEntry* t = registry.type(type);
    return t && t->kind != TypeKind::Enumeration && !t->isByteStream();
}

void checkValueFitsType(const Value& value, const TypeRef& type, const Registry& registry, const QString& context)
{
    if (value.isNil())
        return;
    auto refuse = [&](const QString& expected) {
        throw SoapError(
            QStringLiteral("%1: a %2 value cannot be stored as %3").arg(context, Value::kindName(value.kind()), expected));
    };
    using K = Value::Kind;
    if (type.isBuiltIn()) {
        const QString& n = type.name;
        if (n == QLatin1String(builtin::AnyType)) {
            if (value.kind() == K::Object || value.kind() == K::Array || value.kind() == K::Enum)
                refuse(QStringLiteral("anyType (simple values only)"));
            return;
        }
        const K k = value.kind();
        const bool ok = (n == QLatin1String(builtin::String) && k == K::String)
            || (n == QLatin1String(builtin::Int) && k == K::Int)
            || (n == QLatin1String(builtin::Long) && (k == K::Long || k == K::Int))
            || (n == QLatin1String(builtin::Double) && k == K::Double)
            || (n == QLatin1String(builtin::Boolean) && k == K::Boolean)
            || (n == QLatin1String(builtin::Decimal) && k == K::Decimal)
            || (n == QLatin1String(builtin::DateTime) && k == K::DateTime);
        if (!ok)
            refuse(QStringLiteral("xs:") + n);
        return;
    }
    const TypeEntry& t = registry.requireType(type, context);
    switch (t.kind) {
    case TypeKind::Enumeration:
        if (value.kind() != K::Enum)
            refuse(QStringLiteral("enumeration %1").arg(t.xmlName));
        if (!t.enumMembers.contains(value.toString()))
            throw SoapError(QStringLiteral("%1: '%2' is not a member of enumeration %3 (%4)")
                                .arg(context, value.toString(), t.xmlName, t.nameSpace));
        return;
    case TypeKind::Array:
        if (t.isByteStream()) {
            if (value.kind() != K::Bytes)
                refuse(QStringLiteral("byte stream %1").arg(t.xmlName));
            return;
        }
        if (value.kind() != K::Array || value.array()->type().ref() != t.ref())
            refuse(QStringLiteral("array %1 (%2)").arg(t.xmlName, t.nameSpace));
        return;
    case TypeKind::Class:
        if (value.kind() != K::Object || value.object()->type().ref() != t.ref())
            refuse(QStringLiteral("object of %1 (%2)").arg(t.xmlName, t.nameSpace));
        return;
    }
}

// ---------------------------------------------------------------- objects

RemotableObject::RemotableObject(const TypeEntry& type, const Registry& registry)
    : m_type(&type),
      m_registry(&registry),
      m_values(std::size_t(type.properties.size())),
      m_specified(std::size_t(type.properties.size()), false)
{
    if (type.kind != TypeKind::Class)
        throw SoapError(QStringLiteral("'%1' (%2) is not a class type").arg(type.xmlName, type.nameSpace));
}

RemotableObject::RemotableObject(const RemotableObject& other) = default;

std::unique_ptr<RemotableObject> RemotableObject::create(const QString& nameSpace, const QString& xmlName,
                                                         const Registry& registry)
{
    const TypeEntry* t = registry.type(nameSpace, xmlName);
    if (!t)
        throw SoapError(QStringLiteral("No remotable class '%1' in namespace '%2'").arg(xmlName, nameSpace));
    return std::make_unique<RemotableObject>(*t, registry);
}

int RemotableObject::indexOf(const QString& property) const
{
    const int i = m_type->propertyIndex(property);
    if (i < 0)
        throw SoapError(
            QStringLiteral("Type %1 (%2) has no property '%3'").arg(m_type->xmlName, m_type->nameSpace, property));
    return i;
}

void RemotableObject::set(const QString& property, Value value)
{
    set(indexOf(property), std::move(value));
}

void RemotableObject::set(int index, Value value)
{
    if (index < 0 || index >= m_type->properties.size())
        throw SoapError(QStringLiteral("Type %1 has no property number %2").arg(m_type->xmlName).arg(index));
    const PropertyInfo& p = m_type->properties[index];
    const QString context = m_type->xmlName + QLatin1Char('.') + p.name;
    if (value.isNil() && !p.isNillable())
        throw SoapError(QStringLiteral("%1 is not nillable").arg(context));
    checkValueFitsType(value, p.type, *m_registry, context);
    m_values[std::size_t(index)] = std::move(value);
    m_specified[std::size_t(index)] = true;
}

const Value& RemotableObject::get(const QString& property) const
{
    return m_values[std::size_t(indexOf(property))];
}

bool RemotableObject::isSpecified(const QString& property) const
{
    return isSpecified(indexOf(property));
}

bool RemotableObject::isSpecified(int index) const
{
    const PropertyInfo& p = m_type->properties.at(index);
    return !p.isOptional() || m_specified[std::size_t(index)];
}

bool operator==(const RemotableObject& a, const RemotableObject& b)
{
    if (a.m_type->ref() != b.m_type->ref())
        return false;
    for (std::size_t i = 0; i < a.m_values.size(); ++i) {
        if (a.isSpecified(int(i)) != b.isSpecified(int(i)))
            return false;
        if (a.isSpecified(int(i)) && !(a.m_values[i] == b.m_values[i]))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- arrays

RemotableArray::RemotableArray(const TypeEntry& type, const Registry& registry) : m_type(&type), m_registry(&registry)
{
    if (type.kind != TypeKind::Array || type.isByteStream())
        throw SoapError(QStringLiteral("'%1' (%2) is not an array of elements").arg(type.xmlName, type.nameSpace));
}

std::unique_ptr<RemotableArray> RemotableArray::create(const QString& nameSpace, const QString& xmlName,
                                                       const Registry& registry)
{
    const TypeEntry* t = registry.type(nameSpace, xmlName);
    if (!t)
        throw SoapError(QStringLiteral("No array type '%1' in namespace '%2'").arg(xmlName, nameSpace));
    return std::make_unique<RemotableArray>(*t, registry);
}

void RemotableArray::append(Value item)
{
    const QString context = QStringLiteral("%1 item %2").arg(m_type->xmlName).arg(m_items.size());
    if (item.isNil() && !isReferenceType(m_type->itemType, *m_registry))
        throw SoapError(QStringLiteral("%1: items of %2 cannot be nil").arg(context, m_type->itemType.display()));
    checkValueFitsType(item, m_type->itemType, *m_registry, context);
    m_items.push_back(std::move(item));
}

bool operator==(const RemotableArray& a, const RemotableArray& b)
{
    return a.m_type->ref() == b.m_type->ref() && a.m_items == b.m_items;
}

} // namespace vargo::soap
