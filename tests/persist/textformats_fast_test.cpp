// The data files' fast writers and readers against the line-list path they stand in for: the
// same bytes for every value, decimals and name, the same packages for every input.
#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "exportcharts.h"
#include "persist/textformats.h"
#include "testfiles.h"

namespace {

// A fresh folder for the test's files, removed afterwards.
class FastFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // CreateTempFileName reserves a unique name by creating an empty file, which has to go
        // before a folder can take that name.
        m_dir = wxFileName::CreateTempFileName(wxStandardPaths::Get().GetTempDir() + "/tolvek-fast-");
        wxRemoveFile(m_dir);
        ASSERT_TRUE(wxFileName::Mkdir(m_dir, 0700));
    }
    void TearDown() override { wxFileName::Rmdir(m_dir, wxPATH_RMDIR_RECURSIVE); }

    wxString File(const wxString& name) const { return m_dir + "/" + name; }

    wxString m_dir;
};

// memcpy reinterprets the 64 bits without breaking the aliasing rules, so any pattern can be
// turned into a double, NaNs and denormals included.
double FromBits(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Gives the bit pattern as 16 hex digits, 3ff0000000000000 for 1.0. Unlike ==, this tells 0.0 from
// -0.0 and finds a NaN equal to itself.
std::string Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// Everything a package holds, doubles by their bits (so that NaNs compare) and names by their
// character codes, for comparisons whose failures show where two readings part.
std::string Describe(const std::vector<DataPackage>& packages)
{
    std::string out = std::to_string(packages.size()) + " packages\n";
    for (const DataPackage& package : packages) {
        out += "name";
        for (wxUniChar ch : package.name) out += " " + std::to_string(static_cast<unsigned long>(ch.GetValue()));
        out += "\ntypes " + std::to_string(package.dataType) + " " + std::to_string(package.polygonType);
        out += "\ncolours " + std::to_string(package.groupColour.GetRGBA()) + " " +
               std::to_string(package.markerColour.GetRGBA()) + "\n";
        // The "--" after each list shows where it ends; without it, one screen point and two real
        // points would read the same as two and one.
        for (const auto* points : {&package.screenPoints, &package.realPoints}) {
            for (const wxRealPoint& point : *points) out += Bits(point.x) + " " + Bits(point.y) + "\n";
            out += "--\n";
        }
        for (int row : package.selectedRows) out += "row " + std::to_string(row) + "\n";
    }
    return out;
}

// Values that printf rounds in every way: specials, extremes, ties at every decimal count
// (exact binary halves and the decimal ones that are not exact), random magnitudes and bits.
std::vector<double> NumberSamples()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::nan(""),
                                  -std::nan(""),
                                  inf,
                                  -inf,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  0.5,
                                  1.5,
                                  2.5,
                                  -0.5,
                                  -2.5,
                                  0.125,
                                  0.375,
                                  -0.125,
                                  0.005,
                                  1.005,
                                  2.675,
                                  -0.0001,
                                  1e22,
                                  1e23,
                                  9007199254740993.0,
                                  123456789.987654321};
    // Ties for each count of decimals d. The first loop gives decimal halves, which binary usually
    // cannot hold exactly: d = 2 and k = 0 give 0.005. The second gives exact ones, (2k + 1) /
    // 2^(d + 1): d = 2 and k = 1 give 3/8 = 0.375, exactly between 0.37 and 0.38.
    for (int d = 0; d <= 10; ++d) {
        const double scale = std::pow(10.0, d);
        for (int k = -25; k <= 25; ++k) values.push_back((k + 0.5) / scale);
        for (int k = 1; k <= 16; ++k) values.push_back(std::ldexp(static_cast<double>(2 * k + 1), -(d + 1)));
    }
    // The seed is fixed, and the standard fixes the engine's sequence, so a failure can be
    // repeated; what the distributions make of that sequence may differ between standard
    // libraries.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // The range runs past both ends of double: 10^-330 becomes 0 and 10^310 infinity, so some
    // products are zeros or infinities.
    std::uniform_int_distribution<int> exponent(-330, 310);
    for (int i = 0; i < 4000; ++i) {
        values.push_back(FromBits(random()));
        values.push_back(unit(random) * 6000);
        values.push_back(unit(random) * std::pow(10.0, exponent(random)));
        values.push_back(std::round(unit(random) * 1e7) / 1e4); // a few decimals, as picks and grids give
    }
    return values;
}

// FormatNumber is the reference and AppendNumber the fast path. They are compared as text, since a
// reader of the files would see a difference in the last digit or in the sign of a zero.
TEST(FastNumbers, AreFormatNumberToTheByte)
{
    const std::vector<double> values = NumberSamples();
    size_t differing = 0;
    // -1 and 11 to 12: decimals outside 0..10 are clamped by both.
    for (int decimals = -1; decimals <= 12; ++decimals) {
        for (double value : values) {
            std::string fast;
            AppendNumber(fast, value, decimals);
            const std::string plain = FormatNumber(value, decimals).utf8_string();
            // The counter rises only when the texts differ. Just the first ten differences are
            // printed, to keep the log readable, while the total is still checked at the end.
            if (fast != plain && ++differing <= 10)
                ADD_FAILURE() << Bits(value) << " at " << decimals << ": " << fast << " vs " << plain;
        }
    }
    EXPECT_EQ(differing, 0u);
}

// Builds five packages that differ by index: n = 1 has no points, n = 2 has an invalid marker
// colour, and the data and polygon types alternate with n % 2 and n % 3. The coordinates come from
// NumberSamples, so NaNs, infinities and extremes can be among them.
std::vector<DataPackage> SamplePackages(unsigned seed)
{
    const std::vector<double> values = NumberSamples();
    std::mt19937 random(seed);
    // Besides a plain and an empty name there are characters of two, three and four UTF-8 bytes, a
    // tab with repeated and trailing blanks, and two characters whose codes FF FE equal the bytes
    // of a UTF-16 byte-order mark.
    const std::vector<wxString> names = {"Package-1", wxString(),
                                         wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
                                         "tab\tand  blanks ", wxString(L"\u00FF\u00FE")};
    std::vector<DataPackage> packages(names.size());
    for (size_t n = 0; n < packages.size(); ++n) {
        DataPackage& package = packages[n];
        package.name = names[n];
        package.dataType = static_cast<DataType>(n % 2);
        package.polygonType = n % 3 == 0 ? ClosedPolygon : OpenPolygon;
        package.groupColour = wxColour(static_cast<unsigned char>(random()), 20, 30);
        package.markerColour = n == 2 ? wxColour() : wxColour(1, static_cast<unsigned char>(random()), 3);
        // 400 to 799 points, or none for the second package.
        const size_t count = n == 1 ? 0 : 400 + random() % 400;
        for (size_t i = 0; i < count; ++i) {
            package.screenPoints.emplace_back(values[random() % values.size()], values[random() % values.size()]);
            package.realPoints.emplace_back(values[random() % values.size()], values[random() % values.size()]);
        }
    }
    return packages;
}

TEST_F(FastFileTest, DataAndExportFilesAreTheLineListsBytes)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const std::vector<DataPackage> packages = SamplePackages(seed);
        // Both files are reused in each round, so a failed write has to end the test; otherwise
        // the comparison would read what an earlier round left.
        ASSERT_TRUE(WriteTextLines(File("plain.txt"), FormatDataFile(packages)));
        ASSERT_TRUE(WriteDataFileText(File("fast.txt"), packages));
        EXPECT_EQ(ReadBytes(File("fast.txt")), ReadBytes(File("plain.txt"))) << "data file, seed " << seed;
        for (int decimals = 0; decimals <= 10; ++decimals) {
            // WriteTabExport is called without axis scales, so the reference is made with linear
            // ones.
            ASSERT_TRUE(WriteTextLines(File("plain.txt"),
                                       FormatExportFile(packages, decimals, AxisScale::Linear, AxisScale::Linear)));
            ASSERT_TRUE(exportcharts::WriteTabExport(File("fast.txt"), packages, decimals));
            EXPECT_EQ(ReadBytes(File("fast.txt")), ReadBytes(File("plain.txt")))
                << "export at " << decimals << " decimals, seed " << seed;
        }
    }
    // Nothing to write is an empty export file and a data file of one line, "0".
    ASSERT_TRUE(exportcharts::WriteTabExport(File("fast.txt"), {}, 2));
    EXPECT_EQ(ReadBytes(File("fast.txt")), "");
    ASSERT_TRUE(WriteTextLines(File("plain.txt"), FormatDataFile({})));
    ASSERT_TRUE(WriteDataFileText(File("fast.txt"), {}));
    EXPECT_EQ(ReadBytes(File("fast.txt")), ReadBytes(File("plain.txt")));
}

// The messages logged while it is active.
class Messages : public wxLog
{
public:
    // SetActiveTarget returns the target it replaces, which is kept so that Stop can put it back.
    // From here on, messages land in texts instead of being shown.
    Messages() : m_previous(wxLog::SetActiveTarget(this)) { }
    ~Messages() override { Stop(); }
    // Runs again from the destructor after an explicit call. The check makes the second run do
    // nothing, so it cannot displace a target set in the meantime. The texts stay readable
    // afterwards.
    void Stop()
    {
        if (wxLog::GetActiveTarget() == this)
            wxLog::SetActiveTarget(m_previous);
    }
    std::vector<wxString> texts;

protected:
    // Overriding at this level keeps the bare text, without the time stamp that wxLog's own
    // formatting may add, so two runs can be compared.
    void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override { texts.push_back(text); }

private:
    wxLog* m_previous;
};

TEST_F(FastFileTest, ANameUtf8CannotHoldFailsAsTheLineListDoesAndKeepsTheOldFile)
{
    std::vector<DataPackage> packages = SamplePackages(4);
    // The bad name sits in the fourth of five packages, so good text comes before it: a writer
    // that sent its output straight to the target would already have destroyed "old".
    packages[3].name = wxString(L"bad ");
    packages[3].name.append(1, static_cast<wchar_t>(0x110000)); // beyond Unicode
    ASSERT_EQ(packages[3].name.utf8_str().length(), 0u) << "the sample must be a name UTF-8 cannot hold";
    const wxString path = File("data.txt");
    PutBytes(path, "old");
    Messages plain;
    EXPECT_FALSE(WriteTextLines(path, FormatExportFile(packages, 3, AxisScale::Linear, AxisScale::Linear)));
    // Stopped before the next collector starts, so that each holds the messages of one path only.
    plain.Stop();
    EXPECT_EQ(ReadBytes(path), "old");
    Messages fast;
    EXPECT_FALSE(exportcharts::WriteTabExport(path, packages, 3));
    fast.Stop();
    EXPECT_EQ(ReadBytes(path), "old");
    // Two empty lists would be equal as well, so at least one message is required before they are
    // compared.
    EXPECT_FALSE(plain.texts.empty());
    EXPECT_EQ(fast.texts, plain.texts);
}

// --- Reading ---

// Data files built from pieces that every rule of the reader meets: numbers in all spellings
// atof reads (and some it half reads), blanks, tabs and every line end, names in UTF-8,
// Latin-1 and with NULs, counts that are wrong, byte-order marks.
std::string RandomDataFile(std::mt19937& random)
{
    static const char* const tokens[] = {
        "0",
        "-0",
        "12.5",
        "-3.25",
        "6000.1234567890",
        "1e5",
        "1E-3",
        "+7",
        "-.5",
        ".5",
        "5.",
        ".",
        "-",
        "+",
        "1e",
        "1e+",
        "0x1p3",
        "0X1A",
        "inf",
        "-inf",
        "nan",
        "-nan",
        "NAN(123)",
        "infinity",
        "1e400",
        "-1e400",
        "1e-400",
        "4.9e-324",
        "2.2250738585072011e-308",
        "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797758720709633028641"
        "66928879109465555478519404026306574886715058206819089020007083836762738548458177115317644757302700698555713669"
        "59622842914819860834936475292719074168444365510704342711559699508093042880177904174497791.0",
        "00000000000000000000000000000000000000000000000000001.5",
        "1,5",
        "5abc",
        "\v5",
        "\f-2",
        "\xC3\xA9",
        "7\xE9",
        "3\xE2\x82\xAC"};
    static const char* const gaps[] = {" ", "\t", "  \t ", "\v"};
    static const char* const ends[] = {"\n", "\r\n", "\r"};
    static const char* const names[] = {"Package-1", "", "Caf\xC3\xA9", "Caf\xE9", " 3 ", "a\0b"};

    // The array is taken by reference, so sizeof still sees its full length; a pointer would give
    // a wrong count.
    auto pick = [&random](const auto& list) { return list[random() % (sizeof list / sizeof list[0])]; };
    auto end = [&]() { return std::string(pick(ends)); };
    // Makes one point line: up to four tokens with gaps between them, sometimes a gap at the start
    // or the end, and a random line end. About a third of the tokens come from the list above, the
    // others are printed numbers.
    auto pointLine = [&]() {
        std::string line;
        const int count = static_cast<int>(random() % 5); // 0 to 4 tokens, the first two read
        if (random() % 4 == 0)
            line += pick(gaps);
        for (int t = 0; t < count; ++t) {
            if (t > 0)
                line += pick(gaps);
            if (random() % 3 == 0) {
                line += pick(tokens);
            } else {
                char number[64];
                // random() spans 32 bits, so subtracting 2^31 gives both signs, and dividing by 1
                // to 100000 spreads the magnitudes. "%.17g" has digits enough to bring back the
                // exact double and may use an exponent; "%.10f" always has ten decimals.
                std::snprintf(number, sizeof number, random() % 2 ? "%.10f" : "%.17g",
                              (static_cast<double>(random()) - 2147483648.0) / (1 + random() % 100000));
                line += number;
            }
        }
        if (random() % 4 == 0)
            line += pick(gaps);
        return line + end();
    };

    std::string file;
    const int packages = static_cast<int>(random() % 4);
    // The announced count is off by -1, 0 or 1. With 0 to 3 packages the line says anything from
    // -1 to 4, so it can be negative, too small or too large.
    file += std::to_string(packages + static_cast<int>(random() % 3) - 1) + end();
    for (int p = 0; p < packages; ++p) {
        const char* name = pick(names);
        // strcmp stops at the NUL, so the entry "a\0b" compares equal to "a". It is copied with
        // its length of 3, as the plain conversion would lose the NUL and the b.
        file += std::strcmp(name, "a") == 0 ? std::string(name, 3) : std::string(name);
        file += end() + std::to_string(random() % 3) + end() + std::to_string(random() % 3) + end();
        file += std::string(random() % 5 ? "rgb(10, 20, 30)" : "#zz") + end() + "red" + end();
        const int points = static_cast<int>(random() % 12);
        // Off by up to two either way, so 0 to 11 real points are announced as -2 to 13. The lines
        // after them may then not be what the count suggests, and both readers must make the same
        // of that.
        file += std::to_string(points + static_cast<int>(random() % 5) - 2) + end();
        for (int i = 0; i < points; ++i) file += pointLine();
        file += end();
    }
    // The + 1 lets the cut fall at the full length as well and keeps the divisor above zero.
    if (random() % 3 == 0)
        file.resize(random() % (file.size() + 1)); // cut anywhere, a line end too
    return file;
}

TEST_F(FastFileTest, BytesReadAsTheDecodedLines)
{
    std::mt19937 random(77);
    // Silences wxWidgets logging for this scope, so that thousands of malformed samples cannot
    // flood the output.
    wxLogNull quiet;
    for (int i = 0; i < 3000; ++i) {
        std::string bytes = RandomDataFile(random);
        // Of every ten samples one gets a UTF-8 byte-order mark and one is widened to UTF-16; the
        // other eight stay as they were built.
        switch (i % 10) {
        case 7:
            bytes = "\xEF\xBB\xBF" + bytes;
            break;
        case 8: {
            // UTF-16 with its byte-order mark: every byte becomes a character of two.
            std::string wide = "\xFF\xFE";
            // The low byte comes first, as the mark FF FE announces, so "A" becomes 41 00. A UTF-8
            // pair such as C3 A9 turns into two characters. The braces pick the list constructor,
            // which keeps the NUL.
            for (char ch : bytes) wide += std::string{ch, '\0'};
            bytes = wide;
            break;
        }
        default:
            break;
        }
        // Decoding into lines and parsing those is the reference for the reader that works on the
        // bytes directly. The fixed seed and the sample number lead back to a failing input.
        const std::vector<DataPackage> plain = ParseDataFile(DecodeTextLines(bytes.data(), bytes.size()));
        ASSERT_EQ(Describe(ParseDataFileBytes(bytes.data(), bytes.size())), Describe(plain)) << "sample " << i;
    }
}

TEST_F(FastFileTest, FilesReadAsTheFileReaderAndTheParserReadThem)
{
    std::mt19937 random(5);
    // The second sample is just the two bytes of the UTF-16 mark, because the conversion from a
    // literal stops at the NUL. The third gives its length and keeps the NUL, so half a character
    // follows the mark. The last has a UTF-8 mark before bytes that are not valid UTF-8.
    std::vector<std::string> samples = {"", "\xFF\xFE\x00", std::string("\xFF\xFE\x00", 3),
                                        "\xEF\xBB\xBF\xC3\x28\n1\n"};
    for (int i = 0; i < 200; ++i) samples.push_back(RandomDataFile(random));
    const wxString path = File("data.txt");
    wxLogNull quiet;
    for (const std::string& bytes : samples) {
        PutBytes(path, bytes);
        std::vector<wxString> lines;
        // Both readers have to return true for every sample, malformed ones too: the result tells
        // whether the file could be read, not whether its content made sense.
        ASSERT_TRUE(ReadTextLines(path, lines));
        std::vector<DataPackage> fast;
        ASSERT_TRUE(ReadDataFileText(path, fast));
        EXPECT_EQ(Describe(fast), Describe(ParseDataFile(lines)));
    }

    // A written file reads back as the line list of it does.
    const std::vector<DataPackage> packages = SamplePackages(9);
    ASSERT_TRUE(WriteDataFileText(path, packages));
    std::vector<wxString> lines;
    ASSERT_TRUE(ReadTextLines(path, lines));
    std::vector<DataPackage> fast;
    ASSERT_TRUE(ReadDataFileText(path, fast));
    EXPECT_EQ(Describe(fast), Describe(ParseDataFile(lines)));
    // Two readings that lost the same packages would still match each other, so the count is also
    // checked against what was written.
    EXPECT_EQ(fast.size(), packages.size());

    // The vector starts out full, so the last check can tell a reader that clears its output on
    // failure from one that leaves old packages in it.
    std::vector<DataPackage> stale = packages;
    EXPECT_FALSE(ReadDataFileText(File("missing.txt"), stale));
    EXPECT_TRUE(stale.empty());
}

} // namespace
