#include "motor_p.h"

#include "vargo/services/consultas.h"
#include "vargo/services/texto.h"

#include <QSet>
#include <QStringList>

namespace vargo::mirror::detail {

using vargo::services::RemoveAcentos;
using vargo::services::SubstituiTexto;

void Execucao::imp(int linha, int coluna, const QString& texto)
{
    if (!texto.isEmpty())
        janela->RDprint.Imp(linha, coluna, texto);
}

void Execucao::impF(int linha, int coluna, const QString& texto, vargo::textprinter::AttributeSet atributos)
{
    if (!texto.isEmpty())
        janela->RDprint.ImpF(linha, coluna, texto, atributos);
}

void Execucao::impMultiLinha(int& linha, int coluna, const QString& texto, int& contador)
{
    const QChar cr = QLatin1Char('\r');
    if (!texto.contains(cr)) {
        imp(linha, coluna, RemoveAcentos(texto));
        return;
    }
    QString resto = SubstituiTexto(RemoveAcentos(texto), QStringLiteral("\n"), QString());
    while (!resto.isEmpty()) {
        const qsizetype p = resto.indexOf(cr);
        if (p < 0) {
            imp(linha, coluna, resto);
            break;
        }
        imp(linha, coluna, resto.left(p));
        resto = resto.mid(p + 1);
        ++linha;
        ++contador;
    }
}

void Execucao::fimDosItens(int ultimaLinha, int ultimaDaArea)
{
    if (ultimaLinha > ultimaDaArea)
        janela->NotasExcedentes.append(cab(QStringLiteral("NOTA_SAIDA")).asInteger());
}

vargo::db::Field& Execucao::cab(const QString& nome) const
{
    return janela->Q_Imprime_Nota.fieldByName(nome);
}

vargo::db::Field& Execucao::item(const QString& nome) const
{
    return janela->Q_Item_Nota.fieldByName(nome);
}

vargo::db::Field& Execucao::par(const QString& nome) const
{
    return janela->Q_Parametros.fieldByName(nome);
}

namespace {

// The selected invoices that the rebuilt header query does not return, each
// with the reason found: a header row is missing when the invoice's customer
// or company row is, and such an invoice would silently print nothing.
// Keys that are no invoice at all stay out of it (an empty selection prints
// an empty job). Returns one text naming every such invoice; empty when none.
QString notasSemCabecalho(vargo::db::Query& cabecalho)
{
    QSet<qint64> impressas;
    for (cabecalho.first(); !cabecalho.eof(); cabecalho.next())
        impressas.insert(cabecalho.fieldByName(QStringLiteral("sequencial_nota_saida")).asInteger());
    cabecalho.first();

    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().add(QStringLiteral("SELECT N.NOTA_SAIDA, N.SEQUENCIAL_NOTA_SAIDA, N.CODIGO_CLIENTE, N.CODIGO_EMPRESA,"));
    q.sql().add(QStringLiteral(
        "       (SELECT COUNT(*) FROM VARGO_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = N.CODIGO_CLIENTE) CLIENTES,"));
    q.sql().add(QStringLiteral(
        "       (SELECT COUNT(*) FROM VARGO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = N.CODIGO_EMPRESA) EMPRESAS"));
    q.sql().add(QStringLiteral("  FROM VARGO_MAT.NOTA_SAIDA N"));
    q.sql().add(QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM VARGO.CLAUSULA_IN WHERE CHAVE = 1)"));
    q.sql().add(QStringLiteral(" ORDER BY N.NOTA_SAIDA"));
    q.open();
    QStringList faltam;
    for (; !q.eof(); q.next()) {
        if (impressas.contains(q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asInteger()))
            continue;
        QString motivo;
        if (q.fieldByName(QStringLiteral("CLIENTES")).asInteger() == 0)
            motivo = QStringLiteral("its customer %1 is not in the customer register (VARGO_FIN.CLIENTE)")
                         .arg(q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asString());
        else if (q.fieldByName(QStringLiteral("EMPRESAS")).asInteger() == 0)
            motivo = QStringLiteral("its company %1 is not in the company register (VARGO_FIS.EMPRESA)")
                         .arg(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString());
        else
            motivo = QStringLiteral("the mirror window's invoice query does not return it");
        faltam << QStringLiteral("invoice %1 cannot be printed: %2")
                      .arg(q.fieldByName(QStringLiteral("NOTA_SAIDA")).asString(), motivo);
    }
    return faltam.join(QStringLiteral("; "));
}

} // namespace

void executaEspelho(TF_Espelho_Nota_Saida** variavel, const Layout& layout)
{
    if (!variavel)
        throw MirrorError("invoice mirror: no address of the host's mirror window was given");
    Execucao ex(variavel);
    // Touch the window once so an empty variable fails before anything else.
    ex.janela->NotasExcedentes.clear();

    const QVariant calculo = vargo::services::RetornaConfiguracao(QStringLiteral("calculo_faturamento"));
    ex.calculoFaturamento = calculo.isNull() ? QString() : calculo.toString();

    if (!ex.janela->RDprint.OpcoesPreview.Preview && ex.janela->PrintDialog1 && !ex.janela->PrintDialog1->Execute())
        return; // cancelled: no job, no query touched

    if (layout.geometria)
        layout.geometria(ex.janela->RDprint);

    ex.janela->RDprint.Abrir();
    try {
        ex.janela->Q_Imprime_Nota.close();
        ex.janela->Q_Imprime_Nota.sql().clear();
        ex.janela->Q_Imprime_Nota.sql().setText(ex.janela->FSQLImprimeNota);
        ex.janela->Q_Imprime_Nota.sql().add(QStringLiteral(
            " AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM VARGO.CLAUSULA_IN WHERE CHAVE = 1)"));
        ex.janela->Q_Imprime_Nota.sql().add(QStringLiteral(" ORDER BY NOTA_SAIDA.NOTA_SAIDA"));
        ex.janela->Q_Imprime_Nota.open();
        // Every selected invoice prints, or the run fails before printing
        // anything: never a page left out without a word.
        const QString semCabecalho = notasSemCabecalho(ex.janela->Q_Imprime_Nota);
        if (!semCabecalho.isEmpty())
            throw MirrorError("invoice mirror: " + semCabecalho.toStdString());
        ex.janela->Q_Imprime_Nota.first();
        while (!ex.janela->Q_Imprime_Nota.eof()) {
            try {
                layout.imprimeNota(ex);
            } catch (const MirrorError& e) {
                // A value the layout cannot print (a date column holding a
                // text that is no date): the error names the invoice.
                throw MirrorError("invoice mirror: invoice " + ex.cab(QStringLiteral("NOTA_SAIDA")).asString().toStdString()
                                  + ": " + e.what());
            }
            ex.janela->Q_Imprime_Nota.next();
            // A new page only between invoices: none after the last one.
            if (!ex.janela->Q_Imprime_Nota.eof())
                ex.janela->RDprint.Novapagina();
        }
        ex.janela->Q_Imprime_Nota.close();
    } catch (...) {
        // The job ends without output (no preview, no printed or written
        // pages of a failed run) and the original error goes on. The header
        // query stays as it was.
        ex.janela->RDprint.Descartar();
        throw;
    }
    ex.janela->RDprint.Fechar();
}

void preparaItens(Execucao& ex, bool trocaSql)
{
    ex.janela->Q_Item_Nota.close();
    if (trocaSql) {
        const bool produtos = ex.cab(QStringLiteral("ORIGEM")).asString() == QLatin1String("A");
        const QStringList linhas
            = produtos ? ex.janela->Q_Item_Nota_MetodoC.sql().lines() : ex.janela->Q_Item_Nota_Servico.sql().lines();
        ex.janela->Q_Item_Nota.sql().clear();
        ex.janela->Q_Item_Nota.sql().setLines(linhas);
    }
    ex.janela->Q_Item_Nota.paramByName(QStringLiteral("sequencial_nota_saida"))
        .setAsFloat(ex.cab(QStringLiteral("sequencial_nota_saida")).asFloat());
    ex.janela->Q_Item_Nota.open();
    ex.janela->Q_Item_Nota.first();
}

void preparaObservacao(Execucao& ex)
{
    ex.janela->Q_Observacao.close();
    ex.janela->Q_Observacao.sql().clear();
    const double marchant = ex.janela->Q_VerificaMarchant.fieldByName(QStringLiteral("quantidade")).asFloat();
    const double distribuicao = ex.janela->Q_VerificaDistribuicao.fieldByName(QStringLiteral("Quantidade")).asFloat();
    const QStringList linhas = marchant <= 0 && distribuicao <= 0 ? ex.janela->Q_Observacao_MetodoC.sql().lines()
                                                                  : ex.janela->Q_ObservacaoMarchant.sql().lines();
    ex.janela->Q_Observacao.sql().setLines(linhas);
    ex.janela->Q_Observacao.paramByName(QStringLiteral("sequencial_nota_saida"))
        .setAsFloat(ex.cab(QStringLiteral("sequencial_nota_saida")).asFloat());
    ex.janela->Q_Observacao.open();
}

void recarregaParametrosEFrete(Execucao& ex, bool fechaParametros)
{
    if (fechaParametros)
        ex.janela->Q_Parametros.close();
    // Opening an open query changes nothing, so its parameter is set only
    // when it is going to be opened again.
    if (!ex.janela->Q_Parametros.isActive()) {
        ex.janela->Q_Parametros.paramByName(QStringLiteral("CODIGO_EMPRESA"))
            .setAsFloat(vargo::services::RetornaEmpresaAtual().toDouble());
        ex.janela->Q_Parametros.open();
    }

    ex.janela->Q_Frete.close();
    ex.janela->Q_Frete.paramByName(QStringLiteral("sequencial_nota_saida"))
        .setAsFloat(ex.cab(QStringLiteral("sequencial_nota_saida")).asFloat());
    // After the item loop the item query stands on its last row.
    ex.janela->Q_Frete.paramByName(QStringLiteral("TIPO_FRETE"))
        .setAsString(ex.item(QStringLiteral("tipo_frete")).asString());
    ex.janela->Q_Frete.open();
}

} // namespace vargo::mirror::detail
