#pragma once

#include "vargo/textprinter/attributes.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>
#include <vector>

namespace vargo::textprinter {

enum class Orientation { Portrait, Landscape };

// Page geometry and defaults of a job, fixed when the job opens.
struct PageGeometry {
    int lines = 72; // lines per page
    int columns = 170; // columns per line, at the default pitch
    int linesPerInch = 6; // 6 or 8
    int defaultCpi = 20; // 10, 12, 15, 17 or 20
    AttributeSet defaultStyle = 0; // style bits (bold, italic, underline, expanded)
    Orientation orientation = Orientation::Portrait;

    // Throws TextPrinterError naming the first bad value.
    void validate() const;
};

// One stored print request. Texts live in the job's shared buffer so a
// request costs 16 bytes plus its characters.
struct PrintRequest {
    std::uint32_t textOffset;
    std::uint32_t textLength;
    std::uint16_t line; // 1..999
    std::uint16_t column; // 1..columns
    AttributeSet attributes; // resolved: exactly one pitch bit, plus style bits
};
static_assert(sizeof(PrintRequest) == 16, "print requests are meant to stay compact");

// A print job: pages of print requests in the order they were made.
// No drawing here; the outputs read the pages back.
//
// Requests are accepted on lines 1..999 whatever the form's length. A request
// below the form's last line is kept: the job prints on continuous paper, so
// such a page simply runs on past its form (see lineCount) and every output
// shows those lines (outputs.h says how each one does).
class PrintJob {
public:
    static constexpr int MaxLine = 999;

    explicit PrintJob(const PageGeometry& geometry = {});

    const PageGeometry& geometry() const { return m_geometry; }

    // Print at the default pitch and style. Returns false (and stores nothing)
    // for a position outside lines 1..999 / columns 1..columns or an empty text.
    bool print(int line, int column, QStringView text);
    // Print with an attribute set. A set without a pitch takes the default
    // pitch and default style; a set with a pitch is taken as it stands.
    // Unknown bits are ignored.
    bool print(int line, int column, QStringView text, AttributeSet attributes);

    // Ends the current page; later requests go to the next one.
    void newPage();

    int pageCount() const { return static_cast<int>(m_pageStarts.size()); }
    // Lines page `page` takes: the form's lines, or down to its lowest request
    // when that lies below the form (0 for a page that does not exist).
    int lineCount(int page) const;
    std::span<const PrintRequest> requests(int page) const;
    std::size_t requestCount() const { return m_requests.size(); }
    QStringView text(const PrintRequest& request) const;

    // The attribute set a request with `attributes` is stored with.
    AttributeSet resolve(AttributeSet attributes) const;

    // Bytes held by the job's storage (requests, texts, page index).
    std::size_t memoryUsage() const;

private:
    PageGeometry m_geometry;
    std::vector<PrintRequest> m_requests;
    std::vector<std::uint32_t> m_pageStarts; // index of each page's first request
    std::vector<std::uint16_t> m_pageLastLines; // lowest line printed on each page
    std::u16string m_texts;
};

} // namespace vargo::textprinter
