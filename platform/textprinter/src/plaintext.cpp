#include "savefile_p.h"
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/pagelayout.h"

#include <algorithm>
#include <vector>

namespace vargo::textprinter {

QString renderPlainText(const PrintJob& job)
{
    const PageGeometry& g = job.geometry();
    QString out;
    std::vector<QString> lines;
    for (int page = 0; page < job.pageCount(); ++page) {
        // A page that runs on past its form keeps its extra lines.
        lines.assign(static_cast<std::size_t>(job.lineCount(page)), QString());
        for (const PrintRequest& r : job.requests(page)) {
            QString& l = lines[r.line - 1u];
            const QStringView t = job.text(r);
            const qsizetype start = r.column - 1;
            const qsizetype end = std::min<qsizetype>(start + t.size(), g.columns);
            if (l.size() < end)
                l.resize(end, QLatin1Char(' '));
            QChar* cells = l.data();
            for (qsizetype i = start; i < end; ++i)
                cells[i] = QChar(printableChar(t[i - start].unicode()));
        }
        if (page > 0)
            out += QLatin1Char('\f');
        for (const QString& l : lines) {
            qsizetype n = l.size();
            while (n > 0 && l[n - 1] == QLatin1Char(' '))
                --n;
            out += QStringView(l).left(n);
            out += QLatin1Char('\n');
        }
    }
    return out;
}

void writePlainTextFile(const PrintJob& job, const QString& path)
{
    detail::saveAtomically(path, "plain text", renderPlainText(job).toUtf8());
}

} // namespace vargo::textprinter
