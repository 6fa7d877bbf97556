#pragma once
// Blocks the layouts share, printed at places each layout gives: the company
// block of Palmeno and Corantil, and blocks 1 to 5 of Borvale, Lavendro and
// Teviso. L is the layout's current line and C its count of item lines; both
// advance as the blocks print.

#include "motor_p.h"

namespace vargo::mirror::detail {

/// Company block: the company name (expanded) on `line`, then its address,
/// city, CNPJ and state registration on the four lines below, and the
/// invoice number (expanded) at column 148 of the address line.
void blocoEmpresa(Execucao& ex, int line);

/// Lines of the order notes (block 5); each layout has its own.
struct LinhasNotasPedido {
    int pedido;
    int romaneio;
    int vencimento;
    int representante;
    int motorista;
};

/// Block 1: one line for DESCONTO_PROMOCIONAL and one for DESCONTO_CONCEDIDO
/// (each only when above 0), then one line more.
void blocoDescontos(Execucao& ex, int& L, int& C);

/// Block 2: prepares the observation query; prints the body observation in
/// 140-character pieces by multi-line print at `colunaCorpo`, then each
/// observation row's pieces at column 9.
void blocoObservacoes(Execucao& ex, int& L, int& C, int colunaCorpo);

/// Block 3: the freight box text ("0,00" when the company does not print
/// freight and the freight query's type is not CIF).
QString valorCaixaFrete(Execucao& ex);

/// Block 4: ICMS summary from line `S` at columns 85-150 (when
/// PERCENTUAL_BASE is 0) and up to twelve products whose guideline price is
/// above the invoice price, four per column group, lines S+1 to `E`. Only
/// for product invoices (ORIGEM "A") with a customer state.
void blocoResumoEPauta(Execucao& ex, int& L, int S, int E);

/// Block 5: order, load, due-date and agent notes and the load's driver
/// (product invoices only).
void blocoNotasPedido(Execucao& ex, const LinhasNotasPedido& linhas);

} // namespace vargo::mirror::detail
