#include "espelho_host.h"

#include "vargo/db/query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

namespace {

const QString kBase = QStringLiteral("Data_Base");

void defineSql(vargo::db::Query& q, const QString& texto)
{
    q.close();
    q.sql().setText(texto);
}

// Item columns every item query returns, in this order. Rows of the item
// tables that carry no product (text and loading-order rows, the Suframa
// discount row) come out with a null product code and the freight type of
// the invoice's products, so the freight looked up after the item loop (by
// the last row's type) is the invoice's own even when such a row comes last.
const char* const kItensProdutos = R"(SELECT P.CODIGO_PRODUTO,
       NVL(I.DESCRICAO, P.DESCRICAO) DESCRICAO,
       CF.CODIGO_NCM NCM,
       CF.CODIGO_CLASSIFICACAO,
       I.CODIGO_SITUACAO_TRIBUTARIA,
       P.CODIGO_UNIDADE_MEDIDA,
       NVL(I.CODIGO_UNIDADE_MEDIDA_FATURAM, 'NULL') CODIGO_UNIDADE_MEDIDA_FATURAM,
       I.QUANTIDADE,
       I.PESO_LIQUIDO,
       I.VALOR_UNITARIO,
       I.TOTAL_ITEM,
       I.ALIQUOTA_ICMS,
       I.ALIQUOTA_IPI,
       I.VALOR_IPI,
       I.DESCONTO_SUFRAMA,
       I.OBSERVACAO_CORPO OBSERVACOES_CORPO,
       N.TOTAL_PRODUTOS,
       NVL(P.TIPO_FRETE, (SELECT MAX(P2.TIPO_FRETE)
                            FROM VARGO_VEN.ITEM_SAIDA_PRODUTO I2, VARGO_VEN.PRODUTO P2
                           WHERE I2.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
                             AND P2.SEQUENCIAL_PRODUTO = I2.SEQUENCIAL_PRODUTO)) TIPO_FRETE,
       I.SEQUENCIAL_PRODUTO,
       I.TIPO,
       I.OBSERVACAO_CORPO,
       I.SEQUENCIA ORDEM_ITEM
  FROM VARGO_VEN.ITEM_SAIDA_PRODUTO I,
       VARGO_MAT.NOTA_SAIDA N,
       VARGO_VEN.PRODUTO P,
       VARGO_FIS.CLASSIFICACAO_FISCAL CF
 WHERE I.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida
   AND N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
   AND P.SEQUENCIAL_PRODUTO(+) = I.SEQUENCIAL_PRODUTO
   AND CF.ID_CLASSIFICACAO_FISCAL(+) = P.ID_CLASSIFICACAO_FISCAL
UNION ALL
SELECT NULL CODIGO_PRODUTO,
       'DESCONTO ICMS SUFRAMA' DESCRICAO,
       NULL NCM,
       NULL CODIGO_CLASSIFICACAO,
       NULL CODIGO_SITUACAO_TRIBUTARIA,
       NULL CODIGO_UNIDADE_MEDIDA,
       'NULL' CODIGO_UNIDADE_MEDIDA_FATURAM,
       0 QUANTIDADE,
       0 PESO_LIQUIDO,
       0 VALOR_UNITARIO,
       -N.DESCONTO_SUFRAMA TOTAL_ITEM,
       0 ALIQUOTA_ICMS,
       0 ALIQUOTA_IPI,
       0 VALOR_IPI,
       N.DESCONTO_SUFRAMA,
       'DESCONTO REFERENTE AO ICMS - INSCRICAO SUFRAMA ' || C.SUFRAMA OBSERVACOES_CORPO,
       N.TOTAL_PRODUTOS,
       (SELECT MAX(P2.TIPO_FRETE)
          FROM VARGO_VEN.ITEM_SAIDA_PRODUTO I2, VARGO_VEN.PRODUTO P2
         WHERE I2.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
           AND P2.SEQUENCIAL_PRODUTO = I2.SEQUENCIAL_PRODUTO) TIPO_FRETE,
       NULL SEQUENCIAL_PRODUTO,
       4 TIPO,
       'DESCONTO REFERENTE AO ICMS - INSCRICAO SUFRAMA ' || C.SUFRAMA OBSERVACAO_CORPO,
       999999 ORDEM_ITEM
  FROM VARGO_MAT.NOTA_SAIDA N,
       VARGO_FIN.CLIENTE C
 WHERE C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
   AND N.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida
   AND N.DESCONTO_SUFRAMA > 0
 ORDER BY 22)";

const char* const kItensServico = R"(SELECT S.CODIGO_SERVICO CODIGO_PRODUTO,
       S.DESCRICAO,
       NULL NCM,
       NULL CODIGO_CLASSIFICACAO,
       S.CODIGO_SITUACAO_TRIBUTARIA,
       S.CODIGO_UNIDADE_MEDIDA,
       'NULL' CODIGO_UNIDADE_MEDIDA_FATURAM,
       S.QUANTIDADE,
       0 PESO_LIQUIDO,
       S.VALOR_UNITARIO,
       S.TOTAL_ITEM,
       S.ALIQUOTA_ICMS,
       0 ALIQUOTA_IPI,
       0 VALOR_IPI,
       0 DESCONTO_SUFRAMA,
       NULL OBSERVACOES_CORPO,
       N.TOTAL_PRODUTOS,
       3 TIPO_FRETE,
       NULL SEQUENCIAL_PRODUTO,
       1 TIPO,
       NULL OBSERVACAO_CORPO,
       S.SEQUENCIA ORDEM_ITEM
  FROM VARGO_MAT.ITEM_NOTA_SERVICO S,
       VARGO_MAT.NOTA_SAIDA N
 WHERE S.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida
   AND N.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
 ORDER BY S.SEQUENCIA)";

// Observation texts are cut at 450 characters, what the layouts print.
const char* const kObservacaoFiscal = R"(SELECT SUBSTR(O.OBSERVACAO, 1, 450) OBSERVACAO
  FROM VARGO_MAT.OBSERVACAO_NOTA_SAIDA O
 WHERE O.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida
   AND O.TIPO_OBSERVACAO = 'F'
 ORDER BY O.SEQUENCIA)";

const char* const kObservacaoMarchant = R"(SELECT SUBSTR(O.OBSERVACAO, 1, 450) OBSERVACAO
  FROM VARGO_MAT.OBSERVACAO_NOTA_SAIDA O
 WHERE O.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida
   AND O.TIPO_OBSERVACAO IN ('F', 'M')
 ORDER BY O.SEQUENCIA)";

const char* const kParametros = R"(SELECT P.CODIGO_EMPRESA, P.UTILIZA_SELO_FISCAL, P.PERCENTUAL_BASE,
       P.IMPRIME_IPI_NOTA, P.IMPRIME_FRETE_NOTA
  FROM VARGO_VEN.PARAMETROS P
 WHERE P.CODIGO_EMPRESA = :codigo_empresa)";

const char* const kVerificaMarchant = R"(SELECT COUNT(*) QUANTIDADE
  FROM VARGO_VEN.PEDIDO P, VARGO_FIN.REPRESENTANTE R
 WHERE P.SEQUENCIAL_ROMANEIO = :sequencial_romaneio
   AND R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
   AND R.ID_TIPO_COMISSAO = 3)";

const char* const kVerificaDistribuicao = R"(SELECT NVL(MAX(R.DISTRIBUICAO), 0) QUANTIDADE
  FROM VARGO_VEN.ROMANEIO R
 WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)";

const char* const kFrete = R"(SELECT F.TIPO_FRETE, F.VALOR_FRETE, F.BASE_ICMS, F.ALIQUOTA_ICMS, F.VALOR_ICMS
  FROM VARGO_MAT.FRETE_NOTA_SAIDA F
 WHERE F.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida
   AND F.TIPO_FRETE = :TIPO_FRETE)";

const char* const kResumo = R"(SELECT I.CODIGO_NATUREZA_OPERACAO,
       SUM(I.BASE_ICMS) BASE_CALCULO,
       NAT.OBSERVACAO,
       SUM(I.VALOR_ICMS) IMPOSTO_DEBITADO,
       I.ALIQUOTA_ICMS ALIQUOTA
  FROM VARGO_VEN.ITEM_SAIDA_PRODUTO I,
       VARGO_FIS.NATUREZA_OPERACAO NAT
 WHERE I.SEQUENCIAL_NOTA_SAIDA = :Sequencial_nota_saida
   AND I.TIPO = 1
   AND NAT.CODIGO_NATUREZA_OPERACAO(+) = I.CODIGO_NATUREZA_OPERACAO
 GROUP BY I.CODIGO_NATUREZA_OPERACAO, NAT.OBSERVACAO, I.ALIQUOTA_ICMS
 ORDER BY 1, 5)";

const char* const kPesoNota = R"(SELECT NVL(SUM(I.PESO_LIQUIDO), 0) PESO_LIQUIDO
  FROM VARGO_VEN.ITEM_SAIDA_PRODUTO I
 WHERE I.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida)";

const char* const kPesquisaEmpresa = R"(SELECT E.UF UF_EMPRESA, N.UF UF_NOTA
  FROM VARGO_FIS.EMPRESA E, VARGO_MAT.NOTA_SAIDA N
 WHERE E.CODIGO_EMPRESA = :codigo_empresa
   AND N.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida)";

const char* const kNotas = R"(SELECT N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA, N.SERIE, N.DATA_EMISSAO,
       C.RAZAO_SOCIAL NOME_CLIENTE, N.VALOR_TOTAL, N.TIPO_FRETE, N.ORIGEM, N.SEQUENCIAL_ROMANEIO
  FROM VARGO_MAT.NOTA_SAIDA N, VARGO_FIN.CLIENTE C
 WHERE N.CODIGO_EMPRESA = :codigo_empresa
   AND C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
 ORDER BY N.NOTA_SAIDA)";

} // namespace

QString EspelhoHost::sqlCabecalho()
{
    // The company block is composed here, as the printed form shows it. The
    // stored freight code ('C' CIF, 'F' FOB) comes out recoded as '1' / '2'.
    return QStringLiteral(R"(SELECT E.RAZAO_SOCIAL EMPRESA,
       E.ENDERECO || ' - ' || E.BAIRRO EMDERECO,
       E.CIDADE || ' - ' || E.UF || '   CEP ' || E.CEP || '   FONE ' || E.FONE CIDADE,
       'CNPJ ' || E.CNPJ CNPJ,
       'INSCRICAO ESTADUAL ' || E.INSCRICAO_ESTADUAL INSCRICAO_ESTADUAL,
       NOTA_SAIDA.NOTA_SAIDA,
       NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA,
       NOTA_SAIDA.CODIGO_EMPRESA,
       NAT.DESCRICAO DESCRICAO_NATUREZA_OPERACAO,
       NOTA_SAIDA.CODIGO_NATUREZA_OPERACAO,
       CLI.RAZAO_SOCIAL NOME_CLIENTE,
       CLI.NOME_FANTAZIA,
       CLI.TIPO_PESSOA,
       CLI.CGC CGC_CLIENTE,
       NOTA_SAIDA.DATA_EMISSAO,
       NOTA_SAIDA.DATA_SAIDA,
       CLI.ENDERECO ENDERECO_CLIENTE,
       CLI.BAIRRO BAIRRO_CLIENTE,
       CLI.CEP CEP_CLIENTE,
       CLI.CIDADE CIDADE_CLIENTE,
       CLI.FONE FONE_CLIENTE,
       CLI.UF UF_CLIENTE,
       CLI.INSCRICAO_ESTADUAL INSCRICAO_ESTADUAL_CLIENTE,
       CLI.SUFRAMA,
       CLI.DATA_VALIDADE_SUFRAMA,
       NOTA_SAIDA.SELO_FISCAL,
       NOTA_SAIDA.ORIGEM,
       NOTA_SAIDA.DESCONTO_PROMOCIONAL,
       NOTA_SAIDA.DESCONTO_CONCEDIDO,
       NOTA_SAIDA.VALOR_TOTAL,
       NOTA_SAIDA.TOTAL_PRODUTOS,
       NOTA_SAIDA.BASE_ICMS,
       NOTA_SAIDA.IMPOSTO_ICMS,
       NOTA_SAIDA.BASE_ICMS_SUBSTITUICAO,
       NOTA_SAIDA.IMPOSTO_ICMS_SUBSTITUICAO,
       NOTA_SAIDA.VALOR_TOTAL_IPI,
       NOTA_SAIDA.FRETE,
       NOTA_SAIDA.DESPESAS_ACESSORIAS,
       NOTA_SAIDA.DESTACA_ICMS,
       NOTA_SAIDA.CATEGORIA_SEROSA,
       NOTA_SAIDA.CALCULA_ICMS_SOBRE_FRETE,
       T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA,
       DECODE(NOTA_SAIDA.TIPO_FRETE, 'C', '1', 'F', '2', NOTA_SAIDA.TIPO_FRETE) TIPO_FRETE,
       NOTA_SAIDA.PLACA_VEICULO,
       T.CGC CGC_TRANSPORTADORA,
       T.ENDERECO ENDERECO_TRANSPORTADORA,
       T.CIDADE CIDADE_TRANSPORTADORA,
       T.UF UF_TRANSPORTADORA,
       T.INSCRICAO_ESTADUAL INSCRICAO_ESTADUAL_TRANSP,
       NOTA_SAIDA.QUANTIDADE_VOLUMES,
       NOTA_SAIDA.ESPECIE_VOLUMES,
       NOTA_SAIDA.MARCA,
       NOTA_SAIDA.PESO_BRUTO,
       NOTA_SAIDA.PESO_LIQUIDO,
       NOTA_SAIDA.OBSERVACOES,
       NOTA_SAIDA.OBSERVACOES_CORPO,
       CASE WHEN PED.ORDEM_COMPRA IS NULL THEN TO_CHAR(PED.NUMERO_PEDIDO)
            ELSE TO_CHAR(PED.NUMERO_PEDIDO) || ' - O.C. ' || PED.ORDEM_COMPRA END DADOS_PEDIDO,
       NOTA_SAIDA.SEQUENCIAL_ROMANEIO,
       NOTA_SAIDA.DATAS_VENCIMENTO,
       REP.NOME_FANTASIA REPRESENTANTE_FANTASIA,
       NOTA_SAIDA.ORDEM_CARREGAMENTO,
       (SELECT MIN(M.ORDEM_CARREGAMENTO)
          FROM VARGO_MAT.NOTA_SAIDA M
         WHERE M.SEQUENCIAL_ROMANEIO = NOTA_SAIDA.SEQUENCIAL_ROMANEIO) MENOR_ORDEM_CARREGAMENTO
  FROM VARGO_MAT.NOTA_SAIDA NOTA_SAIDA,
       VARGO_FIS.EMPRESA E,
       VARGO_FIN.CLIENTE CLI,
       VARGO_FIS.NATUREZA_OPERACAO NAT,
       VARGO_MAT.TRANSPORTADORA T,
       VARGO_VEN.PEDIDO PED,
       VARGO_FIN.REPRESENTANTE REP
 WHERE E.CODIGO_EMPRESA = NOTA_SAIDA.CODIGO_EMPRESA
   AND CLI.CODIGO_CLIENTE = NOTA_SAIDA.CODIGO_CLIENTE
   AND NAT.CODIGO_NATUREZA_OPERACAO(+) = NOTA_SAIDA.CODIGO_NATUREZA_OPERACAO
   AND T.CODIGO_TRANSPORTADORA(+) = NOTA_SAIDA.CODIGO_TRANSPORTADORA
   AND PED.SEQUENCIAL_PEDIDO(+) = NOTA_SAIDA.SEQUENCIAL_PEDIDO
   AND REP.CODIGO_REPRESENTANTE(+) = NOTA_SAIDA.CODIGO_REPRESENTANTE)");
}

EspelhoHost::EspelhoHost()
{
    FSQLImprimeNota = sqlCabecalho();
    defineSql(Q_Imprime_Nota, FSQLImprimeNota);
    defineSql(Q_Item_Nota, QString::fromUtf8(kItensProdutos));
    defineSql(Q_Item_Nota_MetodoC, QString::fromUtf8(kItensProdutos));
    defineSql(Q_Item_Nota_Servico, QString::fromUtf8(kItensServico));
    defineSql(Q_Parametros, QString::fromUtf8(kParametros));
    defineSql(Q_Observacao, QString::fromUtf8(kObservacaoFiscal));
    defineSql(Q_Observacao_MetodoC, QString::fromUtf8(kObservacaoFiscal));
    defineSql(Q_ObservacaoMarchant, QString::fromUtf8(kObservacaoMarchant));
    defineSql(Q_VerificaMarchant, QString::fromUtf8(kVerificaMarchant));
    defineSql(Q_VerificaDistribuicao, QString::fromUtf8(kVerificaDistribuicao));
    defineSql(Q_Frete, QString::fromUtf8(kFrete));
    defineSql(Q_Resumo, QString::fromUtf8(kResumo));
    defineSql(Q_PesoNota, QString::fromUtf8(kPesoNota));
    defineSql(Q_PesquisaEmpresa, QString::fromUtf8(kPesquisaEmpresa));
    defineSql(Q_Nota_Saida, QString::fromUtf8(kNotas));
}

void EspelhoHost::abreEmpresa(double empresa)
{
    m_empresa = empresa;
    Q_Parametros.close();
    Q_Parametros.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    Q_Parametros.open();
    Q_Nota_Saida.close();
    Q_Nota_Saida.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    Q_Nota_Saida.open();
    abreCarga(Q_Nota_Saida.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).value());
}

bool EspelhoHost::selecionaNota(double sequencial)
{
    if (!Q_Nota_Saida.isActive()
        || !Q_Nota_Saida.locate({QStringLiteral("SEQUENCIAL_NOTA_SAIDA")}, {QVariant(sequencial)}))
        return false;
    abreCarga(Q_Nota_Saida.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).value());
    return true;
}

void EspelhoHost::abreCarga(const QVariant& romaneio)
{
    for (vargo::db::Query* q : {&Q_VerificaMarchant, &Q_VerificaDistribuicao}) {
        q->close();
        vargo::db::Param& p = q->paramByName(QStringLiteral("sequencial_romaneio"));
        if (romaneio.isNull())
            p.clear(vargo::db::FieldType::Float);
        else
            p.setAsFloat(romaneio.toDouble());
        q->open();
    }
}

QList<double> EspelhoHost::chavesDasNotas(double empresa, const QList<qint64>& numeros)
{
    vargo::db::Query q(kBase);
    q.sql().add(QStringLiteral("SELECT N.SEQUENCIAL_NOTA_SAIDA FROM VARGO_MAT.NOTA_SAIDA N"));
    q.sql().add(QStringLiteral(" WHERE N.CODIGO_EMPRESA = :codigo_empresa AND N.NOTA_SAIDA = :nota_saida"));
    QList<double> chaves;
    QStringList faltam;
    for (qint64 numero : numeros) {
        q.close();
        q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
        q.paramByName(QStringLiteral("nota_saida")).setAsFloat(double(numero));
        q.open();
        if (q.eof())
            faltam << QString::number(numero);
        else
            chaves << q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat();
    }
    if (!faltam.isEmpty())
        throw std::runtime_error(QStringLiteral("invoice(s) %1 not found for company %2")
                                     .arg(faltam.join(QStringLiteral(", ")))
                                     .arg(empresa)
                                     .toStdString());
    return chaves;
}

void EspelhoHost::gravaSelecao(const QList<double>& sequenciais)
{
    limpaSelecao();
    vargo::db::Query q(kBase);
    q.sql().add(QStringLiteral("INSERT INTO VARGO.CLAUSULA_IN (NUMERO, CHAVE) VALUES (:numero, 1)"));
    for (double s : sequenciais) {
        q.paramByName(QStringLiteral("numero")).setAsFloat(s);
        q.execSQL();
    }
}

void EspelhoHost::limpaSelecao()
{
    vargo::db::Query q(kBase);
    q.sql().add(QStringLiteral("DELETE FROM VARGO.CLAUSULA_IN WHERE CHAVE = 1"));
    q.execSQL();
}

SaidaArquivo saidaPorExtensao(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("txt"))
        return SaidaArquivo::Texto;
    if (ext == QLatin1String("pdf"))
        return SaidaArquivo::Pdf;
    if (ext == QLatin1String("prn"))
        return SaidaArquivo::EscP;
    throw std::invalid_argument(
        QStringLiteral("%1: the output must end in .txt (plain text), .pdf or .prn (ESC/P)").arg(path).toStdString());
}

namespace {

// The print dialog of a headless run: answers "print to this file" at once.
class RespostaArquivo : public vargo::mirror::TPrintDialog {
public:
    RespostaArquivo(vargo::textprinter::TRDprint& rd, SaidaArquivo tipo, QString caminho)
        : m_rd(rd), m_tipo(tipo), m_caminho(std::move(caminho))
    {
    }
    bool Execute() override
    {
        using vargo::textprinter::TRDprint;
        const TRDprint::Saida saida = m_tipo == SaidaArquivo::Pdf    ? TRDprint::Saida::ArquivoPdf
                                    : m_tipo == SaidaArquivo::EscP   ? TRDprint::Saida::ArquivoEscP
                                                                     : TRDprint::Saida::ArquivoTexto;
        m_rd.setSaida(saida, m_caminho);
        return true;
    }

private:
    vargo::textprinter::TRDprint& m_rd;
    SaidaArquivo m_tipo;
    QString m_caminho;
};

} // namespace

void imprimeEspelhoEmArquivo(void (*exportar)(void*), EspelhoHost& janela, const QString& arquivo)
{
    const SaidaArquivo tipo = saidaPorExtensao(arquivo);
    const QFileInfo destino(arquivo);
    const QFileInfo pasta(destino.absolutePath());
    if (!pasta.isDir())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: the folder %2 does not exist").arg(arquivo, pasta.filePath()).toStdString());
    if (!pasta.isWritable() || (destino.exists() && !destino.isWritable()) || destino.isDir())
        throw std::runtime_error(QStringLiteral("Cannot write %1: permission denied").arg(arquivo).toStdString());

    const QString temporario = destino.absoluteFilePath() + QStringLiteral(".parcial-")
                             + QString::number(QCoreApplication::applicationPid());
    QFile::remove(temporario);
    janela.RDprint.OpcoesPreview.Preview = false;
    janela.PrintDialog1 = std::make_unique<RespostaArquivo>(janela.RDprint, tipo, temporario);

    vargo::mirror::TF_Espelho_Nota_Saida* variavel = &janela;
    try {
        exportar(&variavel);
    } catch (const std::exception& e) {
        janela.PrintDialog1.reset();
        QFile::remove(temporario);
        throw std::runtime_error(QStringLiteral("mirror of %1 failed: %2").arg(arquivo, QString::fromUtf8(e.what())).toStdString());
    } catch (...) {
        janela.PrintDialog1.reset();
        QFile::remove(temporario);
        throw;
    }
    janela.PrintDialog1.reset();
    if (!QFileInfo::exists(temporario))
        throw std::runtime_error(QStringLiteral("mirror of %1 produced no pages").arg(arquivo).toStdString());
    if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(destino.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temporario);
        throw std::runtime_error(QStringLiteral("Cannot write %1: the finished file could not be moved into place")
                                     .arg(arquivo)
                                     .toStdString());
    }
}
