#include "blocos_compartilhados_p.h"

#include "formato_p.h"

#include "vargo/db/query.h"
#include "vargo/services/texto.h"

namespace vargo::mirror::detail {

namespace {
const QString kMoeda = QStringLiteral("###,###,##0.00");
const QString kValor12 = QStringLiteral("#,###,##0.00");
// Body and row observations: three pieces of 140 characters.
const std::vector<std::pair<int, int>> kPedacos = {{1, 140}, {141, 140}, {281, 140}};
} // namespace

void blocoEmpresa(Execucao& ex, int line)
{
    auto C = [&](const char* name) -> vargo::db::Field& { return ex.cab(QLatin1String(name)); };
    ex.impF(line, 5, texto(C("EMPRESA")), vargo::textprinter::Expanded);
    ex.imp(line + 1, 5, texto(C("EMDERECO")));
    ex.impF(line + 1, 148, numero(QStringLiteral("000000"), double(C("NOTA_SAIDA").asInteger())),
            vargo::textprinter::Expanded);
    ex.imp(line + 2, 5, texto(C("CIDADE")));
    ex.imp(line + 3, 5, texto(C("CNPJ")));
    ex.imp(line + 4, 5, texto(C("INSCRICAO_ESTADUAL")));
}

void blocoDescontos(Execucao& ex, int& L, int& C)
{
    for (const char* campo : {"DESCONTO_PROMOCIONAL", "DESCONTO_CONCEDIDO"}) {
        const double percentual = ex.cab(QLatin1String(campo)).asFloat();
        if (percentual <= 0)
            continue;
        ++L;
        ++C;
        ex.imp(L, 9, QStringLiteral("DESCONTO (") + numero(QStringLiteral("##0.00"), percentual) + QStringLiteral("%) :"));
        ex.imp(L, 135, direita(numero(kMoeda, percentual * ex.item(QStringLiteral("TOTAL_PRODUTOS")).asFloat() / 100), 10));
    }
    ++L;
}

void blocoObservacoes(Execucao& ex, int& L, int& C, int colunaCorpo)
{
    preparaObservacao(ex);
    vargo::db::Field& corpo = ex.cab(QStringLiteral("OBSERVACOES_CORPO"));
    if (!corpo.isNull()) {
        for (const QString& p : pedacos(corpo.asString(), kPedacos)) {
            ex.impMultiLinha(L, colunaCorpo, p, C);
            ++L;
            ++C;
        }
    }
    for (; !ex.janela->Q_Observacao.eof(); ex.janela->Q_Observacao.next()) {
        const QString t
            = vargo::services::JuntaLinhas(ex.janela->Q_Observacao.fieldByName(QStringLiteral("observacao")).asString());
        for (const QString& p : pedacos(t, kPedacos)) {
            ex.imp(L, 9, p);
            ++L;
            ++C;
        }
    }
}

QString valorCaixaFrete(Execucao& ex)
{
    if (ex.par(QStringLiteral("imprime_frete_nota")).asFloat() == 0
        && ex.janela->Q_Frete.fieldByName(QStringLiteral("tipo_frete")).asFloat() != 1)
        return QStringLiteral("0,00");
    return numero(kMoeda, ex.cab(QStringLiteral("frete")));
}

void blocoResumoEPauta(Execucao& ex, int& L, int S, int E)
{
    if (ex.cab(QStringLiteral("UF_CLIENTE")).asString().isEmpty()
        || ex.cab(QStringLiteral("ORIGEM")).asString() != QLatin1String("A"))
        return;

    if (ex.par(QStringLiteral("PERCENTUAL_BASE")).asFloat() == 0) {
        ex.imp(S, 85, QStringLiteral("Nat. Op. Base Calculo ICMS                     Valor do ICMS  Aliquota"));
        L = S;
        vargo::db::Query& resumo = ex.janela->Q_Resumo;
        resumo.close();
        resumo.paramByName(QStringLiteral("Sequencial_nota_saida"))
            .setAsFloat(ex.cab(QStringLiteral("sequencial_nota_saida")).asFloat());
        resumo.open();
        for (; !resumo.eof(); resumo.next()) {
            ++L;
            ex.imp(L, 86, direitaAjustada(resumo.fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).asString(), 7));
            ex.imp(L, 95, direitaAjustada(numero(kValor12, resumo.fieldByName(QStringLiteral("BASE_CALCULO"))), 12));
            ex.imp(L, 108, esquerdaAjustada(resumo.fieldByName(QStringLiteral("OBSERVACAO")).asString(), 22));
            ex.imp(L, 133, direitaAjustada(numero(kValor12, resumo.fieldByName(QStringLiteral("IMPOSTO_DEBITADO"))), 12));
            ex.imp(L, 150, numero(QStringLiteral("##0.00"), resumo.fieldByName(QStringLiteral("Aliquota"))));
        }
    }

    // Guideline prices (pauta fiscal) above the invoice price.
    L = S;
    vargo::db::Query tabela(vargo::db::kLibraryDatabase);
    tabela.sql().add(QStringLiteral("SELECT /*PRG#7780*/ C.tabela_pauta  "));
    tabela.sql().add(QStringLiteral("  FROM vargo.config_vargo C"));
    tabela.open();
    const double tabelaPauta = tabela.eof() ? 0 : tabela.fieldByName(QStringLiteral("tabela_pauta")).asFloat();
    tabela.close();

    vargo::db::Query preco(vargo::db::kLibraryDatabase);
    preco.sql().add(QStringLiteral(" SELECT /*PRG#4492*/ I.preco "));
    preco.sql().add(QStringLiteral("   FROM vargo_ven.item_preco I "));
    preco.sql().add(QStringLiteral("  WHERE I.sequencial_produto      = :sequencial_produto "));
    preco.sql().add(QStringLiteral("    AND I.sequencial_tabela_preco = :sequencial_tabela_preco "));
    preco.sql().add(QStringLiteral("    AND I.preco                   > 0 "));
    int p = 10, q = 19, k = 0;
    bool titulo = false;
    vargo::db::Query& itens = ex.janela->Q_Item_Nota;
    for (itens.first(); !itens.eof(); itens.next()) {
        preco.close();
        vargo::db::Param& produto = preco.paramByName(QStringLiteral("sequencial_produto"));
        vargo::db::Field& sequencial = ex.item(QStringLiteral("Sequencial_Produto"));
        if (sequencial.isNull())
            produto.clear(vargo::db::FieldType::Float);
        else
            produto.setAsFloat(sequencial.asFloat());
        preco.paramByName(QStringLiteral("sequencial_tabela_preco")).setAsFloat(tabelaPauta);
        preco.open();
        if (preco.eof()
            || preco.fieldByName(QStringLiteral("PRECO")).asFloat() <= ex.item(QStringLiteral("VALOR_UNITARIO")).asFloat())
            continue;
        ++k;
        if (L >= E || k > 12)
            continue;
        if (L == S) {
            if (!titulo) {
                ex.imp(S - 1, 10, QStringLiteral("Pauta Fiscal:"));
                titulo = true;
            }
            ex.imp(S, p, QStringLiteral("Produto   Valor Pauta"));
        }
        ++L;
        ex.imp(L, p, direitaAjustada(ex.item(QStringLiteral("CODIGO_PRODUTO")).asString(), 7));
        ex.imp(L, q, direitaAjustada(numero(kValor12, preco.fieldByName(QStringLiteral("PRECO"))), 12));
        if (L + 1 > E) {
            L = S;
            p += 24;
            q += 24;
        }
    }
}

void blocoNotasPedido(Execucao& ex, const LinhasNotasPedido& linhas)
{
    if (ex.cab(QStringLiteral("ORIGEM")).asString() != QLatin1String("A"))
        return;
    ex.imp(linhas.pedido, 10, QStringLiteral("Pedido ") + ex.cab(QStringLiteral("DADOS_PEDIDO")).asString());
    ex.imp(linhas.romaneio, 10, QStringLiteral("Romaneio ") + ex.cab(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString());
    ex.imp(linhas.vencimento, 30, QStringLiteral("Vencimento ") + ex.cab(QStringLiteral("DATAS_VENCIMENTO")).asString());
    ex.imp(linhas.representante, 10,
           QStringLiteral("Representante ") + ex.cab(QStringLiteral("REPRESENTANTE_FANTASIA")).asString());

    vargo::db::Query motorista(vargo::db::kLibraryDatabase);
    motorista.sql().add(QStringLiteral(" SELECT /*PRG#7780*/ R.SEQUENCIAL_ROMANEIO, "));
    motorista.sql().add(QStringLiteral("        R.CODIGO_MOTORISTA, F.NOME NOME_MOTORISTA "));
    motorista.sql().add(QStringLiteral("   FROM VARGO_VEN.ROMANEIO R, "));
    motorista.sql().add(QStringLiteral("        VARGO_RH.FUNCIONARIO F"));
    motorista.sql().add(QStringLiteral("  WHERE R.CODIGO_MOTORISTA     = F.CODIGO_FUNCIONARIO "));
    motorista.sql().add(QStringLiteral("    AND R.SEQUENCIAL_ROMANEIO  = :SEQUENCIAL_ROMANEIO "));
    vargo::db::Field& romaneio = ex.cab(QStringLiteral("SEQUENCIAL_ROMANEIO"));
    if (romaneio.isNull())
        motorista.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).clear(vargo::db::FieldType::Float);
    else
        motorista.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(romaneio.asFloat());
    motorista.open();
    if (!motorista.eof())
        ex.imp(linhas.motorista, 10,
               primeiros(QStringLiteral("Motorista: ") + motorista.fieldByName(QStringLiteral("NOME_MOTORISTA")).asString(),
                         80));
}

} // namespace vargo::mirror::detail
