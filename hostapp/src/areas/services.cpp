// Host jobs and menu entries of the shared services: the two paths of the
// error window (a database error raised from a window, and the online
// accounting fault made on purpose), the export dialog of the report
// windows, and a headless export of any SELECT to CSV or a spreadsheet.
//
// Errors of the menu entries are not caught here: they escape the event
// handler and the application hands them to the hook that DBSync installed,
// i.e. to the library's error window, exactly as in a library window.
#include "areas.h"

#include "host_session.h"
#include "statement_stop.h"

#include "vargo/db/database.h"
#include "vargo/db/query.h"
#include "vargo/forms/report_export.h"
#include "vargo/io/file_name.h"
#include "vargo/forms/tf_print_form5.h"
#include "vargo/report/report.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace exporta = vargo::forms::exporta;

const QString kExemplo
    = QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA FROM VARGO_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");

vargo::db::Connection& conexaoDaBiblioteca()
{
    return libraryConnection();
}

// The posting of an outgoing invoice that online accounting rejects.
void falhaContabil(QWidget* parent)
{
    bool ok = false;
    const int seq = QInputDialog::getInt(
        parent, QCoreApplication::translate("HostServices", "Contabilização on-line"),
        QCoreApplication::translate("HostServices", "Sequencial da nota de saída (um inexistente também serve):"), 1,
        -999999999, 999999999, 1, &ok);
    if (!ok)
        return;
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().add(QStringLiteral("BEGIN VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.SIMULA_CTB_ONLINE(:seq); END;"));
    q.paramByName(QStringLiteral("seq")).setAsInteger(seq);
    q.execSQL();
}

// A window whose button writes a company that already exists.
void janelaComErro(QWidget* parent)
{
    QDialog w(parent);
    w.setWindowTitle(QCoreApplication::translate("HostServices", "Erro de banco numa janela"));
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(new QLabel(QCoreApplication::translate("HostServices",
                                                             "O botão grava de novo a primeira empresa cadastrada;\n"
                                                             "a chave repetida vira a mensagem da janela de erro."),
                                 &w));
    auto* botao = new QPushButton(QCoreApplication::translate("HostServices", "&Gravar empresa repetida"), &w);
    layout->addWidget(botao);
    QObject::connect(botao, &QPushButton::clicked, &w, [] {
        vargo::db::Query q(vargo::db::kLibraryDatabase);
        q.sql().add(QStringLiteral("insert into vargo_fis.empresa (codigo_empresa, razao_social)"));
        q.sql().add(QStringLiteral("select codigo_empresa, razao_social from vargo_fis.empresa where rownum = 1"));
        q.execSQL();
    });
    w.exec();
}

// The Exportar dialog of the report windows over a SELECT the user types.
void dialogoExportar(QWidget* parent)
{
    bool ok = false;
    const QString sql
        = QInputDialog::getMultiLineText(parent, QCoreApplication::translate("HostServices", "Exportar"),
                                         QCoreApplication::translate("HostServices", "SELECT a exportar:"), kExemplo, &ok);
    if (!ok || sql.trimmed().isEmpty())
        return;
    // A typed statement only reads: a write it tries (itself or through a
    // server routine) fails instead of changing data.
    const vargo::db::Connection::ReadOnlyScope somenteLeitura(conexaoDaBiblioteca());
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().setText(sql);
    q.open();
    vargo::report::Report relatorio(QStringLiteral("Exportar"));
    auto& det = relatorio.detail(QStringLiteral("Detalhe"), 5);
    det.addLabel(QStringLiteral("Titulo"), QCoreApplication::translate("HostServices", "Exportação de consulta"), 0, 0, 100,
                 5);
    vargo::forms::TF_Print_Form5 base;
    base.exportar_relatorio(&q, &relatorio, 0);
}

int exportaConsulta(JobContext& c)
{
    const QString sql = optionValue(c.args, QStringLiteral("--sql"), kExemplo);
    const QString csv = optionValue(c.args, QStringLiteral("--csv"));
    const QString xlsx = optionValue(c.args, QStringLiteral("--xlsx"));
    const QString mapa = optionValue(c.args, QStringLiteral("--map"));
    const int segundos = timeoutSeconds(optionValue(c.args, QStringLiteral("--timeout")));
    if (csv.isEmpty() == xlsx.isEmpty()) {
        c.err << "exportar: give --csv FILE or --xlsx FILE\n";
        return 2;
    }
    StatementStop parada(conexaoDaBiblioteca(), segundos);
    return parada.run(QStringLiteral("exportar"), [&] {
        auto rows = exporta::fromSql(conexaoDaBiblioteca(), sql);
        qint64 n = 0;
        if (!csv.isEmpty()) {
            std::vector<exporta::CsvColumn> colunas;
            if (mapa.isEmpty()) {
                for (const auto& col : rows->columns())
                    colunas.push_back({col.fieldName, col.displayName});
            } else {
                colunas = exporta::parseCsvColumns(mapa);
            }
            n = exporta::writeCsv(*rows, csv, colunas);
            c.out << vargo::io::displayName(csv) << ": " << n << " line(s)\n";
        } else {
            n = exporta::writeTypedSheet(*rows, xlsx);
            c.out << vargo::io::displayName(xlsx) << ": " << n << " row(s)\n";
        }
        return 0;
    });
}

} // namespace

std::vector<Job> servicesJobs()
{
    return {
        {QStringLiteral("exportar"),
         QStringLiteral("[--sql SELECT] (--csv FILE [--map JSON] | --xlsx FILE) [--timeout SECONDS]"),
         QStringLiteral("exports a SELECT on the library's connection, streamed, to CSV or a workbook"),
         true,
         exportaConsulta,
         {valueOption("--sql"), valueOption("--csv"), valueOption("--xlsx"), valueOption("--map"),
          valueOption("--timeout")}},
    };
}

void servicesMenu(QMenu* menu, HostSession&, QWidget* parent)
{
    menu->addAction(QCoreApplication::translate("HostMainWindow", "Serviços: erro de banco numa janela..."), parent,
                    [parent] { janelaComErro(parent); });
    menu->addAction(
        QCoreApplication::translate("HostMainWindow", "Serviços: falha da contabilização on-line (de propósito)..."), parent,
        [parent] { falhaContabil(parent); });
    menu->addAction(QCoreApplication::translate("HostMainWindow", "Serviços: exportar consulta (Excel / PDF)..."), parent,
                    [parent] { dialogoExportar(parent); });
}

void servicesDemo(JobContext& c, const QString& outputDir, QStringList& written)
{
    const QString csv = QDir(outputDir).filePath(QStringLiteral("servicos_empresas.csv"));
    const QString xlsx = QDir(outputDir).filePath(QStringLiteral("servicos_empresas.xlsx"));
    demoOutput(c, written, csv, [&] {
        auto rows = exporta::fromSql(conexaoDaBiblioteca(), kExemplo);
        exporta::writeCsv(*rows, csv,
                          {{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa")},
                           {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão social")},
                           {QStringLiteral("NOME_FANTASIA"), QStringLiteral("Nome fantasia")}});
        c.out << "services: " << vargo::io::displayName(csv) << '\n';
        return 0;
    });
    demoOutput(c, written, xlsx, [&] {
        auto rows = exporta::fromSql(conexaoDaBiblioteca(), kExemplo);
        exporta::writeTypedSheet(*rows, xlsx);
        c.out << "services: " << vargo::io::displayName(xlsx) << '\n';
        return 0;
    });
}
