#pragma once
// The agent's commission text file: one line per settled sale line (the
// commission records), then one per deduction, each written by
// GravaLinhaArquivo with 20 fields, separator ";" and the leading separator.
// No window is involved; the commission window and the host job show the
// progress and the messages.
#include "vargo/commission/statements.h"

#include <QString>

#include <functional>

namespace vargo::commission {

/// Text encoding of the file.
enum class CodificacaoArquivo {
    /// Windows-1252: what the receiving systems read (the ANSI code page of
    /// the machines the file was designed for). Characters it cannot hold are
    /// written as "?".
    Windows1252,
    /// UTF-8 without byte-order mark, for receivers set up for it.
    Utf8,
};

/// The encoding chosen by the installation: UTF-8 when the environment
/// variable VARGO_EXPORT_ENCODING says "UTF-8" (any case, with or without the
/// hyphen), otherwise Windows-1252.
CodificacaoArquivo codificacaoInstalacao();

/// Encodes text as Windows-1252.
QByteArray paraWindows1252(const QString& text);

class ExportacaoComissoes {
public:
    enum class Resultado {
        Gerado, ///< file written
        SemComissoes, ///< the commission statement found no row; no file
        Falhou, ///< writing failed; an earlier file of that name is as it was (erro() tells why)
    };

    CodificacaoArquivo codificacao = CodificacaoArquivo::Windows1252;

    /// Progress: the label text ("Imprimindo Comissões ...."), the bar's
    /// range and its position. Any may be empty.
    std::function<void(const QString& texto)> rotulo;
    std::function<void(int minimo, int maximo)> faixa;
    std::function<void(int posicao)> posicao;

    /// Writes the file `caminhoArquivo` + `NomeArquivo` (the folder with its
    /// trailing separator) for the agent and filters, through a temporary
    /// file beside it that replaces it only when complete. Errors of the
    /// commission statement (before the file exists) are raised; any failure
    /// from the file's creation on returns Falhou, with no partial file and
    /// an earlier file of that name left as it was.
    Resultado CriarArquivo(int qtdColunas, const QString& caminhoArquivo, const QString& NomeArquivo,
                           const FiltrosComissao& filtros);

    /// Records written by the last CriarArquivo.
    int registrosComissao() const { return m_comissoes; }
    int registrosAbatimento() const { return m_abatimentos; }
    /// Why the last CriarArquivo failed.
    QString erro() const { return m_erro; }

    /// "comissoes" + first date + "_" + last date + "_" + agent + "_" +
    /// company + ".txt"; the dates are the date boxes' texts with every "/"
    /// removed, the agent in the general number text.
    static QString nomeProposto(const QString& textoDataInicial, const QString& textoDataFinal, double agente,
                                const QVariant& codigoEmpresa);

private:
    int m_comissoes = 0;
    int m_abatimentos = 0;
    QString m_erro;
};

} // namespace vargo::commission
