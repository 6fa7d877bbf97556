#pragma once
// Running the Corantil, Borvale, Lavendro and Teviso layouts on the fixture
// database into plain text, and comparing whole runs with golden pages.

#include "fixture.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>

inline void exportaCorantil(void* j)
{
    vargo::mirror::ImpressaoEspelhoCorantil(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(j));
}
inline void exportaBorvale(void* j)
{
    vargo::mirror::ImpressaoEspelhoBorvale(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(j));
}
inline void exportaLavendro(void* j)
{
    vargo::mirror::ImpressaoEspelhoLavendro(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(j));
}
inline void exportaTeviso(void* j)
{
    vargo::mirror::ImpressaoEspelhoTeviso(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(j));
}

class LayoutRun : public ::testing::Test {
protected:
    LayoutRun()
    {
        // Invoices of up to 60 items have a product on every row.
        m.maisProdutos(60);
    }

    /// Ten fiscal classifications; product i gets classification (i - 1) % 10 + 1.
    void dezClassificacoes()
    {
        for (int c = 2; c <= 10; ++c)
            m.db.exec(QStringLiteral("INSERT INTO VARGO_FIS.CLASSIFICACAO_FISCAL VALUES (%1, '%2', '0201%3', 'CLASSE %1')")
                          .arg(c)
                          .arg(QChar(u'A' + c - 1))
                          .arg(c * 111, 4, 10, QLatin1Char('0')));
        m.db.exec(
            QStringLiteral("UPDATE VARGO_VEN.PRODUTO SET ID_CLASSIFICACAO_FISCAL = MOD(SEQUENCIAL_PRODUTO - 1, 10) + 1"));
    }

    /// Prints the invoices with these keys with `exportar` and returns the pages.
    std::vector<QStringList> imprime(void (*exportar)(void*), const QList<double>& chaves)
    {
        janela.abreEmpresa(1);
        EspelhoHost::gravaSelecao(chaves);
        caminho = dir.filePath(QStringLiteral("m%1.txt").arg(++execucoes));
        imprimeEspelhoEmArquivo(exportar, janela, caminho);
        texto = leArquivo(caminho);
        return paginas(texto);
    }

    /// Prints the invoices to PDF and returns the text pdftotext reads back
    /// (pages separated by form feeds).
    QString imprimePdf(void (*exportar)(void*), const QList<double>& chaves)
    {
        janela.abreEmpresa(1);
        EspelhoHost::gravaSelecao(chaves);
        caminho = dir.filePath(QStringLiteral("m%1.pdf").arg(++execucoes));
        imprimeEspelhoEmArquivo(exportar, janela, caminho);
        QProcess pdf;
        pdf.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
        if (!pdf.waitForFinished(30000) || pdf.exitCode() != 0)
            return {};
        return QString::fromUtf8(pdf.readAllStandardOutput());
    }

    /// Item rows without product: TIPO 2 text rows and TIPO 3 loading-order
    /// rows, at position `sequencia` of invoice `seq`.
    void linhaTexto(int seq, int sequencia, const QString& texto, double descontoSuframa = 0)
    {
        m.db.exec(QStringLiteral("INSERT INTO VARGO_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, TIPO, "
                                 "OBSERVACAO_CORPO, DESCONTO_SUFRAMA, TOTAL_ITEM) VALUES (%1, %2, 2, '%3', %4, 0)")
                      .arg(seq)
                      .arg(sequencia)
                      .arg(texto)
                      .arg(descontoSuframa));
    }
    void linhaSemProduto(int seq, int sequencia, int tipo, const QString& descricao, double total)
    {
        m.db.exec(QStringLiteral("INSERT INTO VARGO_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, TIPO, "
                                 "DESCRICAO, TOTAL_ITEM) VALUES (%1, %2, %3, '%4', %5)")
                      .arg(seq)
                      .arg(sequencia)
                      .arg(tipo)
                      .arg(descricao)
                      .arg(total));
    }

    /// Compares the run's pages with tests/mirror/golden/`nome` (rewritten
    /// when VARGO_UPDATE_GOLDEN is set). `ignora` blanks (line, column,
    /// length) on every page before comparing: texts that change from run
    /// to run, such as the server's time of day.
    void comparaGolden(const QString& nome, std::initializer_list<std::tuple<int, int, int>> ignora = {})
    {
        const auto mascara = [&](std::vector<QStringList> pags) {
            for (QStringList& p : pags)
                for (const auto& [linha, coluna, len] : ignora)
                    if (linha <= p.size() && p[linha - 1].size() >= coluna - 1 + len)
                        p[linha - 1].replace(coluna - 1, len, QString(len, QLatin1Char('#')));
            return pags;
        };
        const QString golden
            = QString::fromLocal8Bit(qgetenv("VARGO_SOURCE_DIR")) + QStringLiteral("/tests/mirror/golden/") + nome;
        if (qEnvironmentVariableIsSet("VARGO_UPDATE_GOLDEN")) {
            QFile f(golden);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(texto.toUtf8());
        }
        const QString esperadoTexto = leArquivo(golden);
        ASSERT_FALSE(esperadoTexto.isEmpty()) << "golden page missing: " << golden.toStdString();
        const auto esperado = mascara(paginas(esperadoTexto));
        const auto obtido = mascara(paginas(texto));
        ASSERT_EQ(obtido.size(), esperado.size()) << "page count";
        for (size_t pg = 0; pg < esperado.size(); ++pg) {
            ASSERT_EQ(obtido[pg].size(), esperado[pg].size()) << "lines of page " << pg + 1;
            for (int i = 0; i < esperado[pg].size(); ++i)
                EXPECT_EQ(obtido[pg].at(i), esperado[pg].at(i)) << "page " << pg + 1 << " line " << i + 1;
        }
    }

    MirrorDb m;
    EspelhoHost janela;
    QTemporaryDir dir;
    QString caminho;
    QString texto;
    int execucoes = 0;
};
