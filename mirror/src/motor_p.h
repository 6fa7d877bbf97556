#pragma once
// The mirror run every layout shares: configuration, print dialog, job,
// header query rebuilt from the window's base text, one page group per
// invoice; and the per-invoice query preparations the layouts call.

#include "vargo/mirror/espelho_nota_saida.h"
#include "vargo/mirror/layouts.h"
#include "vargo/textprinter/attributes.h"

#include <QString>

namespace vargo::mirror::detail {

/// The host's window, read through the host's variable at every access, so a
/// window swapped by the host between accesses is the one used.
class JanelaRef {
public:
    explicit JanelaRef(TF_Espelho_Nota_Saida** variavel) : m_variavel(variavel) { }
    TF_Espelho_Nota_Saida* operator->() const { return &janela(); }
    TF_Espelho_Nota_Saida& operator*() const { return janela(); }

private:
    TF_Espelho_Nota_Saida& janela() const
    {
        if (!*m_variavel)
            throw MirrorError("invoice mirror: the host's mirror window variable holds no window");
        return **m_variavel;
    }
    TF_Espelho_Nota_Saida** m_variavel;
};

/// State of one run, handed to the layout for each invoice.
class Execucao {
public:
    explicit Execucao(TF_Espelho_Nota_Saida** variavel) : janela(variavel) { }

    JanelaRef janela;
    /// calculo_faturamento of the configuration row ("" when null).
    QString calculoFaturamento;

    /// Prints at the default pitch and style; empty texts and positions off
    /// the page are dropped by the printer.
    void imp(int linha, int coluna, const QString& texto);
    /// Prints with an attribute set (8 expanded, 32 12 cpi, 64 17 cpi...).
    void impF(int linha, int coluna, const QString& texto, vargo::textprinter::AttributeSet atributos);

    /// Called by a single-page layout once its item lines are printed:
    /// `ultimaLinha` is the last line they took, `ultimaDaArea` the last line
    /// of the form's item area (the line above its first fixed box). An
    /// invoice whose items ran past the area is listed in the window's
    /// NotasExcedentes.
    void fimDosItens(int ultimaLinha, int ultimaDaArea);

    /// Multi-line print of `texto` at column `coluna` from line `linha`:
    /// accents folded; without a carriage return one line, `linha` kept;
    /// otherwise line feeds dropped, one line per carriage-return-ended
    /// piece with `linha` and `contador` advancing after each such piece, and
    /// the rest on the last line (not advanced).
    void impMultiLinha(int& linha, int coluna, const QString& texto, int& contador);

    /// Fields of the header (Q_Imprime_Nota), items (Q_Item_Nota) and
    /// parameters (Q_Parametros), by name without regard to case.
    vargo::db::Field& cab(const QString& nome) const;
    vargo::db::Field& item(const QString& nome) const;
    vargo::db::Field& par(const QString& nome) const;
};

/// How a layout plugs into the run.
struct Layout {
    /// Written to RDprint before the job opens (Corantil, Teviso); may be null.
    void (*geometria)(vargo::textprinter::TRDprint& rd) = nullptr;
    /// Prints the header query's current invoice.
    void (*imprimeNota)(Execucao& ex) = nullptr;
};

/// The mirror run: prints every selected invoice with `layout`.
void executaEspelho(TF_Espelho_Nota_Saida** variavel, const Layout& layout);

/// Item query preparation. With `trocaSql` the item SQL is taken from
/// Q_Item_Nota_MetodoC (ORIGEM "A") or Q_Item_Nota_Servico; without it the
/// query keeps its text. Leaves Q_Item_Nota open on its first row.
void preparaItens(Execucao& ex, bool trocaSql);

/// Observation query preparation (marchant or distribution loads take
/// Q_ObservacaoMarchant's text, others Q_Observacao_MetodoC's).
void preparaObservacao(Execucao& ex);

/// Parameter and freight reload: Q_Parametros for the current company,
/// Q_Frete for the invoice and the item query's current tipo_frete.
/// Without `fechaParametros` an open Q_Parametros is left as it stands (the
/// Corantil layout reloads it only for invoices of more than one page).
void recarregaParametrosEFrete(Execucao& ex, bool fechaParametros = true);

} // namespace vargo::mirror::detail
