#include "xmltools.h"

#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "vargo/soap/namespaces.h"

namespace wstest {

XmllintResult xmllint(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmllint"), arguments);
    XmllintResult r;
    if (!p.waitForFinished(120000)) {
        r.output = QStringLiteral("xmllint did not run: ") + p.errorString();
        return r;
    }
    r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

namespace {

void copyElement(QXmlStreamReader& r, QXmlStreamWriter& w, const QMap<QString, QString>* locations)
{
    int depth = 0;
    do {
        if (r.isStartElement()) {
            ++depth;
            // Declarations first, so the element reuses the copied prefixes.
            for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations()) {
                if (d.prefix().isEmpty())
                    w.writeDefaultNamespace(d.namespaceUri().toString());
                else
                    w.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
            }
            w.writeStartElement(r.namespaceUri().toString(), r.name().toString());
            w.writeAttributes(r.attributes());
            if (locations && r.name() == QLatin1String("import") && r.namespaceUri() == vargo::soap::xmlns::Xsd) {
                const QString ns = r.attributes().value(QLatin1String("namespace")).toString();
                w.writeAttribute(QStringLiteral("schemaLocation"), locations->value(ns));
            }
        } else if (r.isEndElement()) {
            --depth;
            w.writeEndElement();
        } else if (r.isCharacters()) {
            w.writeCharacters(r.text().toString());
        }
        if (depth == 0)
            break;
        r.readNext();
    } while (!r.atEnd());
}

} // namespace

QMap<QString, QString> extractSchemas(const QByteArray& wsdl, const QString& dir)
{
    QMap<QString, QString> locations;
    {
        QXmlStreamReader r(wsdl);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("schema")) {
                const QString ns = r.attributes().value(QLatin1String("targetNamespace")).toString();
                locations.insert(ns, QStringLiteral("%1/schema%2.xsd").arg(dir).arg(locations.size()));
                r.skipCurrentElement();
            }
        }
    }
    QXmlStreamReader r(wsdl);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("schema")) {
            const QString ns = r.attributes().value(QLatin1String("targetNamespace")).toString();
            QByteArray out;
            QXmlStreamWriter w(&out);
            w.writeStartDocument();
            copyElement(r, w, &locations);
            w.writeEndDocument();
            QFile f(locations.value(ns));
            if (f.open(QIODevice::WriteOnly))
                f.write(out);
        }
    }
    return locations;
}

QByteArray bodyElement(const QByteArray& envelope)
{
    QXmlStreamReader r(envelope);
    bool inBody = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (inBody) {
            QByteArray out;
            QXmlStreamWriter w(&out);
            w.writeStartDocument();
            // xsi:type values name xsd types through the envelope's prefix.
            w.writeNamespace(vargo::soap::xmlns::Xsd, QStringLiteral("xsd"));
            w.writeNamespace(vargo::soap::xmlns::Xsi, QStringLiteral("xsi"));
            copyElement(r, w, nullptr);
            w.writeEndDocument();
            return out;
        }
        inBody = r.name() == QLatin1String("Body");
    }
    return {};
}

} // namespace wstest
