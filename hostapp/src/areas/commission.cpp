// Host jobs and menu entries of this area: the commission-by-settlement
// window through the library export, and the same window driven headless
// (report to PDF, its data to a workbook or CSV file, agent export to a text
// file) on the library's connection.
#include "areas.h"

#include "cli_numbers.h"
#include "host_session.h"
#include "print_options.h"
#include "vargo/commission/U_RComissoesLiquidacaoNovo.h"
#include "vargo/io/file_name.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/format/datetime.h"
#include "vargo/forms/numedit.h"
#include "vargo/forms/report_export.h"
#include "vargo/forms/speed_button.h"
#include "vargo/ui/abort.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

using vargo::commission::TF_RComissoesLiquidacaoNovo;
namespace exporta = vargo::forms::exporta;

namespace {

QDate dataOpcao(const JobArgs& args, const QString& nome)
{
    const QString texto = optionValue(args, nome);
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw std::invalid_argument((nome + " needs a date DD/MM/YYYY, got '" + texto + "'").toStdString());
    return d;
}

// A number that may have decimals (the rate); "nan" and "inf" are refused.
double numeroOpcao(const JobArgs& args, const QString& nome)
{
    const QString texto = optionValue(args, nome, QStringLiteral("0"));
    bool ok = false;
    const double v = texto.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw std::invalid_argument((nome + " needs a number, got '" + texto + "'").toStdString());
    return v;
}

// A code: ASCII digits only, 0 when the option is absent.
qint64 codigoOpcao(const JobArgs& args, const QString& nome)
{
    return asciiWholeNumber(optionValue(args, nome, QStringLiteral("0")), nome);
}

// The window, not shown, with its dialogs answered on the console: messages
// go to standard error (information to standard output), confirmations are
// answered Yes. Returns the number of warnings shown.
struct JanelaSemTela {
    explicit JanelaSemTela(JobContext& c) : ctx(c)
    {
        janela.Mensagem = [this](QMessageBox::Icon icon, const QString& texto, QMessageBox::StandardButtons) {
            if (icon == QMessageBox::Question)
                return QMessageBox::Yes;
            // Every message goes to standard error; only the export's
            // success message is a result.
            if (icon == QMessageBox::Information
                && texto == TF_RComissoesLiquidacaoNovo::tr("Arquivo gerado com sucesso!")) {
                ctx.out << texto << '\n';
                arquivoGerado = true;
            } else {
                ctx.err << texto << '\n';
                ++avisos;
            }
            return QMessageBox::Ok;
        };
        janela.Pesquisa = [](const QString&, int, int, int, int, const QString&) { return QVariant(); };
        janela.FormShow(&janela); // the defaults and the company list, as on show
    }

    // Fills the filters the way a user types them, each box left in turn so
    // that its exit check runs. False when a check refused a value (its
    // message is out): an unknown team or agent never widens the report to
    // all of them. Company, team and agent take ASCII digits only.
    bool filtros(const JobArgs& args)
    {
        const QDate de = dataOpcao(args, QStringLiteral("--from"));
        const QDate ate = dataOpcao(args, QStringLiteral("--to"));
        const qint64 empresa = codigoOpcao(args, QStringLiteral("--company"));
        const int i = janela.DBLookupComboBox1->findData(static_cast<double>(empresa));
        if (i < 0)
            throw std::invalid_argument(
                QStringLiteral("--company %1 is not a company this user may see").arg(empresa).toStdString());
        janela.DBLookupComboBox1->setCurrentIndex(i);
        janela.cxDateEdit1->setDate(de);
        janela.cxDateEdit2->setDate(ate);
        const QString equipe = optionValue(args, QStringLiteral("--team"), QStringLiteral("0"));
        if (!isAsciiDigits(equipe))
            throw std::invalid_argument(("--team takes a team code of digits 0-9, got '" + equipe + "'").toStdString());
        janela.edtEquipeVenda->setText(equipe);
        janela.edtEquipeVendaExit(janela.edtEquipeVenda);
        if (equipe != QLatin1String("0") && janela.FIDEquipeVenda == 0) {
            ctx.err << "commission: --team " << equipe << " is not a sales team linked to this user\n";
            return false;
        }
        const int antes = avisos;
        const qint64 agente = codigoOpcao(args, QStringLiteral("--agent"));
        janela.edtAgenteVenda->SetValue(static_cast<long double>(agente));
        janela.edtAgenteVendaExit(janela.edtAgenteVenda);
        if (agente != 0 && janela.edtAgenteVenda->Value() == 0) {
            ctx.err << "commission: --agent " << agente << " is not an agent this user sees"
                    << (equipe == QLatin1String("0") ? "" : " in the chosen team") << '\n';
            return false;
        }
        janela.NumEdit2->SetValue(numeroOpcao(args, QStringLiteral("--rate")));
        janela.NumEdit2Exit(janela.NumEdit2);
        return avisos == antes;
    }

    JobContext& ctx;
    TF_RComissoesLiquidacaoNovo janela;
    int avisos = 0;
    bool arquivoGerado = false; ///< the export's success message was shown
};

// A row source that reports its progress on standard error once a second,
// so only a long export says anything.
class ComProgresso final : public exporta::RowSource {
public:
    ComProgresso(exporta::RowSource& origem, int total, JobContext& c) : m_origem(origem), m_total(total), m_ctx(c)
    {
        m_relogio.start();
    }
    const std::vector<exporta::Column>& columns() const override { return m_origem.columns(); }
    bool atEnd() const override { return m_origem.atEnd(); }
    void next() override
    {
        m_origem.next();
        if ((++m_feitas & 1023) == 0 && m_relogio.elapsed() >= 1000) {
            m_relogio.restart();
            m_ctx.err << "commission: exported " << m_feitas << " of " << m_total << " rows ("
                      << static_cast<int>(static_cast<qint64>(m_feitas) * 100 / std::max(m_total, 1)) << "%)\n";
            m_ctx.err.flush();
        }
    }
    bool isNull(int i) const override { return m_origem.isNull(i); }
    double asFloat(int i) const override { return m_origem.asFloat(i); }
    qint64 asInteger(int i) const override { return m_origem.asInteger(i); }
    double asDateTime(int i) const override { return m_origem.asDateTime(i); }
    QString text(int i) const override { return m_origem.text(i); }
    QString displayText(int i) const override { return m_origem.displayText(i); }
    void appendUtf8(int i, std::string& out) const override { m_origem.appendUtf8(i, out); }
    void appendDisplayUtf8(int i, std::string& out) const override { m_origem.appendDisplayUtf8(i, out); }

private:
    exporta::RowSource& m_origem;
    int m_total;
    JobContext& m_ctx;
    QElapsedTimer m_relogio;
    int m_feitas = 0;
};

// The report's main data into a workbook or a CSV file, with the writers and
// settings of the report windows' exports: a workbook as exportar_excel2
// writes it the first time ("Relatório" and one empty sheet), a CSV file as
// exportar_csv_filtro_fields writes it with a column map of every field
// titled by its name. The operations themselves ask questions on screen, so
// the job calls their writers.
int exportaDados(JanelaSemTela& s, const QString& saida, bool planilha)
{
    JobContext& c = s.ctx;
    try {
        s.janela.abreDadosRelatorio();
    } catch (const vargo::ui::EAbort&) {
        return 1; // its message is out already
    }
    vargo::db::DataSet& dados = s.janela.Q_Relatorio();
    auto linhas = exporta::fromDataSet(dados, true);
    ComProgresso fonte(*linhas, dados.recordCount(), c);
    qint64 n = 0;
    try {
        if (planilha) {
            exporta::TypedSheetOptions opcoes;
            opcoes.emptySheets = 1;
            n = exporta::writeTypedSheet(fonte, saida, opcoes);
        } else {
            std::vector<exporta::CsvColumn> mapa;
            for (const exporta::Column& col : fonte.columns())
                mapa.push_back({col.fieldName, col.fieldName});
            n = exporta::writeCsv(fonte, saida, mapa);
        }
    } catch (const exporta::ExportError& e) {
        c.err << "commission: Erro ao Gerar Arquivo! " << e.message() << '\n';
        return 1;
    }
    c.out << "Wrote " << vargo::io::displayName(saida) << " (" << n << " row(s))\n";
    return 0;
}

int jobCommission(JobContext& c)
{
    const QString saida = optionValue(c.args, QStringLiteral("--output"));
    const QString tipo = QFileInfo(saida).suffix().toLower();
    const PrintChoice impressao = printChoice(c.args, QString());
    if (saida.isEmpty() == !impressao.onPrinter
        || (!impressao.onPrinter && tipo != QLatin1String("pdf") && tipo != QLatin1String("xlsx")
            && tipo != QLatin1String("csv")))
        throw std::invalid_argument(
            "commission needs --from DD/MM/YYYY --to DD/MM/YYYY and either --output FILE.pdf (the report), FILE.xlsx "
            "or FILE.csv (its data), or --printer [QUEUE] (the report printed on a CUPS queue)");
    JanelaSemTela s(c);
    if (!s.filtros(c.args))
        return 1;
    s.janela.rgOpcaoImpressao->SetItemIndex(hasFlag(c.args, QStringLiteral("--synthetic")) ? 1 : 0);
    // Team grouping fills the data's team columns as well as the report's
    // team level.
    s.janela.rgAgrupamento->SetItemIndex(hasFlag(c.args, QStringLiteral("--by-team")) ? 1 : 0);
    s.janela.ckbQuebrarPaginaAgenteVenda->setChecked(hasFlag(c.args, QStringLiteral("--page-per-agent")));
    if (!impressao.onPrinter && tipo != QLatin1String("pdf"))
        return exportaDados(s, saida, tipo == QLatin1String("xlsx"));
    int passo = -1;
    s.janela.relatorios().progresso = [&](int feitas, int total) {
        const int p = total > 0 ? feitas * 10 / total : 10;
        if (p != passo) {
            passo = p;
            c.err << "commission: " << p * 10 << "% of " << total << " rows\n";
            c.err.flush();
        }
    };
    int paginas = 0;
    std::optional<vargo::print::SubmittedJob> trabalho;
    s.janela.ImprimeRelatorio = [&](vargo::report::Report& r) {
        if (impressao.onPrinter)
            trabalho = r.printToQueue(impressao.settings);
        else
            r.printToPdf(saida);
        paginas = r.lastDocument() ? r.lastDocument()->pageCount() : 0;
    };
    try {
        s.janela.B_VisualizaClick(s.janela.B_Imprime);
    } catch (const vargo::ui::EAbort&) {
        return 1; // its message is out already
    }
    if (trabalho)
        c.out << "Report of " << paginas << " page(s). " << printedLine(*trabalho) << '\n';
    else
        c.out << "Wrote " << vargo::io::displayName(saida) << " (" << paginas << " page(s))\n";
    return 0;
}

int jobCommissionExport(JobContext& c)
{
    const QString saida = optionValue(c.args, QStringLiteral("--output"));
    if (saida.isEmpty() || optionValue(c.args, QStringLiteral("--agent")).isEmpty())
        throw std::invalid_argument("commission-export needs --agent N --from DD/MM/YYYY --to DD/MM/YYYY --output FILE.txt");
    if (vargo::io::isDirectory(saida))
        throw std::invalid_argument(
            ("commission-export: --output " + vargo::io::displayName(saida) + " is a folder; name the file to write")
                .toStdString());
    JanelaSemTela s(c);
    if (!s.filtros(c.args))
        return 1;
    QString proposto;
    s.janela.EscolheArquivo = [&](const QString& p) {
        proposto = p;
        return vargo::io::absolutePath(saida); // by its bytes: a name that is not UTF-8 stays as typed
    };
    try {
        s.janela.B_ExportarClick(s.janela.B_Exportar);
    } catch (const vargo::ui::EAbort&) {
        return 1;
    }
    // A failed write ends without a message in the window (no partial file,
    // an earlier one left as it was): only the success message tells that
    // the file is there; the reason comes from the window.
    if (!s.arquivoGerado) {
        c.err << "commission-export: " << vargo::io::displayName(saida) << " could not be written";
        if (!s.janela.ErroExportacao.isEmpty())
            c.err << ": " << s.janela.ErroExportacao;
        c.err << '\n';
        return 1;
    }
    c.out << "Wrote " << vargo::io::displayName(saida) << " (proposed name " << proposto << ")\n";
    return 0;
}

std::vector<JobOption> opcoesFiltro()
{
    return {valueOption("--from"),  valueOption("--to"),   valueOption("--company"), valueOption("--team"),
            valueOption("--agent"), valueOption("--rate"), valueOption("--output")};
}

std::vector<JobOption> opcoesRelatorio()
{
    std::vector<JobOption> o = opcoesFiltro();
    for (const char* flag : {"--synthetic", "--by-team", "--page-per-agent"})
        o.push_back(flagOption(flag));
    for (JobOption& p : printOptions())
        o.push_back(std::move(p));
    return o;
}

} // namespace

std::vector<Job> commissionJobs()
{
    return {
        {QStringLiteral("commission"),
         QStringLiteral("--from DD/MM/YYYY --to DD/MM/YYYY [--company N] [--team CODE] [--agent N] [--rate R] "
                        "[--synthetic] [--by-team] [--page-per-agent] --output FILE.pdf|FILE.xlsx|FILE.csv | "
                        "--printer [QUEUE] [--copies N] [--pages A-B]"),
         QStringLiteral("commission-by-settlement report (analytic, or synthetic) into a PDF file or printed on a CUPS "
                        "queue (the default one without QUEUE), or its data into a workbook or a CSV file"),
         true, jobCommission, opcoesRelatorio()},
        {QStringLiteral("commission-export"),
         QStringLiteral("--agent N --from DD/MM/YYYY --to DD/MM/YYYY [--company N] [--team CODE] [--rate R] "
                        "--output FILE.txt"),
         QStringLiteral("one agent's commissions and deductions as the semicolon-separated text file"), true,
         jobCommissionExport, opcoesFiltro()},
    };
}

void commissionMenu(QMenu* menu, HostSession& session, QWidget*)
{
    menu->addAction(QCoreApplication::translate("HostMainWindow", "&Comissões por Liquidação..."), menu,
                    [&session] { session.library().Ex_F_RComissoesLiquidacaoNovo(nullptr, true); });
    menu->addAction(QCoreApplication::translate("HostMainWindow", "Comissões por Liquidação (&não modal)"), menu,
                    [&session] {
                        // The window already open comes to the front instead
                        // of a second one exactly on top of it.
                        if (TF_RComissoesLiquidacaoNovo* aberta = vargo::commission::F_RComissoesLiquidacaoNovo;
                            aberta && aberta->isVisible() && !aberta->isModal()) {
                            aberta->setWindowState(aberta->windowState() & ~Qt::WindowMinimized);
                            aberta->raise();
                            aberta->activateWindow();
                            return;
                        }
                        session.library().Ex_F_RComissoesLiquidacaoNovo(nullptr, false);
                    });
}

void commissionDemo(JobContext& context, const QString& outputDir, QStringList& written)
{
    const auto periodo = vargo::dbserver::demoPeriod();
    const QString de = vargo::toQDate(periodo.firstInvoice).toString(QStringLiteral("dd/MM/yyyy"));
    const QString ate = vargo::toQDate(periodo.lastSettlement).toString(QStringLiteral("dd/MM/yyyy"));
    const QStringList periodoArgs = {QStringLiteral("--from"), de, QStringLiteral("--to"), ate};
    struct Rel {
        const char* arquivo;
        QStringList flags;
    };
    const Rel rels[] = {
        {"comissoes_analitico.pdf", {}},
        {"comissoes_analitico_equipe.pdf", {QStringLiteral("--by-team")}},
        {"comissoes_sintetico.pdf", {QStringLiteral("--synthetic")}},
        {"comissoes_sintetico_equipe.pdf", {QStringLiteral("--synthetic"), QStringLiteral("--by-team")}},
    };
    for (const Rel& r : rels) {
        const QString arquivo = QDir(outputDir).filePath(QString::fromLatin1(r.arquivo));
        JobContext c{context.options,
                     JobArgs::parse(QStringLiteral("commission"), opcoesRelatorio(), 0,
                                    periodoArgs + r.flags + QStringList{QStringLiteral("--output"), arquivo}),
                     context.out, context.err};
        demoOutput(context, written, arquivo, [&] { return jobCommission(c); });
    }
    const QString dados = QDir(outputDir).filePath(QStringLiteral("comissoes_dados.xlsx"));
    {
        JobContext c{context.options,
                     JobArgs::parse(QStringLiteral("commission"), opcoesRelatorio(), 0,
                                    periodoArgs + QStringList{QStringLiteral("--output"), dados}),
                     context.out, context.err};
        demoOutput(context, written, dados, [&] { return jobCommission(c); });
    }
    const QString txt = QDir(outputDir).filePath(QStringLiteral("comissoes_agente_101.txt"));
    JobContext c{
        context.options,
        JobArgs::parse(QStringLiteral("commission-export"), opcoesFiltro(), 0,
                       periodoArgs
                           + QStringList{QStringLiteral("--agent"), QStringLiteral("101"), QStringLiteral("--output"), txt}),
        context.out, context.err};
    demoOutput(context, written, txt, [&] { return jobCommissionExport(c); });
}
