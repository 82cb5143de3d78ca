// Number conversions of the layout readers that keep file values inside the ranges the widgets take:
// attribute texts read as C's atoi and atof read them, but saturating instead of overflowing, and
// non-finite numbers counted as 0.
#pragma once

namespace tern2d {
namespace extension {

// Leading blanks, an optional sign, then decimal digits; 0 when there are none; saturates at the int range.
int readerTextToInt(const char *text);
// atof narrowed to float: saturates at the float range; "nan", "inf" and the like give 0.
float readerTextToFloat(const char *text);
// Truncated toward zero and saturated at the int range; NaN gives 0.
int readerFloatToInt(double value);
// The value, or 0 when it is NaN or infinite.
float readerFinite(float value);
// The low 8 bits, as colour components and opacities are kept.
inline unsigned char readerLowByte(int value)
{
    return static_cast<unsigned char>(static_cast<unsigned int>(value) & 0xffu);
}

} // namespace extension
} // namespace tern2d
