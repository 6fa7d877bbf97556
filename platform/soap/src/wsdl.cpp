#include "vargo/soap/wsdl.h"

#include <QMap>
#include <QSet>
#include <QXmlStreamWriter>

#include "vargo/soap/namespaces.h"
#include "vargo/soap/soaperror.h"
#include "vargo/soap/value.h"

namespace vargo::soap {

namespace {

class WsdlWriter {
public:
    WsdlWriter(const InterfaceEntry& iface, const Registry& registry)
        : m_iface(iface), m_registry(registry), m_document(iface.invokeOption == InvokeOption::DocumentLiteral)
    {
    }

    QByteArray run();

private:
    void collect(const TypeRef& ref, const QString& context);
    QString prefixOf(const QString& ns);
    QString qname(const TypeRef& ref) { return prefixOf(ref.nameSpace) + QLatin1Char(':') + ref.name; }
    void startSchema(const QString& ns, const QSet<QString>& referenced);
    void writeTypeSchema(const QString& ns);
    void writeWrapperSchema();
    void writeLocalElement(const QString& name, const TypeRef& type, bool optional, bool nillable, bool unbounded = false);
    void writeMessages();
    void writePortType();
    void writeBinding();
    QString messageName(const MethodInfo& m, bool input) const;
    QString wireName(const MethodInfo& m) const;

    const InterfaceEntry& m_iface;
    const Registry& m_registry;
    const bool m_document;
    QByteArray m_out;
    QXmlStreamWriter m_w{&m_out};
    QList<const TypeEntry*> m_types; // reached types, registry order
    QSet<QString> m_reached;
    QStringList m_namespaces; // type namespaces, first-reached order
    QMap<QString, QString> m_prefixes;
};

QString WsdlWriter::prefixOf(const QString& ns)
{
    if (ns == xmlns::Xsd)
        return QStringLiteral("xs");
    if (ns == m_iface.targetNamespace)
        return QStringLiteral("tns");
    auto it = m_prefixes.constFind(ns);
    if (it != m_prefixes.constEnd())
        return *it;
    const QString p = QStringLiteral("q%1").arg(m_prefixes.size() + 1);
    m_prefixes.insert(ns, p);
    return p;
}

void WsdlWriter::collect(const TypeRef& ref, const QString& context)
{
    if (ref.isEmpty() || ref.isBuiltIn())
        return;
    const QString key = ref.nameSpace + QLatin1Char('\n') + ref.name;
    if (m_reached.contains(key))
        return;
    m_reached.insert(key);
    const TypeEntry& t = m_registry.requireType(ref, context);
    m_types << &t;
    if (!m_namespaces.contains(t.nameSpace))
        m_namespaces << t.nameSpace;
    for (const PropertyInfo& p : t.properties)
        collect(p.type, t.xmlName + QLatin1Char('.') + p.name);
    if (t.kind == TypeKind::Array)
        collect(t.itemType, t.xmlName);
}

QString WsdlWriter::wireName(const MethodInfo& m) const
{
    const OperationEntry* op = m_registry.operation(m_iface.name, m.name);
    return op && !op->externalName.isEmpty() ? op->externalName : m.name;
}

QString WsdlWriter::messageName(const MethodInfo& m, bool input) const
{
    if (m_document)
        return QStringLiteral("%1_%2_%3")
            .arg(m_iface.name, wireName(m), input ? QLatin1String("InputMessage") : QLatin1String("OutputMessage"));
    return wireName(m) + (input ? QLatin1String("Request") : QLatin1String("Response"));
}

void WsdlWriter::startSchema(const QString& ns, const QSet<QString>& referenced)
{
    m_w.writeStartElement(xmlns::Xsd, QStringLiteral("schema"));
    // Each schema declares every prefix it uses, so it stands alone when
    // taken out of the WSDL document.
    m_w.writeNamespace(xmlns::Xsd, QStringLiteral("xs"));
    m_w.writeNamespace(ns, prefixOf(ns));
    QStringList sorted(referenced.cbegin(), referenced.cend());
    sorted.sort();
    for (const QString& r : sorted)
        if (r != ns && r != xmlns::Xsd)
            m_w.writeNamespace(r, prefixOf(r));
    m_w.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    m_w.writeAttribute(QStringLiteral("targetNamespace"), ns);
    for (const QString& r : sorted) {
        if (r == ns || r == xmlns::Xsd)
            continue;
        m_w.writeEmptyElement(xmlns::Xsd, QStringLiteral("import"));
        m_w.writeAttribute(QStringLiteral("namespace"), r);
    }
}

void WsdlWriter::writeLocalElement(const QString& name, const TypeRef& type, bool optional, bool nillable, bool unbounded)
{
    m_w.writeEmptyElement(xmlns::Xsd, QStringLiteral("element"));
    if (optional)
        m_w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    if (unbounded)
        m_w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    m_w.writeAttribute(QStringLiteral("name"), name);
    if (nillable)
        m_w.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
    m_w.writeAttribute(QStringLiteral("type"), qname(type));
}

void WsdlWriter::writeTypeSchema(const QString& ns)
{
    QSet<QString> referenced;
    for (const TypeEntry* t : m_types) {
        if (t->nameSpace != ns)
            continue;
        for (const PropertyInfo& p : t->properties)
            referenced.insert(p.type.nameSpace);
        if (t->kind == TypeKind::Array && !t->isByteStream())
            referenced.insert(t->itemType.nameSpace);
    }
    startSchema(ns, referenced);
    const QString tns = prefixOf(ns);
    for (const TypeEntry* t : m_types) {
        if (t->nameSpace != ns)
            continue;
        bool nillableElement = true;
        switch (t->kind) {
        case TypeKind::Class:
            m_w.writeStartElement(xmlns::Xsd, QStringLiteral("complexType"));
            m_w.writeAttribute(QStringLiteral("name"), t->xmlName);
            m_w.writeStartElement(xmlns::Xsd, QStringLiteral("sequence"));
            for (const PropertyInfo& p : t->properties)
                writeLocalElement(p.name, p.type, p.isOptional(), p.isNillable());
            m_w.writeEndElement();
            m_w.writeEndElement();
            break;
        case TypeKind::Array:
            if (t->isByteStream()) {
                nillableElement = false;
                m_w.writeStartElement(xmlns::Xsd, QStringLiteral("simpleType"));
                m_w.writeAttribute(QStringLiteral("name"), t->xmlName);
                m_w.writeEmptyElement(xmlns::Xsd, QStringLiteral("restriction"));
                m_w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:base64Binary"));
                m_w.writeEndElement();
                break;
            }
            m_w.writeStartElement(xmlns::Xsd, QStringLiteral("complexType"));
            m_w.writeAttribute(QStringLiteral("name"), t->xmlName);
            m_w.writeStartElement(xmlns::Xsd, QStringLiteral("sequence"));
            // The item element is named after the item type; the registered
            // ArrayItemName options of the contracts agree with it.
            writeLocalElement(t->itemType.name, t->itemType, true, isReferenceType(t->itemType, m_registry), true);
            m_w.writeEndElement();
            m_w.writeEndElement();
            break;
        case TypeKind::Enumeration:
            nillableElement = false;
            m_w.writeStartElement(xmlns::Xsd, QStringLiteral("simpleType"));
            m_w.writeAttribute(QStringLiteral("name"), t->xmlName);
            m_w.writeStartElement(xmlns::Xsd, QStringLiteral("restriction"));
            m_w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:string"));
            for (const QString& m : t->enumMembers) {
                m_w.writeEmptyElement(xmlns::Xsd, QStringLiteral("enumeration"));
                m_w.writeAttribute(QStringLiteral("value"), m);
            }
            m_w.writeEndElement();
            m_w.writeEndElement();
            break;
        }
        // The global element of the same name (the element class).
        m_w.writeEmptyElement(xmlns::Xsd, QStringLiteral("element"));
        m_w.writeAttribute(QStringLiteral("name"), t->xmlName);
        if (nillableElement)
            m_w.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
        m_w.writeAttribute(QStringLiteral("type"), tns + QLatin1Char(':') + t->xmlName);
    }
    m_w.writeEndElement();
}

void WsdlWriter::writeWrapperSchema()
{
    QSet<QString> referenced;
    for (const MethodInfo& m : m_iface.methods) {
        for (const MethodParam& p : m.params)
            referenced.insert(p.type.nameSpace);
        if (!m.result.isEmpty())
            referenced.insert(m.result.nameSpace);
    }
    startSchema(m_iface.targetNamespace, referenced);
    for (const MethodInfo& m : m_iface.methods) {
        m_w.writeStartElement(xmlns::Xsd, QStringLiteral("element"));
        m_w.writeAttribute(QStringLiteral("name"), wireName(m));
        m_w.writeStartElement(xmlns::Xsd, QStringLiteral("complexType"));
        m_w.writeStartElement(xmlns::Xsd, QStringLiteral("sequence"));
        for (const MethodParam& p : m.params) {
            const ParameterEntry* e = m_registry.parameter(m_iface.name, m.name, p.name);
            const bool nillable = e ? bool(e->flags & Nillable) : false;
            writeLocalElement(e && !e->externalName.isEmpty() ? e->externalName : p.name, p.type, true, nillable);
        }
        m_w.writeEndElement();
        m_w.writeEndElement();
        m_w.writeEndElement();

        const OperationEntry* op = m_registry.operation(m_iface.name, m.name);
        m_w.writeStartElement(xmlns::Xsd, QStringLiteral("element"));
        m_w.writeAttribute(QStringLiteral("name"), wireName(m) + QLatin1String("Response"));
        m_w.writeStartElement(xmlns::Xsd, QStringLiteral("complexType"));
        m_w.writeStartElement(xmlns::Xsd, QStringLiteral("sequence"));
        if (!m.result.isEmpty()) {
            const QString rn = op && !op->returnName.isEmpty() ? op->returnName : m.name + QLatin1String("Result");
            const int flags = op ? op->returnFlags : (Optional | Nillable);
            writeLocalElement(rn, m.result, flags & Optional, flags & Nillable);
        }
        m_w.writeEndElement();
        m_w.writeEndElement();
        m_w.writeEndElement();
    }
    m_w.writeEndElement();
}

void WsdlWriter::writeMessages()
{
    for (const MethodInfo& m : m_iface.methods) {
        for (bool input : {true, false}) {
            m_w.writeStartElement(xmlns::Wsdl, QStringLiteral("message"));
            m_w.writeAttribute(QStringLiteral("name"), messageName(m, input));
            if (m_document) {
                m_w.writeEmptyElement(xmlns::Wsdl, QStringLiteral("part"));
                m_w.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
                m_w.writeAttribute(QStringLiteral("element"),
                                   QStringLiteral("tns:") + wireName(m) + (input ? QString() : QStringLiteral("Response")));
            } else if (input) {
                for (const MethodParam& p : m.params) {
                    m_w.writeEmptyElement(xmlns::Wsdl, QStringLiteral("part"));
                    m_w.writeAttribute(QStringLiteral("name"), p.name);
                    m_w.writeAttribute(QStringLiteral("type"), qname(p.type));
                }
            } else if (!m.result.isEmpty()) {
                m_w.writeEmptyElement(xmlns::Wsdl, QStringLiteral("part"));
                m_w.writeAttribute(QStringLiteral("name"), QStringLiteral("return"));
                m_w.writeAttribute(QStringLiteral("type"), qname(m.result));
            }
            m_w.writeEndElement();
        }
    }
}

void WsdlWriter::writePortType()
{
    m_w.writeStartElement(xmlns::Wsdl, QStringLiteral("portType"));
    m_w.writeAttribute(QStringLiteral("name"), m_iface.name);
    for (const MethodInfo& m : m_iface.methods) {
        m_w.writeStartElement(xmlns::Wsdl, QStringLiteral("operation"));
        m_w.writeAttribute(QStringLiteral("name"), wireName(m));
        if (!m_document) {
            QStringList order;
            for (const MethodParam& p : m.params)
                order << p.name;
            if (!order.isEmpty())
                m_w.writeAttribute(QStringLiteral("parameterOrder"), order.join(QLatin1Char(' ')));
        }
        for (bool input : {true, false}) {
            m_w.writeEmptyElement(xmlns::Wsdl, input ? QStringLiteral("input") : QStringLiteral("output"));
            m_w.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + messageName(m, input));
        }
        m_w.writeEndElement();
    }
    m_w.writeEndElement();
}

void WsdlWriter::writeBinding()
{
    m_w.writeStartElement(xmlns::Wsdl, QStringLiteral("binding"));
    m_w.writeAttribute(QStringLiteral("name"),
                       (m_document ? QStringLiteral("BasicHttpBinding_") : QString()) + m_iface.name
                           + (m_document ? QString() : QStringLiteral("Binding")));
    m_w.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + m_iface.name);
    m_w.writeEmptyElement(xmlns::WsdlSoap, QStringLiteral("binding"));
    m_w.writeAttribute(QStringLiteral("style"), m_document ? QStringLiteral("document") : QStringLiteral("rpc"));
    m_w.writeAttribute(QStringLiteral("transport"), QString(xmlns::SoapHttpTransport));
    for (const MethodInfo& m : m_iface.methods) {
        m_w.writeStartElement(xmlns::Wsdl, QStringLiteral("operation"));
        m_w.writeAttribute(QStringLiteral("name"), wireName(m));
        m_w.writeEmptyElement(xmlns::WsdlSoap, QStringLiteral("operation"));
        m_w.writeAttribute(QStringLiteral("soapAction"), m_iface.soapActionFor(wireName(m)));
        m_w.writeAttribute(QStringLiteral("style"), m_document ? QStringLiteral("document") : QStringLiteral("rpc"));
        for (bool input : {true, false}) {
            m_w.writeStartElement(xmlns::Wsdl, input ? QStringLiteral("input") : QStringLiteral("output"));
            m_w.writeEmptyElement(xmlns::WsdlSoap, QStringLiteral("body"));
            if (m_document) {
                m_w.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
            } else {
                m_w.writeAttribute(QStringLiteral("use"), QStringLiteral("encoded"));
                m_w.writeAttribute(QStringLiteral("namespace"), m_iface.targetNamespace);
                m_w.writeAttribute(QStringLiteral("encodingStyle"), QString(xmlns::SoapEncoding));
            }
            m_w.writeEndElement();
        }
        m_w.writeEndElement();
    }
    m_w.writeEndElement();
}

QByteArray WsdlWriter::run()
{
    for (const MethodInfo& m : m_iface.methods) {
        for (const MethodParam& p : m.params)
            collect(p.type, m_iface.name + QLatin1Char('.') + m.name + QLatin1Char('.') + p.name);
        collect(m.result, m_iface.name + QLatin1Char('.') + m.name);
    }
    // Registry order keeps the document stable from run to run.
    const QList<const TypeEntry*> all = m_registry.types();
    QList<const TypeEntry*> ordered;
    for (const TypeEntry* t : all)
        if (m_types.contains(t))
            ordered << t;
    m_types = ordered;
    m_namespaces.clear();
    for (const TypeEntry* t : m_types)
        if (!m_namespaces.contains(t->nameSpace))
            m_namespaces << t->nameSpace;

    m_w.setAutoFormatting(true);
    m_w.setAutoFormattingIndent(1);
    m_w.writeStartDocument();
    m_w.writeNamespace(xmlns::Wsdl, QStringLiteral("wsdl"));
    m_w.writeNamespace(xmlns::WsdlSoap, QStringLiteral("soap"));
    m_w.writeNamespace(xmlns::Xsd, QStringLiteral("xs"));
    m_w.writeNamespace(m_iface.targetNamespace, QStringLiteral("tns"));
    m_w.writeStartElement(xmlns::Wsdl, QStringLiteral("definitions"));
    m_w.writeAttribute(QStringLiteral("name"), m_iface.name);
    m_w.writeAttribute(QStringLiteral("targetNamespace"), m_iface.targetNamespace);
    if (m_document || !m_types.isEmpty()) {
        m_w.writeStartElement(xmlns::Wsdl, QStringLiteral("types"));
        if (m_document)
            writeWrapperSchema();
        for (const QString& ns : m_namespaces)
            writeTypeSchema(ns);
        m_w.writeEndElement();
    }
    writeMessages();
    writePortType();
    writeBinding();
    m_w.writeEndElement();
    m_w.writeEndDocument();
    return m_out;
}

} // namespace

QByteArray generateWsdl(const QString& interfaceName, const Registry& registry)
{
    const InterfaceEntry* iface = registry.interface(interfaceName);
    if (!iface)
        throw SoapError(QStringLiteral("Cannot generate WSDL: interface '%1' is not registered").arg(interfaceName));
    return WsdlWriter(*iface, registry).run();
}

} // namespace vargo::soap
