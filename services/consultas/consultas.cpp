#include "vargo/services/consultas.h"

#include "vargo/db/query.h"

#include <QRegularExpression>
#include <memory>

namespace vargo::services {

using vargo::db::Query;

QString RetornaNomeEmpresa(double codigo)
{
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    auto q = std::make_unique<Query>(vargo::db::kLibraryDatabase);
    q->sql().add(QStringLiteral("select RAZAO_SOCIAL NOME from VARGO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q->paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
    q->open();
    return q->fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

QImage RetornaLogotipoEmpresa()
{
    try {
        auto q = std::make_unique<Query>(vargo::db::kLibraryDatabase);
        q->sql().add(QStringLiteral("SELECT LOGOTIPO FROM VARGO_FIS.EMPRESA"));
        q->sql().add(QStringLiteral(" WHERE CODIGO_EMPRESA = VARGO.PKG_VARGO.GET_EMPRESA"));
        q->open();
        if (q->eof() || q->fieldByName(QStringLiteral("LOGOTIPO")).isNull())
            return {};
        QImage image;
        // A logo that is not a picture leaves the image null: no logo.
        image.loadFromData(q->fieldByName(QStringLiteral("LOGOTIPO")).asBytes());
        return image;
    } catch (...) {
        return {};
    }
}

QVariant RetornaConfiguracao(const QString& coluna)
{
    // The name is spliced into the statement (a column cannot be a bind
    // variable), so only a plain identifier may pass.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    if (!identifier.match(coluna).hasMatch())
        throw vargo::db::DatabaseError(QStringLiteral("Invalid configuration column name: %1").arg(coluna));
    auto q = std::make_unique<Query>(QStringLiteral("data_base"));
    q->sql().add(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM VARGO.CONFIG_VARGO"));
    q->open();
    if (q->eof())
        return {};
    return q->fieldByName(coluna).value();
}

QVariant RetornaEmpresaAtual()
{
    auto q = std::make_unique<Query>(vargo::db::kLibraryDatabase);
    q->sql().add(QStringLiteral("select VARGO.PKG_VARGO.Get_Empresa EMPRESA from dual"));
    q->open();
    return QVariant(static_cast<int>(q->fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

double RetornaDataServidor()
{
    auto q = std::make_unique<Query>(vargo::db::kLibraryDatabase);
    q->sql().add(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q->open();
    return q->fieldByName(QStringLiteral("Data")).asDateTime();
}

QString RetornaRamoAtividade(double codigo)
{
    auto q = std::make_unique<Query>(vargo::db::kLibraryDatabase);
    q->sql().add(QStringLiteral("SELECT RAMO_ATIVIDADE FROM VARGO_FIS.EMPRESA "));
    q->sql().add(QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA "));
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigo);
    q->open();
    if (q->eof())
        return {};
    return q->fieldByName(QStringLiteral("RAMO_ATIVIDADE")).asString();
}

} // namespace vargo::services
