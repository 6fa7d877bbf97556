#include <functional>

#include <gtest/gtest.h>

#include <QDomDocument>

#include "fixture.h"
#include "vargo/soap/envelope.h"
#include "vargo/soap/namespaces.h"
#include "vargo/soap/soaperror.h"

using namespace vargo::soap;
using namespace soaptest;

namespace {

QList<Value> sendArguments(const Registry& r)
{
    auto items = RemotableArray::create(NsA, QStringLiteral("ArrayOfInner"), r);
    items->append(inner(r, QStringLiteral("a<b>&c"), 1));
    items->append(Value());
    auto outer = RemotableObject::create(NsA, QStringLiteral("Outer"), r);
    outer->set(QStringLiteral("Title"), Value::string(QStringLiteral("Ção")));
    outer->set(QStringLiteral("Items"), Value::array(std::move(items)));
    outer->set(QStringLiteral("Required"), Value::string(QStringLiteral("req")));
    outer->set(QStringLiteral("Strict"), Value::integer(-5));
    outer->set(QStringLiteral("When"), Value::dateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9), Qt::UTC)));
    auto tags = RemotableArray::create(NsArrays, QStringLiteral("ArrayOfstring"), r);
    tags->append(Value::string(QStringLiteral("t1")));
    tags->append(Value::string(QString()));
    return {Value::object(std::move(outer)), Value::enumMember(QStringLiteral("Green")), Value::integer(42),
            Value::bytes(QByteArray("\x00\x01raw\xff", 6)), Value::array(std::move(tags))};
}

QDomDocument parse(const QByteArray& xml)
{
    QDomDocument doc;
    QString error;
    EXPECT_TRUE(doc.setContent(xml, true, &error)) << error.toStdString();
    return doc;
}

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const SoapError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

QByteArray envelope(const QString& body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>")
            + body + QStringLiteral("</s:Body></s:Envelope>"))
        .toUtf8();
}

} // namespace

TEST(SoapEnvelope, DocumentRequestPutsEachElementInItsContractNamespace)
{
    auto r = makeRegistry();
    const QByteArray xml = serializeRequest(QStringLiteral("IDoc"), QStringLiteral("Send"), sendArguments(*r), *r);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    const QDomDocument doc = parse(xml);
    const QDomElement body = doc.documentElement().firstChildElement();
    EXPECT_EQ(body.namespaceURI(), QString(xmlns::SoapEnvelope));
    const QDomElement wrapper = body.firstChildElement();
    EXPECT_EQ(wrapper.localName(), QStringLiteral("Send"));
    EXPECT_EQ(wrapper.namespaceURI(), NsDoc);

    QStringList params;
    for (QDomElement p = wrapper.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
        params << p.namespaceURI() + p.localName();
    EXPECT_EQ(params, (QStringList{NsDoc + "outer", NsDoc + "color", NsDoc + "n", NsDoc + "body", NsDoc + "tags"}));

    const QDomElement outer = wrapper.firstChildElement();
    const QDomElement items = outer.firstChildElement(QStringLiteral("Items"));
    EXPECT_EQ(items.namespaceURI(), NsA);
    const QDomElement item = items.firstChildElement();
    EXPECT_EQ(item.localName(), QStringLiteral("Inner"));
    EXPECT_EQ(item.namespaceURI(), NsA);
    EXPECT_EQ(item.firstChildElement(QStringLiteral("Name")).text(), QStringLiteral("a<b>&c"));
    EXPECT_EQ(item.nextSiblingElement().attributeNS(QString(xmlns::Xsi), QStringLiteral("nil")), QStringLiteral("true"));
    EXPECT_EQ(outer.firstChildElement(QStringLiteral("When")).text(), QStringLiteral("2024-02-29T13:05:09Z"));

    // Enumeration by member name; byte stream as raw base64 content, no items.
    EXPECT_EQ(wrapper.firstChildElement(QStringLiteral("color")).text(), QStringLiteral("Green"));
    const QDomElement stream = wrapper.firstChildElement(QStringLiteral("body"));
    EXPECT_TRUE(stream.firstChildElement().isNull());
    EXPECT_EQ(QByteArray::fromBase64(stream.text().toLatin1()), QByteArray("\x00\x01raw\xff", 6));
    const QDomElement tag = wrapper.firstChildElement(QStringLiteral("tags")).firstChildElement();
    EXPECT_EQ(tag.localName(), QStringLiteral("string"));
    EXPECT_EQ(tag.namespaceURI(), NsArrays);

    EXPECT_EQ(soapActionFor(QStringLiteral("IDoc"), QStringLiteral("Send"), *r), NsDoc + QStringLiteral("IDoc/Send"));
}

TEST(SoapEnvelope, RequestAndResponseReadBackToEqualValues)
{
    auto r = makeRegistry();
    const QList<Value> args = sendArguments(*r);
    const QByteArray xml = serializeRequest(QStringLiteral("IDoc"), QStringLiteral("Send"), args, *r);
    const QList<Value> back = deserializeRequest(QStringLiteral("IDoc"), QStringLiteral("Send"), xml, *r);
    ASSERT_EQ(back.size(), args.size());
    for (int i = 0; i < args.size(); ++i)
        EXPECT_TRUE(back[i] == args[i]) << "argument " << i;
    EXPECT_EQ(serializeRequest(QStringLiteral("IDoc"), QStringLiteral("Send"), back, *r), xml);

    const QByteArray answer = serializeResponse(QStringLiteral("IDoc"), QStringLiteral("Send"), args[0], *r);
    EXPECT_TRUE(answer.contains("SendResponse"));
    EXPECT_TRUE(answer.contains("SendResult"));
    EXPECT_TRUE(deserializeResponse(QStringLiteral("IDoc"), QStringLiteral("Send"), answer, *r) == args[0]);

    const QByteArray nilAnswer = serializeResponse(QStringLiteral("IDoc"), QStringLiteral("Send"), Value(), *r);
    EXPECT_TRUE(deserializeResponse(QStringLiteral("IDoc"), QStringLiteral("Send"), nilAnswer, *r).isNil());
}

TEST(SoapEnvelope, RefusesMessagesThatBreakTheContract)
{
    auto r = makeRegistry();
    const QString d = QStringLiteral("xmlns=\"urn:test:doc/\"");
    const QString a = QStringLiteral("xmlns:a=\"urn:test:a\"");
    auto readResponse = [&](const QString& inner) {
        return [&r, inner] { deserializeResponse(QStringLiteral("IDoc"), QStringLiteral("Send"), envelope(inner), *r); };
    };
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown enumeration member on read",
         readResponse(QStringLiteral("<SendResponse %1 %2><SendResult><a:Child><a:Tone>Blue</a:Tone></a:Child>"
                                     "<a:Required>x</a:Required><a:Strict>1</a:Strict></SendResult></SendResponse>")
                          .arg(d, a)),
         "'Blue' is not a member of enumeration Color"},
        {"unknown element",
         readResponse(QStringLiteral("<SendResponse %1 %2><SendResult><a:Bogus/></SendResult></SendResponse>").arg(d, a)),
         "no element 'Bogus'"},
        {"element out of order",
         readResponse(QStringLiteral("<SendResponse %1 %2><SendResult><a:Required>x</a:Required><a:Title>t</a:Title>"
                                     "</SendResult></SendResponse>")
                          .arg(d, a)),
         "out of order"},
        {"element in the wrong namespace",
         readResponse(QStringLiteral("<SendResponse %1><SendResult><Title>t</Title></SendResult></SendResponse>").arg(d)),
         "must be in namespace 'urn:test:a'"},
        {"required element missing",
         readResponse(QStringLiteral("<SendResponse %1 %2><SendResult><a:Required>x</a:Required></SendResult>"
                                     "</SendResponse>")
                          .arg(d, a)),
         "required element 'Strict'"},
        {"bad integer",
         readResponse(QStringLiteral("<SendResponse %1 %2><SendResult><a:Required>x</a:Required><a:Strict>x1</a:Strict>"
                                     "</SendResult></SendResponse>")
                          .arg(d, a)),
         "'x1' is not a valid int"},
        {"nil for a value element",
         readResponse(QStringLiteral("<SendResponse %1 %2><SendResult><a:Required>x</a:Required><a:Strict i:nil=\"true\"/>"
                                     "</SendResult></SendResponse>")
                          .arg(d, a)),
         "not nillable"},
        {"wrong body element", readResponse(QStringLiteral("<Other %1/>").arg(d)), "expected body element"},
        {"malformed XML", [&] { deserializeResponse(QStringLiteral("IDoc"), QStringLiteral("Send"), "<s:Envelope", *r); },
         "malformed XML"},
        {"not an envelope", [&] { deserializeResponse(QStringLiteral("IDoc"), QStringLiteral("Send"), "<x/>", *r); },
         "not a SOAP 1.1 envelope"},
        {"wrong argument count", [&] { serializeRequest(QStringLiteral("IDoc"), QStringLiteral("Send"), {Value()}, *r); },
         "takes 5 arguments"},
        {"nil enumeration argument",
         [&] {
             serializeRequest(QStringLiteral("IDoc"), QStringLiteral("Send"),
                              {Value(), Value(), Value::integer(1), Value::bytes({}), Value()}, *r);
         },
         "parameter 'color'"},
        {"unknown operation", [&] { serializeRequest(QStringLiteral("IDoc"), QStringLiteral("Nope"), {}, *r); }, "Nope"},
        {"unknown interface", [&] { serializeRequest(QStringLiteral("INope"), QStringLiteral("Send"), {}, *r); }, "INope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString msg = errorOf(c.action);
        EXPECT_TRUE(msg.contains(QLatin1String(c.expected))) << msg.toStdString();
    }
}

TEST(SoapEnvelope, FaultBecomesSoapFault)
{
    auto r = makeRegistry();
    const QByteArray xml = envelope(
        QStringLiteral("<s:Fault><faultcode>s:Client</faultcode><faultstring>Protocolo inválido</faultstring></s:Fault>"));
    try {
        deserializeResponse(QStringLiteral("IDoc"), QStringLiteral("Send"), xml, *r);
        FAIL() << "no fault";
    } catch (const SoapFault& f) {
        EXPECT_EQ(f.faultCode(), QStringLiteral("s:Client"));
        EXPECT_EQ(f.faultString(), QStringLiteral("Protocolo inválido"));
    }
}

TEST(SoapEnvelope, RpcMessagesAreEncodedInTheInterfaceCharset)
{
    auto r = makeRegistry();
    const QString text = QStringLiteral("São Paulo \u2713");
    const QByteArray xml = serializeRequest(QStringLiteral("IRpc"), QStringLiteral("echo"),
                                            {Value::string(text), Value::string(QStringLiteral("b"))}, *r);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(xml.contains("S\xe3o Paulo &#x2713;")); // Latin-1 byte and a character reference
    const QDomDocument doc = parse(xml);
    const QDomElement call = doc.documentElement().firstChildElement().firstChildElement();
    EXPECT_EQ(call.namespaceURI(), NsRpc);
    EXPECT_EQ(call.attributeNS(QString(xmlns::SoapEnvelope), QStringLiteral("encodingStyle")), QString(xmlns::SoapEncoding));
    const QDomElement part = call.firstChildElement();
    EXPECT_EQ(part.localName(), QStringLiteral("a"));
    EXPECT_TRUE(part.namespaceURI().isEmpty());
    EXPECT_EQ(part.attributeNS(QString(xmlns::Xsi), QStringLiteral("type")), QStringLiteral("xsd:string"));
    EXPECT_EQ(part.text(), text);

    const QList<Value> back = deserializeRequest(QStringLiteral("IRpc"), QStringLiteral("echo"), xml, *r);
    EXPECT_EQ(back.value(0).toString(), text);

    const QByteArray answer = serializeResponse(QStringLiteral("IRpc"), QStringLiteral("echo"), Value::string(text), *r);
    EXPECT_TRUE(answer.contains("<return "));
    EXPECT_EQ(deserializeResponse(QStringLiteral("IRpc"), QStringLiteral("echo"), answer, *r).toString(), text);
    EXPECT_EQ(soapActionFor(QStringLiteral("IRpc"), QStringLiteral("echo"), *r), NsRpc + QStringLiteral("#echo"));
}

TEST(SoapEnvelope, RecursiveTypesReadWithinADepthLimit)
{
    auto r = makeRegistry();
    auto nested = [](int levels) {
        QString inner;
        for (int i = 0; i < levels; ++i)
            inner += QStringLiteral("<a:Next>");
        for (int i = 0; i < levels; ++i)
            inner += QStringLiteral("</a:Next>");
        return envelope(QStringLiteral("<WalkResponse xmlns=\"urn:test:doc/\" xmlns:a=\"urn:test:a\"><WalkResult>%1"
                                       "</WalkResult></WalkResponse>")
                            .arg(inner));
    };
    // Framework defaults without an operation entry: "<operation>Result".
    const Value ten = deserializeResponse(QStringLiteral("IDoc"), QStringLiteral("Walk"), nested(10), *r);
    int depth = 0;
    for (const RemotableObject* o = ten.object(); o; o = o->get(0).object())
        ++depth;
    EXPECT_EQ(depth, 11);
    const QString msg
        = errorOf([&] { deserializeResponse(QStringLiteral("IDoc"), QStringLiteral("Walk"), nested(5000), *r); });
    EXPECT_TRUE(msg.contains(QLatin1String("nested more than"))) << msg.toStdString();
}
