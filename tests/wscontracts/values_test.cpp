#include <gtest/gtest.h>

#include <QDomDocument>

#include "contracts.h"
#include "sample.h"
#include "vargo/soap/envelope.h"

using namespace vargo::soap;
using wstest::contracts;
using wstest::dc;

namespace {

QDomElement resultElement(const QByteArray& xml)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(xml, true));
    return doc.documentElement().firstChildElement().firstChildElement().firstChildElement();
}

} // namespace

TEST(WsValues, FreshAnswerWrapperWritesNoOptionalElementUntilAssigned)
{
    contracts();
    auto retorno = RemotableObject::create(dc("SGT.WebService"), QStringLiteral("RetornoOfboolean"));
    const QByteArray empty = serializeResponse(QStringLiteral("ICTe"), QStringLiteral("GerarCCe"),
                                               Value::object(std::make_unique<RemotableObject>(*retorno)));
    QDomElement result = resultElement(empty);
    EXPECT_EQ(result.localName(), QStringLiteral("GerarCCeResult"));
    EXPECT_TRUE(result.firstChildElement().isNull());

    retorno->set(QStringLiteral("Mensagem"), Value()); // nillable text assigned nothing
    retorno->set(QStringLiteral("Status"), Value::boolean(true));
    result = resultElement(
        serializeResponse(QStringLiteral("ICTe"), QStringLiteral("GerarCCe"), Value::object(std::move(retorno))));
    const QDomElement mensagem = result.firstChildElement();
    EXPECT_EQ(mensagem.localName(), QStringLiteral("Mensagem"));
    EXPECT_EQ(mensagem.attributeNS(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil")),
              QStringLiteral("true"));
    EXPECT_EQ(mensagem.nextSiblingElement().localName(), QStringLiteral("Status"));
    EXPECT_TRUE(mensagem.nextSiblingElement().nextSiblingElement().isNull());
}

TEST(WsValues, AnswerWrapperOwnsTheObjectsOfItsArray)
{
    contracts();
    const TypeRef carga{dc("Dominio.ObjetosDeValor.WebService.Carga"), QStringLiteral("Carga")};
    auto cargas = RemotableArray::create(dc("Dominio.ObjetosDeValor.WebService.Carga"), QStringLiteral("ArrayOfCarga"));
    for (int i = 0; i < 3; ++i)
        cargas->append(wstest::sampleValue(carga, 2));
    auto retorno = RemotableObject::create(dc("SGT.WebService"), QStringLiteral("RetornoOfArrayOfCargaVQbIXuKl"));
    retorno->set(QStringLiteral("Objeto"), Value::array(std::move(cargas)));
    EXPECT_EQ(retorno->get(QStringLiteral("Objeto")).array()->size(), 3);
    // Dropping the wrapper frees the three objects and the array; the
    // sanitizer build turns any leak or double free into a failure.
    retorno.reset();
    SUCCEED();
}
