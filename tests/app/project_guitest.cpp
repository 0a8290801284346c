#include "guitest.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "persist/scratch.h"

namespace {

using Names = std::set<std::string>;

// Answers a message box and records what it showed.
struct ExpectMessage : wxExpectModalBase<wxMessageDialog, ExpectMessage> {
    explicit ExpectMessage(int answer = wxID_OK) : answer(answer) { }
    int answer;
    mutable wxString message, caption;
    mutable long style = 0;
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        message = dlg->GetMessage();
        caption = dlg->GetTitle();
        style = dlg->GetMessageDialogStyle();
        return answer;
    }
};

// A folder that this process cannot write into, holding the given file. Permission bits do not
// stop root, so as root a tmpfs is mounted there and made read-only.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder(const std::string& path, const std::string& fileName, const std::string& bytes) : m_path(path)
    {
        mkdir(path.c_str(), 0700);
        if (geteuid() == 0) {
            if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
                return;
            m_mounted = true;
            scratch::WriteBytes(path + "/" + fileName, bytes);
            if (mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return;
        } else {
            scratch::WriteBytes(path + "/" + fileName, bytes);
            chmod(path.c_str(), 0555);
        }
        const std::string probe = path + "/probe";
        FILE* f = fopen(probe.c_str(), "w");
        if (f) {
            fclose(f);
            unlink(probe.c_str());
        } else {
            m_ok = true;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            umount2(m_path.c_str(), MNT_DETACH);
        else
            chmod(m_path.c_str(), 0700);
    }
    bool Ok() const { return m_ok; }

private:
    std::string m_path;
    bool m_mounted = false;
    bool m_ok = false;
};

// A small tmpfs mounted at path (root only), so that writes into it run out of space.
class FullFolder
{
public:
    explicit FullFolder(const std::string& path) : m_path(path)
    {
        mkdir(path.c_str(), 0700);
        m_mounted = geteuid() == 0 && mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    }
    ~FullFolder()
    {
        if (m_mounted)
            umount2(m_path.c_str(), MNT_DETACH);
    }
    bool Ok() const { return m_mounted; }

private:
    std::string m_path;
    bool m_mounted = false;
};

// The main window with the system's temporary folder pointed at a fresh folder of its own
// (TMPDIR, which the standard paths read), so that the staging folders and temporary archives
// that a command leaves can be counted.
class Project : public TempFolderFrameTest
{
protected:
    static void SetTmpdir(const wxString& path) { setenv("TMPDIR", path.fn_str(), 1); }

    int MenuId(const char* label) const { return frame->GetMenuBar()->FindMenuItem("&File", label); }
    void NewProject() { SendMenu(frame, MenuId("New Project")); }
    void OpenProject() { SendMenu(frame, MenuId("Open Project")); }
    void SaveProject() { SendMenu(frame, MenuId("Save Project")); }
    void SaveProjectAs() { SendMenu(frame, MenuId("Save Project As")); }

    // Opens path through the Open Project dialog; with no question before it, which only a
    // project with changes gets.
    void Open(const wxString& path) { wxTEST_DIALOG(OpenProject(), ExpectFileDialog(path)); }
    // Opens path after answering No to the question about the changed project.
    void OpenDiscardingChanges(const wxString& path)
    {
        ExpectMessage question(wxID_NO);
        wxTEST_DIALOG(OpenProject(), question, ExpectFileDialog(path));
        EXPECT_EQ(question.message, "Do you want to save the current project?");
    }

    // Names in the temporary folder (or in folder) that start with prefix.
    Names InTemp(const std::string& prefix, const wxString& folder = wxString()) const
    {
        Names found;
        for (const std::string& name : scratch::Tree((folder.empty() ? temp->Path() : folder).ToStdString()))
            if (name.rfind(prefix, 0) == 0 && name.find('/') >= name.size() - 1)
                found.insert(name);
        return found;
    }

    // The entries of a zip archive as python3's zipfile module lists them.
    static Names ZipEntries(const wxString& path)
    {
        Names names;
        std::istringstream lines(scratch::Run(
            "python3 -c \"import sys, zipfile; [print(n) for n in zipfile.ZipFile(sys.argv[1]).namelist()]\" '" +
            path.ToStdString() + "' 2>/dev/null"));
        for (std::string line; std::getline(lines, line);) names.insert(line);
        return names;
    }

    // The entries of a zip archive with their contents: what two saves of the same project have
    // in common whenever they are made (each entry also carries the time of its save, to two
    // seconds).
    static std::map<std::string, std::string> ZipContents(const wxString& path)
    {
        std::map<std::string, std::string> contents;
        wxFFileInputStream file(path);
        wxZipInputStream zip(file);
        for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry())) {
            std::string& bytes = contents[entry->GetName().ToStdString()];
            char buffer[4096];
            while (zip.Read(buffer, sizeof buffer).LastRead() > 0) bytes.append(buffer, zip.LastRead());
        }
        return contents;
    }

    // A small state of the canvas that differs from a new project.
    void MakeChanges()
    {
        Doc().AddPackage("scratch");
        TestState(Doc()).packages[0].screenPoints = {wxRealPoint(1, 2)};
        TestState(Doc()).packages[0].realPoints = {wxRealPoint(1, 2)};
        TestState(Doc()).settings.calibScreen = {wxRealPoint(5, 6), wxRealPoint(7, 8)};
        Doc().SetDecimals(5);
        Doc().SetPicture(wxImage(8, 8), "scratch.png");
        ASSERT_EQ(frame->m_packageList->GetCount(), TestState(Doc()).packages.size());
        ASSERT_TRUE(Doc().IsModified());
    }
};

// --- The dialogs ---

TEST_F(Project, DialogsCarryTheirCaptionsWildcardStyleAndName)
{
    const wxString path = work->File("dialogs.tdp");
    ExpectFileDialog save(path);
    wxTEST_DIALOG(SaveProjectAs(), save);
    EXPECT_EQ(save.caption, "Save project file");
    EXPECT_EQ(save.wildcard, "Tolvek Digitizer Project (*.tdp)|*.tdp");
    EXPECT_EQ(save.name, "filedlg");
    EXPECT_TRUE(save.style & wxFD_SAVE);
    EXPECT_TRUE(save.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), path);

    ExpectFileDialog open(path);
    wxTEST_DIALOG(OpenProject(), open);
    EXPECT_EQ(open.caption, "Open project file");
    EXPECT_EQ(open.wildcard, "Tolvek Digitizer Project (*.tdp)|*.tdp");
    EXPECT_EQ(open.name, "filedlg");
    EXPECT_TRUE(open.style & wxFD_OPEN);
    EXPECT_FALSE(open.style & wxFD_SAVE);
}

TEST_F(Project, SaveWithNoPathAndTheDialogCancelledWritesAndShowsNothing)
{
    MakeChanges();
    wxTEST_DIALOG(SaveProject(), ExpectFileDialog(work->File("never.tdp"), wxID_CANCEL));
    EXPECT_TRUE(FrameTestAccess::projectPath(*frame).empty());
    EXPECT_TRUE(scratch::Tree(temp->Path().ToStdString()).empty());
    EXPECT_TRUE(scratch::Tree(work->Path().ToStdString()).empty());
}

TEST_F(Project, OpenCancelledKeepsTheCurrentProject)
{
    MakeChanges();
    // Cancel at the question: no file dialog follows.
    ExpectMessage question(wxID_CANCEL);
    wxTEST_DIALOG(OpenProject(), question);
    EXPECT_EQ(question.message, "Do you want to save the current project?");
    EXPECT_EQ(question.caption, "Tolvek Digitizer");
    EXPECT_TRUE(question.style & wxYES_NO);
    EXPECT_TRUE(question.style & wxCANCEL);
    EXPECT_EQ(TestState(Doc()).packages.size(), 1u);
    EXPECT_EQ(Doc().Settings().decimals, 5);
    EXPECT_TRUE(Doc().IsModified());

    // No at the question, then the file dialog cancelled.
    wxTEST_DIALOG(OpenProject(), wxExpectModal<wxMessageDialog>(wxNO),
                  ExpectFileDialog(work->File("x.tdp"), wxID_CANCEL));
    EXPECT_EQ(TestState(Doc()).packages.size(), 1u);
    EXPECT_EQ(Doc().Settings().decimals, 5);
    EXPECT_TRUE(scratch::Tree(temp->Path().ToStdString()).empty());
    EXPECT_TRUE(scratch::Tree(work->Path().ToStdString()).empty());
}

TEST_F(Project, OpenAfterYesSavesTheChangesFirst)
{
    const wxString current = work->File("current.tdp");
    wxTEST_DIALOG(SaveProjectAs(), ExpectFileDialog(current));
    MakeChanges();
    const wxString other = work->File("other.tdp");
    // The other project: a saved empty one.
    scratch::WriteBytes(other.ToStdString(), scratch::ReadBytes(current.ToStdString()));

    wxTEST_DIALOG(OpenProject(), wxExpectModal<wxMessageDialog>(wxYES), ExpectFileDialog(other));
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), other);
    EXPECT_TRUE(TestState(Doc()).packages.empty());
    EXPECT_FALSE(Doc().IsModified());
    // The changes went into the project file before it was given up.
    const std::map<std::string, std::string> saved = ZipContents(current);
    ASSERT_EQ(saved.count("data.txt"), 1u);
    EXPECT_NE(saved.at("data.txt").find("scratch"), std::string::npos);
    EXPECT_EQ(saved.count("image.png"), 1u);
}

TEST_F(Project, NewProjectAsksOnlyAboutChangesAndTheNextSaveAsksForAName)
{
    const wxString first = work->File("first.tdp");
    wxTEST_DIALOG(SaveProjectAs(), ExpectFileDialog(first));
    NewProject(); // unchanged since the save: any dialog here would fail the test
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), wxString());
    FrameTestAccess::projectPath(*frame) = first;
    MakeChanges();

    // Cancel keeps everything.
    wxTEST_DIALOG(NewProject(), wxExpectModal<wxMessageDialog>(wxCANCEL));
    EXPECT_EQ(TestState(Doc()).packages.size(), 1u);
    EXPECT_EQ(Doc().Settings().decimals, 5);
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), first);

    ExpectMessage question(wxID_NO);
    wxTEST_DIALOG(NewProject(), question);
    EXPECT_EQ(question.message, "Do you want to save the current project?");
    EXPECT_FALSE(Doc().IsModified());
    // No: the changes were not written.
    EXPECT_EQ(ZipContents(first).at("data.txt").find("scratch"), std::string::npos);
    EXPECT_TRUE(TestState(Doc()).packages.empty());
    EXPECT_FALSE(Doc().Picture().IsOk());
    EXPECT_EQ(Doc().Settings().decimals, 2);
    EXPECT_EQ(frame->m_packageList->GetCount(), 0u);
    EXPECT_TRUE(FrameTestAccess::projectPath(*frame).empty());

    const wxString second = work->File("second.tdp");
    wxTEST_DIALOG(SaveProject(), ExpectFileDialog(second));
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), second);
    EXPECT_TRUE(wxFileExists(second));
}

// A name typed without an extension gets ".tdp"; a name with one is written as typed.
TEST_F(Project, SaveAsAddsTheProjectExtensionOnlyToANameWithout)
{
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"plain", "plain.tdp"},
        {"named.tdp", "named.tdp"},
        {"other.zip", "other.zip"},
        {"dotted.name.tdp", "dotted.name.tdp"},
    };
    Names expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        wxTEST_DIALOG(SaveProjectAs(), ExpectFileDialog(work->File(c.typed)));
        EXPECT_EQ(FrameTestAccess::projectPath(*frame), work->File(c.written));
        EXPECT_EQ(ZipContents(work->File(c.written)).size(), 2u);
        expected.insert(c.written);
        EXPECT_EQ(scratch::Tree(work->Path().ToStdString()), expected);
    }
}

// --- What a save writes and leaves ---

TEST_F(Project, ArchiveHoldsTheTwoTextFilesAndThePictureWhenThereIsOne)
{
    if (!scratch::HavePython())
        GTEST_SKIP() << "python3 lists the archive as a standard zip tool";
    const wxString plain = work->File("plain.tdp");
    FrameTestAccess::projectPath(*frame) = plain;
    SaveProject();
    EXPECT_EQ(ZipEntries(plain), (Names{"calib.txt", "data.txt"}));

    wxImage picture(20, 10);
    picture.SetRGB(wxRect(0, 0, 10, 10), 200, 30, 40);
    GUIPanelTestAccess::image(*canvas) = picture;
    const wxString pictured = work->File("pictured.tdp");
    FrameTestAccess::projectPath(*frame) = pictured;
    SaveProject();
    EXPECT_EQ(ZipEntries(pictured), (Names{"calib.txt", "data.txt", "image.png"}));
    int status = -1;
    scratch::Run("unzip -tq '" + pictured.ToStdString() + "' >/dev/null 2>&1", &status);
    EXPECT_EQ(status, 0);
}

// A first save writes the archive once, through Save As; neither it nor a later save leaves its
// temporary archive or a staging folder behind.
TEST_F(Project, SaveLeavesNoTemporaryArchiveAndNoStagingFolder)
{
    const wxString path = work->File("twice.tdp");
    wxTEST_DIALOG(SaveProject(), ExpectFileDialog(path));
    EXPECT_TRUE(scratch::Tree(temp->Path().ToStdString()).empty());
    const std::map<std::string, std::string> first = ZipContents(path);
    EXPECT_EQ(first.size(), 2u);

    MakeChanges();
    SaveProject(); // the path is known: no dialog
    EXPECT_TRUE(scratch::Tree(temp->Path().ToStdString()).empty());
    const std::map<std::string, std::string> saved = ZipContents(path);
    EXPECT_EQ(saved.size(), 3u);
    EXPECT_NE(saved, first);
    EXPECT_EQ(scratch::Tree(work->Path().ToStdString()), (Names{"twice.tdp"}));
}

TEST_F(Project, OpenLeavesNothingInTheTempFolder)
{
    const wxString path = work->File("opened.tdp");
    FrameTestAccess::projectPath(*frame) = path;
    MakeChanges();
    SaveProject();
    ASSERT_TRUE(scratch::Tree(temp->Path().ToStdString()).empty());
    Doc().AddPackage("after the save");
    OpenDiscardingChanges(path);
    EXPECT_TRUE(scratch::Tree(temp->Path().ToStdString()).empty());
    // What the staging folder held was read before it went.
    ASSERT_EQ(TestState(Doc()).packages.size(), 1u);
    EXPECT_EQ(TestState(Doc()).packages[0].name, "scratch");
    EXPECT_EQ(Doc().Settings().decimals, 5);
    EXPECT_TRUE(Doc().Picture().IsOk());
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), path);
}

// --- Round trip ---

struct PackageState {
    wxString name;
    int dataType, polygonType;
    wxColour group, marker;
    std::vector<wxRealPoint> screen, real;
};

TEST_F(Project, SaveThenOpenBringsTheWholeProjectBack)
{
    // A picture with distinct pixels, imported from a PNG file.
    wxImage picture(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) picture.SetRGB(x, y, x * 4, y * 5, (x * y) & 0xFF);
    const wxString picturePath = work->File("chart.png");
    ASSERT_TRUE(picture.SaveFile(picturePath, wxBITMAP_TYPE_PNG));
    Context().LoadPicture(picturePath);
    Doc().SetAngle(-15);
    canvas->ZoomIn();
    canvas->ZoomIn();

    GUIPanelTestAccess::gridMode(*canvas) = GridXAxes;
    GUIPanelTestAccess::decimals(*canvas) = 3;
    GUIPanelTestAccess::packageShown(*canvas) = ShowAll;
    GUIPanelTestAccess::xLog(*canvas) = false;
    GUIPanelTestAccess::yLog(*canvas) = true;
    TestState(Doc()).settings.calibScreen = {wxRealPoint(10.5, 40.25), wxRealPoint(60.125, 5)};
    TestState(Doc()).settings.calibReal = {wxRealPoint(-2, 1), wxRealPoint(8, 1000)};

    const std::vector<PackageState> packages = {
        {"Package-1", 1, 1, wxColour(12, 34, 56), wxColour(200, 100, 0), {{11, 12.5}, {20.0625, 30}, {55, 7.75}}, {}},
        {" leading blank\tand tab", 0, 0, wxColour(1, 2, 3), wxColour(250, 251, 252), {}, {}},
        {"Third", 0, 1, wxColour(0, 0, 0), wxColour(255, 255, 255), {{1, 1}}, {}},
    };
    for (const PackageState& p : packages) {
        DataPackage package;
        package.name = p.name;
        package.dataType = static_cast<DataType>(p.dataType);
        package.polygonType = static_cast<PolygonType>(p.polygonType);
        package.groupColour = p.group;
        package.markerColour = p.marker;
        package.screenPoints = p.screen;
        for (const wxRealPoint& s : p.screen) package.realPoints.push_back(Doc().ScreenToReal(s.x, s.y));
        TestState(Doc()).packages.push_back(package);
    }
    const std::vector<DataPackage> saved = TestState(Doc()).packages;
    const double angle = Doc().Settings().angle;
    ASSERT_EQ(angle, -15);

    const wxString path = work->File("whole.tdp");
    wxTEST_DIALOG(SaveProject(), ExpectFileDialog(path));

    NewProject();
    ASSERT_TRUE(TestState(Doc()).packages.empty());
    Open(path);

    EXPECT_EQ(FrameTestAccess::projectPath(*frame), path);
    // The picture as imported; the view settings; the zoom starts again at 1.
    ASSERT_TRUE(Doc().Picture().IsOk());
    ASSERT_EQ(Doc().Picture().GetWidth(), 64);
    ASSERT_EQ(Doc().Picture().GetHeight(), 48);
    EXPECT_EQ(0, memcmp(Doc().Picture().GetData(), picture.GetData(), 64 * 48 * 3));
    EXPECT_EQ(Doc().Settings().angle, angle);
    EXPECT_EQ(canvas->GetZoom(), 1.0);
    EXPECT_EQ(Doc().Settings().gridMode, 1);
    EXPECT_EQ(Doc().Settings().decimals, 3);
    EXPECT_EQ(Doc().Settings().packageShown, 1);
    EXPECT_FALSE(Doc().Settings().xLog);
    EXPECT_TRUE(Doc().Settings().yLog);
    // ...and the side panel shows them.
    EXPECT_EQ(frame->m_bitmapAngleSpin->GetValue(), -15);
    EXPECT_EQ(frame->m_showGridChoice->GetSelection(), 1);
    EXPECT_EQ(frame->m_decimalSpin->GetValue(), 3);
    EXPECT_EQ(frame->m_packageShownChoice->GetSelection(), 1);
    EXPECT_EQ(frame->m_xAxesScaleChoice->GetSelection(), 0);
    EXPECT_EQ(frame->m_yAxesScaleChoice->GetSelection(), 1);
    EXPECT_EQ(frame->m_gridDecimals, 3);

    ASSERT_EQ(TestState(Doc()).settings.calibScreen.size(), 2u);
    ASSERT_EQ(TestState(Doc()).settings.calibReal.size(), 2u);
    EXPECT_EQ(TestState(Doc()).settings.calibScreen[1], wxRealPoint(60.125, 5));
    EXPECT_EQ(TestState(Doc()).settings.calibReal[0], wxRealPoint(-2, 1));
    EXPECT_EQ(TestState(Doc()).settings.calibReal[1], wxRealPoint(8, 1000));
    EXPECT_EQ(FrameTestAccess::calibrationGrid(*frame)->GetCellValue(1, 3), "1000.000");

    ASSERT_EQ(TestState(Doc()).packages.size(), saved.size());
    ASSERT_EQ(frame->m_packageList->GetCount(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        const DataPackage& got = TestState(Doc()).packages[i];
        const DataPackage& want = saved[i];
        EXPECT_EQ(got.name, want.name) << i;
        EXPECT_EQ(frame->m_packageList->GetString(i), want.name) << i;
        EXPECT_EQ(got.dataType, want.dataType) << i;
        EXPECT_EQ(got.polygonType, want.polygonType) << i;
        EXPECT_EQ(got.groupColour, want.groupColour) << i;
        EXPECT_EQ(got.markerColour, want.markerColour) << i;
        ASSERT_EQ(got.screenPoints.size(), want.screenPoints.size()) << i;
        ASSERT_EQ(got.realPoints.size(), want.screenPoints.size()) << i;
        for (size_t k = 0; k < want.screenPoints.size(); ++k) {
            EXPECT_NEAR(got.screenPoints[k].x, want.screenPoints[k].x, 1e-9);
            EXPECT_NEAR(got.screenPoints[k].y, want.screenPoints[k].y, 1e-9);
            // Real points are not stored: they come back computed from the calibration.
            EXPECT_NEAR(got.realPoints[k].x, want.realPoints[k].x, 1e-6);
            EXPECT_NEAR(got.realPoints[k].y, want.realPoints[k].y, 1e-6);
        }
        EXPECT_EQ(got.selectedRows, std::vector<int>{static_cast<int>(want.screenPoints.size()) - 1}) << i;
    }
    EXPECT_EQ(TestState(Doc()).selectedPackage, 0);
    EXPECT_EQ(frame->m_packageList->GetSelection(), 0);
}

// --- Archives that are not ours ---

// calib.txt as the program writes it: angle 0, grid X-Axes, 3 decimals, all packages shown,
// linear X, logarithmic Y, then the two screen and the two real calibration points.
const char* const CalibEntry = "z.writestr('calib.txt', '0\\n1\\n3\\n1\\n0\\n1\\n"
                               "10.0000000000\\t200.0000000000\\n300.0000000000\\t20.0000000000\\n"
                               "0.0000000000\\t1.0000000000\\n100.0000000000\\t1000.0000000000')\n";
const char* const DataEntry = "z.writestr('data.txt', '1\\nFound\\n0\\n0\\nrgb(1, 2, 3)\\nrgb(4, 5, 6)\\n1\\n"
                              "50.0000000000\\t60.0000000000\\n')\n";

struct ForeignCase {
    const char* what;
    std::string body;         // python filling `z`; empty: the file is written from `bytes`
    std::string bytes;        // raw file content when body is empty
    bool truncate;            // the archive made from body, cut in half
    bool opens;               // unpacked completely: the project is replaced
    const char* messageStart; // the one message, or null
    const char* messageEnd;
    bool calibrationRead;
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.what;
}

class ForeignArchive : public Project, public testing::WithParamInterface<ForeignCase>
{ };

TEST_P(ForeignArchive, OpensOnlyWhenUnpackedCompletelyAndHarmsNothing)
{
    const ForeignCase& c = GetParam();
    if (!scratch::HavePython())
        GTEST_SKIP() << "python3 makes the archives as a standard zip tool";
    const std::string outside = work->File("outside").ToStdString();
    mkdir(outside.c_str(), 0700);
    const std::string path = work->File("foreign.tdp").ToStdString();
    if (!c.body.empty()) {
        ASSERT_TRUE(scratch::MakeZip(path, c.body, outside));
        if (c.truncate) {
            const std::string whole = scratch::ReadBytes(path);
            scratch::WriteBytes(path, whole.substr(0, whole.size() / 2));
        }
    } else {
        scratch::WriteBytes(path, c.bytes);
    }
    MakeChanges();

    const wxString current = work->File("current.tdp");
    FrameTestAccess::projectPath(*frame) = current;

    LogCapture log;
    OpenDiscardingChanges(path);

    // The staging folder is gone with whatever the archive gave up; nothing reached any other
    // place.
    EXPECT_TRUE(scratch::Tree(temp->Path().ToStdString()).empty());
    EXPECT_EQ(scratch::Tree(work->Path().ToStdString()), (Names{"foreign.tdp", "outside/"}));

    if (c.messageStart) {
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].rfind(c.messageStart, 0), 0u) << log.errors[0];
        const std::string end = c.messageEnd;
        EXPECT_EQ(log.errors[0].substr(log.errors[0].size() - std::min(end.size(), log.errors[0].size())), end)
            << log.errors[0];
    } else {
        EXPECT_TRUE(log.errors.empty()) << log.errors[0];
    }

    if (c.opens) {
        // The project is the reset one plus what could be read; the path is remembered.
        EXPECT_EQ(FrameTestAccess::projectPath(*frame), wxString(path));
        EXPECT_TRUE(TestState(Doc()).packages.empty());
        EXPECT_EQ(frame->m_packageList->GetCount(), 0u);
        EXPECT_FALSE(Doc().Picture().IsOk());
        EXPECT_EQ(Doc().Settings().decimals, c.calibrationRead ? 3 : 2);
        EXPECT_EQ(frame->m_decimalSpin->GetValue(), c.calibrationRead ? 3 : 2);
        EXPECT_EQ(TestState(Doc()).settings.calibScreen[0],
                  c.calibrationRead ? wxRealPoint(10, 200) : wxRealPoint(10, 10));
        EXPECT_FALSE(Doc().IsModified());
    } else {
        // A failed open: the current project, its controls and its path stay.
        EXPECT_EQ(FrameTestAccess::projectPath(*frame), current);
        ASSERT_EQ(TestState(Doc()).packages.size(), 1u);
        EXPECT_EQ(TestState(Doc()).packages[0].name, "scratch");
        EXPECT_EQ(frame->m_packageList->GetCount(), 1u);
        EXPECT_TRUE(Doc().Picture().IsOk());
        EXPECT_EQ(Doc().Settings().decimals, 5);
        EXPECT_EQ(frame->m_decimalSpin->GetValue(), 5);
        EXPECT_EQ(TestState(Doc()).settings.calibScreen[0], wxRealPoint(5, 6));
        EXPECT_TRUE(Doc().IsModified());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForeignArchive,
    testing::Values(
        // The known files count only at the top level: a picture and data in a folder are unpacked
        // but not read.
        ForeignCase{"folder_entry",
                    std::string(CalibEntry) + "z.writestr('pics/', '')\nz.writestr('pics/image.png', 'p')\n"
                                              "z.writestr('pics/data.txt', 'd')\n",
                    "", false, true, nullptr, nullptr, true},
        ForeignCase{"dotdot_name", std::string(CalibEntry) + "z.writestr('../escape.txt', 'x')\n" + DataEntry, "",
                    false, false, "Can not create file '../escape.txt' from '", "foreign.tdp'.", true},
        ForeignCase{"absolute_name", std::string(CalibEntry) + "z.writestr(outside + '/abs.txt', 'x')\n" + DataEntry,
                    "", false, false, "Can not create file '", "foreign.tdp'.", true},
        ForeignCase{"not_a_zip", "", "0\nplain text, no archive\n", false, false, "Can not open file '",
                    "foreign.tdp'.", false},
        ForeignCase{"empty_file", "", "", false, false, "Can not open file '", "foreign.tdp'.", false},
        ForeignCase{"truncated_zip", std::string(CalibEntry) + DataEntry, "", true, false, "Can not open file '",
                    "foreign.tdp'.", false}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.what); });

// --- Saves that cannot complete ---

TEST_F(Project, SaveThatCannotCompleteSaysSoAndKeepsTheOldProjectFile)
{
    const std::string old = "the old project's bytes";
    scratch::WriteBytes(work->File("plain").ToStdString(), "a regular file, not a folder");
    scratch::WriteBytes(work->File("kept.tdp").ToStdString(), old);
    ReadOnlyFolder readOnlyProjects(work->File("ro-projects").ToStdString(), "kept.tdp", old);
    ReadOnlyFolder readOnlyTemp(work->File("ro-temp").ToStdString(), "unused", "");
    if (!readOnlyProjects.Ok() || !readOnlyTemp.Ok())
        GTEST_SKIP() << "no way to make a folder read-only here";
    FullFolder fullTemp(work->File("full-temp").ToStdString());

    // A picture of noise, which no compression makes small: it cannot fit the full folder.
    wxImage noise(300, 300);
    std::srand(99);
    for (int i = 0; i < 300 * 300 * 3; ++i) noise.GetData()[i] = static_cast<unsigned char>(std::rand());

    struct Case {
        const char* what;
        wxString projectPath;
        wxString tmpdir;
        bool oldFile;
    } cases[] = {
        {"project folder is a regular file", work->File("plain/project.tdp"), temp->Path(), false},
        {"project folder is read-only", work->File("ro-projects/kept.tdp"), temp->Path(), true},
        {"temporary folder is read-only", work->File("kept.tdp"), work->File("ro-temp"), true},
        {"temporary folder is full", work->File("kept.tdp"), work->File("full-temp"), true},
    };
    for (const Case& c : cases) {
        if (c.tmpdir.Contains("full") && !fullTemp.Ok())
            continue; // only root can mount the small folder
        SetTmpdir(c.tmpdir);
        MakeChanges();
        GUIPanelTestAccess::image(*canvas) = noise;
        FrameTestAccess::projectPath(*frame) = c.projectPath;
        LogCapture log; // the library's own reports of the failed file
        ExpectMessage message;
        wxTEST_DIALOG(SaveProject(), message);
        EXPECT_EQ(message.message, "Unable to save project.") << c.what;
        EXPECT_EQ(message.caption, "Tolvek Digitizer") << c.what;
        EXPECT_TRUE(message.style & wxOK) << c.what;
        EXPECT_TRUE(message.style & wxCENTRE) << c.what;
        if (c.oldFile)
            EXPECT_EQ(scratch::ReadBytes(c.projectPath.ToStdString()), old) << c.what;
        else
            EXPECT_FALSE(wxFileExists(c.projectPath)) << c.what;
        EXPECT_EQ(FrameTestAccess::projectPath(*frame), c.projectPath) << c.what;
        // No half-made file anywhere: no stray copy beside the project, no staging folder.
        EXPECT_TRUE(InTemp("test", c.tmpdir).empty()) << c.what;
        EXPECT_TRUE(InTemp("tdp", c.tmpdir).empty()) << c.what;
    }
    SetTmpdir(temp->Path());
    EXPECT_EQ(scratch::Tree(work->Path().ToStdString()), (Names{"full-temp/", "kept.tdp", "plain", "ro-projects/",
                                                                "ro-projects/kept.tdp", "ro-temp/", "ro-temp/unused"}));
}

// Without a staging folder nothing could be read: the open says so and the current project stays.
TEST_F(Project, OpenWithoutAStagingFolderKeepsTheCurrentProject)
{
    const wxString path = work->File("good.tdp");
    FrameTestAccess::projectPath(*frame) = path;
    SaveProject();
    ReadOnlyFolder readOnlyTemp(work->File("ro-temp").ToStdString(), "unused", "");
    if (!readOnlyTemp.Ok())
        GTEST_SKIP() << "no way to make a folder read-only here";
    SetTmpdir(work->File("ro-temp"));
    FrameTestAccess::projectPath(*frame) = work->File("current.tdp");
    MakeChanges();

    ExpectMessage message;
    wxTEST_DIALOG(OpenProject(), wxExpectModal<wxMessageDialog>(wxNO), ExpectFileDialog(path), message);
    SetTmpdir(temp->Path());
    EXPECT_EQ(message.message, "Unable to open project.");
    EXPECT_EQ(message.caption, "Tolvek Digitizer");
    EXPECT_EQ(TestState(Doc()).packages.size(), 1u);
    EXPECT_EQ(Doc().Settings().decimals, 5);
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), work->File("current.tdp"));
}

// --- Closing ---

// The close question answered Yes: a failed save keeps the window (and the work) where the
// close may be refused; a cancelled Save As dialog and a good save close it.
TEST_F(Project, CloseAfterYesKeepsTheWindowOnlyWhenTheSaveFailed)
{
    scratch::WriteBytes(work->File("plain").ToStdString(), "a regular file, not a folder");
    struct Case {
        const char* what;
        wxString path; // empty: Save As is asked and cancelled
        bool force;
        bool closes;
    } cases[] = {
        {"failed save, close that can be refused", work->File("plain/p.tdp"), false, false},
        {"failed save, close that cannot be refused", work->File("plain/p.tdp"), true, true},
        {"Save As cancelled", wxString(), false, true},
        {"good save", work->File("closed.tdp"), false, true},
    };
    for (const Case& c : cases) {
        TolvekDigitizerFrame* window = new TolvekDigitizerFrame(nullptr);
        window->Show(true);
        Pump();
        bool destroyed = false;
        window->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == window)
                destroyed = true;
            e.Skip();
        });
        FrameTestAccess::projectPath(*window) = c.path;
        LogCapture log;
        if (c.path.empty()) {
            wxTEST_DIALOG(window->Close(c.force), wxExpectModal<wxMessageDialog>(wxYES),
                          ExpectFileDialog(work->File("never.tdp"), wxID_CANCEL));
        } else if (c.path.Contains("plain")) {
            wxTEST_DIALOG(window->Close(c.force), wxExpectModal<wxMessageDialog>(wxYES), ExpectMessage());
        } else {
            wxTEST_DIALOG(window->Close(c.force), wxExpectModal<wxMessageDialog>(wxYES));
        }
        Pump();
        EXPECT_EQ(destroyed, c.closes) << c.what;
        if (!destroyed) {
            EXPECT_TRUE(window->IsShown()) << c.what;
            window->Destroy();
            Pump();
        }
    }
    EXPECT_TRUE(wxFileExists(work->File("closed.tdp")));
    EXPECT_FALSE(wxFileExists(work->File("never.tdp")));
}

} // namespace
