#include "vargo/commission/exportacao_comissoes.h"

#include "vargo/db/query.h"
#include "vargo/format/numbers.h"
#include "vargo/io/staged_file.h"
#include "vargo/io/file_name.h"
#include "vargo/services/gravalinhaarquivo.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QTextStream>

namespace vargo::commission {

CodificacaoArquivo codificacaoInstalacao()
{
    QString v = qEnvironmentVariable("VARGO_EXPORT_ENCODING").trimmed().toUpper();
    v.remove(u'-');
    return v == QLatin1String("UTF8") ? CodificacaoArquivo::Utf8 : CodificacaoArquivo::Windows1252;
}

QByteArray paraWindows1252(const QString& text)
{
    // 0x80..0x9F of Windows-1252 (0 where the code page leaves a hole).
    static const char16_t altos[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i) {
            if (altos[i] != 0 && altos[i] == u) {
                b = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(b);
    }
    return out;
}

QString ExportacaoComissoes::nomeProposto(const QString& textoDataInicial, const QString& textoDataFinal, double agente,
                                          const QVariant& codigoEmpresa)
{
    QString ini = textoDataInicial, fim = textoDataFinal;
    ini.remove(u'/');
    fim.remove(u'/');
    const QString empresa = codigoEmpresa.isNull() ? QStringLiteral("0") : vargo::FloatToStr(codigoEmpresa.toDouble());
    return QStringLiteral("comissoes") + ini + QStringLiteral("_") + fim + QStringLiteral("_") + vargo::FloatToStr(agente)
        + QStringLiteral("_") + empresa + QStringLiteral(".txt");
}

namespace {

// Lines go through a text buffer to the file so that the chosen encoding is
// applied and every failed write is noticed at once.
class EscritorLinhas {
public:
    EscritorLinhas(QIODevice& file, const QString& nome, CodificacaoArquivo cod)
        : m_file(file), m_nome(nome), m_cod(cod), m_stream(&m_buffer)
    {
    }

    void grava(db::DataSet& q, int colunas)
    {
        services::GravaLinhaArquivo(q, colunas, QStringLiteral(";"), m_stream, 1);
        m_stream.flush();
        const QByteArray bytes = m_cod == CodificacaoArquivo::Utf8 ? m_buffer.toUtf8() : paraWindows1252(m_buffer);
        m_buffer.clear();
        if (m_file.write(bytes) != bytes.size())
            throw services::EInOutError(QStringLiteral("%1: %2").arg(m_nome, m_file.errorString()));
    }

private:
    QIODevice& m_file;
    QString m_nome;
    CodificacaoArquivo m_cod;
    QString m_buffer;
    QTextStream m_stream;
};

// Positions 1 to 20 of a deduction record: the deduction column that fills
// it, or none for a one-blank text.
struct Posicao {
    const char* nome;
    const char* origem;
};
const Posicao kAbatimento[20] = {
    {"DATA_FATURAMENTO", "DATA_FATURAMENTO"},
    {"NUMERO_PEDIDO", "NUMERO_PEDIDO"},
    {"VALOR_NOTA", nullptr},
    {"CODIGO_CLIENTE", "CODIGO_CLIENTE"},
    {"RAZAO_SOCIAL_CLIENTE", "RAZAO_SOCIAL_CLIENTE"},
    {"CODIGO_PRODUTO", nullptr},
    {"DESCRICAO_PRODUTO", nullptr},
    {"QUANTIDADE_PESO", nullptr},
    {"VALOR_UNITARIO_LIQUIDO", nullptr},
    {"VALOR_UNITARIO_TABELA", nullptr},
    {"VALOR_TOTAL", nullptr},
    {"COMISSAO", "COMISSAO"},
    {"NUMERO_TITULO", "NUMERO_TITULO"},
    {"VALOR_TITULO", nullptr},
    {"DATA_BAIXA", nullptr},
    {"PERC", nullptr},
    {"VALOR_COMISSAO", nullptr},
    {"VALOR_DESCONTO", "VALOR_COMISSAO"},
    {"VALOR_DEVOLUCAO", "VALOR_BASE"},
    {"DATA_DEVOLUCAO", "DATA_BAIXA"},
};

void montaAbatimentos(db::Query& q, db::MemTable& t)
{
    for (const Posicao& p : kAbatimento) {
        const db::FieldType tipo
            = p.origem ? q.fieldByName(QString::fromLatin1(p.origem)).dataType() : db::FieldType::String;
        t.addFieldDef(QString::fromLatin1(p.nome), tipo == db::FieldType::Unknown ? db::FieldType::String : tipo);
    }
    t.open();
    for (q.first(); !q.eof(); q.next()) {
        t.append();
        for (int i = 0; i < 20; ++i) {
            const Posicao& p = kAbatimento[i];
            if (p.origem)
                t.field(i).setValue(q.fieldByName(QString::fromLatin1(p.origem)).value());
            else
                t.field(i).setAsString(QStringLiteral(" "));
        }
        t.post();
    }
}

int contaLinhas(db::Query& q)
{
    int n = 0;
    q.first();
    while (!q.eof()) {
        ++n;
        q.next();
    }
    q.first();
    return n;
}

} // namespace

ExportacaoComissoes::Resultado ExportacaoComissoes::CriarArquivo(int qtdColunas, const QString& caminhoArquivo,
                                                                 const QString& NomeArquivo, const FiltrosComissao& filtros)
{
    m_comissoes = m_abatimentos = 0;
    m_erro.clear();
    if (rotulo)
        rotulo(QCoreApplication::translate("vargo::commission::ExportacaoComissoes", "Imprimindo Comissões ...."));

    db::Query q;
    q.sql().setLines(sqlExportacaoComissoes());
    bindRelatorio(q, filtros);
    q.open();
    if (q.isEmpty())
        return Resultado::SemComissoes;

    const QString arquivo = caminhoArquivo + NomeArquivo;
    try {
        // Staged: an existing file of that name is replaced only by the
        // whole new one; a failure or a killed run leaves it as it was.
        io::StagedFile file(arquivo);
        EscritorLinhas escritor(file.device(), arquivo, codificacao);

        int total = contaLinhas(q);
        if (faixa)
            faixa(0, total);
        int pos = 0;
        while (!q.eof()) {
            escritor.grava(q, qtdColunas);
            ++m_comissoes;
            if (posicao)
                posicao(++pos);
            q.next();
        }

        q.close();
        q.sql().clear();
        // The deduction records: the deduction statement's rows laid out on
        // the 20 positions. The ERP wraps the statement in an outer SELECT
        // (sqlExportacaoAbatimentos); that text nests one level deeper than
        // the embedded engine's parser accepts, so the statement runs as it
        // stands and its columns are placed here, the same values in the same
        // order.
        q.sql().setLines(sqlSubRelatorio());
        bindSubRelatorio(q, filtros.agente, filtros, false);
        q.open();
        db::MemTable registros;
        montaAbatimentos(q, registros);
        if (!registros.isEmpty()) {
            if (rotulo)
                rotulo(QCoreApplication::translate("vargo::commission::ExportacaoComissoes", "Imprimindo Abatimentos ...."));
            total = registros.recordCount();
            if (faixa)
                faixa(0, total);
            pos = 0;
            for (registros.first(); !registros.eof(); registros.next()) {
                escritor.grava(registros, qtdColunas);
                ++m_abatimentos;
                if (posicao)
                    posicao(++pos);
            }
        }
        file.commit();
        q.close();
        return Resultado::Gerado;
    } catch (const io::WriteError& e) {
        m_erro = QStringLiteral("%1: %2").arg(io::displayName(arquivo), e.reason());
    } catch (const std::exception& e) {
        m_erro = QString::fromUtf8(e.what());
    } catch (...) {
        m_erro = QStringLiteral("unknown failure while writing %1").arg(io::displayName(arquivo));
    }
    m_comissoes = m_abatimentos = 0;
    return Resultado::Falhou;
}

} // namespace vargo::commission
