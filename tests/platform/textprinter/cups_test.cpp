// The text printer on real CUPS queues: a raw queue gets the ESC/P file's
// bytes, a driven queue the PDF file's pages; the print dialog's choice
// routes through the same path and is remembered; failures send nothing.
#include "cups_test.h"
#include "qt_print.h"

#include "vargo/textprinter/cupsoutput.h"
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/previewdialog.h"
#include "vargo/textprinter/rdprint.h"
#include "vargo/textprinter/textprintererror.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

using namespace vargo::textprinter;
using cupstest::RawListener;
using cupstest::TestQueue;

namespace {

// Three invoice pages in the host's geometry: accented text (code page 850
// in ESC/P), pitches and styles, and page 2 running past the form's last
// line onto a continuation sheet.
void fill(TRDprint& rd)
{
    rd.Abrir();
    for (int page = 1; page <= 3; ++page) {
        if (page > 1)
            rd.Novapagina();
        rd.ImpF(6, 10, QStringLiteral("FRIGORÍFICO AÇÃO LTDA"), Expanded);
        rd.Imp(7, 147, QStringLiteral("00000%1").arg(page));
        rd.ImpF(28, 10, QStringLiteral("PÁGINA %1 PICANHA maturada ½ kg").arg(page), Pitch12 | Bold);
        rd.ImpF(40, 10, QStringLiteral("Observação: entrega às 7h"), Pitch17 | Underline);
        if (page == 2)
            rd.Imp(80, 10, QStringLiteral("CONTINUA NA FOLHA SEGUINTE"));
    }
}

PrintJob sample()
{
    TRDprint rd;
    fill(rd);
    rd.Descartar();
    return *rd.trabalho();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const TextPrinterError& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(no error)");
}

class TextPrinterOnQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        VARGO_REQUIRE_CUPS();
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        job = std::make_unique<PrintJob>(sample());
    }
    QTemporaryDir dir;
    QTemporaryDir settingsDir;
    std::unique_ptr<PrintJob> job;
};

} // namespace

TEST_F(TextPrinterOnQueue, RawQueueGetsTheEscPFileByteForByte)
{
    const QString prn = dir.filePath(QStringLiteral("espelho.prn"));
    writeEscPFile(*job, prn);
    const QByteArray file = readFile(prn);
    const QByteArray pages23 = renderEscP(pagesOf(*job, {1, 2}));
    const struct {
        const char* pages;
        int copies;
        QByteArray expected;
        int sentPages;
    } cases[] = {
        {"", 1, file, 3},
        {"", 2, file + file, 3},
        {"2-3", 1, pages23, 2},
    };
    for (const auto& c : cases) {
        RawListener listener;
        const TestQueue queue = TestQueue::raw(listener.deviceUri());
        vargo::print::JobSettings settings;
        settings.queue = queue.name();
        settings.copies = c.copies;
        if (*c.pages)
            settings.pages = vargo::print::parsePages(QString::fromLatin1(c.pages));
        const auto sent = printToQueue(*job, settings);
        EXPECT_TRUE(sent.raw);
        EXPECT_EQ(sent.pages, c.sentPages);
        EXPECT_EQ(cupstest::waitForJob(sent.jobId).state, vargo::print::JobState::Completed);
        EXPECT_EQ(listener.received(), c.expected) << "pages '" << c.pages << "', copies " << c.copies;
    }
    // The page range cut what it should: page 1's number is not in pages 2-3.
    EXPECT_FALSE(pages23.contains("000001"));
    EXPECT_TRUE(pages23.contains("000002") && pages23.contains("000003"));
}

TEST_F(TextPrinterOnQueue, DrivenQueueGetsThePdfFilesPages)
{
    const QString pdf = dir.filePath(QStringLiteral("espelho.pdf"));
    writePdfFile(*job, pdf);
    ASSERT_EQ(cupstest::pdfPages(pdf), 4); // page 2 takes two sheets
    const struct {
        const char* pages;
        QList<int> filePages; // the file's sheets that must arrive, in order
    } cases[] = {
        {"", {1, 2, 3, 4}},
        {"2", {2, 3}},
        {"3", {4}},
    };
    for (const auto& c : cases) {
        vargo::print::JobSettings settings; // no queue: CUPS's default, vargo-pdf
        if (*c.pages)
            settings.pages = vargo::print::parsePages(QString::fromLatin1(c.pages));
        const auto sent = printToQueue(*job, settings);
        EXPECT_EQ(sent.queue, cupstest::PdfQueue);
        EXPECT_FALSE(sent.raw);
        ASSERT_EQ(cupstest::waitForJob(sent.jobId).state, vargo::print::JobState::Completed);
        const QString printed = cupstest::capturedPdf(sent.jobId);
        ASSERT_EQ(cupstest::pdfPages(printed), c.filePages.size()) << c.pages;
        for (int i = 0; i < c.filePages.size(); ++i)
            EXPECT_EQ(cupstest::pdfPageLines(printed, i + 1), cupstest::pdfPageLines(pdf, c.filePages[i]))
                << "pages '" << c.pages << "', sheet " << i + 1;
    }
}

// The window's Print: Impressora() as the print dialog leaves it goes to the
// chosen queue with its page range and copies, and that queue is offered
// first next time; a dialog that chose a file still writes the file.
TEST_F(TextPrinterOnQueue, PrintDialogChoiceIsPrintedAndRemembered)
{
    RawListener listener;
    auto queue = std::make_unique<TestQueue>(TestQueue::raw(listener.deviceUri()));
    EXPECT_TRUE(rememberedPrinter().isEmpty());
    {
        TRDprint rd;
        rd.setMostrarProgresso(false);
        QPrinter* printer = rd.Impressora();
        printer->setPrinterName(queue->name());
        ASSERT_EQ(printer->printerName(), queue->name()) << "Qt's CUPS support does not see the queue";
        printer->setCopyCount(2);
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(3, 3);
        fill(rd);
        rd.Fechar();
        ASSERT_TRUE(rd.ultimoTrabalho().has_value());
        EXPECT_EQ(rd.ultimoTrabalho()->queue, queue->name());
        EXPECT_EQ(rd.ultimoTrabalho()->copies, 2);
        EXPECT_EQ(cupstest::waitForJob(rd.ultimoTrabalho()->jobId).state, vargo::print::JobState::Completed);
        const QByteArray page3 = renderEscP(pagesOf(*job, {2}));
        EXPECT_EQ(listener.received(), page3 + page3);
    }
    EXPECT_EQ(rememberedPrinter(), queue->name());
    {
        TRDprint rd;
        EXPECT_EQ(rd.Impressora()->printerName(), queue->name());
        // Printing into a file from the dialog: the file, no job.
        const QString file = dir.filePath(QStringLiteral("dialogo.pdf"));
        rd.setMostrarProgresso(false);
        rd.Impressora()->setOutputFormat(QPrinter::PdfFormat);
        rd.Impressora()->setOutputFileName(file);
        fill(rd);
        rd.Fechar();
        EXPECT_FALSE(rd.ultimoTrabalho().has_value());
        EXPECT_EQ(cupstest::pdfPages(file), 4);
    }
    const QString gone = queue->name();
    queue.reset();
    TRDprint rd;
    EXPECT_NE(rd.Impressora()->printerName(), gone) << "a queue CUPS no longer has is not offered";
}

// The preview's Print button: the print dialog (accepted as it opens), then
// the job on the queue, named in the preview's status line.
TEST_F(TextPrinterOnQueue, PreviewPrintButtonPrintsOnTheChosenQueue)
{
    TRDprint rd;
    rd.OpcoesPreview.Preview = true;
    rd.Impressora()->setPrinterName(cupstest::PdfQueue);
    rd.Impressora()->setPrintRange(QPrinter::PageRange);
    rd.Impressora()->setFromTo(2, 2);
    QString status;
    int dialogs = 0;
    QObject::connect(&rd, &TRDprint::previewAberto, [&](PreviewDialog* preview) {
        QTimer::singleShot(0, preview, [&, preview] {
            auto* accept = new QTimer(preview);
            QObject::connect(accept, &QTimer::timeout, [&] {
                if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                    ++dialogs;
                    d->accept();
                }
            });
            accept->start(20);
            preview->findChild<QPushButton*>(QStringLiteral("B_Imprime"))->click();
            accept->stop();
            status = preview->statusText();
            if (qEnvironmentVariableIsSet("VARGO_PREVIEW_GRAB")) // a look at the window, kept in /tmp
                preview->grab().save(QStringLiteral("/tmp/preview-impresso.png"));
            preview->accept();
        });
    });
    fill(rd);
    rd.Fechar();
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(rd.ultimoTrabalho().has_value());
    const auto sent = *rd.ultimoTrabalho();
    EXPECT_EQ(status, QStringLiteral("Trabalho %1 enviado para a impressora vargo-pdf (1 página(s))").arg(sent.jobId));
    ASSERT_EQ(cupstest::waitForJob(sent.jobId).state, vargo::print::JobState::Completed);
    const QString pdf = dir.filePath(QStringLiteral("todas.pdf"));
    writePdfFile(*job, pdf);
    // Page 2 with its continuation sheet.
    ASSERT_EQ(cupstest::pdfPages(cupstest::capturedPdf(sent.jobId)), 2);
    EXPECT_EQ(cupstest::pdfPageLines(cupstest::capturedPdf(sent.jobId), 1), cupstest::pdfPageLines(pdf, 2));
}

TEST_F(TextPrinterOnQueue, FailuresNameTheQueueAndSendNothing)
{
    RawListener listener;
    const TestQueue stopped = TestQueue::raw(listener.deviceUri());
    stopped.stop(QStringLiteral("fita gasta"));
    const TestQueue raw = TestQueue::raw(listener.deviceUri());
    const struct {
        QString queue;
        const char* pages;
        QString said;
    } cases[] = {
        {stopped.name(), "",
         QStringLiteral("text printer: printer '%1' is stopped, nothing was sent (CUPS: fita gasta; "
                        "reasons: paused)")
             .arg(stopped.name())},
        {QStringLiteral("vargo-sem-fila"), "",
         QStringLiteral("text printer: printer 'vargo-sem-fila' does not exist on the CUPS scheduler at %1 (CUPS: The "
                        "printer or class does not exist.)")
             .arg(cupstest::socketPath())},
        {raw.name(), "3-4", QStringLiteral("text printer: pages 3-4: the document has 3 page(s)")},
    };
    for (const auto& c : cases) {
        vargo::print::JobSettings settings;
        settings.queue = c.queue;
        if (*c.pages)
            settings.pages = vargo::print::parsePages(QString::fromLatin1(c.pages));
        EXPECT_EQ(errorOf([&] { printToQueue(*job, settings); }), c.said);
    }
    // Through the component the same error, and the job is closed all the same.
    TRDprint rd;
    vargo::print::JobSettings settings;
    settings.queue = stopped.name();
    rd.setSaidaFila(settings);
    fill(rd);
    EXPECT_TRUE(errorOf([&] { rd.Fechar(); }).contains(QStringLiteral("is stopped")));
    EXPECT_FALSE(rd.aberto());
    EXPECT_FALSE(rd.ultimoTrabalho().has_value());

    EXPECT_TRUE(cupstest::jobsOn(stopped.name()).isEmpty());
    EXPECT_TRUE(cupstest::jobsOn(raw.name()).isEmpty());
    EXPECT_TRUE(listener.received().isEmpty());
}
