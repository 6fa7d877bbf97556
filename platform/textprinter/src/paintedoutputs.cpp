#include "pagepainter_p.h"
#include "savefile_p.h"
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/textprintererror.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vargo::textprinter {

namespace detail {

namespace {

bool nameChar(char c)
{
    return c > ' ' && c != '/' && c != '<' && c != '>' && c != '[' && c != ']' && c != '(' && c != ')' && c != '{'
        && c != '}' && c != '%';
}

} // namespace

QByteArray markFontSubsets(const QByteArray& pdf)
{
    // Qt's writer embeds a subset of each font and tags its descriptor's
    // /FontName ("QMAAAA+LiberationMono"), but writes the fonts' /BaseFont
    // without the tag, so readers take the font for a whole one. The tag is
    // added there, and the cross-reference table shifted to match.
    const std::string_view in(pdf.constData(), static_cast<size_t>(pdf.size()));
    std::map<std::string, std::string> tags; // font name -> "TAG+"
    static constexpr std::string_view kFontName = "/FontName /";
    for (size_t at = in.find(kFontName); at != std::string_view::npos; at = in.find(kFontName, at + 1)) {
        const size_t from = at + kFontName.size();
        size_t end = from;
        while (end < in.size() && nameChar(in[end]))
            ++end;
        const std::string_view name = in.substr(from, end - from);
        if (name.size() > 7 && name[6] == '+'
            && std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
            tags.emplace(std::string(name.substr(7)), std::string(name.substr(0, 7)));
    }
    static constexpr std::string_view kStartXref = "startxref";
    const size_t startXref = in.rfind(kStartXref);
    if (tags.empty() || startXref == std::string_view::npos)
        return pdf;
    const size_t xref = static_cast<size_t>(std::atoll(std::string(in.substr(startXref + kStartXref.size(), 24)).c_str()));
    if (xref == 0 || xref >= startXref || in.substr(xref, 4) != "xref")
        return pdf;

    // The insertions, in file order, before the cross-reference table.
    std::vector<std::pair<size_t, std::string>> inserts;
    static constexpr std::string_view kBaseFont = "/BaseFont /";
    for (size_t at = in.find(kBaseFont); at != std::string_view::npos && at < xref; at = in.find(kBaseFont, at + 1)) {
        const size_t from = at + kBaseFont.size();
        size_t end = from;
        while (end < in.size() && nameChar(in[end]))
            ++end;
        const auto tag = tags.find(std::string(in.substr(from, end - from)));
        if (tag != tags.end())
            inserts.emplace_back(from, tag->second);
    }
    if (inserts.empty())
        return pdf;
    const auto shifted = [&](size_t offset) {
        size_t by = 0;
        for (const auto& [at, text] : inserts)
            if (at < offset)
                by += text.size();
        return offset + by;
    };

    std::string out;
    out.reserve(in.size() + inserts.size() * 8);
    size_t copied = 0;
    for (const auto& [at, text] : inserts) {
        out.append(in.substr(copied, at - copied));
        out += text;
        copied = at;
    }
    out.append(in.substr(copied, xref - copied));
    // The table: "xref", then sections of "first count" and entries of
    // "oooooooooo ggggg n" (20 bytes each), up to "trailer".
    const size_t trailer = in.find("trailer", xref);
    if (trailer == std::string_view::npos || trailer > startXref)
        return pdf;
    std::string table(in.substr(xref, trailer - xref));
    for (size_t line = table.find('\n'); line != std::string::npos && line + 1 < table.size();
         line = table.find('\n', line + 1)) {
        const size_t entry = line + 1;
        if (entry + 18 > table.size() || table[entry + 10] != ' ' || table[entry + 16] != ' ' || table[entry + 17] != 'n')
            continue;
        const size_t old = static_cast<size_t>(std::atoll(table.substr(entry, 10).c_str()));
        char digits[16];
        std::snprintf(digits, sizeof digits, "%010zu", shifted(old));
        table.replace(entry, 10, digits, 10);
    }
    out += table;
    out.append(in.substr(trailer, startXref - trailer));
    out += "startxref\n" + std::to_string(shifted(xref)) + " \n%%EOF\n";
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

void drawPdf(QIODevice& device, const PrintJob& job, const PaintOptions& options, const std::string& target)
{
    // Drawn into memory first: the fonts' names are completed afterwards.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        drawPdfPages(buffer, job, options, target);
    }
    const QByteArray marked = markFontSubsets(bytes);
    if (device.write(marked) != marked.size())
        throw TextPrinterError("text printer: cannot write " + target + ": " + device.errorString().toStdString());
}

void drawPdfPages(QIODevice& device, const PrintJob& job, const PaintOptions& options, const std::string& target)
{
    const PagePainter pages(job, options);
    const QSizeF grid = pages.gridSizeInches();
    // The PDF page is the form itself plus a margin, so the grid keeps its
    // true size whatever paper it is later printed on.
    const QSizeF paper(grid.width() + 2 * PdfMarginInches, grid.height() + 2 * PdfMarginInches);
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("vargo text printer"));
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw TextPrinterError("text printer: cannot start " + target);
    const double dpi = writer.resolution();
    const QPointF origin(PdfMarginInches * dpi, PdfMarginInches * dpi);
    // A page that runs on past the form's last line goes on continuation
    // sheets of the same size rather than on one taller PDF page: the
    // file prints on the same paper as the form, and its sheets are the
    // ones a dot-matrix printer feeds out for that page on continuous forms.
    bool first = true;
    for (int page = 0; page < job.pageCount(); ++page) {
        for (int sheet = 0; sheet < pages.sheetCount(page); ++sheet) {
            if (!first)
                writer.newPage();
            first = false;
            pages.paint(painter, page, sheet, origin, dpi);
        }
    }
    if (!painter.end())
        throw TextPrinterError("text printer: cannot finish " + target);
}

} // namespace detail

void writePdfFile(const PrintJob& job, const QString& path, const PaintOptions& options)
{
    detail::saveAtomically(path, "PDF", [&](QIODevice& device) {
        detail::drawPdf(device, job, options, "PDF output to '" + path.toStdString() + "'");
    });
}

bool printPages(const PrintJob& job, QPrinter& printer, const PaintOptions& options,
                const std::function<bool(int, int)>& progress)
{
    printer.setPageOrientation(job.geometry().orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                                    : QPageLayout::Portrait);
    const detail::PagePainter pages(job, options);
    QPainter painter;
    if (!painter.begin(&printer))
        throw TextPrinterError("text printer: cannot start printing on '" + printer.printerName().toStdString() + "'");
    // A page range chosen in the print dialog limits what is sent.
    int first = 0;
    int last = job.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::min(printer.fromPage(), job.pageCount()) - 1;
        last = std::clamp(printer.toPage(), first + 1, job.pageCount()) - 1;
    }
    const int count = last - first + 1;
    const double dpi = printer.resolution();
    for (int page = first; page <= last; ++page) {
        if (progress && !progress(page - first, count)) {
            printer.abort();
            painter.end();
            return false;
        }
        for (int sheet = 0; sheet < pages.sheetCount(page); ++sheet) {
            if (page > first || sheet > 0)
                printer.newPage();
            pages.paint(painter, page, sheet, QPointF(0, 0), dpi);
        }
    }
    if (progress)
        progress(count, count);
    painter.end();
    return true;
}

bool printPagesWithProgress(const PrintJob& job, QPrinter& printer, const PaintOptions& options, QWidget* parent)
{
    QProgressDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("vargo::textprinter::TRDprint", "Impressão"));
    dialog.setCancelButtonText(QCoreApplication::translate("vargo::textprinter::TRDprint", "Cancelar"));
    dialog.setRange(0, job.pageCount());
    dialog.setMinimumDuration(0);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    return printPages(job, printer, options, [&](int page, int count) {
        dialog.setLabelText(page < count
                                ? QCoreApplication::translate("vargo::textprinter::TRDprint", "Enviando página %1 de %2...")
                                      .arg(page + 1)
                                      .arg(count)
                                : QCoreApplication::translate("vargo::textprinter::TRDprint", "Impressão concluída"));
        dialog.setValue(page);
        QCoreApplication::processEvents();
        return !dialog.wasCanceled();
    });
}

} // namespace vargo::textprinter
