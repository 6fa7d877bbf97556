// The agent's text file: records, trimming, separators inside values, the
// rate filter, the proposed name, overwriting and failures.
#include "fixture.h"
#include "tests/support/qt_print.h"
#include "vargo/commission/exportacao_comissoes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace vargo::commission;
using namespace commissiontest;

namespace {

class CommissionExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.connection().execNative(cenarioRelatorio());
        db.connection().execNative(cenarioConsultas());
        ASSERT_TRUE(dir.isValid());
    }

    FiltrosComissao filtros(double agente, double comissao = 0) const
    {
        FiltrosComissao f;
        f.empresa = 0;
        f.agente = agente;
        f.dataInicial = dia(1);
        f.dataFinal = dia(31);
        f.comissao = comissao;
        return f;
    }

    QStringList linhas(const QString& nome)
    {
        QFile f(dir.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList l = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        l.removeLast();
        return l;
    }

    ExportacaoComissoes::Resultado exporta(const QString& nome, const FiltrosComissao& f)
    {
        rotulos.clear();
        exp.rotulo = [this](const QString& t) { rotulos << t; };
        exp.faixa = [this](int, int max) { maximos << max; };
        return exp.CriarArquivo(20, dir.path() + u'/', nome, f);
    }

    EngineDb db{QStringLiteral("JOAO")};
    QTemporaryDir dir;
    ExportacaoComissoes exp;
    QStringList rotulos;
    QList<int> maximos;
};

TEST_F(CommissionExport, OnlyCommissionRecordsForAnAgentWithoutDeductions)
{
    const auto res7 = exporta(QStringLiteral("a7.txt"), filtros(7));
    ASSERT_EQ(res7, ExportacaoComissoes::Resultado::Gerado) << exp.erro().toStdString();
    const QStringList l = linhas(QStringLiteral("a7.txt"));
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(
        l[0],
        QStringLiteral(";01/03/2025;5001;1000;55;Cliente A;900;Picanha;10;50;48;500;2,5;T-1;400;10/03/2025;40;5;0;0;;"));
    for (const QString& s : l)
        EXPECT_EQ(s.count(u';'), 21) << s.toStdString();
    EXPECT_EQ(rotulos, QStringList{QStringLiteral("Imprimindo Comissões ....")}); // no deductions label
    EXPECT_EQ(maximos, QList<int>{5});
    EXPECT_EQ(exp.registrosAbatimento(), 0);
}

TEST_F(CommissionExport, CommissionThenDeductionRecordsTrimmedAndUnquoted)
{
    ASSERT_EQ(exporta(QStringLiteral("a20.txt"), filtros(20)), ExportacaoComissoes::Resultado::Gerado);
    const QStringList l = linhas(QStringLiteral("a20.txt"));
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(rotulos.last(), QStringLiteral("Imprimindo Abatimentos ...."));
    for (int i = 0; i < 3; ++i) {
        const QStringList f = l[i].split(u';');
        EXPECT_EQ(f.value(5), QStringLiteral("Cliente Z")) << l[i].toStdString(); // trailing blank trimmed
        if (f.value(6) == QLatin1String("910")) {
            // The ";" of the description is written as it is: one field more.
            EXPECT_EQ(l[i].count(u';'), 22);
            EXPECT_EQ(f.value(7), QStringLiteral("Costela"));
            EXPECT_EQ(f.value(8), QStringLiteral(" minga"));
        } else {
            EXPECT_EQ(l[i].count(u';'), 21);
        }
    }
    // Deduction records: empty positions 3, 6 to 11 and 14 to 17; 18 to 20
    // carry the commission debited, its base and the settlement date.
    for (int i = 3; i < 6; ++i) {
        const QStringList f = l[i].split(u';');
        ASSERT_EQ(f.size(), 22) << l[i].toStdString();
        EXPECT_EQ(f[1], QStringLiteral("01/03/2025"));
        EXPECT_EQ(f[2], QStringLiteral("6001"));
        for (int p : {3, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17})
            EXPECT_TRUE(f[p].isEmpty()) << p << " " << l[i].toStdString();
        EXPECT_EQ(f[4], QStringLiteral("60"));
        EXPECT_EQ(f[13], QStringLiteral("T-20"));
        EXPECT_TRUE(f[19] == QLatin1String("3,33") || f[19] == QLatin1String("3,34")) << f[19].toStdString();
        EXPECT_EQ(f[20], QStringLiteral("05/03/2025"));
    }
}

TEST_F(CommissionExport, AnAgentsFileHoldsOnlyThatAgentsRecords)
{
    // Agent 8 has an account entry without an order (T-30) in the period.
    db.connection().execNative(cenarioLancamentoSemPedido());
    ASSERT_EQ(exporta(QStringLiteral("a7.txt"), filtros(7)), ExportacaoComissoes::Resultado::Gerado);
    const QStringList l7 = linhas(QStringLiteral("a7.txt"));
    EXPECT_EQ(l7.size(), 5);
    for (const QString& s : l7)
        EXPECT_TRUE(s.contains(QStringLiteral(";55;Cliente A;")) || s.contains(QStringLiteral(";56;Cliente B;")))
            << s.toStdString();

    ASSERT_EQ(exporta(QStringLiteral("a8.txt"), filtros(8)), ExportacaoComissoes::Resultado::Gerado);
    EXPECT_EQ(exp.registrosComissao(), 2);
    EXPECT_TRUE(
        linhas(QStringLiteral("a8.txt"))
            .contains(QStringLiteral(";01/03/2025;;200;57;Cliente C;;;0;0;0;200;2;T-30;200;16/03/2025;100;4;0;0;;")));

    // Agent 10 has no commission of his own: no file, although agent 8's
    // entry lies in the period.
    EXPECT_EQ(exporta(QStringLiteral("a10.txt"), filtros(10)), ExportacaoComissoes::Resultado::SemComissoes);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a10.txt"))));
}

TEST_F(CommissionExport, AnAgentInTwoTeamsHasEachLineOnce)
{
    db.connection().execNative(cenarioAgenteEmDuasEquipes());
    for (int agrupamento : {0, 1}) {
        FiltrosComissao f = filtros(12);
        f.agrupamento = agrupamento;
        ASSERT_EQ(exporta(QStringLiteral("a12.txt"), f), ExportacaoComissoes::Resultado::Gerado);
        QStringList titulos;
        double total = 0;
        for (const QString& s : linhas(QStringLiteral("a12.txt"))) {
            const QStringList campos = s.split(u';');
            titulos << campos.value(13);
            total += QString(campos.value(17)).replace(u',', u'.').toDouble();
        }
        titulos.sort();
        EXPECT_EQ(titulos, (QStringList{"T-40", "T-41", "T-42", "T-43", "T-43"})) << agrupamento;
        EXPECT_NEAR(total, 18.0, 1e-9) << agrupamento; // 5 + 8 + 3 + 1 + 1
    }
}

TEST_F(CommissionExport, RateFilterLimitsBothKinds)
{
    struct Caso {
        double taxa;
        int comissoes;
        int abatimentos;
    };
    for (const Caso& c : {Caso{0, 3, 3}, Caso{2.5, 1, 1}}) {
        ASSERT_EQ(exporta(QStringLiteral("r.txt"), filtros(20, c.taxa)), ExportacaoComissoes::Resultado::Gerado);
        EXPECT_EQ(exp.registrosComissao(), c.comissoes) << c.taxa;
        EXPECT_EQ(exp.registrosAbatimento(), c.abatimentos) << c.taxa;
        if (c.taxa > 0) {
            for (const QString& s : linhas(QStringLiteral("r.txt")))
                EXPECT_TRUE(s.contains(QStringLiteral(";2,5;T-20;"))) << s.toStdString();
        }
    }
}

TEST_F(CommissionExport, OverwritesAnExistingFile)
{
    QFile old(dir.filePath(QStringLiteral("x.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(10000, 'x'));
    old.close();
    ASSERT_EQ(exporta(QStringLiteral("x.txt"), filtros(9)), ExportacaoComissoes::Resultado::Gerado);
    const QStringList l = linhas(QStringLiteral("x.txt"));
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral(";04/03/2025;5004;400;55;Cliente A;"))) << l[0].toStdString();
}

TEST_F(CommissionExport, NothingToExportAndWriteFailures)
{
    FiltrosComissao abril = filtros(9);
    abril.dataInicial = dia(1, 4);
    abril.dataFinal = dia(30, 4);
    EXPECT_EQ(exporta(QStringLiteral("n.txt"), abril), ExportacaoComissoes::Resultado::SemComissoes);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("n.txt"))));
    // A folder that does not exist: the failure names the file, nothing is left.
    EXPECT_EQ(exp.CriarArquivo(20, dir.path() + QStringLiteral("/nao/existe/"), QStringLiteral("f.txt"), filtros(9)),
              ExportacaoComissoes::Resultado::Falhou);
    EXPECT_TRUE(exp.erro().contains(QStringLiteral("f.txt"))) << exp.erro().toStdString();
}

// The file is written like every other output: 0666 less the umask when
// new, an earlier file's mode kept (the agent's earnings stay private), a
// link followed to the file it names, a full device named as the reason.
TEST_F(CommissionExport, WritesLikeEveryOtherOutput)
{
    auto mode = [](const QString& p) {
        struct stat st { };
        ::lstat(QFile::encodeName(p).constData(), &st);
        return st.st_mode;
    };
    const mode_t savedUmask = ::umask(027);
    ASSERT_EQ(exporta(QStringLiteral("novo.txt"), filtros(9)), ExportacaoComissoes::Resultado::Gerado);
    EXPECT_EQ(mode(dir.filePath("novo.txt")) & 0777, 0640u);
    ::umask(savedUmask);

    QFile old(dir.filePath(QStringLiteral("ganhos.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("anterior\r\n");
    old.close();
    ASSERT_TRUE(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_EQ(::symlink("ganhos.txt", QFile::encodeName(dir.filePath("atual.txt")).constData()), 0);
    ASSERT_EQ(exporta(QStringLiteral("atual.txt"), filtros(9)), ExportacaoComissoes::Resultado::Gerado);
    EXPECT_TRUE(S_ISLNK(mode(dir.filePath("atual.txt"))));
    EXPECT_EQ(mode(dir.filePath("ganhos.txt")) & 0777, 0600u);
    EXPECT_EQ(linhas(QStringLiteral("ganhos.txt")).size(), 1);

    const QString full = dir.filePath(QStringLiteral("cheio"));
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    EXPECT_EQ(exporta(QStringLiteral("cheio"), filtros(9)), ExportacaoComissoes::Resultado::Falhou);
    EXPECT_TRUE(exp.erro().contains(QStringLiteral("No space left on device"))) << exp.erro().toStdString();
    EXPECT_TRUE(exp.erro().contains(full)) << exp.erro().toStdString();
    EXPECT_TRUE(S_ISCHR(mode(full)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"atual.txt", "cheio", "ganhos.txt", "novo.txt"}));
}

// A run killed mid-write leaves the earlier file as it was: a child process
// (this test in VARGO_COMMISSION_CHILD mode) is killed by a signal raised
// after its second record. SIGTERM also removes the partial file; SIGKILL
// cannot be caught and leaves it, under a name that says what it is.
TEST_F(CommissionExport, AKilledRunLeavesTheEarlierFile)
{
    if (qEnvironmentVariableIsSet("VARGO_COMMISSION_CHILD")) {
        const int sinal = qEnvironmentVariableIntValue("VARGO_COMMISSION_CHILD");
        for (int sig : {SIGTERM, SIGINT})
            std::signal(sig, SIG_DFL); // as from a terminal, even when the test runs in the background
        exp.posicao = [sinal](int p) {
            if (p == 2)
                ::raise(sinal);
        };
        exp.CriarArquivo(20, qEnvironmentVariable("VARGO_COMMISSION_DIR") + u'/', QStringLiteral("k.txt"), filtros(20));
        std::_Exit(3); // not reached
    }
    struct Caso {
        const char* nome;
        int sinal;
        bool sobraParcial;
    };
    for (const Caso& c : {Caso{"SIGTERM", SIGTERM, false}, Caso{"SIGKILL", SIGKILL, true}}) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        QFile old(pasta.filePath(QStringLiteral("k.txt")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(";01/01/2025;anterior;\r\n");
        old.close();
        QProcess filho;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARGO_COMMISSION_CHILD"), QString::number(c.sinal));
        env.insert(QStringLiteral("VARGO_COMMISSION_DIR"), pasta.path());
        filho.setProcessEnvironment(env);
        filho.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                    {QStringLiteral("--gtest_filter=CommissionExport.AKilledRunLeavesTheEarlierFile")});
        ASSERT_TRUE(filho.waitForFinished(120000));
        EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit) << filho.readAllStandardOutput().toStdString();
        QFile k(pasta.filePath(QStringLiteral("k.txt")));
        ASSERT_TRUE(k.open(QIODevice::ReadOnly));
        EXPECT_EQ(k.readAll(), QByteArray(";01/01/2025;anterior;\r\n"));
        QStringList resto = QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden);
        resto.removeOne(QStringLiteral("k.txt"));
        if (c.sobraParcial) {
            ASSERT_EQ(resto.size(), 1);
            EXPECT_TRUE(resto[0].startsWith(QStringLiteral("k.txt.partial-"))) << resto[0].toStdString();
        } else {
            EXPECT_EQ(resto, QStringList());
        }
    }
}

TEST(CommissionExportName, ProposedName)
{
    EXPECT_EQ(ExportacaoComissoes::nomeProposto(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"), 125, 0.0),
              QStringLiteral("comissoes01032025_31032025_125_0.txt"));
    EXPECT_EQ(ExportacaoComissoes::nomeProposto(QStringLiteral("01/03/2025"), QStringLiteral("01/03/2025"), 7, 3.0),
              QStringLiteral("comissoes01032025_01032025_7_3.txt"));
}

TEST(CommissionExportEncoding, Windows1252AndUtf8)
{
    EXPECT_EQ(paraWindows1252(QStringLiteral("ção€“x”ŋ")), QByteArray("\xE7\xE3o\x80\x93x\x94?"));
    qputenv("VARGO_EXPORT_ENCODING", "utf-8");
    EXPECT_EQ(codificacaoInstalacao(), CodificacaoArquivo::Utf8);
    qputenv("VARGO_EXPORT_ENCODING", "");
    EXPECT_EQ(codificacaoInstalacao(), CodificacaoArquivo::Windows1252);
}

} // namespace
