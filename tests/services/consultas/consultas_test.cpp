#include "../../support/engine_db.h"
#include "../../support/qt_print.h"
#include "vargo/services/consultas.h"

#include <QBuffer>
#include <QDateTime>
#include <gtest/gtest.h>

using vargo::db::DatabaseError;

namespace {

QByteArray pngOf(const QImage& img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

class ConsultasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("insert into VARGO_FIS.EMPRESA (codigo_empresa, razao_social, ramo_atividade) "
                "values (1, 'Frigorífico Palmeno Ltda', 'FRIGORIFICO')");
        db.exec("insert into VARGO_FIS.EMPRESA (codigo_empresa, razao_social, ramo_atividade) "
                "values (2, 'Distribuidora Sem Ramo', null)");
        db.exec("begin vargo.pkg_vargo.set_empresa(1); end;");
    }
    EngineDb db;
};

} // namespace

TEST_F(ConsultasTest, NomeEmpresa)
{
    struct Case {
        const char* name;
        double code;
        const char* expected;
    };
    const Case cases[] = {
        {"zero means all", 0, "<Todas>"},
        {"negative", -1, "<Todas>"},
        {"negative fraction", -0.5, "<Todas>"},
        {"mixed case comes back upper", 1, "FRIGORÍFICO PALMENO LTDA"},
        {"no such company", 99, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vargo::services::RetornaNomeEmpresa(c.code), QString::fromUtf8(c.expected)) << c.name;
}

TEST_F(ConsultasTest, RamoAtividade)
{
    EXPECT_EQ(vargo::services::RetornaRamoAtividade(1), "FRIGORIFICO");
    EXPECT_EQ(vargo::services::RetornaRamoAtividade(2), "") << "null business line";
    EXPECT_EQ(vargo::services::RetornaRamoAtividade(99), "");
}

TEST_F(ConsultasTest, EmpresaAtualFollowsTheSession)
{
    EXPECT_EQ(vargo::services::RetornaEmpresaAtual(), QVariant(1));
    EXPECT_EQ(vargo::services::RetornaEmpresaAtual().typeId(), QMetaType::Int);
    db.exec("begin vargo.pkg_vargo.set_empresa(2); end;");
    EXPECT_EQ(vargo::services::RetornaEmpresaAtual().toInt(), 2);
}

TEST_F(ConsultasTest, Configuracao)
{
    EXPECT_TRUE(vargo::services::RetornaConfiguracao("calculo_faturamento").isNull()) << "empty table";
    db.exec("insert into vargo.config_vargo (calculo_faturamento) values ('PESO')");
    EXPECT_EQ(vargo::services::RetornaConfiguracao("calculo_faturamento").toString(), "PESO");
    EXPECT_THROW(vargo::services::RetornaConfiguracao("coluna_inexistente"), DatabaseError);
    for (const char* bad : {"1 from dual; --", "x,y", "", "a b", "\"X\""})
        EXPECT_THROW(vargo::services::RetornaConfiguracao(bad), DatabaseError) << bad;
}

TEST_F(ConsultasTest, LogotipoOfTheCurrentCompany)
{
    EXPECT_TRUE(vargo::services::RetornaLogotipoEmpresa().isNull()) << "no logo";
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().add("update vargo_fis.empresa set logotipo = :l where codigo_empresa = 1");
    q.paramByName("l").setAsBlob(pngOf(logo));
    q.execSQL();
    const QImage read = vargo::services::RetornaLogotipoEmpresa();
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(8, 4));

    q.paramByName("l").setAsBlob(QByteArray("not a picture"));
    q.execSQL();
    EXPECT_TRUE(vargo::services::RetornaLogotipoEmpresa().isNull()) << "garbage gives none, no error";
}

TEST_F(ConsultasTest, DataServidorFollowsTheServerClock)
{
    const double local = vargo::db::toDateTime(QDateTime::currentDateTime());
    EXPECT_NEAR(vargo::services::RetornaDataServidor(), local, 1.0 / 86400 * 5);
    vargo::engine::setServerClockOffset(4.0 / 24);
    EXPECT_NEAR(vargo::services::RetornaDataServidor() - local, 4.0 / 24, 1.0 / 86400 * 5);
    vargo::engine::setServerClockOffset(0);
}
