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
        : iface_(iface)
        , registry_(registry)
        , document_(iface.invokeOption == InvokeOption::DocumentLiteral)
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
    void writeLocalElement(const QString& name, const TypeRef& type, bool optional, bool nillable,
                           bool unbounded = false);
    void writeMessages();
    void writePortType();
    void writeBinding();
    QString messageName(const MethodInfo& m, bool input) const;
    QString wireName(const MethodInfo& m) const;

    const InterfaceEntry& iface_;
    const Registry& registry_;
    const bool document_;
    QByteArray out_;
    QXmlStreamWriter w_{&out_};
    QList<const TypeEntry*> types_;          // reached types, registry order
    QSet<QString> reached_;
    QStringList namespaces_;                 // type namespaces, first-reached order
    QMap<QString, QString> prefixes_;
};

QString WsdlWriter::prefixOf(const QString& ns)
{
    if (ns == xmlns::Xsd)
        return QStringLiteral("xs");
    if (ns == iface_.targetNamespace)
        return QStringLiteral("tns");
    auto it = prefixes_.constFind(ns);
    if (it != prefixes_.constEnd())
        return *it;
    const QString p = QStringLiteral("q%1").arg(prefixes_.size() + 1);
    prefixes_.insert(ns, p);
    return p;
}

void WsdlWriter::collect(const TypeRef& ref, const QString& context)
{
    if (ref.isEmpty() || ref.isBuiltIn())
        return;
    const QString key = ref.nameSpace + QLatin1Char('\n') + ref.name;
    if (reached_.contains(key))
        return;
    reached_.insert(key);
    const TypeEntry& t = registry_.requireType(ref, context);
    types_ << &t;
    if (!namespaces_.contains(t.nameSpace))
        namespaces_ << t.nameSpace;
    for (const PropertyInfo& p : t.properties)
        collect(p.type, t.xmlName + QLatin1Char('.') + p.name);
    if (t.kind == TypeKind::Array)
        collect(t.itemType, t.xmlName);
}

QString WsdlWriter::wireName(const MethodInfo& m) const
{
    const OperationEntry* op = registry_.operation(iface_.name, m.name);
    return op && !op->externalName.isEmpty() ? op->externalName : m.name;
}

QString WsdlWriter::messageName(const MethodInfo& m, bool input) const
{
    if (document_)
        return QStringLiteral("%1_%2_%3").arg(iface_.name, wireName(m),
                                              input ? QLatin1String("InputMessage") : QLatin1String("OutputMessage"));
    return wireName(m) + (input ? QLatin1String("Request") : QLatin1String("Response"));
}

void WsdlWriter::startSchema(const QString& ns, const QSet<QString>& referenced)
{
    w_.writeStartElement(xmlns::Xsd, QStringLiteral("schema"));
    // Each schema declares every prefix it uses, so it stands alone when
    // taken out of the WSDL document.
    w_.writeNamespace(xmlns::Xsd, QStringLiteral("xs"));
    w_.writeNamespace(ns, prefixOf(ns));
    QStringList sorted(referenced.cbegin(), referenced.cend());
    sorted.sort();
    for (const QString& r : sorted)
        if (r != ns && r != xmlns::Xsd)
            w_.writeNamespace(r, prefixOf(r));
    w_.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    w_.writeAttribute(QStringLiteral("targetNamespace"), ns);
    for (const QString& r : sorted) {
        if (r == ns || r == xmlns::Xsd)
            continue;
        w_.writeEmptyElement(xmlns::Xsd, QStringLiteral("import"));
        w_.writeAttribute(QStringLiteral("namespace"), r);
    }
}

void WsdlWriter::writeLocalElement(const QString& name, const TypeRef& type, bool optional, bool nillable,
                                   bool unbounded)
{
    w_.writeEmptyElement(xmlns::Xsd, QStringLiteral("element"));
    if (optional)
        w_.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    if (unbounded)
        w_.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    w_.writeAttribute(QStringLiteral("name"), name);
    if (nillable)
        w_.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
    w_.writeAttribute(QStringLiteral("type"), qname(type));
}

void WsdlWriter::writeTypeSchema(const QString& ns)
{
    QSet<QString> referenced;
    for (const TypeEntry* t : types_) {
        if (t->nameSpace != ns)
            continue;
        for (const PropertyInfo& p : t->properties)
            referenced.insert(p.type.nameSpace);
        if (t->kind == TypeKind::Array && !t->isByteStream())
            referenced.insert(t->itemType.nameSpace);
    }
    startSchema(ns, referenced);
    const QString tns = prefixOf(ns);
    for (const TypeEntry* t : types_) {
        if (t->nameSpace != ns)
            continue;
        bool nillableElement = true;
        switch (t->kind) {
        case TypeKind::Class:
            w_.writeStartElement(xmlns::Xsd, QStringLiteral("complexType"));
            w_.writeAttribute(QStringLiteral("name"), t->xmlName);
            w_.writeStartElement(xmlns::Xsd, QStringLiteral("sequence"));
            for (const PropertyInfo& p : t->properties)
                writeLocalElement(p.name, p.type, p.isOptional(), p.isNillable());
            w_.writeEndElement();
            w_.writeEndElement();
            break;
        case TypeKind::Array:
            if (t->isByteStream()) {
                nillableElement = false;
                w_.writeStartElement(xmlns::Xsd, QStringLiteral("simpleType"));
                w_.writeAttribute(QStringLiteral("name"), t->xmlName);
                w_.writeEmptyElement(xmlns::Xsd, QStringLiteral("restriction"));
                w_.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:base64Binary"));
                w_.writeEndElement();
                break;
            }
            w_.writeStartElement(xmlns::Xsd, QStringLiteral("complexType"));
            w_.writeAttribute(QStringLiteral("name"), t->xmlName);
            w_.writeStartElement(xmlns::Xsd, QStringLiteral("sequence"));
            // The item element is named after the item type; the registered
            // ArrayItemName options of the contracts agree with it.
            writeLocalElement(t->itemType.name, t->itemType, true, isReferenceType(t->itemType, registry_), true);
            w_.writeEndElement();
            w_.writeEndElement();
            break;
        case TypeKind::Enumeration:
            nillableElement = false;
            w_.writeStartElement(xmlns::Xsd, QStringLiteral("simpleType"));
            w_.writeAttribute(QStringLiteral("name"), t->xmlName);
            w_.writeStartElement(xmlns::Xsd, QStringLiteral("restriction"));
            w_.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:string"));
            for (const QString& m : t->enumMembers) {
                w_.writeEmptyElement(xmlns::Xsd, QStringLiteral("enumeration"));
                w_.writeAttribute(QStringLiteral("value"), m);
            }
            w_.writeEndElement();
            w_.writeEndElement();
            break;
        }
        // The global element of the same name (the element class).
        w_.writeEmptyElement(xmlns::Xsd, QStringLiteral("element"));
        w_.writeAttribute(QStringLiteral("name"), t->xmlName);
        if (nillableElement)
            w_.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
        w_.writeAttribute(QStringLiteral("type"), tns + QLatin1Char(':') + t->xmlName);
    }
    w_.writeEndElement();
}

void WsdlWriter::writeWrapperSchema()
{
    QSet<QString> referenced;
    for (const MethodInfo& m : iface_.methods) {
        for (const MethodParam& p : m.params)
            referenced.insert(p.type.nameSpace);
        if (!m.result.isEmpty())
            referenced.insert(m.result.nameSpace);
    }
    startSchema(iface_.targetNamespace, referenced);
    for (const MethodInfo& m : iface_.methods) {
        w_.writeStartElement(xmlns::Xsd, QStringLiteral("element"));
        w_.writeAttribute(QStringLiteral("name"), wireName(m));
        w_.writeStartElement(xmlns::Xsd, QStringLiteral("complexType"));
        w_.writeStartElement(xmlns::Xsd, QStringLiteral("sequence"));
        for (const MethodParam& p : m.params) {
            const ParameterEntry* e = registry_.parameter(iface_.name, m.name, p.name);
            const bool nillable = e ? bool(e->flags & Nillable) : false;
            writeLocalElement(e && !e->externalName.isEmpty() ? e->externalName : p.name, p.type, true, nillable);
        }
        w_.writeEndElement();
        w_.writeEndElement();
        w_.writeEndElement();

        const OperationEntry* op = registry_.operation(iface_.name, m.name);
        w_.writeStartElement(xmlns::Xsd, QStringLiteral("element"));
        w_.writeAttribute(QStringLiteral("name"), wireName(m) + QLatin1String("Response"));
        w_.writeStartElement(xmlns::Xsd, QStringLiteral("complexType"));
        w_.writeStartElement(xmlns::Xsd, QStringLiteral("sequence"));
        if (!m.result.isEmpty()) {
            const QString rn = op && !op->returnName.isEmpty() ? op->returnName : m.name + QLatin1String("Result");
            const int flags = op ? op->returnFlags : (Optional | Nillable);
            writeLocalElement(rn, m.result, flags & Optional, flags & Nillable);
        }
        w_.writeEndElement();
        w_.writeEndElement();
        w_.writeEndElement();
    }
    w_.writeEndElement();
}

void WsdlWriter::writeMessages()
{
    for (const MethodInfo& m : iface_.methods) {
        for (bool input : {true, false}) {
            w_.writeStartElement(xmlns::Wsdl, QStringLiteral("message"));
            w_.writeAttribute(QStringLiteral("name"), messageName(m, input));
            if (document_) {
                w_.writeEmptyElement(xmlns::Wsdl, QStringLiteral("part"));
                w_.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
                w_.writeAttribute(QStringLiteral("element"),
                                  QStringLiteral("tns:") + wireName(m) + (input ? QString() : QStringLiteral("Response")));
            } else if (input) {
                for (const MethodParam& p : m.params) {
                    w_.writeEmptyElement(xmlns::Wsdl, QStringLiteral("part"));
                    w_.writeAttribute(QStringLiteral("name"), p.name);
                    w_.writeAttribute(QStringLiteral("type"), qname(p.type));
                }
            } else if (!m.result.isEmpty()) {
                w_.writeEmptyElement(xmlns::Wsdl, QStringLiteral("part"));
                w_.writeAttribute(QStringLiteral("name"), QStringLiteral("return"));
                w_.writeAttribute(QStringLiteral("type"), qname(m.result));
            }
            w_.writeEndElement();
        }
    }
}

void WsdlWriter::writePortType()
{
    w_.writeStartElement(xmlns::Wsdl, QStringLiteral("portType"));
    w_.writeAttribute(QStringLiteral("name"), iface_.name);
    for (const MethodInfo& m : iface_.methods) {
        w_.writeStartElement(xmlns::Wsdl, QStringLiteral("operation"));
        w_.writeAttribute(QStringLiteral("name"), wireName(m));
        if (!document_) {
            QStringList order;
            for (const MethodParam& p : m.params)
                order << p.name;
            if (!order.isEmpty())
                w_.writeAttribute(QStringLiteral("parameterOrder"), order.join(QLatin1Char(' ')));
        }
        for (bool input : {true, false}) {
            w_.writeEmptyElement(xmlns::Wsdl, input ? QStringLiteral("input") : QStringLiteral("output"));
            w_.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + messageName(m, input));
        }
        w_.writeEndElement();
    }
    w_.writeEndElement();
}

void WsdlWriter::writeBinding()
{
    w_.writeStartElement(xmlns::Wsdl, QStringLiteral("binding"));
    w_.writeAttribute(QStringLiteral("name"), (document_ ? QStringLiteral("BasicHttpBinding_") : QString()) + iface_.name
                                                  + (document_ ? QString() : QStringLiteral("Binding")));
    w_.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + iface_.name);
    w_.writeEmptyElement(xmlns::WsdlSoap, QStringLiteral("binding"));
    w_.writeAttribute(QStringLiteral("style"), document_ ? QStringLiteral("document") : QStringLiteral("rpc"));
    w_.writeAttribute(QStringLiteral("transport"), QString(xmlns::SoapHttpTransport));
    for (const MethodInfo& m : iface_.methods) {
        w_.writeStartElement(xmlns::Wsdl, QStringLiteral("operation"));
        w_.writeAttribute(QStringLiteral("name"), wireName(m));
        w_.writeEmptyElement(xmlns::WsdlSoap, QStringLiteral("operation"));
        w_.writeAttribute(QStringLiteral("soapAction"), iface_.soapActionFor(wireName(m)));
        w_.writeAttribute(QStringLiteral("style"), document_ ? QStringLiteral("document") : QStringLiteral("rpc"));
        for (bool input : {true, false}) {
            w_.writeStartElement(xmlns::Wsdl, input ? QStringLiteral("input") : QStringLiteral("output"));
            w_.writeEmptyElement(xmlns::WsdlSoap, QStringLiteral("body"));
            if (document_) {
                w_.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
            } else {
                w_.writeAttribute(QStringLiteral("use"), QStringLiteral("encoded"));
                w_.writeAttribute(QStringLiteral("namespace"), iface_.targetNamespace);
                w_.writeAttribute(QStringLiteral("encodingStyle"), QString(xmlns::SoapEncoding));
            }
            w_.writeEndElement();
        }
        w_.writeEndElement();
    }
    w_.writeEndElement();
}

QByteArray WsdlWriter::run()
{
    for (const MethodInfo& m : iface_.methods) {
        for (const MethodParam& p : m.params)
            collect(p.type, iface_.name + QLatin1Char('.') + m.name + QLatin1Char('.') + p.name);
        collect(m.result, iface_.name + QLatin1Char('.') + m.name);
    }
    // Registry order keeps the document stable from run to run.
    const QList<const TypeEntry*> all = registry_.types();
    QList<const TypeEntry*> ordered;
    for (const TypeEntry* t : all)
        if (types_.contains(t))
            ordered << t;
    types_ = ordered;
    namespaces_.clear();
    for (const TypeEntry* t : types_)
        if (!namespaces_.contains(t->nameSpace))
            namespaces_ << t->nameSpace;

    w_.setAutoFormatting(true);
    w_.setAutoFormattingIndent(1);
    w_.writeStartDocument();
    w_.writeNamespace(xmlns::Wsdl, QStringLiteral("wsdl"));
    w_.writeNamespace(xmlns::WsdlSoap, QStringLiteral("soap"));
    w_.writeNamespace(xmlns::Xsd, QStringLiteral("xs"));
    w_.writeNamespace(iface_.targetNamespace, QStringLiteral("tns"));
    w_.writeStartElement(xmlns::Wsdl, QStringLiteral("definitions"));
    w_.writeAttribute(QStringLiteral("name"), iface_.name);
    w_.writeAttribute(QStringLiteral("targetNamespace"), iface_.targetNamespace);
    if (document_ || !types_.isEmpty()) {
        w_.writeStartElement(xmlns::Wsdl, QStringLiteral("types"));
        if (document_)
            writeWrapperSchema();
        for (const QString& ns : namespaces_)
            writeTypeSchema(ns);
        w_.writeEndElement();
    }
    writeMessages();
    writePortType();
    writeBinding();
    w_.writeEndElement();
    w_.writeEndDocument();
    return out_;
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
