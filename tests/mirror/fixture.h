#pragma once
// A small host database for the mirror tests: two companies, customers,
// products, one load, and invoices built from a description. Rows go in
// through the Oracle-dialect engine, as the host would write them.

#include "engine_db.h"
#include "mirror/espelho_host.h"

#include "vargo/mirror/layouts.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

struct NotaSpec {
    int seq = 1;
    int numero = 101;
    int empresa = 1;
    int itens = 3;
    QString origem = QStringLiteral("A");
    int cliente = 1; // 1 company customer ("J"), 2 person
    double promocional = 0;
    double frete = 0;
    QString tipoFrete = QStringLiteral("C");
    int tipoFreteProduto = 1; // the products' freight code (1 CIF, 2 FOB, 3 other)
    QString especie = QStringLiteral("CAIXAS");
    double baseSt = 0;
    double impostoSt = 0;
    int serosa = 0;
    int icmsSobreFrete = 0;
    int destacaIcms = 1;
    QString uf = QStringLiteral("SP");
    QString corpo; // OBSERVACOES_CORPO
    QStringList observacoes; // fiscal observation rows
    double precoItem = 10.0; // unit price of every item
    double quantidadeBase = 10.0; // item k has quantity quantidadeBase + k
    double suframa = 0;
};

class MirrorDb {
public:
    MirrorDb()
    {
        db.exec(QStringLiteral("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(1); END;"));
        db.exec(QStringLiteral("INSERT INTO VARGO.CONFIG_VARGO (CALCULO_FATURAMENTO, TABELA_PAUTA) VALUES ('METODO_C', 2)"));
        db.exec(QStringLiteral(
            "INSERT INTO VARGO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, RAMO_ATIVIDADE, ENDERECO, BAIRRO, "
            "CIDADE, UF, CEP, FONE, CNPJ, INSCRICAO_ESTADUAL) VALUES (1, 'PALMENO INDUSTRIA DE ALIMENTOS LTDA', 'PALMENO', "
            "NULL, 'RODOVIA SP-101, KM 7', 'DISTRITO INDUSTRIAL', 'CAMPINAS', 'SP', '13000-000', '(19) 3200-1000', "
            "'12.345.678/0001-90', '123456789')"));
        db.exec(QStringLiteral("INSERT INTO VARGO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, CIDADE, UF) "
                               "VALUES (2, 'SEGUNDA EMPRESA LTDA', 'SOAP', 'CURITIBA', 'PR')"));
        db.exec(QStringLiteral("INSERT INTO VARGO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_SELO_FISCAL, PERCENTUAL_BASE, "
                               "IMPRIME_IPI_NOTA, IMPRIME_FRETE_NOTA) VALUES (1, 1, 0, 0, 1)"));
        db.exec(QStringLiteral("INSERT INTO VARGO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_SELO_FISCAL, PERCENTUAL_BASE, "
                               "IMPRIME_IPI_NOTA, IMPRIME_FRETE_NOTA) VALUES (2, 0, 0, 0, 0)"));
        db.exec(QStringLiteral(
            "INSERT INTO VARGO_FIS.NATUREZA_OPERACAO VALUES ('5101', "
            "'VENDA DE PRODUCAO DO ESTABELECIMENTO DENTRO DO ESTADO DE SAO PAULO', 'VENDA DENTRO DO ESTADO')"));
        db.exec(QStringLiteral("INSERT INTO VARGO_FIS.CLASSIFICACAO_FISCAL VALUES (1, 'A', '02013000', 'CARNES')"));
        for (int i = 1; i <= 30; ++i)
            db.exec(QStringLiteral(
                        "INSERT INTO VARGO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
                        "CODIGO_UNIDADE_MEDIDA, PESO_LIQUIDO, ID_CLASSIFICACAO_FISCAL, TIPO_FRETE, "
                        "CODIGO_SITUACAO_TRIBUTARIA) VALUES (%1, %2, 'PRODUTO NUMERO %1 RESFRIADO', 'KG', 1, 1, 1, '000')")
                        .arg(i)
                        .arg(1000 + i));
        db.exec(QStringLiteral("INSERT INTO VARGO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, CGC, "
                               "INSCRICAO_ESTADUAL, ENDERECO, BAIRRO, CEP, CIDADE, UF, FONE) VALUES (1, "
                               "'MERCADO BOA CARNE LTDA', 'J', '12345678000190', '987654321', 'RUA DAS FLORES, 100', "
                               "'CENTRO', '01000-000', 'SAO PAULO', 'SP', '(11) 5555-0101')"));
        db.exec(QStringLiteral("INSERT INTO VARGO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, CGC, CIDADE, UF) "
                               "VALUES (2, 'JOSE DA SILVA', 'F', '12345678901', 'SANTOS', 'SP')"));
        db.exec(QStringLiteral("INSERT INTO VARGO_MAT.TRANSPORTADORA VALUES (1, 'TRANSPORTES RAPIDO LTDA', "
                               "'11.222.333/0001-44', 'AV. BRASIL, 500', 'JUNDIAI', 'SP', '555666777')"));
        db.exec(QStringLiteral("INSERT INTO VARGO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, NOME_FANTASIA, "
                               "ID_TIPO_COMISSAO) VALUES (1, 'JOSE VENDEDOR ME', 'ZE VENDAS', 1)"));
        db.exec(QStringLiteral("INSERT INTO VARGO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DISTRIBUICAO) "
                               "VALUES (7000, 1, 0)"));
    }

    /// Products 31 to `ate`, so invoices of more than 30 items have a product
    /// on every row.
    void maisProdutos(int ate)
    {
        for (int i = 31; i <= ate; ++i)
            db.exec(QStringLiteral(
                        "INSERT INTO VARGO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
                        "CODIGO_UNIDADE_MEDIDA, PESO_LIQUIDO, ID_CLASSIFICACAO_FISCAL, TIPO_FRETE, "
                        "CODIGO_SITUACAO_TRIBUTARIA) VALUES (%1, %2, 'PRODUTO NUMERO %1 RESFRIADO', 'KG', 1, 1, 1, '000')")
                        .arg(i)
                        .arg(1000 + i));
    }

    /// Sets columns of company 1's parameter row ("PERCENTUAL_BASE = 20, ...").
    void parametros(const QString& sets, int empresa = 1)
    {
        db.exec(QStringLiteral("UPDATE VARGO_VEN.PARAMETROS SET %1 WHERE CODIGO_EMPRESA = %2").arg(sets).arg(empresa));
    }

    void nota(const NotaSpec& n)
    {
        double total = 0;
        for (int k = 1; k <= n.itens; ++k) {
            const double qtd = n.quantidadeBase + k;
            const double item = qtd * n.precoItem;
            total += item;
            db.exec(QStringLiteral(
                        "INSERT INTO VARGO_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, TIPO, "
                        "SEQUENCIAL_PRODUTO, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, QUANTIDADE, "
                        "PESO_LIQUIDO, VALOR_UNITARIO, TOTAL_ITEM, BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, ALIQUOTA_IPI, "
                        "VALOR_IPI) VALUES (%1, %2, 1, %3, '5101', '000', %4, %5, %6, %7, %7, 18, %8, 5, %9)")
                        .arg(n.seq)
                        .arg(k)
                        .arg(k)
                        .arg(qtd)
                        .arg(qtd * 1.5)
                        .arg(n.precoItem)
                        .arg(item)
                        .arg(item * 0.18)
                        .arg(item * 0.05));
        }
        db.exec(QStringLiteral("UPDATE VARGO_VEN.PRODUTO SET TIPO_FRETE = %1").arg(n.tipoFreteProduto));
        db.exec(
            QStringLiteral("INSERT INTO VARGO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, "
                           "SEQUENCIAL_CATEGORIA_PEDIDO, ORDEM_COMPRA, SEQUENCIAL_ROMANEIO, CODIGO_REPRESENTANTE) "
                           "VALUES (%1, %2, %3, %4, 1, 'OC-77', 7000, 1)")
                .arg(n.seq)
                .arg(20000 + n.seq)
                .arg(n.empresa)
                .arg(n.cliente));
        const auto txt = [](const QString& s) {
            return s.isNull()
                ? QStringLiteral("NULL")
                : QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        };
        db.exec(
            QStringLiteral(
                "INSERT INTO VARGO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, "
                "SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, CODIGO_TRANSPORTADORA, "
                "CODIGO_NATUREZA_OPERACAO, UF, ORIGEM, DATA_EMISSAO, DATA_SAIDA, SELO_FISCAL, DESCONTO_PROMOCIONAL, "
                "VALOR_TOTAL, TOTAL_PRODUTOS, BASE_ICMS, IMPOSTO_ICMS, BASE_ICMS_SUBSTITUICAO, "
                "IMPOSTO_ICMS_SUBSTITUICAO, VALOR_TOTAL_IPI, FRETE, DESPESAS_ACESSORIAS, DESCONTO_SUFRAMA, "
                "DESTACA_ICMS, CATEGORIA_SEROSA, CALCULA_ICMS_SOBRE_FRETE, TIPO_FRETE, PLACA_VEICULO, "
                "QUANTIDADE_VOLUMES, ESPECIE_VOLUMES, MARCA, PESO_BRUTO, PESO_LIQUIDO, OBSERVACOES, "
                "OBSERVACOES_CORPO, DATAS_VENCIMENTO) VALUES (%1, %2, %3, %1, 7000, %4, 1, 1, '5101', %5, %6, "
                "TO_DATE('15/03/2025', 'DD/MM/YYYY'), TO_DATE('16/03/2025', 'DD/MM/YYYY'), 'SF00012345', %7, "
                "%8, %9, %9, %10, %11, %12, %13, %14, 0, %15, %16, %17, %18, %19, 'ABC1D23', 12, %20, 'VARGO', "
                "%21, 0, 'REF. PEDIDO 20001', %22, '14/04/2025 29/04/2025')")
                .arg(n.seq)
                .arg(n.numero)
                .arg(n.empresa)
                .arg(n.cliente)
                .arg(txt(n.uf), txt(n.origem))
                .arg(n.promocional)
                .arg(total * (1 - n.promocional / 100) + n.frete)
                .arg(total)
                .arg(total * 0.18)
                .arg(n.baseSt)
                .arg(n.impostoSt)
                .arg(total * 0.05)
                .arg(n.frete)
                .arg(n.suframa)
                .arg(n.destacaIcms)
                .arg(n.serosa)
                .arg(n.icmsSobreFrete)
                .arg(txt(n.tipoFrete), txt(n.especie))
                .arg(n.itens * 1.6)
                .arg(txt(n.corpo)));
        if (n.frete > 0)
            db.exec(QStringLiteral("INSERT INTO VARGO_MAT.FRETE_NOTA_SAIDA VALUES (%1, %2, %3, %3, 12, %4)")
                        .arg(n.seq)
                        .arg(n.tipoFreteProduto)
                        .arg(n.frete)
                        .arg(n.frete * 0.12));
        int k = 0;
        for (const QString& o : n.observacoes)
            db.exec(QStringLiteral("INSERT INTO VARGO_MAT.OBSERVACAO_NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, "
                                   "TIPO_OBSERVACAO, OBSERVACAO) VALUES (%1, %2, 'F', %3)")
                        .arg(n.seq)
                        .arg(++k)
                        .arg(txt(o)));
    }

    EngineDb db;
};

/// Pages of a plain-text mirror: each a list of exactly 72 lines.
inline std::vector<QStringList> paginas(const QString& texto)
{
    std::vector<QStringList> out;
    for (const QString& p : texto.split(QLatin1Char('\f'))) {
        QStringList linhas = p.split(QLatin1Char('\n'));
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        out.push_back(linhas);
    }
    return out;
}

/// The text at (line, column), 1-based, of `len` characters (shorter at the
/// end of the line).
inline QString em(const QStringList& pagina, int linha, int coluna, int len)
{
    if (linha < 1 || linha > pagina.size())
        return {};
    return pagina.at(linha - 1).mid(coluna - 1, len);
}

inline void exportaPalmeno(void* janela)
{
    vargo::mirror::ImpressaoEspelhoPalmeno(static_cast<vargo::mirror::TF_Espelho_Nota_Saida**>(janela));
}

inline QString leArquivo(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
