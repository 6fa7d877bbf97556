// A 10,000-row grouped report of about 700 pages: generation alone, and the
// PDF file written from the generated pages.
#include <vargo/report/memorytable.h>
#include <vargo/report/pagepainter.h>
#include <vargo/report/report.h>

#include <QGuiApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace vargo::report;

namespace {

void ensureApp()
{
    static int argc = 1;
    static char name[] = "report_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

struct BigReport {
    MemoryTable table{QStringLiteral("PP_Relatorio"),
                      {QStringLiteral("EQUIPE"), QStringLiteral("AGENTE"), QStringLiteral("PEDIDO"),
                       QStringLiteral("CLIENTE"), QStringLiteral("PRODUTO"), QStringLiteral("PESO"), QStringLiteral("VALOR"),
                       QStringLiteral("DATA")}};
    Report report{QStringLiteral("Relatorio")};

    BigReport()
    {
        for (int i = 0; i < 10000; ++i) {
            table.appendRow(
                {i / 2000, i / 100, i / 3, QStringLiteral("Cliente %1 Comércio de Carnes Ltda").arg(i % 97),
                 QStringLiteral("Produto %1 corte bovino resfriado embalado a vácuo, caixa de vinte quilos, lote %2")
                     .arg(i % 41)
                     .arg(i),
                 12.5 + i % 7, 1000.0 + i * 1.25, QDate(2025, 3, 1 + i % 28)});
        }
        report.setPipeline(&table);
        report.pageSetup.orientation = PageSetup::Orientation::Landscape;
        Band& header = report.pageHeader(QStringLiteral("ppHeaderBand2"), 20);
        auto* title
            = header.addLabel(QStringLiteral("title"), QStringLiteral("Comissões por Liquidação Analítico"), 0, 2, 280, 7);
        title->font.pointSize = 14;
        title->font.bold = true;
        title->alignment = HAlign::Center;
        header.add<Line>(QStringLiteral("rule"))->setGeometry(0, 18, 284, 1);
        Group& team = report.addGroup(QStringLiteral("equipe"), QStringLiteral("EQUIPE"));
        team.header().height = 6;
        team.header().addField(QStringLiteral("eq"), QStringLiteral("EQUIPE"), 0, 0, 40, 5)->font.bold = true;
        team.reprintHeaderOnSubsequentPages = true;
        Group& agent = report.addGroup(QStringLiteral("agente"), QStringLiteral("AGENTE"));
        agent.keepTogether = true;
        agent.header().height = 6;
        agent.header().addField(QStringLiteral("ag"), QStringLiteral("AGENTE"), 0, 0, 40, 5);
        agent.footer().height = 6;
        auto* sum = agent.footer().add<Calc>(QStringLiteral("sum"));
        sum->field = QStringLiteral("VALOR");
        sum->reset = ResetPoint::Group;
        sum->resetGroup = &agent;
        sum->displayFormat = QStringLiteral("#,0.00;-#,0.00");
        sum->setGeometry(200, 0, 40, 4);
        sum->alignment = HAlign::Right;
        Group& order = report.addGroup(QStringLiteral("pedido"), QStringLiteral("PEDIDO"));
        Band& detail = report.detail(QStringLiteral("ppDetailBand3"), 3.704);
        auto field = [&](const char* name, const char* f, double left, double width, const char* format = "") {
            FieldText* t = detail.addField(QString::fromLatin1(name), QString::fromLatin1(f), left, 0, width, 3.704);
            t->font.pointSize = 8;
            t->displayFormat = QString::fromLatin1(format);
            return t;
        };
        field("data", "DATA", 0, 18, "dd/mm/yyyy");
        FieldText* pedido = field("pedido", "PEDIDO", 20, 15);
        pedido->suppressRepeatedValues = true;
        pedido->suppressResetGroup = &order;
        field("cliente", "CLIENTE", 37, 50);
        auto* memo = detail.add<Memo>(QStringLiteral("produto"));
        memo->field = QStringLiteral("PRODUTO");
        memo->font.pointSize = 8;
        memo->setGeometry(90, 0, 45, 3.704);
        field("peso", "PESO", 140, 20, "#,0.000;-#,0.000")->alignment = HAlign::Right;
        field("valor", "VALOR", 165, 25, "#,0.00;-#,0.00")->alignment = HAlign::Right;
        Band& footer = report.pageFooter(QStringLiteral("footer"), 6);
        auto* page = footer.add<SystemText>(QStringLiteral("page"));
        page->what = SystemText::What::PageNofM;
        page->setGeometry(200, 1, 84, 4);
        page->alignment = HAlign::Right;
        auto* when = footer.add<SystemText>(QStringLiteral("when"));
        when->what = SystemText::What::PrintDateTime;
        when->setGeometry(0, 1, 60, 4);
    }
};

// Size of the laid-out pages, every page read back (most of them are not in
// memory: past the first ones they wait in the document's temporary file).
size_t primitiveBytes(const Document& doc, size_t& count)
{
    size_t bytes = 0;
    count = 0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const Page page = doc.page(i);
        count += page.items.size();
        bytes += page.items.capacity() * sizeof(Primitive);
        for (const Primitive& p : page.items)
            bytes += static_cast<size_t>(p.text.capacity()) * sizeof(QChar);
    }
    return bytes;
}

void BM_Generate10kRows(benchmark::State& state)
{
    ensureApp();
    BigReport big;
    std::shared_ptr<Document> doc;
    for (auto _ : state) {
        doc = big.report.generate();
        benchmark::DoNotOptimize(doc.get());
    }
    size_t count = 0;
    const size_t bytes = primitiveBytes(*doc, count);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = doc->pageCount();
    state.counters["primitives"] = static_cast<double>(count);
    state.counters["primitive_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["spooled_pages"] = doc->spooledPages();
    state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Generate10kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WritePdf10kRows(benchmark::State& state)
{
    ensureApp();
    BigReport big;
    auto doc = big.report.generate();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.pdf"));
    for (auto _ : state)
        writePdf(*doc, file);
    state.counters["pages"] = doc->pageCount();
    state.counters["pdf_MB"] = static_cast<double>(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_WritePdf10kRows)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
