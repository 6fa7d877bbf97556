#pragma once
// Search dialog TF_PesquisaGlobal5Report, meant for report filters: the
// search of TF_PesquisaGlobal5 plus ticking several rows (multi-select) and
// filtering by an active/inactive flag column.
//
//   F_PesquisaGlobal5Report->parametrosPesquisa.Sql =
//       "SELECT 0 SEL, CODIGO, NOME, ATIVO FROM ...";
//   F_PesquisaGlobal5Report->parametrosPesquisa.utilizaMultiplasSelecao = true;
//   if (auto lista = F_PesquisaGlobal5Report->Open()) ...
//
// Caller's SQL: at most nine data columns; in multi-select mode the first
// column is the mark column SEL (1 or 0); the active-flag column, if any, is
// the last one and holds 1 for active rows. The parameters go back to their
// defaults after every call, so a caller fills them before each one.

#include "vargo/lookup/pesquisa_coluna.h"

#include <optional>

class QCheckBox;

struct TParametrosPesquisa {
    QString Sql;
    /// Column returned for marked rows, counted from 0 (SEL is 0).
    QVariant ResultField = 1;
    /// 1-based position in the column list preselected for searching.
    QVariant DefaultField = 2;
    /// 1-based position in the operator list (3: "Contendo").
    QVariant DefaultOperator = 3;
    /// Name of the active-flag column, in upper case; empty for none.
    QString nomeCampoAtivo;
    /// Carried for the caller; the dialog always shows its search panel.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
    /// Hide the "Ativos"/"Inativos" boxes while still filtering.
    bool EscondeCheckAtivoInativo = false;
};

namespace vargo::lookup {

class TF_PesquisaGlobal5Report : public vargo::lookup::TPesquisaColuna {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    QTableView* cxGrid1 = nullptr;
    vargo::forms::TSpeedButton* B_Localiza = nullptr;
    QWidget* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QWidget* pnlMultiplasSelecao = nullptr;
    vargo::forms::TSpeedButton* b_SelecionarTodos = nullptr;
    vargo::forms::TSpeedButton* b_DesmarcarTodos = nullptr;
    vargo::forms::TSpeedButton* b_InverterSelecao = nullptr;

    /// Shows the dialog over parametrosPesquisa. Single-select: the text of
    /// every column of the chosen row. Multi-select: the text of column
    /// ResultField of every marked row, or the whole row when the result has
    /// exactly one. Nothing on Cancel and when preparing or showing the
    /// dialog fails (ultimoErro() then says why).
    std::optional<QStringList> Open();

    /// Why the last Open returned nothing through a failure; empty otherwise.
    QString ultimoErro() const { return m_ultimoErro; }

    /// Back to the defaults of TParametrosPesquisa.
    void ResetaParametros();

    void B_LocalizaClick(QObject* Sender);
    void B_OKClick(QObject* Sender) override;
    void chkAtivosClick(QObject* Sender);
    void chkInativosClick(QObject* Sender);
    void cxGrid1DBTableView1DblClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender) override { cxGrid1DBTableView1DblClick(Sender); }
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void Word_SearchChange(QObject* Sender);

    void done(int r) override;

protected:
    void FormShow(QObject* Sender) override;
    void FormCloseQuery(QObject* Sender);
    void QueryAfterOpen() override;

private:
    enum class Marca { Todos, Nenhum, Inverte };
    QStringList textoBase() const;
    void marca(Marca m);
    QStringList listaResultado(int campo);
    void mostraAoAbrir();

    bool m_multi = false;
    bool m_filtraAtivo = false;
    int m_campoAtivo = -1;
    int m_campoSel = -1;
    bool m_confirmado = false;
    QString m_nomeAtivo;
    QString m_sql;
    QString m_ultimoErro;
};

/// Created at library start-up, freed at release.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace vargo::lookup
