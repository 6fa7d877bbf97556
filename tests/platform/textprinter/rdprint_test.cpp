// The component: properties, the order of operations and the file outputs of Fechar.
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/rdprint.h"
#include "vargo/textprinter/textprintererror.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace vargo::textprinter;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TextPrinterComponentTest, DefaultsAreTheMirrorWindowsOwn)
{
    TRDprint rd;
    EXPECT_EQ(rd.TamanhoQteLinhas(), 72);
    EXPECT_EQ(rd.TamanhoQteColunas(), 170);
    EXPECT_EQ(rd.TamanhoQteLPP(), 6);
    EXPECT_EQ(rd.FonteTamanhoPadrao(), 20);
    EXPECT_EQ(rd.FonteEstiloPadrao(), 0);
    EXPECT_EQ(rd.Orientacao(), Orientation::Portrait);
    EXPECT_FALSE(rd.OpcoesPreview.Preview);
    EXPECT_EQ(rd.OpcoesPreview.CorLetraPreview, QColor(Qt::black));
    EXPECT_TRUE(rd.MostrarProgresso());
    EXPECT_EQ(rd.saida(), TRDprint::Saida::Impressora);
}

TEST(TextPrinterComponentTest, BadPropertyValuesAreRefusedAndLeaveTheOldValue)
{
    struct Bad {
        const char* property;
        std::function<void(TRDprint&)> set;
    };
    const Bad cases[] = {
        {"TamanhoQteLinhas", [](TRDprint& r) { r.setTamanhoQteLinhas(0); }},
        {"TamanhoQteLinhas", [](TRDprint& r) { r.setTamanhoQteLinhas(1000); }},
        {"TamanhoQteColunas", [](TRDprint& r) { r.setTamanhoQteColunas(-1); }},
        {"TamanhoQteLPP", [](TRDprint& r) { r.setTamanhoQteLPP(7); }},
        {"FonteTamanhoPadrao", [](TRDprint& r) { r.setFonteTamanhoPadrao(16); }},
        {"FonteEstiloPadrao", [](TRDprint& r) { r.setFonteEstiloPadrao(Bold | Pitch12); }},
    };
    for (const Bad& c : cases) {
        TRDprint rd;
        try {
            c.set(rd);
            ADD_FAILURE() << c.property << " accepted a bad value";
        } catch (const TextPrinterError& e) {
            EXPECT_NE(std::string(e.what()).find(c.property), std::string::npos) << e.what();
        }
        EXPECT_EQ(rd.TamanhoQteLinhas(), 72);
        EXPECT_EQ(rd.TamanhoQteColunas(), 170);
        EXPECT_EQ(rd.TamanhoQteLPP(), 6);
        EXPECT_EQ(rd.FonteTamanhoPadrao(), 20);
        EXPECT_EQ(rd.FonteEstiloPadrao(), 0);
    }
}

TEST(TextPrinterComponentTest, OperationsNeedAnOpenJob)
{
    TRDprint rd;
    EXPECT_THROW(rd.Imp(1, 1, QStringLiteral("x")), TextPrinterError);
    EXPECT_THROW(rd.ImpF(1, 1, QStringLiteral("x"), Bold), TextPrinterError);
    EXPECT_THROW(rd.Novapagina(), TextPrinterError);
    EXPECT_NO_THROW(rd.Fechar()); // nothing open: nothing to close
    EXPECT_EQ(rd.trabalho(), nullptr);
}

TEST(TextPrinterComponentTest, JobKeepsTheGeometryItWasOpenedWith)
{
    TRDprint rd;
    rd.setTamanhoQteLinhas(96);
    rd.setTamanhoQteColunas(175);
    rd.setTamanhoQteLPP(8);
    rd.setFonteTamanhoPadrao(20);
    rd.Abrir();
    rd.setTamanhoQteColunas(10); // for the next job only
    EXPECT_TRUE(rd.Imp(1, 175, QStringLiteral("x")));
    EXPECT_FALSE(rd.Imp(1, 176, QStringLiteral("x")));
    EXPECT_EQ(rd.trabalho()->geometry().lines, 96);
    EXPECT_EQ(rd.trabalho()->geometry().linesPerInch, 8);
    EXPECT_EQ(rd.TamanhoQteColunas(), 10);
}

TEST(TextPrinterComponentTest, AbrirDiscardsAJobLeftOpen)
{
    TRDprint rd;
    rd.Abrir();
    rd.Imp(1, 1, QStringLiteral("left over"));
    rd.Novapagina();
    rd.Abrir();
    EXPECT_EQ(rd.trabalho()->pageCount(), 1);
    EXPECT_EQ(rd.trabalho()->requestCount(), 0u);
    EXPECT_EQ(rd.paginaAtual(), 1);
}

TEST(TextPrinterComponentTest, FecharWritesThePlainTextFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("espelho.txt"));
    TRDprint rd;
    rd.setTamanhoQteLinhas(3);
    rd.setTamanhoQteColunas(30);
    rd.setSaida(TRDprint::Saida::ArquivoTexto, path);
    rd.Abrir();
    rd.ImpF(1, 3, QStringLiteral("NOTA FISCAL"), Expanded);
    rd.Imp(3, 1, QStringLiteral("fora"));
    rd.Imp(3, 31, QStringLiteral("dropped"));
    rd.Novapagina();
    rd.ImpF(2, 5, QStringLiteral("pagina 2"), Pitch10);
    rd.Fechar();
    EXPECT_FALSE(rd.aberto());
    EXPECT_EQ(readFile(path), QByteArray("  NOTA FISCAL\n\nfora\n\f\n    pagina 2\n\n"));
}

TEST(TextPrinterComponentTest, FecharWritesEscPToFileAndDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("espelho.prn"));
    TRDprint rd;
    rd.setSaida(TRDprint::Saida::ArquivoEscP, path);
    rd.Abrir();
    rd.Imp(10, 20, QStringLiteral("ESPELHO"));
    rd.Fechar();
    const QByteArray expected = renderEscP(*rd.trabalho());
    EXPECT_EQ(readFile(path), expected);

    QBuffer port;
    ASSERT_TRUE(port.open(QIODevice::WriteOnly));
    rd.setDispositivoSaida(&port);
    rd.Abrir();
    rd.Imp(10, 20, QStringLiteral("ESPELHO"));
    rd.Fechar();
    EXPECT_EQ(port.data(), expected);
}

TEST(TextPrinterComponentTest, DeviceOutputWithoutDeviceIsAnError)
{
    TRDprint rd;
    rd.setDispositivoSaida(nullptr);
    rd.Abrir();
    EXPECT_THROW(rd.Fechar(), TextPrinterError);
    EXPECT_FALSE(rd.aberto());
}

// An output that cannot be written raises an error naming the path and leaves
// no file behind, whatever the reason.
TEST(TextPrinterComponentTest, UnwritablePathLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a-folder")));

    struct Target {
        const char* name;
        QString path;
    };
    const Target targets[] = {
        {"missing folder", dir.filePath(QStringLiteral("missing/out.txt"))},
        {"folder is a file", dir.filePath(QStringLiteral("a-file/out.txt"))},
        {"path is a folder", dir.filePath(QStringLiteral("a-folder"))},
        {"no path", QString()},
    };
    for (TRDprint::Saida saida : {TRDprint::Saida::ArquivoTexto, TRDprint::Saida::ArquivoEscP}) {
        for (const Target& t : targets) {
            TRDprint rd;
            rd.setSaida(saida, t.path);
            rd.Abrir();
            rd.Imp(1, 1, QStringLiteral("x"));
            try {
                rd.Fechar();
                ADD_FAILURE() << t.name << ": no error";
            } catch (const TextPrinterError& e) {
                if (!t.path.isEmpty()) {
                    EXPECT_NE(std::string(e.what()).find(t.path.toStdString()), std::string::npos) << e.what();
                }
            }
            EXPECT_FALSE(rd.aberto()) << t.name;
        }
    }
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(left, QStringList({QStringLiteral("a-file"), QStringLiteral("a-folder")}));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("a-folder"))).isEmpty());
}

} // namespace
