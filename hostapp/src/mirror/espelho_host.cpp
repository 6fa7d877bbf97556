#include "espelho_host.h"

#include "vargo/db/query.h"
#include "vargo/dbserver/host_mirror_sql.h"
#include "vargo/io/file_name.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <stdexcept>

namespace {

void defineSql(vargo::db::Query& q, const QString& texto)
{
    q.close();
    q.sql().setText(texto);
}

} // namespace

EspelhoHost::EspelhoHost()
{
    const auto& sql = vargo::dbserver::hostMirrorSql();
    const auto texto = [](const std::string& t) { return QString::fromStdString(t); };
    FSQLImprimeNota = texto(sql.imprimeNota);
    defineSql(Q_Imprime_Nota, FSQLImprimeNota);
    defineSql(Q_Item_Nota, texto(sql.itemNotaMetodoC));
    defineSql(Q_Item_Nota_MetodoC, texto(sql.itemNotaMetodoC));
    defineSql(Q_Item_Nota_Servico, texto(sql.itemNotaServico));
    defineSql(Q_Parametros, texto(sql.parametros));
    defineSql(Q_Observacao, texto(sql.observacaoMetodoC));
    defineSql(Q_Observacao_MetodoC, texto(sql.observacaoMetodoC));
    defineSql(Q_ObservacaoMarchant, texto(sql.observacaoMarchant));
    defineSql(Q_VerificaMarchant, texto(sql.verificaMarchant));
    defineSql(Q_VerificaDistribuicao, texto(sql.verificaDistribuicao));
    defineSql(Q_Frete, texto(sql.frete));
    defineSql(Q_Resumo, texto(sql.resumo));
    defineSql(Q_PesoNota, texto(sql.pesoNota));
    defineSql(Q_PesquisaEmpresa, texto(sql.pesquisaEmpresa));
    defineSql(Q_Nota_Saida, texto(sql.notaSaida));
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
    if (!Q_Nota_Saida.isActive() || !Q_Nota_Saida.locate({QStringLiteral("SEQUENCIAL_NOTA_SAIDA")}, {QVariant(sequencial)}))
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
    vargo::db::Query q(vargo::db::kLibraryDatabase);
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
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().add(QStringLiteral("INSERT INTO VARGO.CLAUSULA_IN (NUMERO, CHAVE) VALUES (:numero, 1)"));
    for (double s : sequenciais) {
        q.paramByName(QStringLiteral("numero")).setAsFloat(s);
        q.execSQL();
    }
}

void EspelhoHost::limpaSelecao()
{
    vargo::db::Query q(vargo::db::kLibraryDatabase);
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
    throw std::invalid_argument(QStringLiteral("%1: the output must end in .txt (plain text), .pdf or .prn (ESC/P)")
                                    .arg(vargo::io::displayName(path))
                                    .toStdString());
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
        m_pedida = true;
        using vargo::textprinter::TRDprint;
        const TRDprint::Saida saida = m_tipo == SaidaArquivo::Pdf ? TRDprint::Saida::ArquivoPdf
            : m_tipo == SaidaArquivo::EscP                        ? TRDprint::Saida::ArquivoEscP
                                                                  : TRDprint::Saida::ArquivoTexto;
        m_rd.setSaida(saida, m_caminho);
        return true;
    }

    /// Whether the run asked for its output (it prints only after asking).
    bool pedida() const { return m_pedida; }

private:
    vargo::textprinter::TRDprint& m_rd;
    SaidaArquivo m_tipo;
    QString m_caminho;
    bool m_pedida = false;
};

// The print dialog of a headless run on a print queue.
class RespostaFila : public vargo::mirror::TPrintDialog {
public:
    RespostaFila(vargo::textprinter::TRDprint& rd, vargo::print::JobSettings fila) : m_rd(rd), m_fila(std::move(fila)) { }
    bool Execute() override
    {
        m_rd.setSaidaFila(m_fila);
        return true;
    }

private:
    vargo::textprinter::TRDprint& m_rd;
    vargo::print::JobSettings m_fila;
};

} // namespace

vargo::print::SubmittedJob imprimeEspelhoNaFila(void (*exportar)(void*), EspelhoHost& janela,
                                                const vargo::print::JobSettings& fila)
{
    janela.RDprint.OpcoesPreview.Preview = false;
    janela.PrintDialog1 = std::make_unique<RespostaFila>(janela.RDprint, fila);
    const auto semDialogo = qScopeGuard([&janela] { janela.PrintDialog1.reset(); });
    const auto antes = janela.RDprint.ultimoTrabalho();
    vargo::mirror::TF_Espelho_Nota_Saida* variavel = &janela;
    try {
        exportar(&variavel);
    } catch (const std::exception& e) {
        throw std::runtime_error(QStringLiteral("mirror not printed: %1").arg(QString::fromUtf8(e.what())).toStdString());
    }
    const auto& trabalho = janela.RDprint.ultimoTrabalho();
    if (!trabalho || (antes && antes->jobId == trabalho->jobId && antes->queue == trabalho->queue))
        throw std::runtime_error("mirror not printed: the run produced no pages");
    return *trabalho;
}

void imprimeEspelhoEmArquivo(void (*exportar)(void*), EspelhoHost& janela, const QString& arquivo)
{
    const SaidaArquivo tipo = saidaPorExtensao(arquivo);
    // Checked before the run, on the file a link names: the printer writes
    // a new file beside it (a device or a FIFO is written in place).
    // The checks work on the name's bytes: a name that is not UTF-8 is the
    // file the user typed (vargo::io::fileNameBytes).
    namespace io = vargo::io;
    const QString destino = io::resolveLinks(arquivo);
    const QString pasta = io::folderOf(destino);
    if (!io::isDirectory(pasta))
        throw std::runtime_error(QStringLiteral("Cannot write %1: the folder %2 does not exist")
                                     .arg(io::displayName(arquivo), io::displayName(QFileInfo(pasta).absoluteFilePath()))
                                     .toStdString());
    const bool existe = io::exists(destino);
    const bool pastaDestino = io::isDirectory(destino);
    const bool noLugar = existe && !io::isRegularFile(destino) && !pastaDestino;
    if (pastaDestino || (existe && !io::isWritable(destino)) || (!noLugar && !io::isWritable(pasta)))
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: permission denied").arg(io::displayName(arquivo)).toStdString());

    // The printer's file outputs are written whole or not at all, an earlier
    // file left as it was on failure; a failing run discards its job without
    // output.
    janela.RDprint.OpcoesPreview.Preview = false;
    auto resposta = std::make_unique<RespostaArquivo>(janela.RDprint, tipo, arquivo);
    const RespostaArquivo& dialogo = *resposta;
    janela.PrintDialog1 = std::move(resposta);

    vargo::mirror::TF_Espelho_Nota_Saida* variavel = &janela;
    try {
        exportar(&variavel);
    } catch (const std::exception& e) {
        janela.PrintDialog1.reset();
        throw std::runtime_error(QStringLiteral("mirror of %1 failed: %2")
                                     .arg(vargo::io::displayName(arquivo), QString::fromUtf8(e.what()))
                                     .toStdString());
    } catch (...) {
        janela.PrintDialog1.reset();
        throw;
    }
    const bool pedida = dialogo.pedida();
    janela.PrintDialog1.reset();
    if (!pedida)
        throw std::runtime_error(
            QStringLiteral("mirror of %1 produced no pages").arg(vargo::io::displayName(arquivo)).toStdString());
}

QStringList avisosNotasExcedentes(const vargo::mirror::TF_Espelho_Nota_Saida& janela, const QString& layout)
{
    QStringList avisos;
    for (qint64 nota : janela.NotasExcedentes)
        avisos << QStringLiteral("warning: invoice %1 has more items than the %2 form's item area; they print over "
                                 "the boxes below it, so its mirror is not legible")
                      .arg(nota)
                      .arg(layout);
    return avisos;
}

QString mensagemNotasExcedentes(const vargo::mirror::TF_Espelho_Nota_Saida& janela, const QString& layout)
{
    if (janela.NotasExcedentes.isEmpty())
        return {};
    QStringList notas;
    for (qint64 nota : janela.NotasExcedentes)
        notas << QString::number(nota);
    if (notas.size() == 1)
        return QCoreApplication::translate("EspelhoHost",
                                           "A nota %1 tem mais itens do que cabem na área de itens do formulário %2: "
                                           "os itens foram impressos sobre os quadros abaixo dela e o espelho não fica "
                                           "legível.")
            .arg(notas.first(), layout);
    return QCoreApplication::translate("EspelhoHost",
                                       "As notas %1 têm mais itens do que cabem na área de itens do formulário %2: os "
                                       "itens foram impressos sobre os quadros abaixo dela e os espelhos delas não "
                                       "ficam legíveis.")
        .arg(notas.join(QStringLiteral(", ")), layout);
}
