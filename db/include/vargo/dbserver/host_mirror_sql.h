#pragma once
// SQL texts of the host's invoice-mirror window (TF_Espelho_Nota_Saida) over
// this schema, in the Oracle dialect the host's queries are written in. The
// host program's window runs them as they stand; the tests run each one on
// the demo data through the dialect translator.

#include <string>

namespace vargo::dbserver {

struct HostMirrorSql {
    // FSQLImprimeNota: invoice header, every column the layouts read; the
    // table carries the alias NOTA_SAIDA and the text ends in a WHERE
    // condition, so the run can append " AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA
    // IN (...)" and " ORDER BY NOTA_SAIDA.NOTA_SAIDA". TIPO_FRETE is recoded
    // to '1' (CIF), '2' (FOB).
    std::string imprimeNota;
    // Q_Item_Nota_MetodoC / Q_Item_Nota_Servico (parameter
    // :sequencial_nota_saida). The first adds a row without product for the
    // ICMS Suframa discount; the billing unit reads 'NULL' when an item has
    // none of its own.
    std::string itemNotaMetodoC;
    std::string itemNotaServico;
    // Q_Observacao_MetodoC (fiscal observations, cut at 450 characters) and
    // Q_ObservacaoMarchant (fiscal and load observations, cut at 145);
    // parameter :sequencial_nota_saida; column OBSERVACAO.
    std::string observacaoMetodoC;
    std::string observacaoMarchant;
    // Q_Parametros (:codigo_empresa).
    std::string parametros;
    // Q_Frete (:sequencial_nota_saida, :TIPO_FRETE as text "1".."3").
    std::string frete;
    // Q_Resumo (:Sequencial_nota_saida): ICMS by operation code and rate.
    std::string resumo;
    // Q_VerificaMarchant / Q_VerificaDistribuicao (:sequencial_romaneio).
    std::string verificaMarchant;
    std::string verificaDistribuicao;
    // Q_PesoNota (:sequencial_nota_saida); Q_PesquisaEmpresa
    // (:codigo_empresa, :sequencial_nota_saida).
    std::string pesoNota;
    std::string pesquisaEmpresa;
    // Q_Nota_Saida: the window's browse of one company's invoices
    // (:codigo_empresa) with the stored freight code TIPO_FRETE ('C'/'F').
    std::string notaSaida;
};

const HostMirrorSql& hostMirrorSql();

} // namespace vargo::dbserver
