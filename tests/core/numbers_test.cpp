/*
 * Pins down how numbers are turned into text and back, independently of the user's locale. Two
 * tables drive the parameterised tests, one for fixed-point formatting and one for reading the
 * number at the start of a text. Separate tests cover the longest possible output and a switch of
 * the C locale, which is process-wide state and has to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "core/numbers.h"

namespace {

struct FormatCase {
    double value;
    int decimals;
    const char* expected;
};

class FormatNumberTest : public testing::TestWithParam<FormatCase>
{ };

TEST_P(FormatNumberTest, WritesPlainFixedPoint)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatNumber(c.value, c.decimals).ToStdString(), c.expected);
}

// 2.675 has no exact binary form and is stored slightly below, hence 2.67. A negative value that
// rounds to zero keeps its sign, so -0.4 gives "-0".
INSTANTIATE_TEST_SUITE_P(Table, FormatNumberTest,
                         testing::Values(FormatCase{10, 2, "10.00"}, FormatCase{100, 2, "100.00"},
                                         FormatCase{0, 0, "0"}, FormatCase{7, 0, "7"}, FormatCase{-15, 0, "-15"},
                                         FormatCase{-4, 2, "-4.00"}, FormatCase{1.0 / 3.0, 10, "0.3333333333"},
                                         FormatCase{123.5, 10, "123.5000000000"},
                                         // printf rounds the binary value half to even: 2.5 and 0.125 are exact.
                                         FormatCase{2.5, 0, "2"}, FormatCase{3.5, 0, "4"}, FormatCase{0.125, 2, "0.12"},
                                         FormatCase{2.675, 2, "2.67"}, FormatCase{-0.4, 0, "-0"},
                                         FormatCase{1234567.891, 1, "1234567.9"}, // no grouping
                                         FormatCase{1e20, 0, "100000000000000000000"}, FormatCase{125, 2, "125.00"}));

TEST(FormatNumber, HugeValuesFitAtTenDecimals)
{
    const wxString text = FormatNumber(-1.7976931348623157e308, 10);
    // One sign, 309 integer digits, the point and 10 decimals make 321 characters, so a small
    // fixed buffer would not do.
    EXPECT_EQ(text.length(), 1u + 309u + 1u + 10u);
    EXPECT_TRUE(text.StartsWith("-1797693134862315"));
}

TEST(FormatNumber, IgnoresTheUserLocale)
{
    // A decimal-comma locale where the machine has one; the C library's own formatting would
    // then write "1,50".
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
    // Copied into a string because later setlocale calls may overwrite the storage the returned
    // pointer refers to.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* name : locales) {
        // setlocale returns null for a locale that is not installed, and that name is then
        // skipped.
        if (std::setlocale(LC_ALL, name)) {
            EXPECT_EQ(FormatNumber(1.5, 2).ToStdString(), "1.50") << name;
            EXPECT_DOUBLE_EQ(ReadCDouble("1.5"), 1.5) << name;
        }
    }
    // Without this, later tests in the same process would run under the last locale that was set.
    std::setlocale(LC_ALL, saved.c_str());
}

// The two results are listed separately because the readers stop at different places: "1e3" is
// 1000 as a double, but 1 as a long, which ends at the "e".
struct ReadCase {
    const char* text;
    double asDouble;
    long asLong;
};

class ReadNumberTest : public testing::TestWithParam<ReadCase>
{ };

TEST_P(ReadNumberTest, ReadsTheLeadingNumberLikeTheCLibrary)
{
    const ReadCase& c = GetParam();
    EXPECT_DOUBLE_EQ(ReadCDouble(c.text), c.asDouble) << c.text;
    EXPECT_EQ(ReadCLong(c.text), c.asLong) << c.text;
}

// Text without a leading number reads as 0, a comma ends the number, and a long that overflows is
// held at LONG_MAX.
INSTANTIATE_TEST_SUITE_P(Table, ReadNumberTest,
                         testing::Values(ReadCase{"12.5abc", 12.5, 12}, ReadCase{"abc", 0, 0}, ReadCase{"", 0, 0},
                                         ReadCase{"  -3.25", -3.25, -3}, ReadCase{"1,5", 1, 1}, ReadCase{"+7", 7, 7},
                                         ReadCase{"1e3", 1000, 1},
                                         ReadCase{"99999999999999999999999", 1e23, LONG_MAX}));

} // namespace
