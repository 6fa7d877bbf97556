#include "vargo/commission/calculo_comissao.h"

#include "vargo/format/numbers.h"

namespace vargo::commission {

namespace {

const QString kDescricao = QStringLiteral("DESCRICAO");
const QString kComissao = QStringLiteral("COMISSAO");
const QString kValor = QStringLiteral("VALOR_COMISSAO");
const QString kValorReal = QStringLiteral("VALOR_COMISSAO_REAL");
const QString kTipo = QStringLiteral("TIPO");
const QString kEquipe = QStringLiteral("CODIGO_EQUIPE_VENDA");

void defineResumo(db::MemTable& t, bool comEquipe)
{
    if (comEquipe)
        t.addFieldDef(kEquipe, db::FieldType::String, 10);
    // Long enough for "Comissão sobre Venda".
    t.addFieldDef(kDescricao, db::FieldType::String, 20);
    t.addFieldDef(kComissao, db::FieldType::Float);
    t.addFieldDef(kValor, db::FieldType::Float);
    t.addFieldDef(kValorReal, db::FieldType::Float);
    t.addFieldDef(kTipo, db::FieldType::String, 1);
    t.open();
}

QString descricaoCredito(const QString& composicao)
{
    return composicao == QLatin1String("O") ? QStringLiteral("Comissão sobre Venda") : QStringLiteral("Comissão");
}

} // namespace

CalculoComissao::CalculoComissao()
{
    Q_Resumo.setObjectName(QStringLiteral("Q_Resumo"));
    Q_ResumoEquipeVenda.setObjectName(QStringLiteral("Q_ResumoEquipeVenda"));
    defineResumo(Q_Resumo, false);
    defineResumo(Q_ResumoEquipeVenda, true);
}

void CalculoComissao::esvaziaResumo()
{
    Q_Resumo.emptyTable();
}

void CalculoComissao::esvaziaResumoEquipeVenda()
{
    Q_ResumoEquipeVenda.emptyTable();
}

void CalculoComissao::inicioJanela()
{
    esvaziaResumo();
    esvaziaResumoEquipeVenda();
    FAgenteValorTotal = 0;
    FAgentePesoTotal = 0;
    FCtrlPedidoProduto.clear();
}

void CalculoComissao::inicioAnalitico()
{
    total_titulo = 0;
    esvaziaResumo();
    esvaziaResumoEquipeVenda();
}

void CalculoComissao::inicioSintetico()
{
    FSubTotalComissaoAgenteSintetico = 0;
    FSubTotalComissaoEquipeSintetico = 0;
}

bool CalculoComissao::detalheAnalitico(const QString& ctrlPedidoProduto, double valorTotal, double quantidadePeso)
{
    if (ctrlPedidoProduto == FCtrlPedidoProduto)
        return false;
    FAgenteValorTotal += valorTotal;
    FAgentePesoTotal += quantidadePeso;
    FCtrlPedidoProduto = ctrlPedidoProduto;
    return true;
}

void CalculoComissao::somaEquipe(const QVariant& codigoEquipeVenda, const QString& descricao, double comissao, double valor,
                                 double valorReal, const QString& tipo)
{
    const QString equipe = codigoEquipeVenda.isNull() ? QString() : codigoEquipeVenda.toString();
    db::MemTable& t = Q_ResumoEquipeVenda;
    double antigo = 0, antigoReal = 0;
    if (t.locate({kEquipe, kComissao, kTipo}, {equipe, comissao, tipo})) {
        antigo = t.fieldByName(kValor).asFloat();
        antigoReal = t.fieldByName(kValorReal).asFloat();
        t.edit();
    } else {
        t.append();
    }
    t.fieldByName(kEquipe).setAsString(equipe);
    t.fieldByName(kComissao).setAsFloat(comissao);
    t.fieldByName(kDescricao).setAsString(descricao);
    t.fieldByName(kValor).setAsFloat(antigo + valor);
    t.fieldByName(kValorReal).setAsFloat(antigoReal + valorReal);
    t.fieldByName(kTipo).setAsString(tipo);
    t.post();
}

void CalculoComissao::detalheAnaliticoImpresso(int sequencialResumo, const QString& composicao, double comissao,
                                               double resumoValorComissao, const QVariant& codigoEquipeVenda,
                                               int agrupamento)
{
    if (sequencialResumo != 1)
        return;
    const QString descricao = descricaoCredito(composicao);
    Q_Resumo.append();
    Q_Resumo.fieldByName(kDescricao).setAsString(descricao);
    Q_Resumo.fieldByName(kComissao).setAsFloat(comissao);
    Q_Resumo.fieldByName(kValor).setAsFloat(resumoValorComissao);
    Q_Resumo.fieldByName(kValorReal).setAsFloat(resumoValorComissao);
    Q_Resumo.fieldByName(kTipo).setAsString(QStringLiteral("C"));
    Q_Resumo.post();
    if (agrupamento == 1)
        somaEquipe(codigoEquipeVenda, descricao, comissao, resumoValorComissao, resumoValorComissao, QStringLiteral("C"));
}

void CalculoComissao::rodapeAgenteAnaliticoImpresso()
{
    total_titulo = 0;
    FAgenteValorTotal = 0;
    FAgentePesoTotal = 0;
}

void CalculoComissao::abatimentoImpresso(int sequencialResumo, double comissao, double resumoValorComissao,
                                         const QVariant& codigoEquipeVenda, int agrupamento)
{
    if (sequencialResumo != 1)
        return;
    Q_Resumo.append();
    Q_Resumo.fieldByName(kDescricao).setAsString(QStringLiteral("Descontos"));
    Q_Resumo.fieldByName(kComissao).setAsFloat(comissao);
    Q_Resumo.fieldByName(kValor).setAsFloat(resumoValorComissao);
    Q_Resumo.fieldByName(kValorReal).setAsFloat(-resumoValorComissao);
    Q_Resumo.fieldByName(kTipo).setAsString(QStringLiteral("D"));
    Q_Resumo.post();
    if (agrupamento == 1)
        somaEquipe(codigoEquipeVenda, QStringLiteral("Descontos"), comissao, resumoValorComissao, -resumoValorComissao,
                   QStringLiteral("D"));
}

void CalculoComissao::detalheSinteticoImpresso(double valorComissao)
{
    FSubTotalComissaoAgenteSintetico += valorComissao;
    FSubTotalComissaoEquipeSintetico += valorComissao;
}

void CalculoComissao::abatimentoSinteticoImpresso(double valorComissao)
{
    FSubTotalComissaoAgenteSintetico -= valorComissao;
    FSubTotalComissaoEquipeSintetico -= valorComissao;
}

QString CalculoComissao::textoCreditoDebito(double valor)
{
    return vargo::FormatFloat(QStringLiteral("#,0.00 \"C\";#,0.00 \"D\""), valor);
}

} // namespace vargo::commission
