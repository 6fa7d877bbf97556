// The mirror run every layout shares, driven through the Palmeno export:
// selection and order, page groups, the print dialog, the job on errors, the
// window variable and the item SQL switch.

#include "fixture.h"

#include "vargo/db/types.h"
#include "vargo/textprinter/previewdialog.h"

#include <QTimer>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class Dialogo : public vargo::mirror::TPrintDialog {
public:
    explicit Dialogo(bool resposta, int* chamadas = nullptr) : m_resposta(resposta), m_chamadas(chamadas) { }
    bool Execute() override
    {
        if (m_chamadas)
            ++*m_chamadas;
        return m_resposta;
    }

private:
    bool m_resposta;
    int* m_chamadas;
};

class Motor : public ::testing::Test {
protected:
    void SetUp() override
    {
        janela.abreEmpresa(1);
        janela.RDprint.setSaida(vargo::textprinter::TRDprint::Saida::ArquivoTexto, dir.filePath(QStringLiteral("m.txt")));
    }
    /// Runs the export directly on the window variable.
    void roda()
    {
        variavel = &janela;
        vargo::mirror::ImpressaoEspelhoPalmeno(&variavel);
    }
    std::vector<QStringList> paginasSaida() { return paginas(leArquivo(dir.filePath(QStringLiteral("m.txt")))); }

    MirrorDb m;
    EspelhoHost janela;
    vargo::mirror::TF_Espelho_Nota_Saida* variavel = nullptr;
    QTemporaryDir dir;
};

TEST_F(Motor, InvoicesPrintInAscendingNumberWithoutATrailingPage)
{
    const int numeros[] = {303, 101, 202};
    for (int i = 0; i < 3; ++i) {
        NotaSpec n;
        n.seq = i + 1;
        n.numero = numeros[i];
        m.nota(n);
    }
    EspelhoHost::gravaSelecao({1, 2, 3});
    roda();
    const QString texto = leArquivo(dir.filePath(QStringLiteral("m.txt")));
    EXPECT_EQ(texto.count(QLatin1Char('\f')), 2);
    const auto p = paginas(texto);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(em(p[0], 7, 148, 6), QStringLiteral("000101"));
    EXPECT_EQ(em(p[1], 7, 148, 6), QStringLiteral("000202"));
    EXPECT_EQ(em(p[2], 7, 148, 6), QStringLiteral("000303"));
    for (const QStringList& pg : p)
        EXPECT_EQ(pg.size(), 72);
    // Left behind as the host expects: header query closed with the rebuilt
    // text, selection untouched.
    EXPECT_FALSE(janela.Q_Imprime_Nota.isActive());
    const QStringList sql = janela.Q_Imprime_Nota.sql().lines();
    EXPECT_EQ(
        sql.at(sql.size() - 2),
        QStringLiteral(" AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM VARGO.CLAUSULA_IN WHERE CHAVE = 1)"));
    EXPECT_EQ(sql.last(), QStringLiteral(" ORDER BY NOTA_SAIDA.NOTA_SAIDA"));
    vargo::db::Query q;
    q.sql().add(QStringLiteral("SELECT COUNT(*) N FROM VARGO.CLAUSULA_IN WHERE CHAVE = 1"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 3);
}

TEST_F(Motor, CancelledDialogTouchesNothing)
{
    m.nota(NotaSpec{});
    EspelhoHost::gravaSelecao({1});
    int chamadas = 0;
    janela.PrintDialog1 = std::make_unique<Dialogo>(false, &chamadas);
    const QStringList cabecalho = janela.Q_Imprime_Nota.sql().lines();
    janela.Q_Item_Nota.sql().setText(QStringLiteral("SELECT 1 X FROM DUAL WHERE 1 = :sequencial_nota_saida"));
    const QStringList itens = janela.Q_Item_Nota.sql().lines();
    roda();
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(janela.RDprint.trabalho(), nullptr) << "no job opened";
    EXPECT_EQ(janela.Q_Imprime_Nota.sql().lines(), cabecalho);
    EXPECT_EQ(janela.Q_Item_Nota.sql().lines(), itens);
    EXPECT_TRUE(janela.Q_Parametros.isActive());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("m.txt"))));
}

TEST_F(Motor, PreviewSkipsTheDialog)
{
    m.nota(NotaSpec{});
    EspelhoHost::gravaSelecao({1});
    int chamadas = 0;
    janela.PrintDialog1 = std::make_unique<Dialogo>(false, &chamadas);
    janela.RDprint.OpcoesPreview.Preview = true;
    // Close the preview as soon as it is shown.
    QObject::connect(&janela.RDprint, &vargo::textprinter::TRDprint::previewAberto, &janela.RDprint,
                     [](vargo::textprinter::PreviewDialog* d) { QTimer::singleShot(0, d, &QDialog::reject); });
    roda();
    EXPECT_EQ(chamadas, 0);
    ASSERT_NE(janela.RDprint.trabalho(), nullptr);
    EXPECT_FALSE(janela.RDprint.aberto());
    EXPECT_EQ(janela.RDprint.trabalho()->pageCount(), 1);
}

TEST_F(Motor, EmptyOrUnknownSelectionOpensAndClosesAnEmptyJob)
{
    m.nota(NotaSpec{});
    const QList<double> selecoes[] = {{}, {9999}};
    for (const QList<double>& s : selecoes) {
        EspelhoHost::gravaSelecao(s);
        roda();
        ASSERT_NE(janela.RDprint.trabalho(), nullptr);
        EXPECT_FALSE(janela.RDprint.aberto());
        EXPECT_EQ(janela.RDprint.trabalho()->pageCount(), 1);
        const auto p = paginasSaida();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].join(QString()), QString()) << "no print request";
    }
}

TEST_F(Motor, MissingFieldReachesTheCallerWithTheJobClosed)
{
    m.nota(NotaSpec{});
    EspelhoHost::gravaSelecao({1});
    janela.FSQLImprimeNota.replace(QStringLiteral("NOTA_SAIDA.SELO_FISCAL,"), QString());
    try {
        roda();
        FAIL() << "no error";
    } catch (const vargo::db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("SELO_FISCAL"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Q_Imprime_Nota"))) << e.what();
    }
    EXPECT_FALSE(janela.RDprint.aberto());
    // The header query is left open on the failing invoice.
    EXPECT_TRUE(janela.Q_Imprime_Nota.isActive());
}

TEST_F(Motor, MissingItemFieldThroughTheFileRunLeavesNoFile)
{
    m.nota(NotaSpec{});
    EspelhoHost::gravaSelecao({1});
    janela.Q_Item_Nota_MetodoC.sql().setText(
        janela.Q_Item_Nota_MetodoC.sql()
            .text()
            .replace(QStringLiteral("CF.CODIGO_NCM NCM,"), QStringLiteral("CF.CODIGO_NCM,"))
            .replace(QStringLiteral("NULL NCM,"), QStringLiteral("NULL CODIGO_NCM,")));
    const QString arquivo = dir.filePath(QStringLiteral("falha.txt"));
    try {
        imprimeEspelhoEmArquivo(exportaPalmeno, janela, arquivo);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Field 'NCM' not found"))) << e.what();
    }
    EXPECT_FALSE(janela.RDprint.aberto());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "no partial file";
}

// The file run writes through the printer's staged writer: a link chosen as
// the output stays a link and its file gets the pages; a failing run leaves
// that file as it was, with no partial file beside it.
TEST_F(Motor, FileRunThroughALinkKeepsTheLinkAndAFailureKeepsTheFile)
{
    m.nota(NotaSpec{});
    EspelhoHost::gravaSelecao({1});
    const QString real = dir.filePath(QStringLiteral("espelho.txt"));
    const QString link = dir.filePath(QStringLiteral("ultimo.txt"));
    ASSERT_EQ(::symlink("espelho.txt", QFile::encodeName(link).constData()), 0);
    imprimeEspelhoEmArquivo(exportaPalmeno, janela, link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    const QString escrito = leArquivo(real);
    EXPECT_TRUE(escrito.contains(QStringLiteral("MERCADO BOA CARNE LTDA"))) << escrito.toStdString();

    m.db.exec(QStringLiteral("UPDATE VARGO_MAT.NOTA_SAIDA SET DATA_SAIDA = 'amanha'"));
    EXPECT_THROW(imprimeEspelhoEmArquivo(exportaPalmeno, janela, link), std::runtime_error);
    EXPECT_EQ(leArquivo(real), escrito);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("espelho.txt"), QStringLiteral("ultimo.txt")}));
}

// A selected invoice that cannot print ends the run with an error naming it
// and no file at all, also when the other invoices could print: one whose
// customer or company row is missing (the header query does not return it),
// one with a text that is not a date in a date column.
TEST(MotorDados, BadInvoiceRowsEndTheRunWithAnErrorNamingTheInvoice)
{
    struct Caso {
        const char* nome;
        const char* sql;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"customer row missing", "DELETE FROM VARGO_FIN.CLIENTE WHERE CODIGO_CLIENTE = 2",
         "invoice 102 cannot be printed: its customer 2 is not in the customer register"},
        {"company row missing", "DELETE FROM VARGO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2",
         "invoice 102 cannot be printed: its company 2 is not in the company register"},
        {"issue date not a date", "UPDATE VARGO_MAT.NOTA_SAIDA SET DATA_EMISSAO = 'ontem' WHERE NOTA_SAIDA = 102",
         "invoice 102: DATA_EMISSAO holds 'ontem', which is not a date"},
        {"leaving date not a date", "UPDATE VARGO_MAT.NOTA_SAIDA SET DATA_SAIDA = '31/02/2025' WHERE NOTA_SAIDA = 102",
         "invoice 102: DATA_SAIDA holds '31/02/2025', which is not a date"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        MirrorDb banco;
        NotaSpec boa;
        banco.nota(boa);
        NotaSpec ruim;
        ruim.seq = 2;
        ruim.numero = 102;
        ruim.cliente = 2;
        ruim.empresa = 2;
        banco.nota(ruim);
        banco.db.exec(QString::fromLatin1(c.sql));
        EspelhoHost janela;
        janela.abreEmpresa(1);
        EspelhoHost::gravaSelecao({1, 2});
        const QString arquivo = dir.filePath(QStringLiteral("ruim.txt"));
        try {
            imprimeEspelhoEmArquivo(exportaPalmeno, janela, arquivo);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.mensagem))) << e.what();
        }
        EXPECT_FALSE(janela.RDprint.aberto());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "no file, not even a partial one";
    }
}

// With the preview on, a failing run shows no preview of the pages it made
// before the error: the error alone reaches the caller.
TEST_F(Motor, FailingRunShowsNoPreview)
{
    m.nota(NotaSpec{});
    m.db.exec(QStringLiteral("UPDATE VARGO_MAT.NOTA_SAIDA SET DATA_SAIDA = 'amanha'"));
    EspelhoHost::gravaSelecao({1});
    janela.RDprint.OpcoesPreview.Preview = true;
    int previews = 0;
    QObject::connect(&janela.RDprint, &vargo::textprinter::TRDprint::previewAberto, &janela.RDprint,
                     [&previews](vargo::textprinter::PreviewDialog* d) {
                         ++previews;
                         QTimer::singleShot(0, d, &QDialog::reject);
                     });
    EXPECT_THROW(roda(), vargo::mirror::MirrorError);
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(janela.RDprint.aberto());
}

// A date column holding a text that names a date prints that date in the
// library's form, not the stored text.
TEST_F(Motor, DateTextInADateColumnPrintsAsTheDate)
{
    m.nota(NotaSpec{});
    m.db.exec(QStringLiteral("UPDATE VARGO_MAT.NOTA_SAIDA SET DATA_SAIDA = '2025-03-20'"));
    EspelhoHost::gravaSelecao({1});
    roda();
    const auto p = paginasSaida();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(em(p[0], 19, 150, 11), QStringLiteral("20/03/2025"));
}

TEST_F(Motor, UnwritableOutputIsAClearErrorAndNoFile)
{
    m.nota(NotaSpec{});
    EspelhoHost::gravaSelecao({1});
    QFile bloqueio(dir.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    struct Caso {
        QString caminho;
        QString mensagem;
    };
    const Caso casos[] = {
        {dir.filePath(QStringLiteral("nao/existe/m.txt")), QStringLiteral("does not exist")},
        {dir.filePath(QStringLiteral("arquivo/m.txt")), QStringLiteral("does not exist")},
        {dir.path(), QStringLiteral("must end in .txt")},
        {dir.filePath(QStringLiteral("m.doc")), QStringLiteral("must end in .txt")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caminho.toStdString());
        try {
            imprimeEspelhoEmArquivo(exportaPalmeno, janela, c.caminho);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.mensagem)) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.caminho)) << e.what();
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("arquivo")});
}

TEST_F(Motor, PositionsBeyondTheLastColumnAreDropped)
{
    NotaSpec n;
    n.itens = 2;
    m.nota(n);
    EspelhoHost::gravaSelecao({1});
    janela.RDprint.setTamanhoQteColunas(150);
    roda();
    const auto p = paginasSaida();
    ASSERT_EQ(p.size(), 1u);
    // Texts that start inside the page are cut at column 150; the ICMS rate
    // at 159 is dropped and the rest of the page prints.
    EXPECT_EQ(em(p[0], 7, 148, 10), QStringLiteral("000"));
    EXPECT_EQ(em(p[0], 28, 121, 10), QStringLiteral("     10,00"));
    EXPECT_EQ(em(p[0], 28, 147, 10).trimmed(), QString());
    EXPECT_EQ(em(p[0], 54, 148, 10), QStringLiteral("34,"));
    for (const QString& l : p[0])
        EXPECT_LE(l.size(), 150);
    EXPECT_EQ(em(p[0], 17, 5, 22), QStringLiteral("MERCADO BOA CARNE LTDA"));
}

TEST_F(Motor, TheWindowIsReadThroughTheHostVariable)
{
    m.nota(NotaSpec{});
    EspelhoHost::gravaSelecao({1});
    EspelhoHost outra;
    outra.abreEmpresa(1);
    outra.RDprint.setSaida(vargo::textprinter::TRDprint::Saida::ArquivoTexto, dir.filePath(QStringLiteral("outra.txt")));
    variavel = &janela;
    vargo::mirror::ImpressaoEspelhoPalmeno(&variavel);
    variavel = &outra;
    vargo::mirror::ImpressaoEspelhoPalmeno(&variavel);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("m.txt"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("outra.txt"))));

    variavel = nullptr;
    EXPECT_THROW(vargo::mirror::ImpressaoEspelhoPalmeno(&variavel), vargo::mirror::MirrorError);
    EXPECT_THROW(vargo::mirror::ImpressaoEspelhoPalmeno(nullptr), vargo::mirror::MirrorError);
}

TEST_F(Motor, ItemSqlFollowsOriginUnderMethodCOrF)
{
    NotaSpec servico;
    servico.origem = QStringLiteral("S");
    servico.itens = 0;
    m.nota(servico);
    EspelhoHost::gravaSelecao({1});
    struct Caso {
        const char* calculo;
        bool troca;
    };
    const Caso casos[] = {{"METODO_C", true}, {"METODO_F", true}, {"METODO_B", false}};
    const QString proprio
        = QStringLiteral("SELECT * FROM (") + janela.Q_Item_Nota_MetodoC.sql().text() + QStringLiteral(")");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.calculo);
        m.db.exec(QStringLiteral("UPDATE VARGO.CONFIG_VARGO SET CALCULO_FATURAMENTO = '%1'").arg(QLatin1String(c.calculo)));
        janela.Q_Item_Nota.sql().setText(proprio);
        const QStringList antes = janela.Q_Item_Nota.sql().lines();
        roda();
        EXPECT_EQ(janela.Q_Item_Nota.sql().lines(), c.troca ? janela.Q_Item_Nota_Servico.sql().lines() : antes);
        EXPECT_TRUE(janela.Q_Item_Nota.isActive());
        EXPECT_TRUE(janela.Q_Observacao.isActive());
    }
}

} // namespace
