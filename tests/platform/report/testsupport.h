#pragma once

#include <vargo/report/memorytable.h>
#include <vargo/report/report.h>
#include <vargo/report/components.h>

#include <QStringList>

#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace reporttest {

using namespace vargo::report;

// A 100 x 100 mm page with 10 mm margins; every character 2 mm wide and
// every line 4 mm high, so layouts do not depend on installed fonts.
inline void smallPage(Report& report)
{
    report.pageSetup.paper = PageSetup::Paper::Custom;
    report.pageSetup.customWidth = 100;
    report.pageSetup.customHeight = 100;
    report.pageSetup.marginTop = report.pageSetup.marginBottom = 10;
    report.pageSetup.marginLeft = report.pageSetup.marginRight = 10;
    report.textMetrics = std::make_shared<FixedTextMetrics>(2.0, 4.0);
}

// Page footer of 10 mm with "Página N de M": the body ends at 80 mm.
inline SystemText* pageFooter(Report& report)
{
    Band& footer = report.pageFooter(QStringLiteral("footer"), 10);
    auto* text = footer.add<SystemText>(QStringLiteral("pageNo"));
    text->what = SystemText::What::PageNofM;
    text->setGeometry(0, 0, 80, 4);
    return text;
}

// Texts of every page, each page's texts joined with "|".
inline QStringList pagesOf(const Document& doc)
{
    QStringList pages;
    for (int i = 0; i < doc.pageCount(); ++i)
        pages << doc.pageTexts(i).join(u'|');
    return pages;
}

// Page (0-based) on which a text first appears, -1 if none.
inline int pageOf(const Document& doc, const QString& text)
{
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (doc.pageTexts(i).contains(text))
            return i;
    }
    return -1;
}

// Lowest bottom edge of the visible items of a page that are not page footer texts.
inline double bodyBottom(const Document& doc, int page)
{
    double bottom = 0;
    const Page laidOut = doc.page(page);
    for (const Primitive& p : laidOut.items) {
        if (p.flags & Primitive::Hidden)
            continue;
        if (p.kind == Primitive::Kind::Text && doc.textOf(p, page).startsWith(QStringLiteral("Página")))
            continue;
        bottom = std::max(bottom, std::max(p.rect.top(), p.rect.bottom()));
    }
    return bottom;
}

// An A4 report of three pages in the style of the inconsistency listing.
struct ListingReport {
    MemoryTable table{QStringLiteral("Q_Relatorio"), {QStringLiteral("CHAVE"), QStringLiteral("DESCRICAO_ERRO")}};
    Report report{QStringLiteral("Relatorio")};
    int beforePrintRuns = 0;

    ListingReport()
    {
        for (int i = 1; i <= 150; ++i)
            table.appendRow({i, QStringLiteral("Conta contábil %1 sem lançamento de contrapartida").arg(i)});
        report.setPipeline(&table);
        report.pageSetup.marginBottom = 19.05;
        report.beforePrint = [this] { ++beforePrintRuns; };
        Band& header = report.pageHeader(QStringLiteral("ppHeaderBand1"), 15);
        auto* title = header.addLabel(QStringLiteral("title"), QStringLiteral("Relação Inconsistências Contabilização"),
                                      99.748, 2, 97.102, 5.821);
        title->font.pointSize = 14;
        title->font.bold = true;
        title->alignment = HAlign::Right;
        auto* line = header.add<Line>(QStringLiteral("line"));
        line->setGeometry(0, 10, 196, 1);
        Band& detail = report.detail(QStringLiteral("ppDetailBand1"), 5);
        auto* key = detail.addField(QStringLiteral("chave"), QStringLiteral("CHAVE"), 0, 0, 15, 4);
        key->alignment = HAlign::Right;
        key->font.pointSize = 8;
        detail.addField(QStringLiteral("descr"), QStringLiteral("DESCRICAO_ERRO"), 20, 0, 150, 4)->font.pointSize = 8;
        Band& footer = report.pageFooter(QStringLiteral("ppFooterBand1"), 5.027);
        footer.addLabel(QStringLiteral("rb"), QStringLiteral("Vargo - Sistemas Corporativos - RB"), 0, 0.529, 60, 3.969);
        auto* page = footer.add<SystemText>(QStringLiteral("pag"));
        page->what = SystemText::What::PageNofM;
        page->setGeometry(150, 0.529, 46, 3.969);
        page->alignment = HAlign::Right;
    }
};

} // namespace reporttest
