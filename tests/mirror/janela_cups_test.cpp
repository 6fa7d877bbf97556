// The host's mirror window printing on a CUPS queue (the tests' private
// scheduler): its Print button, through the print dialog, sends the mirror to
// the chosen queue and names the job; a stopped queue reaches the error
// window with nothing sent.

#include "cups_test.h"
#include "fixture.h"
#include "mirror/espelho_layouts.h"
#include "mirror/espelho_window.h"

#include "vargo/textprinter/outputs.h"
#include "vargo/ui/exception_hook.h"

#include <QApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>

using cupstest::RawListener;
using cupstest::TestQueue;

namespace {

EspelhoWindow::Exportacao exportacaoLigada(const LayoutEspelho& layout)
{
    if (QLatin1String(layout.nome) == QLatin1String("palmeno"))
        return exportaPalmeno;
    throw std::runtime_error("layout not linked into the test");
}

/// Accepts the print dialog as it opens, as a user who keeps its choices.
class AceitaDialogo {
public:
    AceitaDialogo()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                ++vezes;
                d->accept();
            }
        });
        m_timer.start(20);
    }
    int vezes = 0;

private:
    QTimer m_timer;
};

class JanelaNaFila : public ::testing::Test {
protected:
    void SetUp() override
    {
        VARGO_REQUIRE_CUPS();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configuracao.path());
        for (int i = 0; i < 2; ++i) {
            NotaSpec n;
            n.seq = i + 1;
            n.numero = 101 + i;
            n.itens = 3;
            m.nota(n);
        }
    }
    QTemporaryDir configuracao;
    MirrorDb m;
};

} // namespace

TEST_F(JanelaNaFila, PrintButtonPrintsOnTheChosenQueueAndNamesTheJob)
{
    RawListener impressora;
    const TestQueue fila = TestQueue::raw(impressora.deviceUri());
    EspelhoWindow w(1);
    w.setBuscaExportacao(exportacaoLigada);
    w.show();
    w.janela().RDprint.Impressora()->setPrinterName(fila.name());
    w.grade()->setSelectionMode(QAbstractItemView::MultiSelection);
    w.grade()->selectRow(0);
    w.grade()->selectRow(1);
    AceitaDialogo usuario;
    ASSERT_TRUE(w.imprime(false));
    EXPECT_EQ(usuario.vezes, 1);
    const auto& trabalho = w.janela().RDprint.ultimoTrabalho();
    ASSERT_TRUE(trabalho.has_value());
    EXPECT_EQ(trabalho->queue, fila.name());
    EXPECT_EQ(trabalho->pages, 2);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("L_Status"))->text(), vargo::print::sentText(*trabalho));
    EXPECT_EQ(cupstest::waitForJob(trabalho->jobId).state, vargo::print::JobState::Completed);
    // The printer got the mirror's ESC/P stream, both invoices.
    EXPECT_EQ(impressora.received(), vargo::textprinter::renderEscP(*w.janela().RDprint.trabalho()));
}

TEST_F(JanelaNaFila, StoppedQueueReachesTheErrorWindowAndSendsNothing)
{
    RawListener impressora;
    const TestQueue fila = TestQueue::raw(impressora.deviceUri());
    fila.stop(QStringLiteral("sem papel"));
    EspelhoWindow w(1);
    w.setBuscaExportacao(exportacaoLigada);
    w.show();
    w.janela().RDprint.Impressora()->setPrinterName(fila.name());
    w.grade()->selectRow(0);
    QStringList erros;
    vargo::ui::setApplicationExceptionHandler([&erros](QObject*, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            erros << QString::fromUtf8(x.what());
        }
    });
    AceitaDialogo usuario;
    EXPECT_FALSE(w.imprime(false));
    vargo::ui::setApplicationExceptionHandler({});
    ASSERT_EQ(erros.size(), 1);
    EXPECT_EQ(erros[0],
              QStringLiteral("text printer: printer '%1' is stopped, nothing was sent (CUPS: sem papel; "
                             "reasons: paused)")
                  .arg(fila.name()));
    EXPECT_FALSE(w.janela().RDprint.ultimoTrabalho().has_value());
    EXPECT_TRUE(cupstest::jobsOn(fila.name()).isEmpty());
    EXPECT_TRUE(impressora.received().isEmpty());
}
