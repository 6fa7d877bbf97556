#pragma once

// Helpers that check generated XML with xmllint: well-formedness of WSDL
// documents and validation of message bodies against the WSDL's schemas.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace wstest {

struct XmllintResult {
    int exitCode = -1;
    QString output;
};

XmllintResult xmllint(const QStringList& arguments);

// Writes each xs:schema of the WSDL's types section to DIR/schemaN.xsd, with
// schemaLocation attributes added to the imports so the files stand alone.
// Returns target namespace -> file path.
QMap<QString, QString> extractSchemas(const QByteArray& wsdl, const QString& dir);

// The first element of the SOAP body, as a standalone document.
QByteArray bodyElement(const QByteArray& envelope);

} // namespace wstest
