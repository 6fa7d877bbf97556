#include "vargo/soap/value.h"

#include <QRegularExpression>

#include "vargo/soap/soaperror.h"

namespace vargo::soap {

Value::Value() = default;
Value::~Value() = default;

Value::Value(const Value& o)
    : kind_(o.kind_)
    , scalar_(o.scalar_)
    , obj_(o.obj_ ? std::make_unique<RemotableObject>(*o.obj_) : nullptr)
    , arr_(o.arr_ ? std::make_unique<RemotableArray>(*o.arr_) : nullptr)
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
        r.kind_ = kind;
        r.scalar_ = std::move(v);
        return r;
    }
    static void setObject(Value& r, std::unique_ptr<RemotableObject> o)
    {
        r.kind_ = o ? Value::Kind::Object : Value::Kind::Nil;
        r.obj_ = std::move(o);
    }
    static void setArray(Value& r, std::unique_ptr<RemotableArray> a)
    {
        r.kind_ = a ? Value::Kind::Array : Value::Kind::Nil;
        r.arr_ = std::move(a);
    }
};

namespace {

Value make(Value::Kind kind, QVariant v)
{
    return ValueAccess::make(kind, std::move(v));
}

} // namespace

Value Value::string(const QString& text) { return make(Kind::String, text); }
Value Value::integer(qint32 v) { return make(Kind::Int, qint64(v)); }
Value Value::int64(qint64 v) { return make(Kind::Long, v); }
Value Value::real(double v) { return make(Kind::Double, v); }
Value Value::boolean(bool v) { return make(Kind::Boolean, v); }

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

Value Value::bytes(const QByteArray& data) { return make(Kind::Bytes, data); }

QString Value::toString() const { return scalar_.toString(); }
qint64 Value::toInteger() const { return scalar_.toLongLong(); }
double Value::toDouble() const { return scalar_.toDouble(); }
bool Value::toBool() const { return scalar_.toBool(); }
QDateTime Value::toDateTime() const { return scalar_.toDateTime(); }
QByteArray Value::toBytes() const { return scalar_.toByteArray(); }

QString Value::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Nil: return QStringLiteral("nil");
    case Kind::String: return QStringLiteral("text");
    case Kind::Int: return QStringLiteral("int");
    case Kind::Long: return QStringLiteral("long");
    case Kind::Double: return QStringLiteral("double");
    case Kind::Boolean: return QStringLiteral("Boolean");
    case Kind::Decimal: return QStringLiteral("decimal");
    case Kind::DateTime: return QStringLiteral("dateTime");
    case Kind::Enum: return QStringLiteral("enumeration member");
    case Kind::Object: return QStringLiteral("object");
    case Kind::Array: return QStringLiteral("array");
    case Kind::Bytes: return QStringLiteral("bytes");
    }
    return QString();
}

bool operator==(const Value& a, const Value& b)
{
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case Value::Kind::Nil: return true;
    case Value::Kind::Object: return *a.obj_ == *b.obj_;
    case Value::Kind::Array: return *a.arr_ == *b.arr_;
    default: return a.scalar_ == b.scalar_;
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
        throw SoapError(QStringLiteral("%1: a %2 value cannot be stored as %3")
                            .arg(context, Value::kindName(value.kind()), expected));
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
    : type_(&type)
    , registry_(&registry)
    , values_(std::size_t(type.properties.size()))
    , specified_(std::size_t(type.properties.size()), false)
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
    const int i = type_->propertyIndex(property);
    if (i < 0)
        throw SoapError(QStringLiteral("Type %1 (%2) has no property '%3'").arg(type_->xmlName, type_->nameSpace, property));
    return i;
}

void RemotableObject::set(const QString& property, Value value)
{
    set(indexOf(property), std::move(value));
}

void RemotableObject::set(int index, Value value)
{
    if (index < 0 || index >= type_->properties.size())
        throw SoapError(QStringLiteral("Type %1 has no property number %2").arg(type_->xmlName).arg(index));
    const PropertyInfo& p = type_->properties[index];
    const QString context = type_->xmlName + QLatin1Char('.') + p.name;
    if (value.isNil() && !p.isNillable())
        throw SoapError(QStringLiteral("%1 is not nillable").arg(context));
    checkValueFitsType(value, p.type, *registry_, context);
    values_[std::size_t(index)] = std::move(value);
    specified_[std::size_t(index)] = true;
}

const Value& RemotableObject::get(const QString& property) const
{
    return values_[std::size_t(indexOf(property))];
}

bool RemotableObject::isSpecified(const QString& property) const
{
    return isSpecified(indexOf(property));
}

bool RemotableObject::isSpecified(int index) const
{
    const PropertyInfo& p = type_->properties.at(index);
    return !p.isOptional() || specified_[std::size_t(index)];
}

bool operator==(const RemotableObject& a, const RemotableObject& b)
{
    if (a.type_->ref() != b.type_->ref())
        return false;
    for (std::size_t i = 0; i < a.values_.size(); ++i) {
        if (a.isSpecified(int(i)) != b.isSpecified(int(i)))
            return false;
        if (a.isSpecified(int(i)) && !(a.values_[i] == b.values_[i]))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- arrays

RemotableArray::RemotableArray(const TypeEntry& type, const Registry& registry)
    : type_(&type)
    , registry_(&registry)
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
    const QString context = QStringLiteral("%1 item %2").arg(type_->xmlName).arg(items_.size());
    if (item.isNil() && !isReferenceType(type_->itemType, *registry_))
        throw SoapError(QStringLiteral("%1: items of %2 cannot be nil").arg(context, type_->itemType.display()));
    checkValueFitsType(item, type_->itemType, *registry_, context);
    items_.push_back(std::move(item));
}

bool operator==(const RemotableArray& a, const RemotableArray& b)
{
    return a.type_->ref() == b.type_->ref() && a.items_ == b.items_;
}

} // namespace vargo::soap
