// The inconsistency list: grid, footer, period and company lines, and the
// A4 printout read back from its PDF.

#include "../../support/engine_db.h"
#include "../../support/qt_print.h"

#include "vargo/inconsistencia/U_ProcessarContabilizacaoInconsistencia.h"

#include "vargo/format/datetime.h"
#include "vargo/forms/speed_button.h"
#include "vargo/report/report.h"
#include "vargo/services/consultas.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class InconsistenciaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("insert into VARGO_FIS.EMPRESA (codigo_empresa, razao_social) values (3, 'Frigorífico Palmeno Ltda')");
        db.exec("begin vargo.pkg_vargo.set_empresa(3); end;");
    }
    void registra(const QString& chave, const QString& especie, const QString& descricao)
    {
        vargo::db::Query q;
        q.sql().add("begin vargo_fis.pkg_inconsistencia_contabil.registra_inconsistencia(:c, :e, 'DOC-9', :d); end;");
        q.paramByName("c").setAsString(chave);
        q.paramByName("e").setAsString(especie);
        q.paramByName("d").setAsString(descricao);
        q.execSQL();
        db.exec("begin vargo_fis.pkg_inconsistencia_contabil.grava_inconsistencia; end;");
    }
    EngineDb db;
    QTemporaryDir dir;
};

QString longa()
{
    // 300 characters of words, its last word only past character 250.
    QString s;
    int n = 0;
    while (s.size() < 280)
        s += QStringLiteral("palavra%1 ").arg(n++, 2, 10, QLatin1Char('0'));
    return s + QStringLiteral("FIMDOTEXTO");
}

} // namespace

TEST_F(InconsistenciaTest, CreatedWithoutRowsOpensItsQuery)
{
    TF_ProcessarContabilizacaoInconsistencia w;
    EXPECT_TRUE(w.Q_Inconsistencia->isActive());
    EXPECT_TRUE(w.Q_Inconsistencia->isEmpty());
    EXPECT_EQ(w.cxGrid1Rodape->text(), "Total:0");
    EXPECT_EQ(
        w.Q_Inconsistencia->sql().lines(),
        (QStringList{"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                     "  from vargo_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie", " "}));
}

TEST_F(InconsistenciaTest, FormCreateReadsCompanyAndPeriod)
{
    TF_ProcessarContabilizacaoInconsistencia w;
    EXPECT_EQ(w.sEmpresaContabil, "FRIGORÍFICO PALMENO LTDA");
    const QString hoje = vargo::DateToStr(vargo::services::RetornaDataServidor());
    EXPECT_EQ(w.sPeriodoContabil, hoje + " a " + hoje);
}

TEST_F(InconsistenciaTest, GridCutsDescriptionsAndCountsRows)
{
    registra("11", "NFS", longa());
    registra("12", "NFE", "Histórico padrão não cadastrado");
    TF_ProcessarContabilizacaoInconsistencia w;
    w.show();
    auto* m = w.cxGrid1->model();
    ASSERT_EQ(m->rowCount(), 2);
    const QStringList titulos{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    for (int c = 0; c < titulos.size(); ++c)
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), titulos[c]);
    // The design widths at least, and wide enough for every value (the
    // date with its time); the description wraps, its row as tall as its
    // text, and shows whole in its tool tip.
    const int larguras[] = {76, 74, 69, 126, 146};
    const QFontMetrics fm = w.cxGrid1->fontMetrics();
    for (int c = 0; c < 5; ++c) {
        EXPECT_GE(w.cxGrid1->columnWidth(c), larguras[c]) << c;
        for (int r = 0; r < m->rowCount(); ++r)
            EXPECT_GE(w.cxGrid1->columnWidth(c), fm.horizontalAdvance(m->index(r, c).data().toString())) << c;
    }
    EXPECT_EQ(w.cxGrid1->columnWidth(0), 76);
    EXPECT_GT(w.cxGrid1->columnWidth(1), 74) << "date and time do not fit the design width";
    EXPECT_GT(w.cxGrid1->rowHeight(1), 2 * w.cxGrid1->rowHeight(0)) << "the long description wraps";
    EXPECT_EQ(m->index(1, 5).data(Qt::ToolTipRole).toString(), longa().left(250));
    // Rows in order of date and then kind: the same instant, so NFE first.
    EXPECT_EQ(m->index(0, 3).data().toString(), "NFE");
    EXPECT_EQ(m->index(1, 0).data().toString(), "3");
    EXPECT_EQ(m->index(1, 5).data().toString(), longa().left(250));
    EXPECT_EQ(w.cxGrid1Rodape->text(), "Total:2");
    if (qEnvironmentVariableIsSet("VARGO_GRAB"))
        w.grab().save(qEnvironmentVariable("VARGO_GRAB") + "/f_inconsistencia.png");
}

TEST_F(InconsistenciaTest, TotalUsesThousandsSeparators)
{
    struct Case {
        int rows;
        const char* text;
    };
    const Case cases[] = {{0, "Total:0"}, {999, "Total:999"}, {1234, "Total:1.234"}, {1234567, "Total:1.234.567"}};
    for (const Case& c : cases)
        EXPECT_EQ(TF_ProcessarContabilizacaoInconsistencia::TextoTotal(c.rows), c.text) << c.rows;
}

TEST_F(InconsistenciaTest, PrintoutThroughThePrintDialogHasEveryItem)
{
    registra("11", "NFS", longa());
    TF_ProcessarContabilizacaoInconsistencia w;
    const QString pdf = dir.filePath("impresso.pdf");
    int dialogs = 0;
    // Stands in for the print dialog: prints to a PDF file.
    w.Relatorio->printDialog = [&](QPrinter& printer, int) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    w.B_Imprime->Click();
    EXPECT_EQ(dialogs, 1);
    if (qEnvironmentVariableIsSet("VARGO_GRAB"))
        QFile::copy(pdf, qEnvironmentVariable("VARGO_GRAB") + "/inconsistencia.pdf");
    EXPECT_EQ(w.Relatorio->deviceType, vargo::report::DeviceType::Printer);
    const QString text = pdfText(pdf);
    const QString hoje = vargo::DateToStr(vargo::services::RetornaDataServidor());
    for (const QString& s : {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa:"),
                             QStringLiteral("FRIGORÍFICO PALMENO LTDA"), QStringLiteral("Período:"), hoje + " a " + hoje,
                             QStringLiteral("Documento"), QStringLiteral("Descrição"), QStringLiteral("DOC-9"),
                             QStringLiteral("Vargo - Sistemas Corporativos - RB"), QStringLiteral("Emissão:"),
                             QStringLiteral("Pag.:"), QStringLiteral("FIMDOTEXTO")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
}

TEST_F(InconsistenciaTest, ReportLayout)
{
    TF_ProcessarContabilizacaoInconsistencia w;
    auto& ps = w.Relatorio->pageSetup;
    EXPECT_DOUBLE_EQ(ps.customWidth, 210.079);
    EXPECT_DOUBLE_EQ(ps.customHeight, 296.863);
    EXPECT_DOUBLE_EQ(ps.marginBottom, 19.05);
    auto* titulo = w.Relatorio->find<vargo::report::Label>("ppLabel1");
    ASSERT_TRUE(titulo);
    EXPECT_DOUBLE_EQ(titulo->left, 99.748);
    EXPECT_TRUE(titulo->font.bold);
    EXPECT_EQ(titulo->alignment, vargo::report::HAlign::Right);
    auto* memo = w.Relatorio->find<vargo::report::Memo>("ppDBMemo1");
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->field, "DESCRICAO_ERRO");
    EXPECT_DOUBLE_EQ(memo->width, 85.461);
    EXPECT_EQ(w.Relatorio->find<vargo::report::Label>("pplbEmpresa")->text, "-");
    w.RelatorioBeforePrint(nullptr);
    EXPECT_EQ(w.Relatorio->find<vargo::report::Label>("pplbEmpresa")->text, w.sEmpresaContabil);
    EXPECT_EQ(w.windowTitle(), "Inconsistências Contábeis");
}
