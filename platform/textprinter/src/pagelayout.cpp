#include "vargo/textprinter/pagelayout.h"

#include <algorithm>
#include <numeric>

namespace vargo::textprinter {

int cellWidth(AttributeSet resolvedAttributes)
{
    int cpi = pitchCpi(resolvedAttributes);
    if (cpi == 0)
        cpi = 10;
    const int width = UnitsPerInch / cpi;
    return (resolvedAttributes & Expanded) ? 2 * width : width;
}

int columnX(const PageGeometry& geometry, int column)
{
    return (column - 1) * (UnitsPerInch / geometry.defaultCpi);
}

int gridWidth(const PageGeometry& geometry)
{
    return geometry.columns * (UnitsPerInch / geometry.defaultCpi);
}

char16_t printableChar(char16_t c)
{
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return u' ';
    if (c >= 0xD800 && c < 0xE000)
        return u'?';
    return c;
}

namespace {

// Removes from `fragments` every character whose cell overlaps [x0, x1).
void hide(std::vector<Fragment>& fragments, int x0, int x1)
{
    std::vector<Fragment> kept;
    kept.reserve(fragments.size() + 1);
    for (Fragment& f : fragments) {
        const int w = f.cellWidth;
        const int n = static_cast<int>(f.text.size());
        const int fEnd = f.x + n * w;
        if (fEnd <= x0 || f.x >= x1) {
            kept.push_back(std::move(f));
            continue;
        }
        // Characters [0, a) end at or before x0; characters [b, n) start at or after x1.
        const int a = std::clamp((x0 - f.x) >= 0 ? (x0 - f.x) / w : 0, 0, n);
        const int b = std::clamp((x1 - f.x + w - 1) / w, 0, n);
        if (a > 0) {
            Fragment left = f;
            left.text.truncate(a);
            kept.push_back(std::move(left));
        }
        if (b < n) {
            Fragment right = f;
            right.x = f.x + b * w;
            right.text = f.text.mid(b);
            kept.push_back(std::move(right));
        }
    }
    fragments.swap(kept);
}

} // namespace

std::vector<Fragment> layoutPage(const PrintJob& job, int page)
{
    const PageGeometry& g = job.geometry();
    const auto requests = job.requests(page);
    const int right = gridWidth(g);

    // Requests grouped by line, keeping the order they were made in.
    std::vector<std::uint32_t> order(requests.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return requests[a].line < requests[b].line; });

    std::vector<Fragment> result;
    std::vector<Fragment> line;
    std::size_t i = 0;
    while (i < order.size()) {
        const int lineNo = requests[order[i]].line;
        line.clear();
        for (; i < order.size() && requests[order[i]].line == lineNo; ++i) {
            const PrintRequest& r = requests[order[i]];
            Fragment f;
            f.line = lineNo;
            f.x = columnX(g, r.column);
            f.cellWidth = cellWidth(r.attributes);
            f.attributes = r.attributes;
            const QStringView t = job.text(r);
            const int fit = std::max(0, (right - f.x + f.cellWidth - 1) / f.cellWidth);
            const qsizetype n = std::min<qsizetype>(t.size(), fit);
            if (n == 0)
                continue;
            f.text.resize(n);
            for (qsizetype k = 0; k < n; ++k)
                f.text[k] = QChar(printableChar(t[k].unicode()));
            hide(line, f.x, f.x + static_cast<int>(n) * f.cellWidth);
            line.push_back(std::move(f));
        }
        std::sort(line.begin(), line.end(), [](const Fragment& a, const Fragment& b) { return a.x < b.x; });
        for (Fragment& f : line)
            result.push_back(std::move(f));
    }
    return result;
}

} // namespace vargo::textprinter
