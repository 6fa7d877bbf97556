#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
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
using wstest::dc;

namespace {

// An Embarcador CTe filled two levels deep everywhere and much deeper along
// Emitente -> Endereco -> Cidade -> Pais and DadosBancarios -> PortadorConta.
Value deepCte()
{
    const TypeRef cteRef{dc("Dominio.ObjetosDeValor.Embarcador.CTe"), QStringLiteral("CTe")};
    Value cte = wstest::sampleValue(cteRef, 2);
    cte.object()->set(QStringLiteral("Emitente"),
                      wstest::sampleValue({dc("Dominio.ObjetosDeValor.Embarcador.Pessoas"), QStringLiteral("Empresa")}, 5));
    cte.object()->set(
        QStringLiteral("ModalAquaviario"),
        wstest::sampleValue({dc("Dominio.ObjetosDeValor.Embarcador.CTe"), QStringLiteral("ModalAquaviario")}, 3));
    cte.object()->set(
        QStringLiteral("Containers"),
        wstest::sampleValue({dc("Dominio.ObjetosDeValor.Embarcador.CTe"), QStringLiteral("ArrayOfModalAquaviarioContainer")},
                            4));
    return cte;
}

int depthOf(const Value& v)
{
    int best = 0;
    if (const RemotableObject* o = v.object())
        for (int i = 0; i < o->type().properties.size(); ++i)
            best = std::max(best, depthOf(o->get(i)));
    if (const RemotableArray* a = v.array())
        for (int i = 0; i < a->size(); ++i)
            best = std::max(best, depthOf(a->at(i)));
    return best + ((v.object() || v.array()) ? 1 : 0);
}

} // namespace

TEST(WsRoundTrip, DeeplyNestedRequestSurvivesXmlAndBack)
{
    contracts();
    const QList<Value> args{deepCte(), Value::integer(987654)};
    ASSERT_GE(depthOf(args[0]), 6);
    const QByteArray xml = serializeRequest(QStringLiteral("ICTe"), QStringLiteral("EnviarCTe"), args);
    const QList<Value> back = deserializeRequest(QStringLiteral("ICTe"), QStringLiteral("EnviarCTe"), xml);
    ASSERT_EQ(back.size(), 2);
    EXPECT_TRUE(back[0] == args[0]);
    EXPECT_EQ(back[1].toInteger(), 987654);
    const QByteArray again = serializeRequest(QStringLiteral("ICTe"), QStringLiteral("EnviarCTe"), back);
    EXPECT_EQ(again, xml);

    // The same message validates against the interface's own schemas.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QMap<QString, QString> schemas = wstest::extractSchemas(generateWsdl(QStringLiteral("ICTe")), dir.path());
    QFile body(dir.filePath(QStringLiteral("body.xml")));
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    body.write(wstest::bodyElement(xml));
    body.close();
    const wstest::XmllintResult r = wstest::xmllint({QStringLiteral("--noout"), QStringLiteral("--schema"),
                                                     schemas.value(QStringLiteral("http://tempuri.org/")), body.fileName()});
    EXPECT_EQ(r.exitCode, 0) << r.output.left(3000).toStdString();

    // Control: the same body with an enumeration member the schema does not
    // list must fail, or the check above proves nothing.
    QString text = QString::fromUtf8(wstest::bodyElement(xml));
    const QRegularExpression member(QStringLiteral("(TipoImpressao>)(Retrato|Paisagem)(<)"));
    ASSERT_TRUE(member.match(text).hasMatch());
    text.replace(member, QStringLiteral("\\1Diagonal\\3"));
    const QByteArray broken = text.toUtf8();
    QFile bad(dir.filePath(QStringLiteral("broken.xml")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(broken);
    bad.close();
    const wstest::XmllintResult refused
        = wstest::xmllint({QStringLiteral("--noout"), QStringLiteral("--schema"),
                           schemas.value(QStringLiteral("http://tempuri.org/")), bad.fileName()});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.output.contains(QLatin1String("Diagonal"))) << refused.output.left(2000).toStdString();
}

TEST(WsRoundTrip, NestedAnswerWrapperReadsBack)
{
    contracts();
    const InterfaceEntry* cte = Registry::instance().interface(QStringLiteral("ICTe"));
    const Value result = wstest::sampleValue(cte->method(QStringLiteral("BuscarCTes"))->result, 4);
    const QByteArray xml = serializeResponse(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"), result);
    EXPECT_TRUE(xml.contains("BuscarCTesResult"));
    const Value back = deserializeResponse(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"), xml);
    EXPECT_TRUE(back == result);
    const RemotableArray* itens
        = back.object()->get(QStringLiteral("Objeto")).object()->get(QStringLiteral("Itens")).array();
    ASSERT_NE(itens, nullptr);
    EXPECT_EQ(itens->size(), 2);
}

TEST(WsRoundTrip, EnumerationsTravelByMemberNameAndUnknownMembersAreRefused)
{
    contracts();
    QList<Value> args = wstest::sampleArguments(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"), 1);
    args[1] = Value::enumMember(QStringLiteral("PDF"));
    const QByteArray xml = serializeRequest(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"), args);
    EXPECT_TRUE(xml.contains("<tipoDocumentoRetorno>PDF</tipoDocumentoRetorno>")) << xml.constData();

    QByteArray bad = xml;
    bad.replace("<tipoDocumentoRetorno>PDF<", "<tipoDocumentoRetorno>Pdf<");
    try {
        deserializeRequest(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"), bad);
        FAIL() << "unknown member accepted";
    } catch (const SoapError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("'Pdf' is not a member of enumeration TipoDocumentoRetorno")))
            << e.message().toStdString();
    }
    args[1] = Value::enumMember(QStringLiteral("Word"));
    EXPECT_THROW(serializeRequest(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"), args), SoapError);
}

TEST(WsRoundTrip, StreamBodyTravelsAsRawBytes)
{
    contracts();
    const QByteArray bytes("<CTe>\x00\xc3\xa7\xff</CTe>", 12);
    const QByteArray xml
        = serializeRequest(QStringLiteral("INFe"), QStringLiteral("EnviarXMLNotaFiscal"), {Value::bytes(bytes)});
    EXPECT_TRUE(xml.contains("<arquivo>" + bytes.toBase64() + "</arquivo>")) << xml.constData();
    const QList<Value> back = deserializeRequest(QStringLiteral("INFe"), QStringLiteral("EnviarXMLNotaFiscal"), xml);
    EXPECT_EQ(back.value(0).kind(), Value::Kind::Bytes);
    EXPECT_EQ(back.value(0).toBytes(), bytes);
    // Not bytes, not accepted.
    EXPECT_THROW(serializeRequest(QStringLiteral("INFe"), QStringLiteral("EnviarXMLNotaFiscal"),
                                  {Value::string(QStringLiteral("x"))}),
                 SoapError);
}

TEST(WsRoundTrip, EndorsementCallsAreRpcEncodedInLatin1)
{
    contracts();
    QList<Value> args;
    for (const char* v : {"usuário", "senha", "123", "<cte/>"})
        args << Value::string(QString::fromUtf8(v));
    const QByteArray xml = serializeRequest(QStringLiteral("ATMWebSvrPortType"), QStringLiteral("averbaCTe"), args);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(xml.contains("usu\xe1rio"));
    EXPECT_TRUE(xml.contains("urn:ATMWebSvr"));
    const QList<Value> back = deserializeRequest(QStringLiteral("ATMWebSvrPortType"), QStringLiteral("averbaCTe"), xml);
    EXPECT_EQ(back.value(0).toString(), QStringLiteral("usuário"));
    EXPECT_EQ(back.value(3).toString(), QStringLiteral("<cte/>"));
}
