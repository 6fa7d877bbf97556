#include "vargo/textprinter/attributes.h"

namespace vargo::textprinter {

AttributeSet pitchBit(int cpi)
{
    switch (cpi) {
    case 10:
        return Pitch10;
    case 12:
        return Pitch12;
    case 15:
        return Pitch15;
    case 17:
        return Pitch17;
    case 20:
        return Pitch20;
    default:
        return 0;
    }
}

int pitchCpi(AttributeSet attributes)
{
    if (attributes & Pitch10)
        return 10;
    if (attributes & Pitch12)
        return 12;
    if (attributes & Pitch15)
        return 15;
    if (attributes & Pitch17)
        return 17;
    if (attributes & Pitch20)
        return 20;
    return 0;
}

bool isValidPitch(int cpi)
{
    return pitchBit(cpi) != 0;
}

} // namespace vargo::textprinter
