#include "cp850_p.h"
#include "savefile_p.h"
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/pagelayout.h"

#include <cmath>

namespace vargo::textprinter {

namespace {

constexpr char ESC = 0x1B;
constexpr char SI = 0x0F; // condensed on
constexpr char DC2 = 0x12; // condensed off
constexpr char FF = 0x0C;

// Printer state as far as this stream has set it, so that a command goes out
// only when a fragment needs a change.
struct EscPState {
    char pitchCommand = 0; // 'P' (10 cpi), 'M' (12 cpi) or 'g' (15 cpi)
    bool condensed = false;
    bool expanded = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

void select(QByteArray& out, EscPState& s, AttributeSet a)
{
    // 17 cpi is 10 cpi condensed and 20 cpi is 12 cpi condensed.
    char pitch = 'P';
    bool condensed = false;
    switch (pitchCpi(a)) {
    case 12:
        pitch = 'M';
        break;
    case 15:
        pitch = 'g';
        break;
    case 17:
        pitch = 'P';
        condensed = true;
        break;
    case 20:
        pitch = 'M';
        condensed = true;
        break;
    default:
        break;
    }
    if (s.pitchCommand != pitch) {
        out += ESC;
        out += pitch;
        s.pitchCommand = pitch;
    }
    if (s.condensed != condensed) {
        out += condensed ? SI : DC2;
        s.condensed = condensed;
    }
    auto toggle = [&](bool& current, bool wanted, const char* on, const char* off) {
        if (current != wanted) {
            out += wanted ? on : off;
            current = wanted;
        }
    };
    toggle(s.expanded, (a & Expanded) != 0, "\x1BW1", "\x1BW0");
    toggle(s.bold, (a & Bold) != 0,
           "\x1B"
           "E",
           "\x1B"
           "F");
    toggle(s.italic, (a & Italic) != 0,
           "\x1B"
           "4",
           "\x1B"
           "5");
    toggle(s.underline, (a & Underline) != 0, "\x1B-1", "\x1B-0");
}

} // namespace

QByteArray renderEscP(const PrintJob& job)
{
    const PageGeometry& g = job.geometry();
    QByteArray out;
    out += "\x1B@"; // initialise
    out += QByteArray("\x1B(t\x03\x00\x01\x03\x00", 8); // assign code page 850 to table 1
    out += "\x1Bt\x01"; // select table 1
    out += g.linesPerInch == 8 ? "\x1B"
                                 "0"
                               : "\x1B"
                                 "2";
    if (g.lines <= 127) {
        out += "\x1B"
               "C";
        out += static_cast<char>(g.lines);
    } else {
        // Longer forms: ESC C NUL takes the length in whole inches (1 to 22).
        const int inches = std::min(22, (g.lines + g.linesPerInch - 1) / g.linesPerInch);
        out += QByteArray("\x1B"
                          "C\x00",
                          3);
        out += static_cast<char>(inches);
    }
    EscPState state;
    select(out, state, pitchBit(g.defaultCpi) | g.defaultStyle);

    for (int page = 0; page < job.pageCount(); ++page) {
        const std::vector<Fragment> fragments = layoutPage(job, page);
        int line = 1;
        for (const Fragment& f : fragments) {
            for (; line < f.line; ++line)
                out += "\r\n";
            // Absolute horizontal position in 1/60 inch from the left margin.
            const int pos = static_cast<int>(std::lround(f.x * 60.0 / UnitsPerInch));
            out += ESC;
            out += '$';
            out += static_cast<char>(pos & 0xFF);
            out += static_cast<char>((pos >> 8) & 0xFF);
            select(out, state, f.attributes);
            out += detail::toCp850(f.text);
        }
        if (!fragments.empty())
            out += "\r\n";
        out += FF;
    }
    return out;
}

void writeEscP(const PrintJob& job, QIODevice& device)
{
    detail::writeAll(device, renderEscP(job), "ESC/P");
}

void writeEscPFile(const PrintJob& job, const QString& path)
{
    detail::saveAtomically(path, "ESC/P", renderEscP(job));
}

} // namespace vargo::textprinter
