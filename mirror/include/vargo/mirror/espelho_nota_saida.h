#pragma once
// The host's invoice-mirror window as the mirror layouts see it. The host
// owns the window (it creates it, fills the selection and the queries' texts,
// shows it and frees it); the library only drives its members during one
// print run. Both sides include this header, so the members are reached
// directly by name.
//
// Preconditions the host meets before calling a mirror export:
//   - FSQLImprimeNota holds the invoice-header SELECT without selection and
//     without ORDER BY, ending in a WHERE condition (an appended "AND ..."
//     line must be valid);
//   - Q_Item_Nota_MetodoC, Q_Item_Nota_Servico, Q_Observacao_MetodoC and
//     Q_ObservacaoMarchant hold their SQL texts; Q_Item_Nota, Q_Frete,
//     Q_Resumo, Q_PesoNota and Q_PesquisaEmpresa hold theirs;
//   - Q_Parametros, Q_VerificaMarchant, Q_VerificaDistribuicao and
//     Q_Nota_Saida are open;
//   - the selected invoices' keys are in VARGO.CLAUSULA_IN under CHAVE 1.

#include "vargo/db/query.h"
#include "vargo/textprinter/rdprint.h"

#include <QList>
#include <QString>
#include <memory>
#include <utility>

namespace vargo::mirror {

/// The window's print dialog. Execute shows it (set up on the window's text
/// printer) and returns false when the user cancels.
class TPrintDialog {
public:
    virtual ~TPrintDialog() = default;
    virtual bool Execute() = 0;
};

class TF_Espelho_Nota_Saida {
public:
    TF_Espelho_Nota_Saida()
    {
        // Object names make a field-not-found error say which query it was.
        const std::pair<vargo::db::Query*, const char*> names[] = {
            {&Q_Imprime_Nota, "Q_Imprime_Nota"},
            {&Q_Item_Nota, "Q_Item_Nota"},
            {&Q_Item_Nota_MetodoC, "Q_Item_Nota_MetodoC"},
            {&Q_Item_Nota_Servico, "Q_Item_Nota_Servico"},
            {&Q_Parametros, "Q_Parametros"},
            {&Q_Observacao, "Q_Observacao"},
            {&Q_VerificaMarchant, "Q_VerificaMarchant"},
            {&Q_VerificaDistribuicao, "Q_VerificaDistribuicao"},
            {&Q_ObservacaoMarchant, "Q_ObservacaoMarchant"},
            {&Q_Observacao_MetodoC, "Q_Observacao_MetodoC"},
            {&Q_Frete, "Q_Frete"},
            {&Q_Resumo, "Q_Resumo"},
            {&Q_PesoNota, "Q_PesoNota"},
            {&Q_PesquisaEmpresa, "Q_PesquisaEmpresa"},
            {&Q_Nota_Saida, "Q_Nota_Saida"},
        };
        for (const auto& [query, name] : names)
            query->setObjectName(QString::fromLatin1(name));
    }
    virtual ~TF_Espelho_Nota_Saida() = default;
    TF_Espelho_Nota_Saida(const TF_Espelho_Nota_Saida&) = delete;
    TF_Espelho_Nota_Saida& operator=(const TF_Espelho_Nota_Saida&) = delete;

    /// Shown before printing when RDprint is not in preview mode. May be
    /// null: the run then prints without asking.
    std::unique_ptr<TPrintDialog> PrintDialog1;
    /// Every line of every layout goes through it. Defaults: 72 lines of 170
    /// columns, 6 lpi, 20 cpi, no default style, portrait, preview off,
    /// progress window on.
    vargo::textprinter::TRDprint RDprint;

    /// Base text of the header query (see the preconditions above).
    QString FSQLImprimeNota;

    vargo::db::Query Q_Imprime_Nota{vargo::db::kLibraryDatabase};
    vargo::db::Query Q_Item_Nota{vargo::db::kLibraryDatabase};
    vargo::db::Query Q_Item_Nota_MetodoC{vargo::db::kLibraryDatabase}; ///< text only: ORIGEM "A"
    vargo::db::Query Q_Item_Nota_Servico{vargo::db::kLibraryDatabase}; ///< text only: other invoices
    vargo::db::Query Q_Parametros{vargo::db::kLibraryDatabase};
    vargo::db::Query Q_Observacao{vargo::db::kLibraryDatabase};
    vargo::db::Query Q_VerificaMarchant{vargo::db::kLibraryDatabase};
    vargo::db::Query Q_VerificaDistribuicao{vargo::db::kLibraryDatabase};
    vargo::db::Query Q_ObservacaoMarchant{vargo::db::kLibraryDatabase}; ///< text only
    vargo::db::Query Q_Observacao_MetodoC{vargo::db::kLibraryDatabase}; ///< text only
    vargo::db::Query Q_Frete{vargo::db::kLibraryDatabase};
    vargo::db::Query Q_Resumo{vargo::db::kLibraryDatabase};
    vargo::db::Query Q_PesoNota{vargo::db::kLibraryDatabase};
    vargo::db::Query Q_PesquisaEmpresa{vargo::db::kLibraryDatabase};
    vargo::db::Query Q_Nota_Saida{vargo::db::kLibraryDatabase};

    /// Printed by the Corantil layout on every page footer.
    double FNumeroRodape = 0;

    /// Left by each run for the host: the numbers (NOTA_SAIDA) of the
    /// invoices whose item lines ran past the form's item area, so that they
    /// printed over the fixed boxes below it (single-page layouts only), in
    /// print order. Emptied when a run starts.
    QList<qint64> NotasExcedentes;
};

} // namespace vargo::mirror
