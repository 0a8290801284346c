#include "core/numbers.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

// A "C" locale object for the *_l parsing and formatting functions, so that the user's locale
// (a decimal comma, say) never changes what the program writes or reads.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

} // namespace

wxString FormatNumber(double value, int decimals)
{
    // printf writes "-nan" for a NaN with its sign bit set (what 0/0 gives); the sign of a NaN
    // means nothing.
    if (std::isnan(value))
        return "nan";
    if (decimals < 0)
        decimals = 0;
    if (decimals > 10)
        decimals = 10;
    const wxString format = wxString::Format("%%0.%df", decimals);

    // printf with the "C" locale in force for this thread only. The largest double has 309
    // integer digits, so sign, digits, point and ten decimals always fit the buffer.
    const locale_t previous = uselocale(CLocale());
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, format.mb_str(), value);
    uselocale(previous);
    return length < 0 ? wxString() : wxString::FromAscii(buffer);
}

wxString FormatExactNumber(double value)
{
    const locale_t previous = uselocale(CLocale());
    char buffer[64] = "";
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (strtod_l(buffer, nullptr, CLocale()) == value)
            break;
    }
    uselocale(previous);
    return wxString::FromAscii(buffer);
}

double ReadCDouble(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return strtod_l(utf8.data(), nullptr, CLocale());
}

long ReadCLong(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return strtol_l(utf8.data(), nullptr, 10, CLocale());
}
