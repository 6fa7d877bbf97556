#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include "contracts.h"
#include "sample.h"
#include "vargo/soap/envelope.h"
#include "vargo/soap/soaperror.h"
#include "vargo/soap/wsdl.h"
#include "xmltools.h"

using namespace vargo::soap;
using namespace vargo::wscontracts;
using wstest::contracts;

namespace {

QString writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
    return path;
}

} // namespace

class WsWsdl : public ::testing::TestWithParam<const char*> { };

// Each WSDL is well-formed; its schemas compile and every operation's request
// and response body, filled two levels deep, validates against them.
TEST_P(WsWsdl, IsWellFormedAndItsSchemasValidateEveryMessage)
{
    const QString name = QLatin1String(GetParam());
    const Registry& r = contracts();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray wsdl = generateWsdl(name);
    const QString wsdlPath = writeFile(dir.filePath(QStringLiteral("service.wsdl")), wsdl);
    const wstest::XmllintResult wellFormed = wstest::xmllint({QStringLiteral("--noout"), wsdlPath});
    ASSERT_EQ(wellFormed.exitCode, 0) << wellFormed.output.toStdString();

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(wsdl, true));
    const QString wsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
    const InterfaceEntry* iface = r.interface(name);
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("targetNamespace")), iface->targetNamespace);
    EXPECT_EQ(doc.elementsByTagNameNS(wsdlNs, QStringLiteral("portType")).size(), 1);
    EXPECT_EQ(doc.elementsByTagNameNS(wsdlNs, QStringLiteral("service")).size(), 0); // no endpoint address
    const QDomNodeList soapOps
        = doc.elementsByTagNameNS(QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/"), QStringLiteral("operation"));
    ASSERT_EQ(soapOps.size(), iface->methods.size());
    for (int i = 0; i < soapOps.size(); ++i) {
        const QDomElement op = soapOps.at(i).toElement();
        const QString opName = op.parentNode().toElement().attribute(QStringLiteral("name"));
        EXPECT_EQ(op.attribute(QStringLiteral("soapAction")), iface->soapActionFor(opName));
        EXPECT_EQ(op.attribute(QStringLiteral("style")),
                  iface->invokeOption == InvokeOption::DocumentLiteral ? QStringLiteral("document") : QStringLiteral("rpc"));
    }

    if (iface->invokeOption != InvokeOption::DocumentLiteral)
        return; // the RPC port uses only xsd:string parts, no schema of its own

    const QMap<QString, QString> schemas = wstest::extractSchemas(wsdl, dir.path());
    ASSERT_TRUE(schemas.contains(iface->targetNamespace));
    QStringList args{QStringLiteral("--noout"), QStringLiteral("--schema"), schemas.value(iface->targetNamespace)};
    int n = 0;
    for (const MethodInfo& m : iface->methods) {
        const QByteArray request = serializeRequest(name, m.name, wstest::sampleArguments(name, m.name, 2));
        args << writeFile(dir.filePath(QStringLiteral("m%1.xml").arg(n++)), wstest::bodyElement(request));
        const QByteArray response = serializeResponse(name, m.name, wstest::sampleValue(m.result, 2));
        args << writeFile(dir.filePath(QStringLiteral("m%1.xml").arg(n++)), wstest::bodyElement(response));
    }
    const wstest::XmllintResult valid = wstest::xmllint(args);
    EXPECT_EQ(valid.exitCode, 0) << valid.output.left(4000).toStdString();
    EXPECT_FALSE(valid.output.contains(QLatin1String("fails to validate"))) << valid.output.left(4000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllInterfaces, WsWsdl, ::testing::Values("ATMWebSvrPortType", "ICTe", "IMDFe", "INFe", "ICargas"));

TEST(WsWsdlErrors, UnknownInterfaceIsRefusedByName)
{
    contracts();
    try {
        generateWsdl(QStringLiteral("IFrete"));
        FAIL() << "no error";
    } catch (const SoapError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("IFrete"))) << e.message().toStdString();
    }
}

TEST(WsWsdlContent, DescribesWrappersArraysEnumerationsAndStreams)
{
    contracts();
    const QByteArray wsdl = generateWsdl(QStringLiteral("ICTe"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(wsdl, true));
    const QString xs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
    QMap<QString, QDomElement> schemas;
    const QDomNodeList list = doc.elementsByTagNameNS(xs, QStringLiteral("schema"));
    for (int i = 0; i < list.size(); ++i)
        schemas.insert(list.at(i).toElement().attribute(QStringLiteral("targetNamespace")), list.at(i).toElement());
    auto named = [&](const QString& ns, const QString& tag, const QString& name) {
        for (QDomElement e = schemas.value(ns).firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
            if (e.attribute(QStringLiteral("name")) == name)
                return e;
        return QDomElement();
    };
    // The result element of BuscarCTes, optional and nillable.
    const QDomElement response
        = named(QStringLiteral("http://tempuri.org/"), QStringLiteral("element"), QStringLiteral("BuscarCTesResponse"));
    ASSERT_FALSE(response.isNull());
    const QDomElement result = response.elementsByTagNameNS(xs, QStringLiteral("element")).at(0).toElement();
    EXPECT_EQ(result.attribute(QStringLiteral("name")), QStringLiteral("BuscarCTesResult"));
    EXPECT_EQ(result.attribute(QStringLiteral("minOccurs")), QStringLiteral("0"));
    EXPECT_EQ(result.attribute(QStringLiteral("nillable")), QStringLiteral("true"));

    const QDomElement strings
        = named(QString(SerializationArraysNamespace), QStringLiteral("complexType"), QStringLiteral("ArrayOfstring"));
    ASSERT_FALSE(strings.isNull());
    const QDomElement item = strings.elementsByTagNameNS(xs, QStringLiteral("element")).at(0).toElement();
    EXPECT_EQ(item.attribute(QStringLiteral("name")), QStringLiteral("string"));
    EXPECT_EQ(item.attribute(QStringLiteral("maxOccurs")), QStringLiteral("unbounded"));

    const QDomElement stream
        = named(QString(MessageStreamNamespace), QStringLiteral("simpleType"), QStringLiteral("StreamBody"));
    ASSERT_FALSE(stream.isNull());
    EXPECT_TRUE(stream.firstChildElement().attribute(QStringLiteral("base")).endsWith(QLatin1String("base64Binary")));

    const QDomElement tipo = named(wstest::dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores"),
                                   QStringLiteral("simpleType"), QStringLiteral("TipoDocumentoRetorno"));
    ASSERT_FALSE(tipo.isNull());
    QStringList members;
    const QDomNodeList values = tipo.elementsByTagNameNS(xs, QStringLiteral("enumeration"));
    for (int i = 0; i < values.size(); ++i)
        members << values.at(i).toElement().attribute(QStringLiteral("value"));
    EXPECT_EQ(members, (QStringList{"Nenhum", "PDF", "XML", "Todos"}));
}
