#include <functional>

#include <gtest/gtest.h>

#include "fixture.h"
#include "vargo/soap/envelope.h"
#include "vargo/soap/soaperror.h"

#include <QDomDocument>

using namespace vargo::soap;
using namespace soaptest;

namespace {

// The child element names of the serialized `outer` parameter.
QStringList writtenElements(const Registry& r, const Value& outer)
{
    const QByteArray xml = serializeRequest(
        QStringLiteral("IDoc"), QStringLiteral("Send"),
        {outer, Value::enumMember(QStringLiteral("Red")), Value::integer(1), Value::bytes("x"), Value()}, r);
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(xml, true));
    const QDomElement param = doc.elementsByTagNameNS(NsDoc, QStringLiteral("outer")).at(0).toElement();
    QStringList names;
    for (QDomElement c = param.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        QString n = c.localName();
        if (c.attributeNS(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil"))
            == QLatin1String("true"))
            n += QLatin1String("=nil");
        else if (c.firstChildElement().isNull())
            n += QLatin1Char('=') + c.text();
        names << n;
    }
    return names;
}

} // namespace

TEST(SoapValue, OptionalElementsAreWrittenOnlyOnceAssigned)
{
    auto r = makeRegistry();
    auto outer = RemotableObject::create(NsA, QStringLiteral("Outer"), *r);
    // Fresh: only the required elements, Required as nil and Strict with its default.
    EXPECT_EQ(writtenElements(*r, Value::object(std::make_unique<RemotableObject>(*outer))),
              (QStringList{QStringLiteral("Required=nil"), QStringLiteral("Strict=0")}));
    EXPECT_FALSE(outer->isSpecified(QStringLiteral("Title")));
    EXPECT_TRUE(outer->isSpecified(QStringLiteral("Strict")));

    outer->set(QStringLiteral("Title"), Value::string(QString()));
    EXPECT_TRUE(outer->isSpecified(QStringLiteral("Title")));
    EXPECT_EQ(writtenElements(*r, Value::object(std::make_unique<RemotableObject>(*outer))),
              (QStringList{QStringLiteral("Title="), QStringLiteral("Required=nil"), QStringLiteral("Strict=0")}));

    outer->set(QStringLiteral("Child"), Value()); // nillable, assigned no object
    outer->set(QStringLiteral("Title"), Value::string(QStringLiteral("first")));
    outer->set(QStringLiteral("Title"), Value::string(QStringLiteral("second")));
    outer->set(QStringLiteral("Amount"), Value::decimal(QStringLiteral("-12.50")));
    EXPECT_EQ(outer->get(QStringLiteral("Title")).toString(), QStringLiteral("second"));
    EXPECT_EQ(writtenElements(*r, Value::object(std::move(outer))),
              (QStringList{QStringLiteral("Title=second"), QStringLiteral("Child=nil"), QStringLiteral("Required=nil"),
                           QStringLiteral("Strict=0"), QStringLiteral("Amount=-12.50")}));
}

TEST(SoapValue, RefusesValuesThatDoNotFitTheProperty)
{
    auto r = makeRegistry();
    auto outer = RemotableObject::create(NsA, QStringLiteral("Outer"), *r);
    auto in = RemotableObject::create(NsA, QStringLiteral("Inner"), *r);
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* expected;
    };
    const Case cases[] = {
        {"nil for a non-nillable value", [&] { outer->set(QStringLiteral("Strict"), Value()); }, "not nillable"},
        {"text for an int", [&] { outer->set(QStringLiteral("Strict"), Value::string(QStringLiteral("1"))); }, "xs:int"},
        {"unknown property", [&] { outer->set(QStringLiteral("Nope"), Value::integer(1)); }, "no property 'Nope'"},
        {"object of another class",
         [&] {
             outer->set(QStringLiteral("Child"), Value::object(RemotableObject::create(NsA, QStringLiteral("Outer"), *r)));
         },
         "object of Inner"},
        {"unknown enumeration member", [&] { in->set(QStringLiteral("Tone"), Value::enumMember(QStringLiteral("Blue"))); },
         "'Blue' is not a member of enumeration Color"},
        {"bad decimal", [&] { Value::decimal(QStringLiteral("1,5")); }, "not a decimal"},
        {"unknown class", [&] { RemotableObject::create(NsA, QStringLiteral("Ghost"), *r); }, "Ghost"},
        {"array as object", [&] { RemotableObject::create(NsA, QStringLiteral("ArrayOfInner"), *r); }, "not a class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.action();
            ADD_FAILURE() << "no error";
        } catch (const SoapError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expected))) << e.message().toStdString();
        }
    }
    EXPECT_FALSE(outer->isSpecified(QStringLiteral("Child"))); // refused values leave no trace
}

TEST(SoapValue, OwnsNestedObjectsAndArraysAndCopiesDeeply)
{
    auto r = makeRegistry();
    auto items = RemotableArray::create(NsA, QStringLiteral("ArrayOfInner"), *r);
    for (int i = 0; i < 3; ++i)
        items->append(inner(*r, QStringLiteral("n%1").arg(i), i));
    auto outer = RemotableObject::create(NsA, QStringLiteral("Outer"), *r);
    outer->set(QStringLiteral("Items"), Value::array(std::move(items)));
    outer->set(QStringLiteral("Child"), inner(*r, QStringLiteral("c"), 7));

    Value original = Value::object(std::move(outer));
    Value copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_NE(copy.object(), original.object());
    EXPECT_NE(copy.object()->get(QStringLiteral("Items")).array(), original.object()->get(QStringLiteral("Items")).array());
    copy.object()->set(QStringLiteral("Child"), inner(*r, QStringLiteral("changed"), 7));
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(original.object()->get(QStringLiteral("Child")).object()->get(QStringLiteral("Name")).toString(),
              QStringLiteral("c"));
    // Destroying the values frees the three items, the array and the child
    // (the sanitizer build reports any leak).
    original = Value();
    EXPECT_TRUE(original.isNil());

    auto ints = RemotableArray::create(NsA, QStringLiteral("ArrayOfInner"), *r);
    ints->append(Value()); // class items may be nil
    auto strings = RemotableArray::create(NsArrays, QStringLiteral("ArrayOfstring"), *r);
    EXPECT_THROW(strings->append(Value::integer(3)), SoapError);
    EXPECT_THROW(RemotableArray::create(NsMsg, QStringLiteral("StreamBody"), *r), SoapError);
}
