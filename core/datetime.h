// Dates and times as the program types and shows them: ISO 8601 in UTC, held as seconds since
// 1970-01-01 00:00:00 UTC. No time zone or locale of the machine takes part.
#pragma once

#include <wx/string.h>

// Reads "2024-03-05", "2024-03-05 14:30", "2024-03-05 14:30:15" or "2024-03-05 14:30:15.250"
// ("T" may stand for the blank, a "Z" may end it; blanks around it are skipped). False when the
// text is not such a date or names no day of the calendar (2024-02-30).
bool ParseDateTime(const wxString& text, double& seconds);

// seconds as "2024-03-05 14:30:15" with `decimals` digits of the second after a "." (0 to 6;
// more are shown as 6), rounded to them. With dateOnly, a value on midnight is shown as its
// date alone ("2024-03-05"). Values outside the years 0 to 9999 and NaN are shown as numbers.
wxString FormatDateTime(double seconds, int decimals, bool dateOnly = false);

// Days since 1970-01-01 of the proleptic Gregorian date, and back.
long long DaysFromCivil(long long year, unsigned month, unsigned day);
void CivilFromDays(long long days, long long& year, unsigned& month, unsigned& day);
