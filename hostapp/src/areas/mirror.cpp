// Host jobs and menu entries of this area: invoice mirrors printed by the
// library's layouts from the host's mirror window.
#include "areas.h"

#include "cli_numbers.h"
#include "host_session.h"
#include "vargo/io/file_name.h"
#include "mirror/espelho_host.h"
#include "mirror/espelho_layouts.h"
#include "mirror/espelho_window.h"
#include "print_options.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <functional>
#include <stdexcept>

namespace {

QList<qint64> numerosDasNotas(const QString& lista)
{
    QList<qint64> numeros;
    for (const QString& parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        qint64 n = 0;
        try {
            n = asciiCode(parte.trimmed(), QStringLiteral("--invoices"));
        } catch (const std::invalid_argument&) {
        }
        if (n <= 0)
            throw std::invalid_argument(
                ("--invoices: '" + parte.trimmed() + "' is not an invoice number (digits 0-9 only)").toStdString());
        numeros << n;
    }
    if (numeros.isEmpty())
        throw std::invalid_argument("--invoices needs at least one invoice number");
    return numeros;
}

/// Prints the company's invoices with these numbers with `imprime` (into a
/// file or on a print queue). The selection is written for the export and
/// removed again, also on failure. The invoices whose items pass the form's
/// item area are named on `avisos`.
void imprimeNotas(const LayoutEspelho& layout, double empresa, const QList<qint64>& numeros,
                  const std::function<void(void (*)(void*), EspelhoHost&)>& imprime, QTextStream& avisos)
{
    EspelhoHost janela;
    janela.abreEmpresa(empresa);
    const QList<double> chaves = EspelhoHost::chavesDasNotas(empresa, numeros);
    janela.selecionaNota(chaves.first());
    EspelhoHost::gravaSelecao(chaves);
    try {
        imprime(exportacaoEspelho(layout), janela);
    } catch (...) {
        EspelhoHost::limpaSelecao();
        throw;
    }
    EspelhoHost::limpaSelecao();
    for (const QString& aviso : avisosNotasExcedentes(janela, QLatin1String(layout.titulo)))
        avisos << aviso << '\n';
}

void imprimeNotas(const LayoutEspelho& layout, double empresa, const QList<qint64>& numeros, const QString& arquivo,
                  QTextStream& avisos)
{
    imprimeNotas(
        layout, empresa, numeros,
        [&arquivo](void (*exportar)(void*), EspelhoHost& janela) { imprimeEspelhoEmArquivo(exportar, janela, arquivo); },
        avisos);
}

int jobMirror(JobContext& c)
{
    const QString nome = optionValue(c.args, QStringLiteral("--layout"));
    const QString lista = optionValue(c.args, QStringLiteral("--invoices"));
    const QString saida = optionValue(c.args, QStringLiteral("--output"));
    const PrintChoice impressao = printChoice(c.args, QStringLiteral("Espelho de nota fiscal"));
    if (nome.isEmpty() || lista.isEmpty() || saida.isEmpty() == !impressao.onPrinter)
        throw std::invalid_argument("mirror needs --layout NAME --invoices N1,N2,... and either --output FILE or "
                                    "--printer [QUEUE]");
    const LayoutEspelho& layout = layoutEspelho(nome);
    const QList<qint64> numeros = numerosDasNotas(lista);
    if (impressao.onPrinter) {
        vargo::print::SubmittedJob trabalho;
        imprimeNotas(
            layout, c.session->requireCompany(), numeros,
            [&](void (*exportar)(void*), EspelhoHost& janela) {
                trabalho = imprimeEspelhoNaFila(exportar, janela, impressao.settings);
            },
            c.err);
        c.out << numeros.size() << " invoice(s), layout " << layout.titulo << ". " << printedLine(trabalho) << '\n';
        return 0;
    }
    saidaPorExtensao(saida); // a wrong extension is a usage error, found before any work
    imprimeNotas(layout, c.session->requireCompany(), numeros, saida, c.err);
    c.out << "Wrote " << vargo::io::displayName(saida) << " (" << numeros.size() << " invoice(s), layout " << layout.titulo
          << ")\n";
    return 0;
}

} // namespace

std::vector<Job> mirrorJobs()
{
    return {{QStringLiteral("mirror"),
             QStringLiteral("--layout NAME --invoices N1,N2,... --output FILE | --printer [QUEUE] [--copies N] "
                            "[--pages A-B]"),
             QStringLiteral("invoice mirror of the session company's invoices (by number) with a customer layout "
                            "(palmeno, corantil, borvale, lavendro, teviso) into FILE (.txt, .pdf or .prn ESC/P), or "
                            "printed on a CUPS queue (the default one without QUEUE): ESC/P to a raw queue, pages "
                            "to any other"),
             true, jobMirror, [] {
                 std::vector<JobOption> o = {valueOption("--layout"), valueOption("--invoices"), valueOption("--output")};
                 for (JobOption& p : printOptions())
                     o.push_back(std::move(p));
                 return o;
             }()}};
}

void mirrorMenu(QMenu* menu, HostSession& session, QWidget* parent)
{
    menu->addAction(QCoreApplication::translate("HostMainWindow", "&Espelho de nota fiscal..."), parent, [&session, parent] {
        if (!session.company()) {
            QMessageBox::warning(parent, QCoreApplication::translate("HostMainWindow", "Espelho de nota fiscal"),
                                 QCoreApplication::translate("HostMainWindow", "Nenhuma empresa selecionada."));
            return;
        }
        EspelhoWindow janela(*session.company(), parent);
        janela.exec();
    });
}

void mirrorDemo(JobContext& c, const QString& outputDir, QStringList& written)
{
    HostSession& sessao = *c.session;
    const int empresa = sessao.requireCompany();
    // The first invoices of the session company: in the demo data they are
    // the cases the Palmeno layout branches on (25 items, tax substitution,
    // exactly ten items).
    const QList<qint64> numeros = {1, 2, 3};
    QString repetidos; // the same invoices twice: their warnings once
    QTextStream semAvisos(&repetidos);
    for (const char* ext : {"txt", "pdf"}) {
        const QString path = QDir(outputDir).filePath(QStringLiteral("espelho_palmeno.%1").arg(QLatin1String(ext)));
        demoOutput(c, written, path, [&] {
            imprimeNotas(layoutEspelho(QStringLiteral("palmeno")), empresa, numeros, path,
                         ext[0] == 't' ? c.err : semAvisos);
            return 0;
        });
    }
    // The demo data gives each of the other layouts a company of its own
    // (2 Corantil, 3 Borvale, 4 Lavendro, 5 Teviso); print its first invoices
    // with that company current, as a user who switches company would.
    // Only when the session works on the first company, the one above.
    if (empresa != 1)
        return;
    const struct {
        const char* layout;
        int empresa;
    } outras[] = {{"corantil", 2}, {"borvale", 3}, {"lavendro", 4}, {"teviso", 5}};
    const auto volta = qScopeGuard([&] {
        try {
            sessao.setCompany(empresa);
        } catch (const std::exception&) {
            // Already failing: the first error is the one to report.
        }
    });
    for (const auto& o : outras) {
        const QString path = QDir(outputDir).filePath(QStringLiteral("espelho_%1.txt").arg(QLatin1String(o.layout)));
        demoOutput(c, written, path, [&] {
            sessao.setCompany(o.empresa);
            imprimeNotas(layoutEspelho(QLatin1String(o.layout)), o.empresa, {1, 2}, path, c.err);
            return 0;
        });
    }
}
