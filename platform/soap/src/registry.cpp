#include "vargo/soap/registry.h"

#include <deque>

#include <QHash>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

#include "vargo/soap/namespaces.h"
#include "vargo/soap/soaperror.h"

namespace vargo::soap {

namespace {

QString key2(const QString& a, const QString& b)
{
    return a + QLatin1Char('\n') + b;
}

QString key3(const QString& a, const QString& b, const QString& c)
{
    return a + QLatin1Char('\n') + b + QLatin1Char('\n') + c;
}

} // namespace

TypeRef TypeRef::xsd(const QString& name)
{
    return {QString(xmlns::Xsd), name};
}

bool TypeRef::isBuiltIn() const
{
    return nameSpace == xmlns::Xsd;
}

QString TypeRef::display() const
{
    return QLatin1Char('{') + nameSpace + QLatin1Char('}') + name;
}

int MethodInfo::paramIndex(const QString& paramName) const
{
    for (int i = 0; i < params.size(); ++i)
        if (params[i].name == paramName)
            return i;
    return -1;
}

const MethodInfo* InterfaceEntry::method(const QString& methodName) const
{
    for (const MethodInfo& m : methods)
        if (m.name == methodName)
            return &m;
    return nullptr;
}

QString InterfaceEntry::soapActionFor(const QString& operation) const
{
    QString action = soapAction;
    return action.replace(QLatin1String("%operationName%"), operation);
}

int TypeEntry::propertyIndex(const QString& propertyName) const
{
    for (int i = 0; i < properties.size(); ++i)
        if (properties[i].name == propertyName)
            return i;
    return -1;
}

bool TypeEntry::isByteStream() const
{
    return kind == TypeKind::Array && itemType == TypeRef::xsd(QString::fromLatin1(builtin::UnsignedByte));
}

bool TypeEntry::sameDefinition(const TypeEntry& o) const
{
    // Array item names arrive later through property options; compare the
    // declared shape only.
    if (kind != o.kind || nameSpace != o.nameSpace || xmlName != o.xmlName || className != o.className
        || elementClassName != o.elementClassName || enumMembers != o.enumMembers || itemType != o.itemType
        || properties.size() != o.properties.size())
        return false;
    for (int i = 0; i < properties.size(); ++i) {
        const PropertyInfo& a = properties[i];
        const PropertyInfo& b = o.properties[i];
        if (a.name != b.name || a.type != b.type || a.flags != b.flags)
            return false;
    }
    return true;
}

// Entries live in deques so that the pointers handed out stay valid while
// later entries are added.
struct Registry::Data {
    mutable QReadWriteLock lock;
    std::deque<InterfaceEntry> interfaces;
    QHash<QString, std::size_t> interfaceIndex;
    std::deque<OperationEntry> operations;
    QHash<QString, std::size_t> operationIndex; // "iface\nop"
    std::deque<ParameterEntry> parameters;
    QHash<QString, std::size_t> parameterIndex; // "iface\nop\nname"
    std::deque<TypeEntry> types;
    QHash<QString, std::size_t> typeIndex; // "ns\nname"
    QHash<QString, std::size_t> classIndex;
    QList<PropertyOption> options;

    InterfaceEntry* mutableInterface(const QString& name);
};

Registry::Registry() : d(std::make_unique<Data>())
{
}

Registry::~Registry() = default;

Registry& Registry::instance()
{
    // The process-wide registry; filled while the extension library loads.
    static Registry registry;
    return registry;
}

InterfaceEntry* Registry::Data::mutableInterface(const QString& name)
{
    auto it = interfaceIndex.constFind(name);
    if (it == interfaceIndex.constEnd())
        throw SoapError(QStringLiteral("Interface '%1' is not registered").arg(name));
    return &interfaces[*it];
}

void Registry::registerInterface(const InterfaceEntry& entry)
{
    if (entry.name.isEmpty())
        throw SoapError(QStringLiteral("Cannot register an interface without a name"));
    QWriteLocker locker(&d->lock);
    if (d->interfaceIndex.contains(entry.name))
        throw SoapError(QStringLiteral("Interface '%1' is already registered").arg(entry.name));
    if (!entry.guid.isNull()) {
        for (const InterfaceEntry& e : d->interfaces)
            if (e.guid == entry.guid)
                throw SoapError(QStringLiteral("Interface '%1': GUID %2 is already registered for '%3'")
                                    .arg(entry.name, entry.guid.toString(QUuid::WithBraces).toUpper(), e.name));
    }
    QStringList seen;
    for (const MethodInfo& m : entry.methods) {
        if (seen.contains(m.name))
            throw SoapError(QStringLiteral("Interface '%1' declares operation '%2' twice").arg(entry.name, m.name));
        seen << m.name;
    }
    d->interfaceIndex.insert(entry.name, d->interfaces.size());
    d->interfaces.push_back(entry);
}

void Registry::setDefaultSoapAction(const QString& interfaceName, const QString& action)
{
    QWriteLocker locker(&d->lock);
    d->mutableInterface(interfaceName)->soapAction = action;
}

void Registry::setInvokeOption(const QString& interfaceName, InvokeOption option)
{
    QWriteLocker locker(&d->lock);
    d->mutableInterface(interfaceName)->invokeOption = option;
}

void Registry::registerOperation(const OperationEntry& entry)
{
    QWriteLocker locker(&d->lock);
    const InterfaceEntry* iface = d->mutableInterface(entry.interfaceName);
    if (!iface->method(entry.name))
        throw SoapError(QStringLiteral("Interface '%1' declares no operation '%2'").arg(entry.interfaceName, entry.name));
    const QString key = key2(entry.interfaceName, entry.name);
    if (d->operationIndex.contains(key))
        throw SoapError(QStringLiteral("Operation '%1.%2' is already registered").arg(entry.interfaceName, entry.name));
    d->operationIndex.insert(key, d->operations.size());
    d->operations.push_back(entry);
}

void Registry::registerParameter(const ParameterEntry& entry)
{
    QWriteLocker locker(&d->lock);
    const InterfaceEntry* iface = d->mutableInterface(entry.interfaceName);
    const auto op = d->operationIndex.constFind(key2(entry.interfaceName, entry.operationName));
    if (op == d->operationIndex.constEnd())
        throw SoapError(QStringLiteral("Parameter '%1': operation '%2.%3' is not registered")
                            .arg(entry.name, entry.interfaceName, entry.operationName));
    const MethodInfo* m = iface->method(entry.operationName);
    if (m->paramIndex(entry.name) < 0 && d->operations[*op].returnName != entry.name)
        throw SoapError(QStringLiteral("Operation '%1.%2' has no parameter or return element '%3'")
                            .arg(entry.interfaceName, entry.operationName, entry.name));
    const QString key = key3(entry.interfaceName, entry.operationName, entry.name);
    if (d->parameterIndex.contains(key))
        throw SoapError(QStringLiteral("Parameter '%1' of '%2.%3' is already registered")
                            .arg(entry.name, entry.interfaceName, entry.operationName));
    d->parameterIndex.insert(key, d->parameters.size());
    d->parameters.push_back(entry);
}

const InterfaceEntry* Registry::interface(const QString& name) const
{
    QReadLocker locker(&d->lock);
    auto it = d->interfaceIndex.constFind(name);
    return it == d->interfaceIndex.constEnd() ? nullptr : &d->interfaces[*it];
}

const InterfaceEntry* Registry::interfaceByGuid(const QUuid& guid) const
{
    QReadLocker locker(&d->lock);
    for (const InterfaceEntry& e : d->interfaces)
        if (!guid.isNull() && e.guid == guid)
            return &e;
    return nullptr;
}

QStringList Registry::interfaceNames() const
{
    QReadLocker locker(&d->lock);
    QStringList names;
    for (const InterfaceEntry& e : d->interfaces)
        names << e.name;
    return names;
}

QList<OperationEntry> Registry::operations(const QString& interfaceName) const
{
    QReadLocker locker(&d->lock);
    QList<OperationEntry> result;
    for (const OperationEntry& e : d->operations)
        if (e.interfaceName == interfaceName)
            result << e;
    return result;
}

const OperationEntry* Registry::operation(const QString& interfaceName, const QString& op) const
{
    QReadLocker locker(&d->lock);
    auto it = d->operationIndex.constFind(key2(interfaceName, op));
    return it == d->operationIndex.constEnd() ? nullptr : &d->operations[*it];
}

QList<ParameterEntry> Registry::parameters(const QString& interfaceName, const QString& op) const
{
    QReadLocker locker(&d->lock);
    QList<ParameterEntry> result;
    for (const ParameterEntry& e : d->parameters)
        if (e.interfaceName == interfaceName && e.operationName == op)
            result << e;
    return result;
}

const ParameterEntry* Registry::parameter(const QString& interfaceName, const QString& op, const QString& name) const
{
    QReadLocker locker(&d->lock);
    auto it = d->parameterIndex.constFind(key3(interfaceName, op, name));
    return it == d->parameterIndex.constEnd() ? nullptr : &d->parameters[*it];
}

void Registry::registerType(const TypeEntry& entry, const QString& unit)
{
    if (entry.xmlName.isEmpty() || entry.className.isEmpty())
        throw SoapError(
            QStringLiteral("Cannot register a type without class and XML name (namespace '%1')").arg(entry.nameSpace));
    QWriteLocker locker(&d->lock);
    const QString key = key2(entry.nameSpace, entry.xmlName);
    auto it = d->typeIndex.constFind(key);
    if (it != d->typeIndex.constEnd()) {
        TypeEntry& existing = d->types[*it];
        if (!existing.sameDefinition(entry))
            throw SoapError(QStringLiteral("Type '%1' in namespace '%2' registered by '%3' differs from the one "
                                           "registered by '%4'")
                                .arg(entry.xmlName, entry.nameSpace, unit, existing.registeredBy.join(QLatin1String(", "))));
        if (!existing.registeredBy.contains(unit))
            existing.registeredBy << unit;
        return;
    }
    if (d->classIndex.contains(entry.className))
        throw SoapError(QStringLiteral("Class name '%1' (type '%2' in '%3') is already used by another type")
                            .arg(entry.className, entry.xmlName, entry.nameSpace));
    if (entry.kind == TypeKind::Class && !entry.elementClassName.isEmpty() && entry.elementClassName != entry.className
        && d->classIndex.contains(entry.elementClassName))
        throw SoapError(QStringLiteral("Class name '%1' (element of type '%2' in '%3') is already used")
                            .arg(entry.elementClassName, entry.xmlName, entry.nameSpace));
    for (int i = 0; i < entry.properties.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (entry.properties[i].name == entry.properties[j].name)
                throw SoapError(QStringLiteral("Type '%1' in '%2' declares property '%3' twice")
                                    .arg(entry.xmlName, entry.nameSpace, entry.properties[i].name));
    if (entry.kind == TypeKind::Array && entry.itemType.isEmpty())
        throw SoapError(QStringLiteral("Array type '%1' in '%2' has no item type").arg(entry.xmlName, entry.nameSpace));
    const std::size_t index = d->types.size();
    d->types.push_back(entry);
    TypeEntry& stored = d->types.back();
    stored.registeredBy = QStringList{unit};
    d->typeIndex.insert(key, index);
    d->classIndex.insert(entry.className, index);
    if (entry.kind == TypeKind::Class && !entry.elementClassName.isEmpty())
        d->classIndex.insert(entry.elementClassName, index);
}

void Registry::registerPropertyOption(const PropertyOption& option)
{
    QWriteLocker locker(&d->lock);
    auto it = d->classIndex.constFind(option.className);
    if (it == d->classIndex.constEnd() || d->types[*it].nameSpace != option.nameSpace)
        throw SoapError(QStringLiteral("Property option for '%1.%2': class not registered in '%3'")
                            .arg(option.className, option.property, option.nameSpace));
    TypeEntry& t = d->types[*it];
    const int p = t.propertyIndex(option.property);
    if (p < 0)
        throw SoapError(QStringLiteral("Property option: type '%1' has no property '%2'").arg(t.xmlName, option.property));
    PropertyInfo& prop = t.properties[p];
    if (!prop.arrayItemName.isEmpty()) {
        if (prop.arrayItemName == option.arrayItemName)
            return; // the same option from another contract set
        throw SoapError(QStringLiteral("Property '%1.%2' already has array item name '%3', not '%4'")
                            .arg(t.xmlName, option.property, prop.arrayItemName, option.arrayItemName));
    }
    prop.arrayItemName = option.arrayItemName;
    d->options << option;
}

const TypeEntry* Registry::type(const QString& nameSpace, const QString& xmlName) const
{
    QReadLocker locker(&d->lock);
    auto it = d->typeIndex.constFind(key2(nameSpace, xmlName));
    return it == d->typeIndex.constEnd() ? nullptr : &d->types[*it];
}

const TypeEntry* Registry::typeByClassName(const QString& className) const
{
    QReadLocker locker(&d->lock);
    auto it = d->classIndex.constFind(className);
    return it == d->classIndex.constEnd() ? nullptr : &d->types[*it];
}

QList<const TypeEntry*> Registry::types() const
{
    QReadLocker locker(&d->lock);
    QList<const TypeEntry*> result;
    result.reserve(qsizetype(d->types.size()));
    for (const TypeEntry& t : d->types)
        result << &t;
    return result;
}

QList<const TypeEntry*> Registry::typesInNamespace(const QString& nameSpace) const
{
    QReadLocker locker(&d->lock);
    QList<const TypeEntry*> result;
    for (const TypeEntry& t : d->types)
        if (t.nameSpace == nameSpace)
            result << &t;
    return result;
}

QList<PropertyOption> Registry::propertyOptions() const
{
    QReadLocker locker(&d->lock);
    return d->options;
}

namespace {

bool knownBuiltIn(const QString& name)
{
    static const char* const names[]
        = {builtin::String,  builtin::Int,      builtin::Long,    builtin::Double,      builtin::Boolean,
           builtin::Decimal, builtin::DateTime, builtin::AnyType, builtin::UnsignedByte};
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

} // namespace

QStringList Registry::unresolvedReferences() const
{
    QReadLocker locker(&d->lock);
    QStringList problems;
    auto check = [&](const TypeRef& ref, const QString& where) {
        if (ref.isBuiltIn() ? !knownBuiltIn(ref.name) : !d->typeIndex.contains(key2(ref.nameSpace, ref.name)))
            problems << QStringLiteral("%1 refers to unknown type %2").arg(where, ref.display());
    };
    for (const TypeEntry& t : d->types) {
        for (const PropertyInfo& p : t.properties)
            check(p.type, t.xmlName + QLatin1Char('.') + p.name);
        if (t.kind == TypeKind::Array)
            check(t.itemType, t.xmlName + QLatin1String(" items"));
    }
    for (const InterfaceEntry& i : d->interfaces)
        for (const MethodInfo& m : i.methods) {
            for (const MethodParam& p : m.params)
                check(p.type, i.name + QLatin1Char('.') + m.name + QLatin1Char('.') + p.name);
            if (!m.result.isEmpty())
                check(m.result, i.name + QLatin1Char('.') + m.name + QLatin1String(" result"));
        }
    return problems;
}

const TypeEntry& Registry::requireType(const TypeRef& ref, const QString& context) const
{
    const TypeEntry* t = type(ref);
    if (!t)
        throw SoapError(QStringLiteral("%1: type %2 is not registered").arg(context, ref.display()));
    return *t;
}

} // namespace vargo::soap
