// The host's mirror job end to end: the host program loads the library,
// hands over its session and calls the Palmeno export with its window.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Resultado {
    int codigo;
    QString saida;
    QString erro;
};

Resultado host(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(VARGO_HOST_BIN), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class HostMirrorJob : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        banco = dir->filePath(QStringLiteral("demo.db"));
        const Resultado r = host({QStringLiteral("demo-db"), QStringLiteral("--output"), banco});
        ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    Resultado espelho(const QString& notas, const QString& arquivo, const QString& layout = QStringLiteral("palmeno"))
    {
        return host({QStringLiteral("--db"), banco, QStringLiteral("mirror"), QStringLiteral("--layout"), layout,
                     QStringLiteral("--invoices"), notas, QStringLiteral("--output"), arquivo});
    }
    static QTemporaryDir* dir;
    static QString banco;
};
QTemporaryDir* HostMirrorJob::dir = nullptr;
QString HostMirrorJob::banco;

TEST_F(HostMirrorJob, PrintsTheInvoicesInAscendingNumber)
{
    const QString arquivo = dir->filePath(QStringLiteral("m.txt"));
    const Resultado r = espelho(QStringLiteral("3,1"), arquivo);
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList paginas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\f'));
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_EQ(paginas[0].split(QLatin1Char('\n')).at(6).mid(147, 6), QStringLiteral("000001"));
    EXPECT_EQ(paginas[1].split(QLatin1Char('\n')).at(6).mid(147, 6), QStringLiteral("000003"));
    // The selection the host wrote is gone again.
    const Resultado sel = host(
        {QStringLiteral("--db"), banco, QStringLiteral("sql"), QStringLiteral("select count(*) n from vargo.clausula_in")});
    EXPECT_EQ(sel.saida, QStringLiteral("N\n0\n"));
}

// The demo's Palmeno invoice 1 has more items than the form's item area,
// invoice 3 has ten: the job prints both, names invoice 1 on standard error
// and succeeds.
TEST_F(HostMirrorJob, WarnsAboutInvoicesWhoseItemsPassTheItemArea)
{
    const QString arquivo = dir->filePath(QStringLiteral("excede.txt"));
    const Resultado r = espelho(QStringLiteral("1,3"), arquivo);
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    EXPECT_TRUE(QFile::exists(arquivo));
    const QStringList avisos = r.erro.split(QLatin1Char('\n')).filter(QStringLiteral("warning:"));
    EXPECT_EQ(avisos,
              QStringList{QStringLiteral("warning: invoice 1 has more items than the Palmeno form's item area; "
                                         "they print over the boxes below it, so its mirror is not legible")})
        << r.erro.toStdString();
}

TEST_F(HostMirrorJob, FailuresExitNonZeroWithoutAFile)
{
    struct Caso {
        const char* nome;
        QString notas;
        QString arquivo;
        int codigo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"nota inexistente", QStringLiteral("1,999999"), dir->filePath(QStringLiteral("a.txt")), 1, "999999 not found"},
        {"pasta inexistente", QStringLiteral("1"), dir->filePath(QStringLiteral("nao/a.txt")), 1, "does not exist"},
        {"extensao", QStringLiteral("1"), dir->filePath(QStringLiteral("a.doc")), 2, "must end in .txt"},
        {"numero invalido", QStringLiteral("1,x"), dir->filePath(QStringLiteral("b.txt")), 2,
         "'x' is not an invoice number"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Resultado r = espelho(c.notas, c.arquivo);
        EXPECT_EQ(r.codigo, c.codigo);
        EXPECT_TRUE(r.erro.contains(QLatin1String(c.mensagem))) << r.erro.toStdString();
        EXPECT_FALSE(QFile::exists(c.arquivo));
    }
    EXPECT_EQ(QDir(dir->path()).entryList({QStringLiteral("*.parcial-*")}, QDir::Files), QStringList());
}

// A bad invoice row ends the job with a message naming the invoice and a
// non-zero exit, and no output file: a missing customer row (the invoice
// would have printed as a blank page) and a text in a date column.
TEST_F(HostMirrorJob, BadInvoiceRowsFailTheJobNamingTheInvoice)
{
    const QString ruim = dir->filePath(QStringLiteral("ruim.db"));
    ASSERT_TRUE(QFile::copy(banco, ruim));
    for (const char* sql :
         {"DELETE FROM VARGO_FIN.CLIENTE WHERE CODIGO_CLIENTE = (SELECT CODIGO_CLIENTE FROM "
          "VARGO_MAT.NOTA_SAIDA WHERE CODIGO_EMPRESA = 1 AND NOTA_SAIDA = 3)",
          "UPDATE VARGO_MAT.NOTA_SAIDA SET DATA_EMISSAO = 'ontem' WHERE CODIGO_EMPRESA = 1 AND NOTA_SAIDA = 2"}) {
        const Resultado r = host({QStringLiteral("--db"), ruim, QStringLiteral("sql"), QString::fromLatin1(sql)});
        ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    }
    struct Caso {
        QString notas;
        const char* mensagem;
    };
    const Caso casos[] = {
        {QStringLiteral("1,3"), "invoice 3 cannot be printed: its customer"},
        {QStringLiteral("2"), "invoice 2: DATA_EMISSAO holds 'ontem', which is not a date"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        const QString arquivo = dir->filePath(QStringLiteral("ruim.txt"));
        const Resultado r
            = host({QStringLiteral("--db"), ruim, QStringLiteral("mirror"), QStringLiteral("--layout"),
                    QStringLiteral("palmeno"), QStringLiteral("--invoices"), c.notas, QStringLiteral("--output"), arquivo});
        EXPECT_NE(r.codigo, 0);
        EXPECT_TRUE(r.erro.contains(QLatin1String(c.mensagem))) << r.erro.toStdString();
        EXPECT_FALSE(QFile::exists(arquivo));
    }
    EXPECT_EQ(QDir(dir->path()).entryList({QStringLiteral("*.parcial-*")}, QDir::Files), QStringList());
}

} // namespace
