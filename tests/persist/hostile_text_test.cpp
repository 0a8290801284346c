// Text files with bytes that decode into characters UTF-8 cannot carry. Found by the calibration
// file fuzzer: a four-byte file made the number reader stop on a library assertion, which the
// program shows as a dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/debug.h>
#include <wx/filename.h>

#include "persist/scratch.h"
#include "persist/textformats.h"

namespace {

int g_asserts = 0;

// Counts the library's assertions while it lives.
class AssertCount
{
public:
    AssertCount()
        : m_previous(wxSetAssertHandler(
              [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++g_asserts; }))
    {
        g_asserts = 0;
    }
    ~AssertCount() { wxSetAssertHandler(m_previous); }

private:
    wxAssertHandler_t m_previous;
};

const std::string kUndefined = "\xF4\x96\x91\x99"; // decodes past U+10FFFF

TEST(UnencodableText, BecomesTheReplacementCharacterInEveryReader)
{
    AssertCount asserts;
    const std::string calib = kUndefined + "\n" + kUndefined + "7\n3\n";
    std::vector<wxString> lines = DecodeTextLines(calib.data(), calib.size());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], wxString(wxUniChar(0xFFFD)));
    CalibrationSettings settings;
    ApplyCalibrationFile(lines, settings);
    EXPECT_EQ(settings.angle, 0);
    EXPECT_EQ(settings.gridMode, 0);
    EXPECT_EQ(settings.decimals, 3);

    const std::string data = "1\n" + kUndefined + "name\n0\n0\n" + kUndefined + "\nred\n1\n1" + kUndefined + "\t2\n\n";
    const std::vector<DataPackage> slow = ParseDataFile(DecodeTextLines(data.data(), data.size()));
    const std::vector<DataPackage> fast = ParseDataFileBytes(data.data(), data.size());
    ASSERT_EQ(slow.size(), 1u);
    ASSERT_EQ(fast.size(), 1u);
    EXPECT_EQ(slow[0].name, wxString(wxUniChar(0xFFFD)) + "name");
    EXPECT_EQ(fast[0].name, slow[0].name);
    ASSERT_EQ(fast[0].screenPoints.size(), 1u);
    EXPECT_EQ(fast[0].screenPoints[0], wxRealPoint(1, 2));

    // From a file, and written back as UTF-8.
    scratch::Folder dir;
    const std::string path = dir / "data.txt";
    scratch::WriteBytes(path, data);
    std::vector<wxString> fromFile;
    ASSERT_TRUE(ReadTextLines(path, fromFile));
    ASSERT_GE(fromFile.size(), 2u);
    EXPECT_EQ(fromFile[1], slow[0].name);
    std::vector<DataPackage> read;
    ASSERT_TRUE(ReadDataFileText(path, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, slow[0].name);
    ASSERT_TRUE(WriteDataFileText(dir / "again.txt", read));
    EXPECT_EQ(scratch::ReadBytes(dir / "again.txt").substr(0, 2 + 3 + 4), "1\n\xEF\xBF\xBDname");
    EXPECT_EQ(g_asserts, 0);
}

} // namespace
