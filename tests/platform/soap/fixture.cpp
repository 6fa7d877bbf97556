#include "fixture.h"

using namespace vargo::soap;

namespace soaptest {

std::unique_ptr<Registry> makeRegistry()
{
    auto r = std::make_unique<Registry>();
    const TypeRef color{NsA, QStringLiteral("Color")};
    const TypeRef innerRef{NsA, QStringLiteral("Inner")};
    const TypeRef arrInner{NsA, QStringLiteral("ArrayOfInner")};
    const TypeRef outer{NsA, QStringLiteral("Outer")};
    const TypeRef stream{NsMsg, QStringLiteral("StreamBody")};
    const TypeRef strings{NsArrays, QStringLiteral("ArrayOfstring")};

    TypeEntry e;
    e.kind = TypeKind::Enumeration;
    e.nameSpace = NsA;
    e.className = e.xmlName = QStringLiteral("Color");
    e.enumMembers = {QStringLiteral("Red"), QStringLiteral("Green")};
    r->registerType(e, QStringLiteral("unitA"));

    TypeEntry in;
    in.kind = TypeKind::Class;
    in.nameSpace = NsA;
    in.xmlName = QStringLiteral("Inner");
    in.className = QStringLiteral("Inner2");
    in.elementClassName = QStringLiteral("Inner");
    in.properties = {{QStringLiteral("Name"), TypeRef::xsd(QStringLiteral("string")), Optional | Nillable, {}},
                     {QStringLiteral("Count"), TypeRef::xsd(QStringLiteral("int")), Optional, {}},
                     {QStringLiteral("Tone"), color, Optional, {}}};
    r->registerType(in, QStringLiteral("unitA"));

    TypeEntry a;
    a.kind = TypeKind::Array;
    a.nameSpace = NsA;
    a.className = a.xmlName = QStringLiteral("ArrayOfInner");
    a.itemType = innerRef;
    r->registerType(a, QStringLiteral("unitA"));

    TypeEntry s;
    s.kind = TypeKind::Array;
    s.nameSpace = NsArrays;
    s.className = s.xmlName = QStringLiteral("ArrayOfstring");
    s.itemType = TypeRef::xsd(QStringLiteral("string"));
    r->registerType(s, QStringLiteral("unitA"));

    TypeEntry b;
    b.kind = TypeKind::Array;
    b.nameSpace = NsMsg;
    b.className = b.xmlName = QStringLiteral("StreamBody");
    b.itemType = TypeRef::xsd(QStringLiteral("unsignedByte"));
    r->registerType(b, QStringLiteral("unitA"));

    TypeEntry o;
    o.kind = TypeKind::Class;
    o.nameSpace = NsA;
    o.xmlName = QStringLiteral("Outer");
    o.className = QStringLiteral("Outer2");
    o.elementClassName = QStringLiteral("Outer");
    o.properties = {{QStringLiteral("Title"), TypeRef::xsd(QStringLiteral("string")), Optional | Nillable, {}},
                    {QStringLiteral("Child"), innerRef, Optional | Nillable, {}},
                    {QStringLiteral("Items"), arrInner, Optional | Nillable, {}},
                    {QStringLiteral("Required"), TypeRef::xsd(QStringLiteral("string")), Nillable, {}},
                    {QStringLiteral("Strict"), TypeRef::xsd(QStringLiteral("int")), NoFlags, {}},
                    {QStringLiteral("When"), TypeRef::xsd(QStringLiteral("dateTime")), Optional | Nillable, {}},
                    {QStringLiteral("Amount"), TypeRef::xsd(QStringLiteral("decimal")), Optional, {}}};
    r->registerType(o, QStringLiteral("unitA"));
    r->registerPropertyOption({NsA, QStringLiteral("Outer2"), QStringLiteral("Items"), QStringLiteral("Inner")});

    TypeEntry node;
    node.kind = TypeKind::Class;
    node.nameSpace = NsA;
    node.className = node.xmlName = QStringLiteral("Node");
    node.properties = {{QStringLiteral("Next"), TypeRef{NsA, QStringLiteral("Node")}, Optional | Nillable, {}}};
    r->registerType(node, QStringLiteral("unitA"));

    InterfaceEntry doc;
    doc.name = QStringLiteral("IDoc");
    doc.guid = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    doc.targetNamespace = NsDoc;
    doc.encoding = QStringLiteral("utf-8");
    doc.methods = {{QStringLiteral("Send"),
                    {{QStringLiteral("outer"), outer},
                     {QStringLiteral("color"), color},
                     {QStringLiteral("n"), TypeRef::xsd(QStringLiteral("int"))},
                     {QStringLiteral("body"), stream},
                     {QStringLiteral("tags"), strings}},
                    outer},
                   {QStringLiteral("Walk"), {}, TypeRef{NsA, QStringLiteral("Node")}}};
    r->registerInterface(doc);
    r->setDefaultSoapAction(QStringLiteral("IDoc"), NsDoc + QStringLiteral("IDoc/%operationName%"));
    r->setInvokeOption(QStringLiteral("IDoc"), InvokeOption::DocumentLiteral);
    r->registerOperation(
        {QStringLiteral("IDoc"), QStringLiteral("Send"), {}, QStringLiteral("SendResult"), Optional | Nillable});
    r->registerParameter({QStringLiteral("IDoc"), QStringLiteral("Send"), QStringLiteral("outer"), {}, NsA, {}, Nillable});
    r->registerParameter({QStringLiteral("IDoc"), QStringLiteral("Send"), QStringLiteral("color"), {}, NsA, {}, NoFlags});
    r->registerParameter({QStringLiteral("IDoc"), QStringLiteral("Send"), QStringLiteral("body"), {}, NsMsg, {}, NoFlags});
    r->registerParameter({QStringLiteral("IDoc"),
                          QStringLiteral("Send"),
                          QStringLiteral("tags"),
                          {},
                          NsArrays,
                          QStringLiteral("string"),
                          Nillable});
    r->registerParameter(
        {QStringLiteral("IDoc"), QStringLiteral("Send"), QStringLiteral("SendResult"), {}, NsA, {}, Nillable});

    InterfaceEntry rpc;
    rpc.name = QStringLiteral("IRpc");
    rpc.guid = QUuid::fromString(QStringLiteral("{AAAAAAAA-2222-3333-4444-555555555555}"));
    rpc.targetNamespace = NsRpc;
    rpc.encoding = QStringLiteral("ISO-8859-1");
    rpc.soapAction = NsRpc + QStringLiteral("#%operationName%");
    rpc.methods = {{QStringLiteral("echo"),
                    {{QStringLiteral("a"), TypeRef::xsd(QStringLiteral("string"))},
                     {QStringLiteral("b"), TypeRef::xsd(QStringLiteral("string"))}},
                    TypeRef::xsd(QStringLiteral("string"))}};
    r->registerInterface(rpc);
    return r;
}

Value inner(const Registry& r, const QString& name, int count)
{
    auto o = RemotableObject::create(NsA, QStringLiteral("Inner"), r);
    o->set(QStringLiteral("Name"), Value::string(name));
    o->set(QStringLiteral("Count"), Value::integer(count));
    return Value::object(std::move(o));
}

} // namespace soaptest
