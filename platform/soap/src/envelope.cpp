#include "vargo/soap/envelope.h"

#include <QStringEncoder>

#include "vargo/soap/namespaces.h"
#include "vargo/soap/soaperror.h"
#include "xmlcodec_p.h"

namespace vargo::soap {

namespace {

using detail::nextTag;
using detail::where;

struct Call {
    const InterfaceEntry* iface;
    const MethodInfo* method;
    const OperationEntry* op; // may be null: framework defaults
    bool document;
    QString path;
};

Call resolve(const QString& interfaceName, const QString& operation, const Registry& registry)
{
    const InterfaceEntry* iface = registry.interface(interfaceName);
    if (!iface)
        throw SoapError(QStringLiteral("Interface '%1' is not registered").arg(interfaceName));
    const MethodInfo* m = iface->method(operation);
    if (!m)
        throw SoapError(QStringLiteral("Interface '%1' has no operation '%2'").arg(interfaceName, operation));
    return {iface, m, registry.operation(interfaceName, operation), iface->invokeOption == InvokeOption::DocumentLiteral,
            interfaceName + QLatin1Char('.') + operation};
}

QString wireName(const Call& c)
{
    return c.op && !c.op->externalName.isEmpty() ? c.op->externalName : c.method->name;
}

QString returnName(const Call& c)
{
    if (c.op && !c.op->returnName.isEmpty())
        return c.op->returnName;
    return c.document ? c.method->name + QLatin1String("Result") : QStringLiteral("return");
}

bool returnNillable(const Call& c, const Registry& registry)
{
    if (c.op)
        return c.op->returnFlags & Nillable;
    return isReferenceType(c.method->result, registry);
}

struct ParamWire {
    QString name;
    bool nillable;
    QString itemName;
};

ParamWire paramWire(const Call& c, const MethodParam& p, const Registry& registry)
{
    // Parameters without an entry take the framework defaults: the declared
    // name, and nil only for types passed by reference.
    const ParameterEntry* e = registry.parameter(c.iface->name, c.method->name, p.name);
    if (!e)
        return {p.name, isReferenceType(p.type, registry), QString()};
    return {e->externalName.isEmpty() ? p.name : e->externalName, bool(e->flags & Nillable), e->arrayItemName};
}

QByteArray encode(const Call& c, const QString& body)
{
    const QString enc = c.iface->encoding.isEmpty() ? QStringLiteral("utf-8") : c.iface->encoding;
    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(enc);
    if (enc.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
        return (decl + body).toUtf8();
    if (enc.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) == 0) {
        // Characters outside Latin-1 can only sit in text and attribute
        // values here, so they travel as character references.
        QByteArray out = decl.toLatin1();
        out.reserve(out.size() + body.size());
        for (const QChar *p = body.constData(), *e = p + body.size(); p != e; ++p) {
            char32_t cp = p->unicode();
            if (p->isHighSurrogate() && p + 1 != e && (p + 1)->isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(*p, *(p + 1));
                ++p;
            }
            if (cp < 0x100)
                out += char(cp);
            else
                out += "&#x" + QByteArray::number(uint(cp), 16) + ';';
        }
        return out;
    }
    throw SoapError(QStringLiteral("%1: unsupported message encoding '%2'").arg(c.path, enc));
}

void startEnvelope(QXmlStreamWriter& w)
{
    w.writeNamespace(xmlns::SoapEnvelope, QStringLiteral("soap"));
    w.writeNamespace(xmlns::Xsi, QStringLiteral("xsi"));
    w.writeNamespace(xmlns::Xsd, QStringLiteral("xsd"));
    w.writeStartElement(xmlns::SoapEnvelope, QStringLiteral("Envelope"));
    w.writeStartElement(xmlns::SoapEnvelope, QStringLiteral("Body"));
}

// Starts the operation element. Document style makes the target namespace
// the default one, so the qualified parameters need no prefix; RPC parts are
// unqualified, so the operation element gets a prefix instead.
detail::WriteScope startWrapper(QXmlStreamWriter& w, const Call& c, const QString& name, int* counter)
{
    detail::WriteScope scope(counter);
    if (c.document) {
        w.writeDefaultNamespace(c.iface->targetNamespace);
    } else {
        w.writeNamespace(c.iface->targetNamespace, QStringLiteral("ns1"));
    }
    scope.markDeclared(c.iface->targetNamespace);
    w.writeStartElement(c.iface->targetNamespace, name);
    if (!c.document)
        w.writeAttribute(xmlns::SoapEnvelope, QStringLiteral("encodingStyle"), QString(xmlns::SoapEncoding));
    return scope;
}

// Positions the reader on the body's first element; throws SoapFault for a fault.
void openBody(QXmlStreamReader& r, const Call& c)
{
    const QString path = c.path;
    if (nextTag(r, path) != QXmlStreamReader::StartElement || r.name() != QLatin1String("Envelope")
        || r.namespaceUri() != xmlns::SoapEnvelope)
        throw SoapError(QStringLiteral("%1: not a SOAP 1.1 envelope").arg(where(r, path)));
    for (;;) {
        if (nextTag(r, path) != QXmlStreamReader::StartElement)
            throw SoapError(QStringLiteral("%1: envelope has no body").arg(where(r, path)));
        if (r.namespaceUri() == xmlns::SoapEnvelope && r.name() == QLatin1String("Header")) {
            r.skipCurrentElement();
            continue;
        }
        if (r.namespaceUri() == xmlns::SoapEnvelope && r.name() == QLatin1String("Body"))
            break;
        throw SoapError(QStringLiteral("%1: unexpected element '%2' in envelope").arg(where(r, path), r.name().toString()));
    }
    if (nextTag(r, path) != QXmlStreamReader::StartElement)
        throw SoapError(QStringLiteral("%1: empty SOAP body").arg(where(r, path)));
    if (r.namespaceUri() == xmlns::SoapEnvelope && r.name() == QLatin1String("Fault")) {
        QString code, text;
        while (nextTag(r, path) == QXmlStreamReader::StartElement) {
            const QString n = r.name().toString();
            if (n == QLatin1String("faultcode"))
                code = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            else if (n == QLatin1String("faultstring"))
                text = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            else
                r.skipCurrentElement();
        }
        throw SoapFault(code, text);
    }
}

void expectWrapper(QXmlStreamReader& r, const Call& c, const QString& name)
{
    if (r.name() != name || r.namespaceUri() != c.iface->targetNamespace)
        throw SoapError(
            QStringLiteral("%1: expected body element {%2}%3, found {%4}%5")
                .arg(where(r, c.path), c.iface->targetNamespace, name, r.namespaceUri().toString(), r.name().toString()));
}

QString childNamespace(const Call& c)
{
    return c.document ? c.iface->targetNamespace : QString();
}

} // namespace

QByteArray serializeRequest(const QString& interfaceName, const QString& operation, const QList<Value>& arguments,
                            const Registry& registry)
{
    const Call c = resolve(interfaceName, operation, registry);
    if (arguments.size() != c.method->params.size())
        throw SoapError(QStringLiteral("%1 takes %2 arguments, %3 given")
                            .arg(c.path)
                            .arg(c.method->params.size())
                            .arg(arguments.size()));
    QString body;
    QXmlStreamWriter w(&body);
    startEnvelope(w);
    int counter = 0;
    const detail::WriteScope scope = startWrapper(w, c, wireName(c), &counter);
    const detail::WriteOptions options{!c.document};
    for (int i = 0; i < arguments.size(); ++i) {
        const MethodParam& p = c.method->params[i];
        const ParamWire pw = paramWire(c, p, registry);
        try {
            detail::writeElement(w, childNamespace(c), pw.name, p.type, arguments[i], pw.nillable, pw.itemName, registry,
                                 options, scope);
        } catch (const SoapError& e) {
            throw SoapError(QStringLiteral("%1, parameter '%2': %3").arg(c.path, p.name, e.message()));
        }
    }
    w.writeEndDocument();
    return encode(c, body);
}

QList<Value> deserializeRequest(const QString& interfaceName, const QString& operation, const QByteArray& xml,
                                const Registry& registry)
{
    const Call c = resolve(interfaceName, operation, registry);
    QXmlStreamReader r(xml);
    openBody(r, c);
    expectWrapper(r, c, wireName(c));
    QList<Value> args(c.method->params.size());
    QList<bool> seen(c.method->params.size(), false);
    int cursor = 0;
    while (nextTag(r, c.path) == QXmlStreamReader::StartElement) {
        int idx = -1;
        for (int i = cursor; i < c.method->params.size() && idx < 0; ++i)
            if (paramWire(c, c.method->params[i], registry).name == r.name())
                idx = i;
        if (idx < 0)
            throw SoapError(
                QStringLiteral("%1: unexpected or out-of-order parameter '%2'").arg(where(r, c.path), r.name().toString()));
        if (r.namespaceUri() != childNamespace(c))
            throw SoapError(QStringLiteral("%1: parameter '%2' must be in namespace '%3'")
                                .arg(where(r, c.path), r.name().toString(), childNamespace(c)));
        const MethodParam& p = c.method->params[idx];
        const ParamWire pw = paramWire(c, p, registry);
        args[idx] = detail::readElement(r, p.type, pw.nillable, pw.itemName, registry, c.path + QLatin1Char('/') + pw.name);
        seen[idx] = true;
        cursor = idx + 1;
    }
    // Absent parameters take their type's default (value types) or nil.
    for (int i = 0; i < args.size(); ++i)
        if (!seen[i])
            args[i] = detail::defaultValue(c.method->params[i].type, registry);
    return args;
}

QByteArray serializeResponse(const QString& interfaceName, const QString& operation, const Value& result,
                             const Registry& registry)
{
    const Call c = resolve(interfaceName, operation, registry);
    QString body;
    QXmlStreamWriter w(&body);
    startEnvelope(w);
    int counter = 0;
    const detail::WriteScope scope = startWrapper(w, c, wireName(c) + QLatin1String("Response"), &counter);
    const ParameterEntry* e = registry.parameter(c.iface->name, c.method->name, returnName(c));
    try {
        detail::writeElement(w, childNamespace(c), returnName(c), c.method->result, result, returnNillable(c, registry),
                             e ? e->arrayItemName : QString(), registry, detail::WriteOptions{!c.document}, scope);
    } catch (const SoapError& ex) {
        throw SoapError(QStringLiteral("%1, result: %2").arg(c.path, ex.message()));
    }
    w.writeEndDocument();
    return encode(c, body);
}

Value deserializeResponse(const QString& interfaceName, const QString& operation, const QByteArray& xml,
                          const Registry& registry)
{
    const Call c = resolve(interfaceName, operation, registry);
    QXmlStreamReader r(xml);
    openBody(r, c);
    expectWrapper(r, c, wireName(c) + QLatin1String("Response"));
    if (nextTag(r, c.path) != QXmlStreamReader::StartElement)
        return returnNillable(c, registry) ? Value() : detail::defaultValue(c.method->result, registry);
    // RPC answers name their single part freely; document answers must use
    // the registered return element.
    if (c.document && (r.name() != returnName(c) || r.namespaceUri() != childNamespace(c)))
        throw SoapError(QStringLiteral("%1: expected result element '%2', found '%3'")
                            .arg(where(r, c.path), returnName(c), r.name().toString()));
    const ParameterEntry* e = registry.parameter(c.iface->name, c.method->name, returnName(c));
    Value v = detail::readElement(r, c.method->result, returnNillable(c, registry), e ? e->arrayItemName : QString(),
                                  registry, c.path + QLatin1Char('/') + returnName(c));
    if (nextTag(r, c.path) != QXmlStreamReader::EndElement)
        throw SoapError(
            QStringLiteral("%1: unexpected element '%2' after the result").arg(where(r, c.path), r.name().toString()));
    return v;
}

QString soapActionFor(const QString& interfaceName, const QString& operation, const Registry& registry)
{
    const Call c = resolve(interfaceName, operation, registry);
    return c.iface->soapActionFor(wireName(c));
}

} // namespace vargo::soap
