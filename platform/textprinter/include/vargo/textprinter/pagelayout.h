#pragma once

#include "vargo/textprinter/printjob.h"

#include <QString>

#include <vector>

namespace vargo::textprinter {

// Horizontal positions of the physical outputs are kept in exact integers:
// 1020 is the least common multiple of 10, 12, 15, 17 and 20, so every
// character cell and every default-pitch column starts on a whole unit.
inline constexpr int UnitsPerInch = 1020;

// A run of characters as it lands on paper: left edge, cell width (both in
// UnitsPerInch), the characters still visible after later requests have
// overwritten part of it, and its resolved attributes.
struct Fragment {
    int line = 0;
    int x = 0;
    int cellWidth = 0;
    AttributeSet attributes = 0;
    QString text;
};

// Width of one character cell of a request in UnitsPerInch.
int cellWidth(AttributeSet resolvedAttributes);
// Left edge of a default-pitch column in UnitsPerInch.
int columnX(const PageGeometry& geometry, int column);
// Width of the page's grid in UnitsPerInch.
int gridWidth(const PageGeometry& geometry);

// The page as the physical outputs print it: lines 1..job.lineCount(page)
// (past the form's last line when the page runs on), sorted by line and then by x. A later request hides every earlier character whose cell
// it touches, so nothing is struck twice; characters whose cells start at or
// past the right edge of the grid are cut. Control characters print as spaces.
std::vector<Fragment> layoutPage(const PrintJob& job, int page);

// The character a stored code unit prints as: control characters become
// spaces (no stray escape reaches a printer), lone surrogates '?'.
char16_t printableChar(char16_t c);

} // namespace vargo::textprinter
