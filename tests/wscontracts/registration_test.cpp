#include <gtest/gtest.h>

#include "contracts.h"
#include "vargo/soap/envelope.h"
#include "vargo/soap/soaperror.h"

using namespace vargo::soap;
using namespace vargo::wscontracts;
using wstest::contracts;
using wstest::dc;

TEST(WsRegistration, ICTeHasTheTemporaryNamespaceUtf8DocumentStyleAndItsActionPattern)
{
    const InterfaceEntry* cte = contracts().interface(QStringLiteral("ICTe"));
    ASSERT_NE(cte, nullptr);
    EXPECT_EQ(cte->targetNamespace, QStringLiteral("http://tempuri.org/"));
    EXPECT_EQ(cte->encoding, QStringLiteral("utf-8"));
    EXPECT_EQ(cte->invokeOption, InvokeOption::DocumentLiteral);
    EXPECT_EQ(cte->soapAction, QStringLiteral("http://tempuri.org/ICTe/%operationName%"));
    EXPECT_TRUE(cte->soapAction.endsWith(QLatin1String("ICTe/%operationName%")));
    EXPECT_EQ(soapActionFor(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes")),
              QStringLiteral("http://tempuri.org/ICTe/BuscarCTes"));
    EXPECT_EQ(cte->guid, QUuid::fromString(QStringLiteral("{34419398-8DEB-8BCA-3692-08ABF2F5E622}")));
}

TEST(WsRegistration, InterfacesRegisterInLoadOrderAndAreFoundByGuid)
{
    const Registry& r = contracts();
    EXPECT_EQ(r.interfaceNames(),
              (QStringList{QStringLiteral("ATMWebSvrPortType"), QStringLiteral("ICTe"), QStringLiteral("IMDFe"),
                           QStringLiteral("INFe"), QStringLiteral("ICargas")}));
    const struct {
        const char* name;
        const char* guid;
        int operations;
    } cases[] = {
        {"ATMWebSvrPortType", "{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}", 7},
        {"ICTe", "{34419398-8DEB-8BCA-3692-08ABF2F5E622}", 42},
        {"IMDFe", "{5C66A51F-2581-396D-29FE-2EF0CA825275}", 11},
        {"INFe", "{962A44B6-80C1-3A54-84D7-09A893F36BCC}", 34},
        {"ICargas", "{84AE44A1-D31A-3469-0250-07F89224BC94}", 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InterfaceEntry* byGuid = r.interfaceByGuid(QUuid::fromString(QLatin1String(c.guid)));
        ASSERT_NE(byGuid, nullptr);
        EXPECT_EQ(byGuid->name, QLatin1String(c.name));
        EXPECT_EQ(byGuid->methods.size(), c.operations);
        const bool atm = byGuid->name == QLatin1String("ATMWebSvrPortType");
        // Declared operations carry an operation entry, except on the endorsement port.
        EXPECT_EQ(r.operations(byGuid->name).size(), atm ? 0 : c.operations);
    }
}

TEST(WsRegistration, BuscarCTesReturnsBuscarCTesResultInTheWebServiceNamespace)
{
    const Registry& r = contracts();
    const OperationEntry* op = r.operation(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->returnName, QStringLiteral("BuscarCTesResult"));
    EXPECT_EQ(op->returnFlags, Optional | Nillable);
    EXPECT_TRUE(op->externalName.isEmpty());
    const ParameterEntry* ret
        = r.parameter(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"), QStringLiteral("BuscarCTesResult"));
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(ret->nameSpace, QStringLiteral("http://schemas.datacontract.org/2004/07/SGT.WebService"));
    EXPECT_EQ(ret->flags, int(Nillable));
    // Every document-style operation follows the same rule.
    for (const QString& iface :
         {QStringLiteral("ICTe"), QStringLiteral("IMDFe"), QStringLiteral("INFe"), QStringLiteral("ICargas")})
        for (const OperationEntry& o : r.operations(iface)) {
            EXPECT_EQ(o.returnName, o.name + QLatin1String("Result")) << o.name.toStdString();
            const ParameterEntry* p = r.parameter(iface, o.name, o.returnName);
            ASSERT_NE(p, nullptr) << o.name.toStdString();
            EXPECT_EQ(p->nameSpace, dc("SGT.WebService"));
        }
}

TEST(WsRegistration, EndorsementPortHasOnlyItsInterfaceEntryAndDefaultAction)
{
    const Registry& r = contracts();
    const InterfaceEntry* atm = r.interface(QStringLiteral("ATMWebSvrPortType"));
    ASSERT_NE(atm, nullptr);
    EXPECT_EQ(atm->targetNamespace, QStringLiteral("urn:ATMWebSvr"));
    EXPECT_EQ(atm->encoding, QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(atm->soapAction, QStringLiteral("urn:ATMWebSvr#%operationName%"));
    EXPECT_EQ(atm->invokeOption, InvokeOption::RpcEncoded);
    EXPECT_TRUE(r.operations(QStringLiteral("ATMWebSvrPortType")).isEmpty());
    for (const MethodInfo& m : atm->methods)
        EXPECT_TRUE(r.parameters(QStringLiteral("ATMWebSvrPortType"), m.name).isEmpty()) << m.name.toStdString();
    const MethodInfo* averba = atm->method(QStringLiteral("averbaATM"));
    ASSERT_NE(averba, nullptr);
    EXPECT_EQ(averba->params.size(), 49);
    EXPECT_EQ(averba->params.last().name, QStringLiteral("TipoDeViagem"));
    EXPECT_EQ(soapActionFor(QStringLiteral("ATMWebSvrPortType"), QStringLiteral("averbaNFe")),
              QStringLiteral("urn:ATMWebSvr#averbaNFe"));
}

// The four parameter rules, case by case: which parameters get an entry, with
// which flags, Namespace and ArrayItemName options.
TEST(WsRegistration, ParameterEntriesFollowTheRulesOfTheirTypes)
{
    const Registry& r = contracts();
    const QString arrays = QString(SerializationArraysNamespace);
    const struct {
        const char* iface;
        const char* op;
        const char* param;
        bool hasEntry;
        int flags;
        QString nameSpace;
        const char* itemName;
    } cases[] = {
        {"ICTe", "BuscarCTes", "protocolo", true, Nillable, dc("Dominio.ObjetosDeValor.WebService.Carga"), ""},
        {"ICTe", "BuscarCTes", "tipoDocumentoRetorno", true, NoFlags, dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores"),
         ""},
        {"ICTe", "BuscarCTes", "inicio", false, 0, {}, ""},
        {"ICTe", "BuscarCTesTk", "token", true, Nillable, {}, ""},
        {"ICTe", "VerificarSituacaoCTe", "chavesCTe", true, Nillable, arrays, "string"},
        {"ICTe", "EnviarArquivoXMLCTe", "arquivo", true, NoFlags, QString(MessageStreamNamespace), ""},
        {"ICTe", "QuitarTituloCTe", "valorAcrescimo", false, 0, {}, ""},
        {"ICTe", "IntegrarDadosCTesAnteriores", "Ctes", true, Nillable, dc("Dominio.ObjetosDeValor.Embarcador.CTe"), "CTe"},
        {"IMDFe", "AtualizarSituacaoMDFeAquaviario", "statusMDFe", true, NoFlags, dc("Dominio.Enumeradores"), ""},
        {"IMDFe", "AtualizarSituacaoMDFeAquaviario", "dataEvento", false, 0, {}, ""},
        {"INFe", "EnviarImagemCanhoto", "dataEntregaNotaCliente", true, Nillable, {}, ""},
        {"INFe", "EnviarImagemCanhoto", "numeroNota", false, 0, {}, ""},
        {"INFe", "EnviarStreamImagemCanhoto", "imagem", true, NoFlags, QString(MessageStreamNamespace), ""},
        {"INFe", "IntegrarNotasFiscaisComAverbacaoeValePedagio", "ValePedagio", true, Nillable,
         dc("Dominio.ObjetosDeValor.MDFe"), ""},
        {"ICargas", "AgruparCargas", "ProtocoloCargas", true, Nillable, arrays, "int"},
        {"ICargas", "InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada", false, 0, {}, ""},
        {"ICargas", "BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares", true, Nillable, {}, ""},
        {"ICargas", "CriarFaixaTemperatura", "faixaInicial", false, 0, {}, ""},
        {"ICargas", "AtualizarFaixaTemperatura", "faixaInicial", true, Nillable, {}, ""},
        {"ICargas", "AverbarCarga", "forma", true, NoFlags, dc("Dominio.Enumeradores"), ""},
        {"ICargas", "VincularCargas", "protocolos", true, Nillable, dc("Dominio.ObjetosDeValor.WebService.Carga"),
         "Protocolos"},
        {"ICargas", "GerarCarregamento", "carregamento", true, Nillable, dc("Dominio.ObjetosDeValor.Embarcador.Carga"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + "." + c.param);
        const ParameterEntry* p = r.parameter(QLatin1String(c.iface), QLatin1String(c.op), QLatin1String(c.param));
        ASSERT_EQ(p != nullptr, c.hasEntry);
        if (!p)
            continue;
        EXPECT_EQ(p->flags, c.flags);
        EXPECT_EQ(p->nameSpace, c.nameSpace);
        EXPECT_EQ(p->arrayItemName, QLatin1String(c.itemName));
        EXPECT_TRUE(p->externalName.isEmpty());
    }
    // BuscarCargasPorTransportador takes nothing: only its return element.
    EXPECT_EQ(r.parameters(QStringLiteral("ICargas"), QStringLiteral("BuscarCargasPorTransportador")).size(), 1);
}

TEST(WsRegistration, EveryEntryIsMadeExactlyOnce)
{
    const Registry& shared = contracts();
    const auto countAll = [](const Registry& r) {
        qsizetype params = 0;
        qsizetype ops = 0;
        for (const QString& i : r.interfaceNames())
            for (const OperationEntry& o : r.operations(i)) {
                ++ops;
                params += r.parameters(i, o.name).size();
            }
        return std::tuple(r.interfaceNames().size(), ops, params, r.types().size(), r.propertyOptions().size());
    };
    const auto before = countAll(shared);
    RegisterWebServiceContracts(); // a repeated call adds nothing
    EXPECT_EQ(countAll(shared), before);

    // A fresh registry (another process) gets the same entries.
    Registry fresh;
    RegisterWebServiceContracts(fresh);
    EXPECT_EQ(countAll(fresh), before);
    EXPECT_EQ(std::get<1>(before), 42 + 11 + 34 + 101);
    EXPECT_EQ(std::get<3>(before), 295 + 105 + 109);

    // A unit registered twice in the same registry is refused, not doubled.
    EXPECT_THROW(RegisterWSCTe(fresh), SoapError);
    Registry partial;
    RegisterATMWebSvr(partial);
    RegisterWSMDFe(partial);
    EXPECT_EQ(partial.interfaceNames(), (QStringList{QStringLiteral("ATMWebSvrPortType"), QStringLiteral("IMDFe")}));
    EXPECT_THROW(RegisterWSMDFe(partial), SoapError);
}
