// Formatting conventions of the layouts and multi-line print.

#include "formato_p.h"
#include "motor_p.h"

#include "vargo/textprinter/outputs.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace vargo::mirror::detail;

TEST(Formato, TaxNumbersByPersonType)
{
    struct Caso {
        const char* digits;
        const char* tipo;
        const char* esperado;
    };
    const Caso casos[] = {
        {"12345678000190", "J", "12.345.678/0001-90"},
        {"12345678901", "F", "123.456.789-01"},
        {"12345678901", "", "123.456.789-01"},
        {"123", "J", "12.3./-"}, // too short: the pieces that exist, no failure
    };
    for (const Caso& c : casos)
        EXPECT_EQ(numeroFiscal(QString::fromLatin1(c.digits), QString::fromLatin1(c.tipo)), QString::fromLatin1(c.esperado))
            << c.digits;
}

TEST(Formato, WidthTerms)
{
    EXPECT_EQ(direita(QStringLiteral("1,00"), 7), QStringLiteral("   1,00"));
    EXPECT_EQ(direita(QStringLiteral("123456789"), 7), QStringLiteral("123456789"));
    EXPECT_EQ(direita(QString(), 7), QString());
    // right-trim and left-trim measure the pad on the untrimmed text.
    EXPECT_EQ(direitaAjustada(QStringLiteral(" 12 "), 7), QStringLiteral("   12"));
    EXPECT_EQ(esquerdaAjustada(QStringLiteral("AB "), 5), QStringLiteral("AB  "));
    EXPECT_EQ(caracteres(QStringLiteral("ABCDEF"), 2, 3), QStringLiteral("BCD"));
    EXPECT_EQ(caracteres(QStringLiteral("ABCDEF"), 7, 3), QString());
    EXPECT_EQ(pedacos(QStringLiteral("ABCDE"), {{1, 2}, {3, 2}, {5, 2}, {7, 2}}),
              (QStringList{QStringLiteral("AB"), QStringLiteral("CD"), QStringLiteral("E")}));
    EXPECT_EQ(numero(QStringLiteral("###,###,##0.00"), 1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(numero(QStringLiteral("000000"), 42.0), QStringLiteral("000042"));
}

TEST(Formato, MultiLinePrint)
{
    vargo::mirror::TF_Espelho_Nota_Saida w;
    vargo::mirror::TF_Espelho_Nota_Saida* var = &w;
    Execucao ex(&var);
    struct Caso {
        const char* texto;
        int linhaFinal;
        int contador;
        std::vector<const char*> linhas;
    };
    const Caso casos[] = {
        {"UMA LINHA SÓ", 10, 0, {"UMA LINHA SO"}},
        {"PRIMEIRA\r\nSEGUNDA", 11, 1, {"PRIMEIRA", "SEGUNDA"}},
        {"A\r\nB\r\n", 12, 2, {"A", "B"}},
        {"SEM\nRETORNO", 10, 0, {"SEM RETORNO"}}, // a line feed alone prints as a blank
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        w.RDprint.Abrir();
        int linha = 10, contador = 0;
        ex.impMultiLinha(linha, 5, QString::fromUtf8(c.texto), contador);
        EXPECT_EQ(linha, c.linhaFinal);
        EXPECT_EQ(contador, c.contador);
        const QStringList pagina = vargo::textprinter::renderPlainText(*w.RDprint.trabalho()).split(QLatin1Char('\n'));
        w.RDprint.Abrir(); // discard
        for (size_t i = 0; i < c.linhas.size(); ++i)
            EXPECT_EQ(pagina.at(int(9 + i)), QStringLiteral("    ") + QString::fromUtf8(c.linhas[i]));
        EXPECT_EQ(pagina.at(int(9 + c.linhas.size())), QString());
    }
}

} // namespace
