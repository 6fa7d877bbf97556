#pragma once

#include <cstdint>

namespace vargo::textprinter {

// Attribute set of a print request, as the bit values callers pass.
using AttributeSet = std::uint16_t;

enum Attribute : AttributeSet {
    Bold = 1,
    Italic = 2,
    Underline = 4,
    Expanded = 8, // double-width characters at the request's pitch
    Pitch10 = 16, // 10 characters per inch
    Pitch12 = 32,
    Pitch17 = 64, // condensed
    Pitch20 = 128,
    Pitch15 = 256,
};

inline constexpr AttributeSet StyleMask = Bold | Italic | Underline | Expanded;
inline constexpr AttributeSet PitchMask = Pitch10 | Pitch12 | Pitch17 | Pitch20 | Pitch15;
inline constexpr AttributeSet KnownMask = StyleMask | PitchMask;

// The pitch bit for a characters-per-inch value (10, 12, 15, 17 or 20); 0 for any other.
AttributeSet pitchBit(int cpi);

// Characters per inch named by a set; 0 when it names no pitch. A set that names
// several pitches takes the widest (10 before 12 before 15 before 17 before 20):
// the one least likely to push text past the right edge of the form.
int pitchCpi(AttributeSet attributes);

// True for the pitches the printer knows (10, 12, 15, 17, 20).
bool isValidPitch(int cpi);

} // namespace vargo::textprinter
