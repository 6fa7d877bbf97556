#include "xmlcodec_p.h"

#include <cmath>

#include "vargo/soap/namespaces.h"
#include "vargo/soap/soaperror.h"

namespace vargo::soap::detail {

namespace {

QString itemNameFor(const TypeEntry& arrayType, const QString& given)
{
    return given.isEmpty() ? arrayType.itemType.name : given;
}

bool isNilAttribute(const QXmlStreamReader& r)
{
    const auto v = r.attributes().value(xmlns::Xsi, QLatin1String("nil"));
    return v == QLatin1String("true") || v == QLatin1String("1");
}

} // namespace

QString where(const QXmlStreamReader& r, const QString& path)
{
    return QStringLiteral("%1 (line %2)").arg(path).arg(r.lineNumber());
}

QXmlStreamReader::TokenType nextTag(QXmlStreamReader& r, const QString& path)
{
    for (;;) {
        const auto t = r.readNext();
        switch (t) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement:
            return t;
        case QXmlStreamReader::Characters:
            if (!r.isWhitespace())
                throw SoapError(
                    QStringLiteral("%1: unexpected text '%2'").arg(where(r, path), r.text().toString().left(40)));
            break;
        case QXmlStreamReader::Invalid:
            throw SoapError(QStringLiteral("%1: malformed XML: %2").arg(where(r, path), r.errorString()));
        case QXmlStreamReader::EndDocument:
            throw SoapError(QStringLiteral("%1: document ends early").arg(where(r, path)));
        default:
            break;
        }
    }
}

QString formatSimple(const Value& v)
{
    using K = Value::Kind;
    switch (v.kind()) {
    case K::String:
    case K::Decimal:
    case K::Enum:
        return v.toString();
    case K::Int:
    case K::Long:
        return QString::number(v.toInteger());
    case K::Double: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return QStringLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
        return QString::number(d, 'g', 17);
    }
    case K::Boolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case K::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
    }
    case K::Bytes:
        return QString::fromLatin1(v.toBytes().toBase64());
    default:
        return QString();
    }
}

Value parseSimple(const QString& xsdName, const QString& raw, const QString& at)
{
    auto bad = [&](const char* what) -> SoapError {
        return SoapError(QStringLiteral("%1: '%2' is not a valid %3").arg(at, raw.left(40), QLatin1String(what)));
    };
    if (xsdName == QLatin1String(builtin::String) || xsdName == QLatin1String(builtin::AnyType))
        return Value::string(raw);
    const QString text = raw.trimmed();
    bool ok = false;
    if (xsdName == QLatin1String(builtin::Int)) {
        const int v = text.toInt(&ok);
        if (!ok)
            throw bad("int");
        return Value::integer(v);
    }
    if (xsdName == QLatin1String(builtin::Long)) {
        const qint64 v = text.toLongLong(&ok);
        if (!ok)
            throw bad("long");
        return Value::int64(v);
    }
    if (xsdName == QLatin1String(builtin::Double)) {
        if (text == QLatin1String("INF"))
            return Value::real(INFINITY);
        if (text == QLatin1String("-INF"))
            return Value::real(-INFINITY);
        if (text == QLatin1String("NaN"))
            return Value::real(NAN);
        const double v = text.toDouble(&ok);
        if (!ok)
            throw bad("double");
        return Value::real(v);
    }
    if (xsdName == QLatin1String(builtin::Boolean)) {
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return Value::boolean(true);
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return Value::boolean(false);
        throw bad("Boolean");
    }
    if (xsdName == QLatin1String(builtin::Decimal)) {
        try {
            return Value::decimal(text);
        } catch (const SoapError&) {
            throw bad("decimal");
        }
    }
    if (xsdName == QLatin1String(builtin::DateTime)) {
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            throw bad("dateTime");
        return Value::dateTime(dt);
    }
    throw SoapError(QStringLiteral("%1: unsupported simple type xs:%2").arg(at, xsdName));
}

Value defaultValue(const TypeRef& type, const Registry& registry)
{
    if (type.isBuiltIn()) {
        const QString& n = type.name;
        if (n == QLatin1String(builtin::Int))
            return Value::integer(0);
        if (n == QLatin1String(builtin::Long))
            return Value::int64(0);
        if (n == QLatin1String(builtin::Double))
            return Value::real(0);
        if (n == QLatin1String(builtin::Boolean))
            return Value::boolean(false);
        if (n == QLatin1String(builtin::Decimal))
            return Value::decimal(QStringLiteral("0"));
        if (n == QLatin1String(builtin::DateTime))
            return Value::dateTime(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
        return Value();
    }
    const TypeEntry* t = registry.type(type);
    if (t && t->kind == TypeKind::Enumeration && !t->enumMembers.isEmpty())
        return Value::enumMember(t->enumMembers.first());
    return Value();
}

WriteScope WriteScope::declare(QXmlStreamWriter& w, const QString& ns) const
{
    WriteScope child(*this);
    if (ns.isEmpty() || has(ns))
        return child;
    int n = (*m_counter)++;
    QString prefix;
    do {
        prefix.prepend(QChar(u'a' + n % 26));
        n /= 26;
    } while (n > 0);
    w.writeNamespace(ns, prefix);
    child.m_declared << ns;
    return child;
}

void writeElement(QXmlStreamWriter& w, const QString& ns, const QString& name, const TypeRef& type, const Value& value,
                  bool nillable, const QString& arrayItemName, const Registry& registry, const WriteOptions& options,
                  const WriteScope& scope)
{
    const QString context = name;
    if (value.isNil()) {
        if (!nillable)
            throw SoapError(
                QStringLiteral("Element '%1' of type %2 is not nillable and has no value").arg(name, type.display()));
        w.writeStartElement(ns, name);
        w.writeAttribute(xmlns::Xsi, QStringLiteral("nil"), QStringLiteral("true"));
        w.writeEndElement();
        return;
    }
    checkValueFitsType(value, type, registry, context);
    if (type.isBuiltIn()) {
        w.writeStartElement(ns, name);
        if (options.typedSimpleValues || type.name == QLatin1String(builtin::AnyType)) {
            QString xsdName = type.name;
            if (xsdName == QLatin1String(builtin::AnyType)) {
                using K = Value::Kind;
                switch (value.kind()) {
                case K::Int:
                    xsdName = QLatin1String(builtin::Int);
                    break;
                case K::Long:
                    xsdName = QLatin1String(builtin::Long);
                    break;
                case K::Double:
                    xsdName = QLatin1String(builtin::Double);
                    break;
                case K::Boolean:
                    xsdName = QLatin1String(builtin::Boolean);
                    break;
                case K::Decimal:
                    xsdName = QLatin1String(builtin::Decimal);
                    break;
                case K::DateTime:
                    xsdName = QLatin1String(builtin::DateTime);
                    break;
                case K::Bytes:
                    xsdName = QStringLiteral("base64Binary");
                    break;
                default:
                    xsdName = QLatin1String(builtin::String);
                    break;
                }
            }
            // The envelope declares the xsd prefix the attribute value uses.
            w.writeAttribute(xmlns::Xsi, QStringLiteral("type"), QStringLiteral("xsd:") + xsdName);
        }
        w.writeCharacters(formatSimple(value));
        w.writeEndElement();
        return;
    }
    const TypeEntry& t = registry.requireType(type, context);
    w.writeStartElement(ns, name);
    switch (t.kind) {
    case TypeKind::Enumeration:
        w.writeCharacters(value.toString());
        break;
    case TypeKind::Array:
        if (t.isByteStream()) {
            w.writeCharacters(formatSimple(value));
            break;
        } else {
            const WriteScope inner = scope.declare(w, t.nameSpace);
            const RemotableArray& a = *value.array();
            const QString itemName = itemNameFor(t, arrayItemName);
            const bool itemNillable = isReferenceType(t.itemType, registry);
            for (int i = 0; i < a.size(); ++i)
                writeElement(w, t.nameSpace, itemName, t.itemType, a.at(i), itemNillable, QString(), registry, options,
                             inner);
        }
        break;
    case TypeKind::Class: {
        const RemotableObject& o = *value.object();
        const WriteScope inner = scope.declare(w, t.nameSpace);
        for (int i = 0; i < t.properties.size(); ++i) {
            if (!o.isSpecified(i))
                continue;
            const PropertyInfo& p = t.properties[i];
            const Value& pv = o.get(i);
            if (pv.isNil() && !p.isNillable()) {
                // A required value property never assigned: its default value.
                writeElement(w, t.nameSpace, p.name, p.type, defaultValue(p.type, registry), false, p.arrayItemName,
                             registry, options, inner);
                continue;
            }
            writeElement(w, t.nameSpace, p.name, p.type, pv, p.isNillable(), p.arrayItemName, registry, options, inner);
        }
        break;
    }
    }
    w.writeEndElement();
}

Value readElement(QXmlStreamReader& r, const TypeRef& type, bool nillable, const QString& arrayItemName,
                  const Registry& registry, const QString& path, int depth)
{
    if (depth > MaxReadDepth)
        throw SoapError(QStringLiteral("%1: elements nested more than %2 levels deep")
                            .arg(where(r, path.left(200) + QLatin1String("...")))
                            .arg(MaxReadDepth));
    if (isNilAttribute(r)) {
        if (!nillable)
            throw SoapError(QStringLiteral("%1: element is not nillable but is marked nil").arg(where(r, path)));
        r.skipCurrentElement();
        return Value();
    }
    if (type.isBuiltIn()) {
        QString xsdName = type.name;
        if (xsdName == QLatin1String(builtin::AnyType)) {
            // Untyped values arrive with xsi:type; unknown or absent types read as text.
            const QString declared = r.attributes().value(xmlns::Xsi, QLatin1String("type")).toString();
            const QString local = declared.mid(declared.indexOf(QLatin1Char(':')) + 1);
            static const char* const known[]
                = {builtin::Int, builtin::Long, builtin::Double, builtin::Boolean, builtin::Decimal, builtin::DateTime};
            xsdName = QLatin1String(builtin::String);
            for (const char* k : known)
                if (local == QLatin1String(k))
                    xsdName = local;
        }
        const int line = int(r.lineNumber());
        const QString text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (r.hasError())
            throw SoapError(QStringLiteral("%1: %2").arg(where(r, path), r.errorString()));
        return parseSimple(xsdName, text, QStringLiteral("%1 (line %2)").arg(path).arg(line));
    }
    const TypeEntry& t = registry.requireType(type, path);
    switch (t.kind) {
    case TypeKind::Enumeration: {
        const int line = int(r.lineNumber());
        const QString text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
        if (r.hasError())
            throw SoapError(QStringLiteral("%1: %2").arg(where(r, path), r.errorString()));
        if (!t.enumMembers.contains(text))
            throw SoapError(QStringLiteral("%1 (line %2): '%3' is not a member of enumeration %4 (%5)")
                                .arg(path)
                                .arg(line)
                                .arg(text, t.xmlName, t.nameSpace));
        return Value::enumMember(text);
    }
    case TypeKind::Array: {
        if (t.isByteStream()) {
            const QString text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (r.hasError())
                throw SoapError(QStringLiteral("%1: %2").arg(where(r, path), r.errorString()));
            auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                throw SoapError(QStringLiteral("%1: byte stream is not valid base64").arg(where(r, path)));
            return Value::bytes(*decoded);
        }
        auto array = std::make_unique<RemotableArray>(t, registry);
        const QString itemName = itemNameFor(t, arrayItemName);
        const bool itemNillable = isReferenceType(t.itemType, registry);
        while (nextTag(r, path) == QXmlStreamReader::StartElement) {
            const QString itemPath = QStringLiteral("%1/%2[%3]").arg(path, itemName).arg(array->size());
            if (r.name() != itemName || r.namespaceUri() != t.nameSpace)
                throw SoapError(
                    QStringLiteral("%1: expected item element {%2}%3, found {%4}%5")
                        .arg(where(r, path), t.nameSpace, itemName, r.namespaceUri().toString(), r.name().toString()));
            array->append(readElement(r, t.itemType, itemNillable, QString(), registry, itemPath, depth + 1));
        }
        return Value::array(std::move(array));
    }
    case TypeKind::Class: {
        auto obj = std::make_unique<RemotableObject>(t, registry);
        int cursor = 0;
        std::vector<bool> seen(std::size_t(t.properties.size()), false);
        while (nextTag(r, path) == QXmlStreamReader::StartElement) {
            const QString name = r.name().toString();
            const int idx = t.propertyIndex(name);
            if (idx < 0)
                throw SoapError(QStringLiteral("%1: type %2 (%3) has no element '%4'")
                                    .arg(where(r, path), t.xmlName, t.nameSpace, name));
            if (idx < cursor)
                throw SoapError(QStringLiteral("%1: element '%2' is out of order or repeated in %3")
                                    .arg(where(r, path), name, t.xmlName));
            if (r.namespaceUri() != t.nameSpace)
                throw SoapError(QStringLiteral("%1: element '%2' must be in namespace '%3', not '%4'")
                                    .arg(where(r, path), name, t.nameSpace, r.namespaceUri().toString()));
            const PropertyInfo& p = t.properties[idx];
            obj->set(idx,
                     readElement(r, p.type, p.isNillable(), p.arrayItemName, registry, path + QLatin1Char('/') + name,
                                 depth + 1));
            seen[std::size_t(idx)] = true;
            cursor = idx + 1;
        }
        for (int i = 0; i < t.properties.size(); ++i)
            if (!t.properties[i].isOptional() && !seen[std::size_t(i)])
                throw SoapError(QStringLiteral("%1: required element '%2' of %3 is missing")
                                    .arg(where(r, path), t.properties[i].name, t.xmlName));
        return Value::object(std::move(obj));
    }
    }
    return Value();
}

} // namespace vargo::soap::detail
