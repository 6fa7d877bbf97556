#include "vargo/wscontracts/wscontracts.h"

#include <QList>
#include <QUuid>

#include "catalogue_tables_p.h"
#include "vargo/soap/registry.h"
#include "vargo/soap/soaperror.h"

namespace vargo::wscontracts {

namespace {

using soap::ElementFlag;
using soap::Registry;

// The interface entries. The four transport-management endpoints share the
// default temporary namespace and the document style; the endorsement port
// keeps the framework defaults (RPC) and registers no operation entries.
struct InterfaceHeader {
    const char* name;
    const char* unit;
    const char* guid;
    bool document;
};

constexpr InterfaceHeader kInterfaces[] = {
    {"ATMWebSvrPortType", "ATMWebSvr", "{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}", false},
    {"ICTe", "WSCTe", "{34419398-8DEB-8BCA-3692-08ABF2F5E622}", true},
    {"IMDFe", "WSMDFe", "{5C66A51F-2581-396D-29FE-2EF0CA825275}", true},
    {"INFe", "WSNFe", "{962A44B6-80C1-3A54-84D7-09A893F36BCC}", true},
    {"ICargas", "WSCargas", "{84AE44A1-D31A-3469-0250-07F89224BC94}", true},
};

const char* const kSimpleNames[] = {
    soap::builtin::String,   soap::builtin::Int,     soap::builtin::Long,
    soap::builtin::Double,   soap::builtin::Boolean, soap::builtin::Decimal,
    soap::builtin::DateTime, soap::builtin::AnyType, soap::builtin::UnsignedByte,
};

// Namespace URIs and type names of the tables, made once per registration run.
class Catalogue {
public:
    Catalogue()
    {
        m_uris.reserve(qsizetype(data::kNamespaceCount));
        for (std::size_t i = 0; i < data::kNamespaceCount; ++i) {
            const data::NamespaceTable& ns = data::kNamespaces[i];
            switch (ns.role) {
            case data::NamespaceRole::DataContract:
                m_uris << dataContractNamespace(QString::fromLatin1(ns.path));
                break;
            case data::NamespaceRole::SerializationArrays:
                m_uris << QString(SerializationArraysNamespace);
                break;
            case data::NamespaceRole::MessageStream:
                m_uris << QString(MessageStreamNamespace);
                break;
            }
        }
        for (const char* s : kSimpleNames)
            m_simple << soap::TypeRef::xsd(QString::fromLatin1(s));
    }

    const data::TypeDef& def(data::TypeRef r) const
    {
        return data::kNamespaces[std::size_t(r.ns)].types[std::size_t(r.index)];
    }

    soap::TypeRef ref(data::TypeRef r) const
    {
        if (r.ns < 0)
            return m_simple.at(r.index);
        return {m_uris.at(r.ns), QString::fromUtf8(def(r).xmlName)};
    }

    const QString& uri(int ns) const { return m_uris.at(ns); }

    soap::TypeEntry entry(data::TypeRef r) const
    {
        const data::NamespaceTable& ns = data::kNamespaces[std::size_t(r.ns)];
        const data::TypeDef& t = def(r);
        soap::TypeEntry e;
        e.nameSpace = m_uris.at(r.ns);
        e.xmlName = QString::fromUtf8(t.xmlName);
        e.className = QString::fromUtf8(t.className);
        switch (t.kind) {
        case data::TypeKind::Class:
            e.kind = soap::TypeKind::Class;
            e.elementClassName = QString::fromUtf8(t.elementClassName);
            e.properties.reserve(t.count);
            for (std::size_t i = t.first; i < std::size_t(t.first) + t.count; ++i) {
                const data::MemberDef& m = ns.members[i];
                // The item name arrives with the property option, as the
                // framework's property registry does it.
                e.properties.append({QString::fromUtf8(m.name), ref(m.type), m.flags, QString()});
            }
            break;
        case data::TypeKind::Enumeration:
            e.kind = soap::TypeKind::Enumeration;
            e.enumMembers.reserve(t.count);
            for (std::size_t i = t.first; i < std::size_t(t.first) + t.count; ++i)
                e.enumMembers << QString::fromUtf8(ns.enumMembers[i]);
            break;
        case data::TypeKind::Array:
            e.kind = soap::TypeKind::Array;
            e.itemType = ref(t.itemType);
            break;
        }
        return e;
    }

private:
    QStringList m_uris;
    QList<soap::TypeRef> m_simple;
};

const data::ContractSetTable& contractSet(const char* interfaceName)
{
    for (std::size_t i = 0; i < data::kContractSetCount; ++i)
        if (qstrcmp(data::kContractSets[i].interfaceName, interfaceName) == 0)
            return data::kContractSets[i];
    throw soap::SoapError(QStringLiteral("No contract tables for interface '%1'").arg(QLatin1String(interfaceName)));
}

QList<soap::MethodInfo> methodsOf(const data::ContractSetTable& set, const Catalogue& cat)
{
    QList<soap::MethodInfo> methods;
    methods.reserve(qsizetype(set.operationCount));
    for (std::size_t i = 0; i < set.operationCount; ++i) {
        const data::OperationDef& op = set.operations[i];
        soap::MethodInfo m;
        m.name = QString::fromLatin1(op.name);
        for (std::size_t p = 0; p < op.paramCount; ++p)
            m.params.append({QString::fromLatin1(op.params[p].name), cat.ref(op.params[p].type)});
        m.result = cat.ref(op.result);
        methods << m;
    }
    return methods;
}

void registerInterface(Registry& registry, const InterfaceHeader& h, const Catalogue& cat)
{
    const data::ContractSetTable& set = contractSet(h.name);
    const QString name = QString::fromLatin1(h.name);
    soap::InterfaceEntry e;
    e.name = name;
    e.guid = QUuid::fromString(QLatin1String(h.guid));
    e.targetNamespace = h.document ? QString(DefaultTempNamespace) : QString(AtmNamespace);
    e.encoding = h.document ? QStringLiteral("utf-8") : QStringLiteral("ISO-8859-1");
    e.methods = methodsOf(set, cat);
    registry.registerInterface(e);
    registry.setDefaultSoapAction(name,
                                  h.document ? DefaultTempNamespace + name + QLatin1String("/%operationName%")
                                             : AtmNamespace + QLatin1String("#%operationName%"));
    if (!h.document)
        return; // the endorsement port uses the framework defaults throughout
    registry.setInvokeOption(name, soap::InvokeOption::DocumentLiteral);

    const QString resultNamespace = dataContractNamespace(QStringLiteral("SGT.WebService"));
    for (std::size_t i = 0; i < set.operationCount; ++i) {
        const data::OperationDef& op = set.operations[i];
        const QString opName = QString::fromLatin1(op.name);
        const QString returnName = opName + QLatin1String("Result");
        registry.registerOperation({name, opName, QString(), returnName, soap::Optional | soap::Nillable});
        for (std::size_t p = 0; p < op.paramCount; ++p) {
            const data::ParamDef& pd = op.params[p];
            soap::ParameterEntry pe{name,      opName,       QString::fromLatin1(pd.name), QString(), QString(),
                                    QString(), soap::NoFlags};
            if (pd.type.ns < 0) {
                const auto simple = data::SimpleType(pd.type.index);
                if (simple == data::SimpleType::String)
                    pe.flags = soap::Nillable;
                else if (pd.nillableValue)
                    pe.flags = soap::Nillable; // value parameter declared nillable
                else
                    continue; // integers, decimals, dates and Booleans get no entry
            } else {
                const data::TypeDef& t = cat.def(pd.type);
                pe.nameSpace = cat.uri(pd.type.ns);
                switch (t.kind) {
                case data::TypeKind::Class:
                    pe.flags = soap::Nillable;
                    break;
                case data::TypeKind::Enumeration:
                    break;
                case data::TypeKind::Array:
                    if (t.itemType.ns < 0 && data::SimpleType(t.itemType.index) == data::SimpleType::Byte)
                        break; // a raw byte stream: no flags, no item name
                    pe.flags = soap::Nillable;
                    pe.arrayItemName = cat.ref(t.itemType).name;
                    break;
                }
            }
            registry.registerParameter(pe);
        }
        registry.registerParameter({name, opName, returnName, QString(), resultNamespace, QString(), soap::Nillable});
    }

    const QString unit = QString::fromLatin1(h.unit);
    for (std::size_t i = 0; i < set.typeCount; ++i) {
        const data::TypeRef r = set.types[i];
        soap::TypeEntry e = cat.entry(r);
        registry.registerType(e, unit);
        const data::TypeDef& t = cat.def(r);
        if (t.kind != data::TypeKind::Class)
            continue;
        const data::MemberDef* members = data::kNamespaces[std::size_t(r.ns)].members + t.first;
        for (std::size_t m = 0; m < t.count; ++m)
            if (members[m].itemName)
                registry.registerPropertyOption(
                    {e.nameSpace, e.className, QString::fromUtf8(members[m].name), QString::fromUtf8(members[m].itemName)});
    }
}

void registerUnit(Registry& registry, int index)
{
    const Catalogue cat;
    registerInterface(registry, kInterfaces[index], cat);
}

} // namespace

void RegisterATMWebSvr(Registry& registry)
{
    registerUnit(registry, 0);
}
void RegisterWSCTe(Registry& registry)
{
    registerUnit(registry, 1);
}
void RegisterWSMDFe(Registry& registry)
{
    registerUnit(registry, 2);
}
void RegisterWSNFe(Registry& registry)
{
    registerUnit(registry, 3);
}
void RegisterWSCargas(Registry& registry)
{
    registerUnit(registry, 4);
}

void RegisterWebServiceContracts(Registry& registry)
{
    // The units register in load order; a registry that already holds the
    // first unit's interface has been filled before.
    if (registry.interface(QString::fromLatin1(kInterfaces[0].name)))
        return;
    const Catalogue cat;
    for (const InterfaceHeader& h : kInterfaces)
        registerInterface(registry, h, cat);
}

void RegisterWebServiceContracts()
{
    RegisterWebServiceContracts(Registry::instance());
}

} // namespace vargo::wscontracts
