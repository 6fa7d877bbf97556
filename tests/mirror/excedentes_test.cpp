// Invoices with more item lines than the form's item area: every layout
// prints all their items (the single-page ones over the boxes below the
// area), and each run names the single-page invoices that overflowed.

#include "layouts_fixture.h"

namespace {

class Excedentes : public LayoutRun { };

// The item area ends on the line above the form's first fixed box: Palmeno
// 28..42, Borvale and Lavendro 21..42, Teviso 31..57. Corantil breaks its
// pages itself and names no invoice. Each run lists only its own invoices.
TEST_F(Excedentes, EachRunNamesTheInvoicesWhoseItemsPassTheItemArea)
{
    struct Caso {
        const char* nome;
        void (*exportar)(void*);
        int cabem;
    };
    const Caso casos[] = {
        {"Palmeno", exportaPalmeno, 15}, {"Borvale", exportaBorvale, 22},  {"Lavendro", exportaLavendro, 22},
        {"Teviso", exportaTeviso, 27},   {"Corantil", exportaCorantil, 0},
    };
    int seq = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        NotaSpec cabe;
        cabe.seq = ++seq;
        cabe.numero = 500 + seq;
        cabe.itens = c.cabem ? c.cabem : 45;
        NotaSpec excede = cabe;
        excede.seq = ++seq;
        excede.numero = 500 + seq;
        excede.itens = cabe.itens + 1;
        NotaSpec pequena = cabe;
        pequena.seq = ++seq;
        pequena.numero = 500 + seq;
        pequena.itens = 2;
        for (const NotaSpec& n : {cabe, excede, pequena})
            m.nota(n);

        const auto p = imprime(c.exportar, {double(pequena.seq), double(excede.seq), double(cabe.seq)});
        ASSERT_GE(p.size(), 3u);
        // Compared as std::vector: Qt's list comparison hands memcmp a null
        // pointer for two empty lists, which the sanitizer build rejects.
        const auto numeros = [](const QList<qint64>& l) { return std::vector<qint64>(l.begin(), l.end()); };
        EXPECT_EQ(numeros(janela.NotasExcedentes), c.cabem ? std::vector<qint64>{excede.numero} : std::vector<qint64>{});
        imprime(c.exportar, {double(cabe.seq), double(pequena.seq)});
        EXPECT_TRUE(janela.NotasExcedentes.isEmpty());
    }
}

// Lines count, not rows: on the Borvale page a two-line text row takes two
// lines, so 21 products and that row pass the 22-line area.
TEST_F(Excedentes, MultiLineTextRowsCountTheirLines)
{
    NotaSpec n;
    n.itens = 21;
    m.nota(n);
    linhaTexto(1, 22, QStringLiteral("PRIMEIRA\r\nSEGUNDA"));
    NotaSpec umaLinha = n;
    umaLinha.seq = 2;
    umaLinha.numero = 102;
    m.nota(umaLinha);
    linhaTexto(2, 22, QStringLiteral("UMA LINHA SO"));
    const auto p = imprime(exportaBorvale, {1, 2});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(em(p[0], 43, 9, 7), QStringLiteral("SEGUNDA"));
    EXPECT_EQ(em(p[1], 42, 9, 12), QStringLiteral("UMA LINHA SO"));
    EXPECT_EQ(janela.NotasExcedentes, QList<qint64>{101});
}

// The demo data: each company's invoices fit its layout's item area but for
// one oversize invoice per single-page layout, among the first two the demo
// prints, so the demo shows clean mirrors and the warning once per layout.
TEST(DemoExcedentes, OneOversizeInvoicePerSinglePageLayout)
{
    EngineDb banco(QStringLiteral("VENDAS1"), true);
    struct Caso {
        const char* nome;
        void (*exportar)(void*);
        int empresa;
        qint64 excedente;
    };
    const Caso casos[] = {
        {"Palmeno", exportaPalmeno, 1, 1},
        {"Borvale", exportaBorvale, 3, 1},
        {"Lavendro", exportaLavendro, 4, 2},
        {"Teviso", exportaTeviso, 5, 1},
    };
    QTemporaryDir dir;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco.exec(QStringLiteral("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(%1); END;").arg(c.empresa));
        vargo::db::Query q(vargo::db::kLibraryDatabase);
        q.sql().add(QStringLiteral("SELECT SEQUENCIAL_NOTA_SAIDA FROM VARGO_MAT.NOTA_SAIDA WHERE CODIGO_EMPRESA = :e"));
        q.paramByName(QStringLiteral("e")).setAsFloat(c.empresa);
        q.open();
        QList<double> chaves;
        for (; !q.eof(); q.next())
            chaves << q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat();
        ASSERT_GT(chaves.size(), 10);
        EspelhoHost janela;
        janela.abreEmpresa(c.empresa);
        EspelhoHost::gravaSelecao(chaves);
        imprimeEspelhoEmArquivo(c.exportar, janela, dir.filePath(QLatin1String(c.nome) + QStringLiteral(".txt")));
        EXPECT_EQ(janela.NotasExcedentes, QList<qint64>{c.excedente});
    }
}

} // namespace
