// The report window's export operations and the Exportar dialog: the
// questions and messages, the workbook component's sheets, the dialog's
// path rules. Message boxes are answered from the event loop they run.

#include "fixture.h"
#include "xlsx_reader.h"
#include "../../support/modal_responder.h"

#include "vargo/db/query.h"
#include "vargo/forms/U_RelatorioExportar.h"
#include "vargo/forms/speed_button.h"
#include "vargo/forms/tf_print_form5.h"
#include "vargo/report/report.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>

#include <gtest/gtest.h>

using namespace exportfix;
using vargo::forms::TF_Print_Form5;
using vargo::forms::TF_RelatorioExportar;
using vargo::testing::ModalResponder;

namespace {

struct Box {
    QString caption;
    QString text;
};

// Answers every message box with `answer` and records what it said.
ModalResponder* answerBoxes(std::vector<Box>& boxes, QMessageBox::StandardButton answer)
{
    return new ModalResponder([&boxes, answer](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            w->close();
            return;
        }
        boxes.push_back({box->windowTitle(), box->text()});
        if (QAbstractButton* b = box->button(answer))
            b->click();
        else
            box->button(box->standardButtons() & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::No)->click();
    });
}

const QString kOverwrite = QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kDone = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
const QString kFailed
    = QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");

class ExportWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        createTable(db);
        q.sql().add(QString::fromLatin1(kSelect));
        q.open();
        // A report over nothing: its detail band prints once.
        report.detail("det", 10).addLabel("l", "Relatório de teste", 10, 0, 80, 6);
    }
    QString pdfText(const QString& path)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", path, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    EngineDb db;
    QTemporaryDir dir;
    vargo::db::Query q;
    vargo::report::Report report{"teste"};
};

} // namespace

TEST_F(ExportWindow, Excel2AddsOneEmptySheetPerExport)
{
    TF_Print_Form5 w;
    std::vector<Box> boxes;
    std::unique_ptr<ModalResponder> r(answerBoxes(boxes, QMessageBox::No));
    const QString a = dir.filePath("a.xlsx");
    const QString b = dir.filePath("b.xlsx");
    w.exportar_excel2(q, a);
    w.exportar_excel_filtro_fields(q, ",NOME,", b);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, ".:: Processo Concluído ::.");
    EXPECT_EQ(boxes[0].text, kDone);
    const XlsxBook first = readXlsx(a);
    const XlsxBook second = readXlsx(b);
    ASSERT_EQ(first.sheets.size(), 2) << first.error.toStdString();
    EXPECT_EQ(first.sheets[0].name, "Relatório");
    ASSERT_EQ(second.sheets.size(), 3);
    EXPECT_EQ(first.sheets[0].rows.size(), 5);
    // ",NOME," takes NOME and not NOME_FANTASIA.
    ASSERT_EQ(second.sheets[0].rows.size(), 5);
    EXPECT_EQ(second.sheets[0].rows[0].size(), 1);
    EXPECT_EQ(second.sheets[0].rows[0][0].text, "NOME");
    EXPECT_EQ(second.sheets[0].rows[4][0].text, "DELTA");

    // A fresh window starts again with two.
    TF_Print_Form5 other;
    other.exportar_excel2(q, a);
    EXPECT_EQ(readXlsx(a).sheets.size(), 2);
}

TEST_F(ExportWindow, Excel2FailureShowsTheHintAndLeavesNoFile)
{
    TF_Print_Form5 w;
    std::vector<Box> boxes;
    std::unique_ptr<ModalResponder> r(answerBoxes(boxes, QMessageBox::Ok));
    w.exportar_excel2(q, dir.filePath("nao/existe.xlsx"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kFailed);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExportWindow, ExcelAsksBeforeOverwriting)
{
    TF_Print_Form5 w;
    const QString path = dir.filePath("existe.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    std::vector<Box> boxes;
    {
        std::unique_ptr<ModalResponder> r(answerBoxes(boxes, QMessageBox::No));
        w.exportar_excel(q, path, 0);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kOverwrite);
    EXPECT_EQ(readAll(path), QByteArray("antigo"));

    boxes.clear();
    {
        std::unique_ptr<ModalResponder> r(answerBoxes(boxes, QMessageBox::Yes));
        w.exportar_excel(q, path, 0);
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Relatório exportado com sucesso");
    const XlsxBook b = readXlsx(path);
    ASSERT_EQ(b.sheets.size(), 1) << b.error.toStdString();
    EXPECT_DOUBLE_EQ(b.sheets[0].rows[1][5].number, 123) << "00123 as a number";
}

TEST_F(ExportWindow, CsvMessages)
{
    TF_Print_Form5 w;
    struct Case {
        const char* name;
        const char* json;
        bool relativePath;
        const char* prefix; // expected start of the message
    };
    const Case cases[] = {
        {"malformed JSON: its own message", "[{", false, "Column map:"},
        {"member missing: from the header step", R"([{"campo":"NOME"}])", false, "Erro ao Gerar Arquivo!\rColumn map:"},
        {"unwritable file", R"([{"campo":"NOME","descricao":"N"}])", true, "Erro ao Gerar Arquivo!\r"},
    };
    for (const Case& c : cases) {
        const QString path = c.relativePath ? dir.filePath("nao/existe.csv") : dir.filePath("x.csv");
        try {
            w.exportar_csv_filtro_fields(q, path, QString::fromUtf8(c.json));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ExportError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.prefix))) << c.name << ": " << e.what();
        }
        EXPECT_FALSE(QFile::exists(path)) << c.name;
    }
    const QString ok = dir.filePath("ok.csv");
    w.exportar_csv_filtro_fields(q, ok, R"([{"campo":"NOME","descricao":"Nome"}])");
    EXPECT_EQ(readAll(ok), QByteArray("\xEF\xBB\xBFNome;\r\nALFA;\r\nBETA;\r\nGAMA;\r\nDELTA;\r\n"));
}

TEST_F(ExportWindow, PdfAsksThenPrintsToTheFile)
{
    TF_Print_Form5 w;
    const QString path = dir.filePath("rel.pdf");
    std::vector<Box> boxes;
    {
        std::unique_ptr<ModalResponder> r(answerBoxes(boxes, QMessageBox::Yes));
        w.exportar_pdf(report, path);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Relatório exportado com sucesso");
    EXPECT_TRUE(pdfText(path).contains("Relatório de teste"));
    EXPECT_EQ(report.deviceType, vargo::report::DeviceType::PDFFile) << "the settings stay";
    EXPECT_FALSE(report.showPrintDialog);

    boxes.clear();
    const QByteArray before = readAll(path);
    {
        std::unique_ptr<ModalResponder> r(answerBoxes(boxes, QMessageBox::No));
        w.exportar_pdf(report, path);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kOverwrite);
    EXPECT_EQ(readAll(path), before);
}

TEST_F(ExportWindow, DialogPathRules)
{
    struct Case {
        const char* name;
        int format;
        const char* typed;
        const char* written; // file expected, relative to the temp dir
    };
    const Case cases[] = {
        {"PDF appends .pdf", 1, "rel", "rel.pdf"},
        {"PDF keeps a typed .pdf", 1, "rel.pdf", "rel.pdf"},
        {"PDF keeps a typed .PDF", 1, "REL.PDF", "REL.PDF"},
        {"PDF appends after another extension", 1, "rel.txt", "rel.txt.pdf"},
        {"Excel writes the path as typed", 0, "rel", "rel"},
    };
    for (const Case& c : cases) {
        QTemporaryDir d;
        auto* dlg = new TF_RelatorioExportar();
        dlg->Q_Registro = &q;
        dlg->ppRelatorio = &report;
        dlg->show();
        EXPECT_EQ(dlg->cxComboFormaExportar->currentText(), "Excel") << "selected on show";
        dlg->cxComboFormaExportar->setCurrentIndex(c.format);
        dlg->caminho->setText(d.filePath(QString::fromUtf8(c.typed)));
        std::vector<Box> boxes;
        QWidget* sobre = nullptr; // the window the message opened over
        {
            ModalResponder r([&](QWidget* w) {
                sobre = w->parentWidget() ? w->parentWidget()->window() : nullptr;
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_TRUE(box);
                box->button(box->standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok)->click();
            });
            dlg->B_Localiza->Click();
        }
        EXPECT_EQ(sobre, dlg) << c.name << ": the message opens over the dialog";
        EXPECT_EQ(QDir(d.path()).entryList(QDir::Files), QStringList{QString::fromUtf8(c.written)}) << c.name;
        EXPECT_TRUE(dlg->isVisible()) << c.name << ": the dialog stays open";
        dlg->Free();
    }
}

// "..." opens in the folder of the typed path, on the chosen format's files,
// with the typed name proposed; the chosen file comes back into the box.
TEST_F(ExportWindow, BrowseOpensAtTheTypedFolderWithTheFormatsFilter)
{
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString pasta = dir.filePath(QStringLiteral("sub"));
    struct Case {
        int format;
        const char* typed;
        const char* filter;
        const char* name;
    };
    const Case cases[] = {
        {1, "sub/rel.pdf", "*.pdf", "rel.pdf"},
        {0, "sub/dados", "*.xlsx", "dados"},
        {0, "sub/", "*.xlsx", ""},
    };
    for (const Case& c : cases) {
        auto* dlg = new TF_RelatorioExportar();
        dlg->show();
        dlg->cxComboFormaExportar->setCurrentIndex(c.format);
        dlg->caminho->setText(dir.filePath(QString::fromUtf8(c.typed)));
        QString aberta, filtro, nome;
        {
            ModalResponder r([&](QWidget* w) {
                auto* fd = qobject_cast<QFileDialog*>(w);
                ASSERT_TRUE(fd);
                aberta = fd->directory().absolutePath();
                filtro = fd->nameFilters().join(u';');
                nome = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ? fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text()
                    : QString();
                fd->reject();
            });
            dlg->b_arquivoClick(dlg->b_arquivo);
        }
        EXPECT_EQ(aberta, QDir(pasta).absolutePath()) << c.typed;
        EXPECT_TRUE(filtro.contains(QString::fromLatin1(c.filter))) << c.typed << ": " << filtro.toStdString();
        EXPECT_EQ(nome, QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(dlg->caminho->text(), dir.filePath(QString::fromUtf8(c.typed))) << "cancelled: the box as it was";
        dlg->Free();
    }
}

TEST_F(ExportWindow, DialogRefusesAnEmptyPath)
{
    auto* dlg = new TF_RelatorioExportar();
    dlg->Q_Registro = &q;
    dlg->show();
    dlg->activateWindow();
    std::vector<Box> boxes;
    {
        std::unique_ptr<ModalResponder> r(answerBoxes(boxes, QMessageBox::Ok));
        dlg->B_Localiza->Click();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
    EXPECT_TRUE(dlg->caminho->hasFocus() || QApplication::focusWidget() == dlg->caminho
                || dlg->focusWidget() == dlg->caminho);
    dlg->Free();
}

TEST_F(ExportWindow, ExportarRelatorioRunsTheDialogModally)
{
    TF_Print_Form5 w;
    QPointer<TF_RelatorioExportar> seen;
    QPointer<TF_Print_Form5> exporter;
    ModalResponder r([&](QWidget* m) {
        if (auto* dlg = qobject_cast<TF_RelatorioExportar*>(m)) {
            seen = dlg;
            exporter = vargo::forms::F_Print_Form5;
            EXPECT_EQ(dlg->Q_Registro, &q);
            EXPECT_EQ(dlg->ppRelatorio, &report);
            EXPECT_EQ(dlg->NumeroTotalColunas, 3);
            EXPECT_EQ(dlg->windowTitle(), "Exportar");
            EXPECT_FALSE(dlg->b_detalhe->isVisible());
            dlg->B_Sair->Click();
        } else {
            m->close();
        }
    });
    w.exportar_relatorio(&q, &report, 3);
    EXPECT_EQ(r.seen, 1);
    EXPECT_TRUE(seen.isNull()) << "released after it closed";
    EXPECT_TRUE(exporter.isNull()) << "its exporter too";
}
