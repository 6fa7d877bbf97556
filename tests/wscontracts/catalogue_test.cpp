#include <gtest/gtest.h>

#include "contracts.h"

using namespace vargo::soap;
using namespace vargo::wscontracts;
using wstest::contracts;
using wstest::dc;

namespace {

int countKind(const QList<const TypeEntry*>& types, TypeKind kind)
{
    return int(std::count_if(types.begin(), types.end(), [kind](const TypeEntry* t) { return t->kind == kind; }));
}

const PropertyInfo& prop(const char* ns, const char* type, const char* property)
{
    const TypeEntry* t = contracts().type(dc(ns), QLatin1String(type));
    if (!t)
        throw std::runtime_error(std::string("no type ") + type);
    const int i = t->propertyIndex(QLatin1String(property));
    if (i < 0)
        throw std::runtime_error(std::string("no property ") + property);
    return t->properties[i];
}

} // namespace

TEST(WsCatalogue, TypesPerNamespaceMatchTheCatalogue)
{
    const struct {
        QString ns;
        int classes, enums, arrays;
    } cases[] = {
        {dc("SGT.WebService"), 68, 0, 0},
        {dc("Dominio.ObjetosDeValor.WebService"), 5, 0, 0},
        {dc("Dominio.ObjetosDeValor.WebService.CTe"), 17, 0, 11},
        {dc("Dominio.ObjetosDeValor.WebService.Carga"), 40, 0, 12},
        {dc("Dominio.ObjetosDeValor.WebService.Carga.Agrupamento"), 3, 0, 2},
        {dc("Dominio.ObjetosDeValor.WebService.Carga.Resumo"), 3, 0, 2},
        {dc("Dominio.ObjetosDeValor.WebService.CargaCancelamento"), 5, 0, 3},
        {dc("Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"), 3, 0, 2},
        {dc("Dominio.ObjetosDeValor.WebService.GestaoPatio"), 1, 0, 1},
        {dc("Dominio.ObjetosDeValor.WebService.MDFe"), 4, 0, 1},
        {dc("Dominio.ObjetosDeValor.WebService.NFe"), 1, 0, 1},
        {dc("Dominio.ObjetosDeValor.WebService.Ocorrencia"), 2, 0, 1},
        {dc("Dominio.ObjetosDeValor.WebService.Pedido"), 4, 0, 3},
        {dc("Dominio.ObjetosDeValor.WebService.Rest"), 3, 0, 2},
        {dc("Dominio.ObjetosDeValor.WebService.Rest.Unilever"), 2, 0, 2},
        {dc("Dominio.ObjetosDeValor"), 5, 0, 1},
        {dc("Dominio.ObjetosDeValor.CTe"), 1, 0, 1},
        {dc("Dominio.ObjetosDeValor.Embarcador.CTe"), 34, 0, 19},
        {dc("Dominio.ObjetosDeValor.Embarcador.Carga"), 33, 0, 17},
        {dc("Dominio.ObjetosDeValor.Embarcador.Carga.MontagemCarga"), 1, 0, 1},
        {dc("Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil"), 2, 0, 1},
        {dc("Dominio.ObjetosDeValor.Embarcador.Documentos"), 2, 0, 2},
        {dc("Dominio.ObjetosDeValor.Embarcador.Escrituracao"), 1, 0, 0},
        {dc("Dominio.ObjetosDeValor.Embarcador.Filial"), 1, 0, 0},
        {dc("Dominio.ObjetosDeValor.Embarcador.Financeiro"), 3, 0, 0},
        {dc("Dominio.ObjetosDeValor.Embarcador.Frete"), 4, 0, 1},
        {dc("Dominio.ObjetosDeValor.Embarcador.Frota"), 8, 0, 2},
        {dc("Dominio.ObjetosDeValor.Embarcador.ICMS"), 1, 0, 0},
        {dc("Dominio.ObjetosDeValor.Embarcador.ISS"), 1, 0, 0},
        {dc("Dominio.ObjetosDeValor.Embarcador.Localidade"), 4, 0, 0},
        {dc("Dominio.ObjetosDeValor.Embarcador.Logistica"), 2, 0, 1},
        {dc("Dominio.ObjetosDeValor.Embarcador.NFe"), 9, 0, 7},
        {dc("Dominio.ObjetosDeValor.Embarcador.Pedido"), 12, 0, 5},
        {dc("Dominio.ObjetosDeValor.Embarcador.Pessoas"), 6, 0, 1},
        {dc("Dominio.ObjetosDeValor.Embarcador.Produtos"), 1, 0, 0},
        {dc("Dominio.ObjetosDeValor.Embarcador.Usuarios"), 1, 0, 0},
        {dc("Dominio.ObjetosDeValor.MDFe"), 2, 0, 2},
        {dc("Dominio.Enumeradores"), 0, 24, 0},
        {dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores"), 0, 80, 1},
        {dc("Dominio.ObjetosDeValor.Enumerador"), 0, 1, 0},
        {QString(SerializationArraysNamespace), 0, 0, 3},
        {QString(MessageStreamNamespace), 0, 0, 1},
    };
    const Registry& r = contracts();
    int seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ns.toStdString());
        const QList<const TypeEntry*> types = r.typesInNamespace(c.ns);
        EXPECT_EQ(countKind(types, TypeKind::Class), c.classes);
        EXPECT_EQ(countKind(types, TypeKind::Enumeration), c.enums);
        EXPECT_EQ(countKind(types, TypeKind::Array), c.arrays);
        seen += int(types.size());
    }
    const QList<const TypeEntry*> all = r.types();
    EXPECT_EQ(seen, all.size()); // no type outside the listed namespaces
    EXPECT_EQ(countKind(all, TypeKind::Class), 295);
    EXPECT_EQ(countKind(all, TypeKind::Enumeration), 105);
    EXPECT_EQ(countKind(all, TypeKind::Array), 109);
    EXPECT_TRUE(r.unresolvedReferences().isEmpty()) << r.unresolvedReferences().join(u'\n').toStdString();
}

TEST(WsCatalogue, PropertyMarksBecomeElementFlags)
{
    const struct {
        const char* ns;
        const char* type;
        const char* property;
        int flags;
        const char* xsdOrType;
    } cases[] = {
        // defaults: by-reference types optional and nillable, value types optional
        {"Dominio.ObjetosDeValor.WebService.CTe", "CTe", "Chave", Optional | Nillable, "string"},
        {"Dominio.ObjetosDeValor.WebService.CTe", "CTe", "Afretamento", Optional, "boolean"},
        {"Dominio.ObjetosDeValor.WebService.CTe", "CTe", "AliquotaCofins", Optional, "decimal"},
        {"Dominio.ObjetosDeValor.WebService.CTe", "CTe", "TipoModal", Optional, "TipoModal"},
        {"Dominio.ObjetosDeValor.WebService.CTe", "CTe", "Destinatario", Optional | Nillable, "Pessoa"},
        {"Dominio.ObjetosDeValor.WebService.CTe", "CTe", "Containeres", Optional | Nillable, "ArrayOfContainer"},
        {"SGT.WebService", "RetornoOfstring", "Objeto", Optional | Nillable, "string"},
        {"Dominio.ObjetosDeValor.Embarcador.CTe", "ModalAereo", "NumeroMinuta", Optional | Nillable, "long"},
        {"Dominio.ObjetosDeValor", "Cliente", "Codigo", Optional, "double"},
        // star: a nillable value; tilde: nillable and required; bang: required
        {"Dominio.ObjetosDeValor.WebService.CTe", "CCe", "DataEmissao", Optional | Nillable, "dateTime"},
        {"Dominio.ObjetosDeValor.WebService.Carga", "Pedido", "TipoServicoCarga", Optional | Nillable, "TipoServicoCarga"},
        {"Dominio.ObjetosDeValor.WebService.Carga", "Booking", "ProtocolReferenceIntegration", Nillable, "string"},
        {"Dominio.ObjetosDeValor.WebService.Carga", "Booking", "Status", Nillable, "BookingStatus"},
        {"Dominio.ObjetosDeValor.WebService.Carga", "Booking", "ModeOfTransport", NoFlags, "int"},
        {"Dominio.ObjetosDeValor.WebService.Carga", "BookingContainerDetails", "EmptyGate", NoFlags, "dateTime"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.property);
        const PropertyInfo& p = prop(c.ns, c.type, c.property);
        EXPECT_EQ(p.flags, c.flags);
        EXPECT_EQ(p.type.name, QLatin1String(c.xsdOrType));
    }
    // Wire order is the catalogue's order, not alphabetical.
    const TypeEntry* booking = contracts().type(dc("Dominio.ObjetosDeValor.WebService.Carga"), QStringLiteral("Booking"));
    QStringList names;
    for (const PropertyInfo& p : booking->properties)
        names << p.name;
    EXPECT_EQ(names,
              (QStringList{"ProtocolReferenceIntegration", "ClientReference", "Reference", "ModeOfTransport",
                           "TypeOfTransport", "Status", "Portage", "Container"}));
}

TEST(WsCatalogue, SharedNamesResolveToTheirOwnNamespaces)
{
    // Same XML name, different namespaces and shapes.
    const PropertyInfo& webCte = prop("SGT.WebService", "PaginacaoOfCTepIzbOyUQ", "Itens");
    EXPECT_EQ(webCte.type, (TypeRef{dc("Dominio.ObjetosDeValor.WebService.CTe"), QStringLiteral("ArrayOfCTe")}));
    const PropertyInfo& embCte = prop("Dominio.ObjetosDeValor.Embarcador.CTe", "DadosAverbacao", "CTe");
    EXPECT_EQ(embCte.type, (TypeRef{dc("Dominio.ObjetosDeValor.Embarcador.CTe"), QStringLiteral("CTe")}));
    const PropertyInfo& unidade = prop("Dominio.ObjetosDeValor.Embarcador.CTe", "QuantidadeCarga", "Unidade");
    EXPECT_EQ(unidade.type.nameSpace, dc("Dominio.Enumeradores"));
    const PropertyInfo& unidadeMedida = prop("Dominio.ObjetosDeValor.Embarcador.CTe", "QuantidadeCarga", "UnidadeMedida");
    EXPECT_EQ(unidadeMedida.type.nameSpace, dc("Dominio.ObjetosDeValor.Embarcador.CTe"));

    const Registry& r = contracts();
    const TypeEntry* a = r.type(dc("Dominio.ObjetosDeValor.WebService.CTe"), QStringLiteral("CTe"));
    const TypeEntry* b = r.type(dc("Dominio.ObjetosDeValor.Embarcador.CTe"), QStringLiteral("CTe"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->className, b->className); // the library's classes carry a digit
    EXPECT_EQ(a->xmlName, b->xmlName);
    EXPECT_NE(a->properties.size(), b->properties.size());

    // Enumerations keep their own names; a class of the same name declares
    // its properties in a numbered class.
    const TypeEntry* unidadeEnum = r.type(dc("Dominio.Enumeradores"), QStringLiteral("UnidadeMedida"));
    const TypeEntry* unidadeClass = r.type(dc("Dominio.ObjetosDeValor.Embarcador.CTe"), QStringLiteral("UnidadeMedida"));
    ASSERT_TRUE(unidadeEnum && unidadeClass);
    EXPECT_EQ(unidadeEnum->className, QStringLiteral("UnidadeMedida"));
    EXPECT_EQ(r.typeByClassName(QStringLiteral("UnidadeMedida")), unidadeEnum);
    EXPECT_EQ(r.typeByClassName(unidadeClass->className), unidadeClass);
    EXPECT_EQ(r.typeByClassName(unidadeClass->elementClassName), unidadeClass);

    // A type used by several contract sets is one entry recording each set.
    const TypeEntry* retorno = r.type(dc("SGT.WebService"), QStringLiteral("RetornoOfboolean"));
    ASSERT_NE(retorno, nullptr);
    EXPECT_EQ(retorno->registeredBy,
              (QStringList{QStringLiteral("WSCTe"), QStringLiteral("WSMDFe"), QStringLiteral("WSNFe"),
                           QStringLiteral("WSCargas")}));
}

TEST(WsCatalogue, PrimitiveArraysAndStreamsLiveInTheWcfNamespaces)
{
    const Registry& r = contracts();
    const struct {
        const char* name;
        const char* item;
    } arrays[] = {{"ArrayOfstring", "string"}, {"ArrayOfint", "int"}, {"ArrayOfanyType", "anyType"}};
    for (const auto& c : arrays) {
        SCOPED_TRACE(c.name);
        const TypeEntry* t = r.type(QString(SerializationArraysNamespace), QLatin1String(c.name));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind, TypeKind::Array);
        EXPECT_EQ(t->itemType, TypeRef::xsd(QLatin1String(c.item)));
        for (const TypeEntry* other : r.types()) {
            if (other->xmlName == QLatin1String(c.name)) {
                EXPECT_EQ(other, t) << "also in " << other->nameSpace.toStdString();
            }
        }
    }
    const TypeEntry* stream = r.type(QString(MessageStreamNamespace), QStringLiteral("StreamBody"));
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->isByteStream());
    EXPECT_EQ(prop("Dominio.ObjetosDeValor", "Cliente", "Cidades").arrayItemName, QStringLiteral("anyType"));
}

TEST(WsCatalogue, ArrayItemNamesAgreeWithTheItemTypes)
{
    const Registry& r = contracts();
    int options = 0;
    for (const TypeEntry* t : r.types())
        for (const PropertyInfo& p : t->properties) {
            const TypeEntry* pt = r.type(p.type);
            const bool isArray = pt && pt->kind == TypeKind::Array && !pt->isByteStream();
            EXPECT_EQ(!p.arrayItemName.isEmpty(), isArray) << t->xmlName.toStdString() << "." << p.name.toStdString();
            if (isArray) {
                ++options;
                EXPECT_EQ(p.arrayItemName, pt->itemType.name) << t->xmlName.toStdString() << "." << p.name.toStdString();
            }
        }
    EXPECT_EQ(options, r.propertyOptions().size());
}

TEST(WsCatalogue, EnumerationMembersKeepTheirOrderAndAccents)
{
    const Registry& r = contracts();
    const TypeEntry* conta = r.type(dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores"), QStringLiteral("TipoContaBanco"));
    ASSERT_NE(conta, nullptr);
    EXPECT_EQ(conta->enumMembers,
              (QStringList{QStringLiteral("Nenhum"), QStringLiteral("Corrente"), QStringLiteral("Poupança"),
                           QStringLiteral("Salario")}));
    const TypeEntry* orgao = r.type(dc("Dominio.ObjetosDeValor.Enumerador"), QStringLiteral("OrgaoEmissorRG"));
    ASSERT_NE(orgao, nullptr);
    EXPECT_EQ(orgao->enumMembers.first(), QStringLiteral("Nenhum"));
    EXPECT_EQ(orgao->enumMembers.size(), 17);
}
