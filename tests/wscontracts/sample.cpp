#include "sample.h"

using namespace vargo::soap;

namespace wstest {

Value sampleValue(const TypeRef& type, int depth, const Registry& registry)
{
    if (type.isBuiltIn()) {
        const QString& n = type.name;
        if (n == QLatin1String(builtin::Int))
            return Value::integer(depth * 7 - 3);
        if (n == QLatin1String(builtin::Long))
            return Value::int64(9000000000LL + depth);
        if (n == QLatin1String(builtin::Double))
            return Value::real(-1.25 * depth);
        if (n == QLatin1String(builtin::Boolean))
            return Value::boolean(depth % 2);
        if (n == QLatin1String(builtin::Decimal))
            return Value::decimal(QStringLiteral("1234.5%1").arg(depth));
        if (n == QLatin1String(builtin::DateTime))
            return Value::dateTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59, depth), Qt::UTC));
        if (n == QLatin1String(builtin::AnyType))
            return depth % 2 ? Value::integer(depth) : Value::string(QStringLiteral("qualquer"));
        return Value::string(QStringLiteral("Açaí <%1> & \"x\"").arg(depth));
    }
    const TypeEntry& t = registry.requireType(type, QStringLiteral("sample"));
    switch (t.kind) {
    case TypeKind::Enumeration:
        return Value::enumMember(t.enumMembers.at(depth % t.enumMembers.size()));
    case TypeKind::Array: {
        if (t.isByteStream())
            return Value::bytes(QByteArray("<xml>\x00\x01\xfe</xml>", 14));
        auto a = std::make_unique<RemotableArray>(t, registry);
        if (depth > 0)
            for (int i = 0; i < 2; ++i)
                a->append(sampleValue(t.itemType, depth - 1, registry));
        return Value::array(std::move(a));
    }
    case TypeKind::Class: {
        auto o = std::make_unique<RemotableObject>(t, registry);
        if (depth > 0)
            for (int i = 0; i < t.properties.size(); ++i)
                o->set(i, sampleValue(t.properties[i].type, depth - 1, registry));
        return Value::object(std::move(o));
    }
    }
    return Value();
}

QList<Value> sampleArguments(const QString& interfaceName, const QString& operation, int depth, const Registry& registry)
{
    const MethodInfo* m = registry.interface(interfaceName)->method(operation);
    QList<Value> args;
    for (const MethodParam& p : m->params)
        args << sampleValue(p.type, depth, registry);
    return args;
}

} // namespace wstest
