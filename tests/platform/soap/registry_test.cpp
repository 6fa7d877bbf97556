#include <functional>

#include <gtest/gtest.h>

#include "fixture.h"
#include "vargo/soap/soaperror.h"

using namespace vargo::soap;
using namespace soaptest;

namespace {

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const SoapError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(SoapRegistry, LooksUpInterfacesByNameAndGuidAndTypesByNamespaceAndName)
{
    auto r = makeRegistry();
    const InterfaceEntry* doc = r->interface(QStringLiteral("IDoc"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(r->interfaceByGuid(QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"))), doc);
    EXPECT_EQ(r->interfaceByGuid(QUuid()), nullptr);
    EXPECT_EQ(r->interface(QStringLiteral("INope")), nullptr);
    EXPECT_EQ(doc->soapActionFor(QStringLiteral("Send")), NsDoc + QStringLiteral("IDoc/Send"));
    EXPECT_EQ(doc->invokeOption, InvokeOption::DocumentLiteral);
    EXPECT_EQ(r->interface(QStringLiteral("IRpc"))->invokeOption, InvokeOption::RpcEncoded);

    const TypeEntry* outer = r->type(NsA, QStringLiteral("Outer"));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(r->typeByClassName(QStringLiteral("Outer2")), outer);
    EXPECT_EQ(r->typeByClassName(QStringLiteral("Outer")), outer); // the element class
    EXPECT_EQ(r->type(NsArrays, QStringLiteral("Outer")), nullptr);
    EXPECT_EQ(outer->properties[outer->propertyIndex(QStringLiteral("Items"))].arrayItemName, QStringLiteral("Inner"));
    EXPECT_EQ(r->typesInNamespace(NsA).size(), 5);
    EXPECT_TRUE(r->unresolvedReferences().isEmpty()) << r->unresolvedReferences().join(u'\n').toStdString();
}

TEST(SoapRegistry, RefusesDuplicateAndDanglingEntries)
{
    auto r = makeRegistry();
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* expected;
    };
    InterfaceEntry again;
    again.name = QStringLiteral("IDoc");
    InterfaceEntry sameGuid;
    sameGuid.name = QStringLiteral("IOther");
    sameGuid.guid = r->interface(QStringLiteral("IDoc"))->guid;
    const Case cases[] = {
        {"interface twice", [&] { r->registerInterface(again); }, "already registered"},
        {"GUID twice", [&] { r->registerInterface(sameGuid); }, "GUID"},
        {"operation twice",
         [&] {
             r->registerOperation({QStringLiteral("IDoc"), QStringLiteral("Send"), {}, {}, 0});
         },
         "already registered"},
        {"undeclared operation",
         [&] {
             r->registerOperation({QStringLiteral("IDoc"), QStringLiteral("Nope"), {}, {}, 0});
         },
         "Nope"},
        {"operation of unknown interface",
         [&] {
             r->registerOperation({QStringLiteral("IX"), QStringLiteral("Send"), {}, {}, 0});
         },
         "IX"},
        {"parameter of unregistered operation",
         [&] {
             r->registerParameter({QStringLiteral("IRpc"), QStringLiteral("echo"), QStringLiteral("a"), {}, {}, {}, 0});
         },
         "not registered"},
        {"parameter twice",
         [&] {
             r->registerParameter({QStringLiteral("IDoc"), QStringLiteral("Send"), QStringLiteral("color"), {}, {}, {}, 0});
         },
         "already registered"},
        {"undeclared parameter",
         [&] {
             r->registerParameter({QStringLiteral("IDoc"), QStringLiteral("Send"), QStringLiteral("zz"), {}, {}, {}, 0});
         },
         "zz"},
        {"option on unknown property",
         [&] {
             r->registerPropertyOption({NsA, QStringLiteral("Outer2"), QStringLiteral("Nope"), QStringLiteral("x")});
         },
         "Nope"},
        {"conflicting item name",
         [&] {
             r->registerPropertyOption({NsA, QStringLiteral("Outer2"), QStringLiteral("Items"), QStringLiteral("X")});
         },
         "already has array item name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString msg = errorOf(c.action);
        EXPECT_TRUE(msg.contains(QLatin1String(c.expected))) << msg.toStdString();
    }
    EXPECT_EQ(r->operations(QStringLiteral("IDoc")).size(), 1);
    EXPECT_EQ(r->parameters(QStringLiteral("IDoc"), QStringLiteral("Send")).size(), 5);
}

TEST(SoapRegistry, SameTypeFromAnotherUnitIsRecordedOnceAndADifferentOneRefused)
{
    auto r = makeRegistry();
    TypeEntry copy = *r->type(NsA, QStringLiteral("Inner"));
    const int before = r->types().size();
    r->registerType(copy, QStringLiteral("unitB"));
    r->registerType(copy, QStringLiteral("unitB"));
    EXPECT_EQ(r->types().size(), before);
    EXPECT_EQ(r->type(NsA, QStringLiteral("Inner"))->registeredBy,
              (QStringList{QStringLiteral("unitA"), QStringLiteral("unitB")}));

    copy.properties[1].flags = Optional | Nillable;
    EXPECT_TRUE(errorOf([&] { r->registerType(copy, QStringLiteral("unitC")); }).contains(QLatin1String("differs")));

    TypeEntry clash = copy;
    clash.xmlName = QStringLiteral("Inner9");
    EXPECT_TRUE(errorOf([&] { r->registerType(clash, QStringLiteral("unitC")); }).contains(QLatin1String("Class name")));
}

TEST(SoapRegistry, ReportsReferencesToUnregisteredTypes)
{
    Registry r;
    TypeEntry t;
    t.kind = TypeKind::Class;
    t.nameSpace = NsA;
    t.className = t.xmlName = QStringLiteral("Lonely");
    t.properties = {{QStringLiteral("Ghost"), TypeRef{NsA, QStringLiteral("Missing")}, Optional, {}},
                    {QStringLiteral("Odd"), TypeRef::xsd(QStringLiteral("gYear")), Optional, {}}};
    r.registerType(t, QStringLiteral("u"));
    const QStringList problems = r.unresolvedReferences();
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].contains(QLatin1String("Lonely.Ghost")));
    EXPECT_TRUE(problems[1].contains(QLatin1String("gYear")));
}
