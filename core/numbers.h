// Numbers as the program writes and reads them, whatever the user's locale.
#pragma once

#include <wx/string.h>

// value in plain fixed-point notation with exactly `decimals` digits after a "." (printf's
// "%0.<decimals>f"), whatever the user's locale. decimals lies from 0 to 10. Every NaN is
// "nan", whatever its sign bit; infinities are "inf" and "-inf".
wxString FormatNumber(double value, int decimals);

// value in the fewest significant digits (up to 17, in "%g" form) that read back as the very same
// double in the "C" locale: for files whose numbers must come back exactly.
wxString FormatExactNumber(double value);

// The leading number of text as the C library's atof and atol read it in the "C" locale:
// leading white space skipped, the longest leading number used, the rest ignored, 0 when the
// text does not start with a number. atol's result is clamped to the range of long.
double ReadCDouble(const wxString& text);
long ReadCLong(const wxString& text);
