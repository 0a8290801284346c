/*
 * Checks the conversion between date text and seconds since 1970-01-01 UTC, in both directions.
 * The fixture replaces the TZ variable before each test and puts it back afterwards, so a
 * conversion that used local time would miss the fixed expected seconds. Parsing and formatting
 * are first checked against tables, then against each other over 400 years, and last through the
 * axis functions that choose the text form by scale.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/calibration.h"
#include "core/datetime.h"

namespace {

// The conversions never ask the machine's time zone: a zone far from UTC, with summer time,
// is set for the whole test.
class DateTimeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The text behind this pointer may change once setenv runs, so it is copied into m_oldTz
        // first.
        const char* old = std::getenv("TZ");
        m_hadTz = old != nullptr;
        if (old)
            m_oldTz = old;
        setenv("TZ", "America/St_Johns", 1);
        // The C library rereads TZ here; changing the variable alone need not affect its stored
        // zone.
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Kept apart from m_oldTz because an unset TZ and an empty one are different states to
    // restore.
    bool m_hadTz = false;
    std::string m_oldTz;
};

TEST_F(DateTimeTest, ReadsIsoDatesAndTimesInUtc)
{
    struct Case {
        const char* text;
        double seconds;
    };
    // Times add to the day's start: 14:30 is 52200 seconds, and 1709596800 + 52200 = 1709649000.
    const Case cases[] = {
        {"1970-01-01", 0},
        {"2024-03-05", 1709596800},
        {"2024-03-05 14:30", 1709649000},
        {"2024-03-05T14:30:15", 1709649015},
        {"2024-03-05 14:30:15.250", 1709649015.25},
        {"  2024-03-05 14:30:15Z ", 1709649015},
        {"2024-02-29", 1709164800},
        {"1969-12-31 23:59:59", -1},
        {"1900-03-01", -2203891200},
        {"2000-12-31 23:59:59.5", 978307199.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A value that no case expects, so a parse that returns true without writing its result
        // fails.
        double seconds = -12345;
        ASSERT_TRUE(ParseDateTime(c.text, seconds));
        EXPECT_DOUBLE_EQ(seconds, c.seconds);
    }
    for (const char* bad :
         {"", "2024", "2024-3-5", "2024-02-30", "2023-02-29", "2024-13-01", "2024-03-05 24:00", "2024-03-05 14:60",
          "2024-03-05 14", "2024-03-05 14:30:15.", "2024-03-05x", "12.5", "2024-03-05 14:30:15.2a"}) {
        SCOPED_TRACE(bad);
        double seconds = 0;
        EXPECT_FALSE(ParseDateTime(bad, seconds));
    }
}

TEST_F(DateTimeTest, ShowsTheDigitsThatDecimalAsksFor)
{
    struct Case {
        double seconds;
        int decimals;
        bool dateOnly;
        const char* text;
    };
    // dateOnly drops the time only at midnight: 1709649000 still shows 14:30:00. Asking for 10
    // decimals gives six.
    const Case cases[] = {
        {1709649015.25, 0, false, "2024-03-05 14:30:15"},
        {1709649015.25, 3, false, "2024-03-05 14:30:15.250"},
        {1709649015.25, 1, false, "2024-03-05 14:30:15.3"}, // half a tenth rounds away from zero
        {1709596800, 0, true, "2024-03-05"},
        {1709596800, 0, false, "2024-03-05 00:00:00"},
        {1709649000, 0, true, "2024-03-05 14:30:00"},
        {1709596799.9996, 3, false, "2024-03-05 00:00:00.000"}, // rounds into the next day
        {-1, 0, false, "1969-12-31 23:59:59"},
        {-2203891200, 0, true, "1900-03-01"},
        {1709649015.123456, 10, false, "2024-03-05 14:30:15.123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatDateTime(c.seconds, c.decimals, c.dateOnly), c.text);
    }
    // Far outside the calendar's four-digit years: the number itself.
    EXPECT_EQ(FormatDateTime(1e15, 2), "1000000000000000.00");
}

TEST_F(DateTimeTest, EveryDayOfFourCenturiesGoesBothWays)
{
    // 1800, 1900 and 2100 are not leap years but 2000 is, so the range meets both century rules.
    for (long long days = DaysFromCivil(1800, 1, 1); days < DaysFromCivil(2200, 1, 1); days += 1) {
        long long y;
        unsigned m, d;
        CivilFromDays(days, y, m, d);
        ASSERT_EQ(DaysFromCivil(y, m, d), days);
        double seconds = 0;
        ASSERT_TRUE(ParseDateTime(FormatDateTime(days * 86400.0, 0, true), seconds));
        ASSERT_EQ(seconds, days * 86400.0);
    }
}

TEST_F(DateTimeTest, AxisValuesReadAndShowByTheirScale)
{
    double value = 0;
    ASSERT_TRUE(ParseAxisValue("2024-03-05 14:30", AxisScale::DateTime, value));
    EXPECT_EQ(value, 1709649000);
    EXPECT_EQ(FormatAxisValue(value, AxisScale::DateTime, 0), "2024-03-05 14:30:00");
    ASSERT_TRUE(ParseAxisValue("86400", AxisScale::DateTime, value)); // seconds, as the files keep them
    EXPECT_EQ(value, 86400);
    EXPECT_FALSE(ParseAxisValue("tomorrow", AxisScale::DateTime, value));
    // A linear axis takes the leading number and ignores the tail, whereas a date refuses trailing
    // letters.
    ASSERT_TRUE(ParseAxisValue("12.5abc", AxisScale::Linear, value));
    EXPECT_EQ(value, 12.5);
    EXPECT_EQ(FormatAxisValue(12.5, AxisScale::Logarithmic, 2), "12.50");
}

} // namespace
