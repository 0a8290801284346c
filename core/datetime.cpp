/*
 * Converts between ISO date texts and seconds since 1970 by integer calendar arithmetic, without
 * the system's time zone or locale. Parsing checks the fields and turns the date into a day number
 * with DaysFromCivil; formatting rounds first, splits off the day and goes back through
 * CivilFromDays. The two calendar functions are inverse to each other and must keep the same
 * March-based year and day offset.
 */
#include "core/datetime.h"

#include <cmath>
#include <cstdio>

#include "core/numbers.h"

long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years counted from March, so that the leap day ends the year; eras of 400 years.
    y -= m <= 2;
    // Integer division cuts towards zero, so negative years are shifted to round down: year -1
    // belongs to era -1, not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March to July have 153 days in 5 months, a pattern the formula repeats. For 1 May it gives
    // (153 * 2 + 2) / 5 = 61, the days of March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01, which becomes
    // day 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& year, unsigned& month, unsigned& day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, becomes
    // 145999 and so stays in year 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 is March here, so 10 and 11 are January and February, which belong to the next
    // calendar year.
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<long long>(yoe) + era * 400 + (month <= 2);
}

namespace {

unsigned DaysInMonth(long long year, unsigned month)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Reads exactly `count` digits at text[pos], moving pos past them.
bool Digits(const wxString& text, size_t& pos, size_t count, long long& value)
{
    value = 0;
    for (size_t i = 0; i < count; ++i, ++pos) {
        if (pos >= text.length() || text[pos] < '0' || text[pos] > '9')
            return false;
        value = value * 10 + (text[pos] - '0');
    }
    return true;
}

bool Expect(const wxString& text, size_t& pos, char c)
{
    if (pos >= text.length() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

bool ParseDateTime(const wxString& raw, double& seconds)
{
    wxString text = raw;
    text.Trim(true).Trim(false);
    if (!text.empty() && (text.Last() == 'Z' || text.Last() == 'z'))
        text.RemoveLast();
    size_t pos = 0;
    long long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, pos, 4, year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, day))
        return false;
    // The month is tested before DaysInMonth uses it as an index.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, static_cast<unsigned>(month)))
        return false;
    double fraction = 0;
    // A date alone means midnight. A time needs hours and minutes; seconds and their fraction may
    // be left out.
    if (pos < text.length()) {
        if (text[pos] != ' ' && text[pos] != 'T' && text[pos] != 't')
            return false;
        ++pos;
        if (!Digits(text, pos, 2, hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, minute))
            return false;
        if (pos < text.length()) {
            if (!Expect(text, pos, ':') || !Digits(text, pos, 2, second))
                return false;
            if (pos < text.length()) {
                // A point must have at least one digit after it.
                if (!Expect(text, pos, '.') || pos >= text.length())
                    return false;
                double scale = 0.1;
                while (pos < text.length()) {
                    if (text[pos] < '0' || text[pos] > '9')
                        return false;
                    fraction += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return false;
    }
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Written only here, so a failed parse leaves the caller's value as it was.
    seconds = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second) + fraction;
    return true;
}

wxString FormatDateTime(double seconds, int decimals, bool dateOnly)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 6)
        decimals = 6;
    // The years 0 to 9999: four digits of a year, as the text form has them.
    const double first = -62167219200.0, last = 253402300800.0;
    if (!std::isfinite(seconds) || seconds < first || seconds >= last)
        return FormatNumber(seconds, decimals);
    // Rounded to the digits shown, in whole units of them, so that 59.9996 s at 3 decimals
    // becomes the next minute rather than ":60.000".
    const long long unit = static_cast<long long>(std::llround(std::pow(10.0, decimals)));
    // At 6 decimals the largest count is about 2.5e17, which still fits a long long.
    const long long ticks = std::llround(seconds * static_cast<double>(unit));
    const long long perDay = 86400LL * unit;
    long long days = ticks / perDay;
    long long rest = ticks % perDay;
    // Before 1970 the remainder is negative. One second before gives rest -1 and day 0, turned
    // into 86399 and day -1: 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += perDay;
        --days;
    }
    long long year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char buffer[64];
    // Even with dateOnly the time is dropped only at exact midnight, so no part of the value is
    // hidden.
    if (dateOnly && rest == 0) {
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", year, month, day);
        return wxString::FromAscii(buffer);
    }
    const long long whole = rest / unit, part = rest % unit;
    int length = std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02lld:%02lld:%02lld", year, month, day,
                               whole / 3600, whole / 60 % 60, whole % 60);
    if (decimals > 0)
        std::snprintf(buffer + length, sizeof buffer - length, ".%0*lld", decimals, part);
    return wxString::FromAscii(buffer);
}
