// Saves that meet a fault: the program killed while it writes, a full disk under the project.
// In each the existing project file keeps a whole project, and nothing is left beside it.
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <wx/file.h>

#include "guitest.h"
#include "persist/zip.h"
#include "persist/scratch.h"

namespace {

using Names = std::set<std::string>;

int FileMenuId(wxFrame* frame, const char* label)
{
    return frame->GetMenuBar()->FindMenuItem("&File", label);
}

// A picture of noise, which no compression makes small, so that a save takes a while.
wxImage Noise(int side, unsigned seed)
{
    wxImage noise(side, side);
    std::srand(seed);
    unsigned char* data = noise.GetData();
    for (int i = 0; i < side * side * 3; ++i) data[i] = static_cast<unsigned char>(std::rand());
    return noise;
}

// The project the killed program saves: its picture and two packages.
void MakeProject(TolvekDigitizerFrame* frame, const wxString& picture)
{
    frame->GetContext().LoadPicture(picture);
    frame->GetDocument().AddPackage("first");
    frame->GetDocument().AddPackage("second");
    TestState(frame->GetDocument()).packages[1].screenPoints = {wxRealPoint(1, 2), wxRealPoint(3, 4)};
    TestState(frame->GetDocument()).packages[1].realPoints = TestState(frame->GetDocument()).packages[1].screenPoints;
    frame->m_packageList->Append("first");
    frame->m_packageList->Append("second");
}

// True when path holds a whole project archive as MakeProject saves it: every entry unpacks with
// its size and checksum, and the data file lists both packages.
::testing::AssertionResult IsWholeProject(const wxString& path, int side)
{
    TempDir unpacked;
    LogCapture log;
    if (!ExtractZipFiles(path, unpacked.Path()))
        return ::testing::AssertionFailure()
               << "the archive does not unpack: " << (log.errors.empty() ? "" : log.errors[0]);
    if (scratch::Tree(unpacked.Path().ToStdString()) != Names{"calib.txt", "data.txt", "image.png"})
        return ::testing::AssertionFailure() << "entries missing";
    const std::string data = scratch::ReadBytes(unpacked.File("data.txt").ToStdString());
    if (data.rfind("2\nfirst\n", 0) != 0 || data.find("second") == std::string::npos)
        return ::testing::AssertionFailure() << "data.txt is not the project's: " << data.substr(0, 40);
    wxImage picture;
    if (!picture.LoadFile(unpacked.File("image.png"), wxBITMAP_TYPE_PNG) || picture.GetWidth() != side)
        return ::testing::AssertionFailure() << "the picture is not whole";
    return ::testing::AssertionSuccess();
}

long ReadCount(const std::string& path)
{
    return std::atol(scratch::ReadBytes(path).c_str());
}

// Not a test of its own: the program that TheProjectFileSurvivesAKillAtAnyMoment starts and kills.
// It saves its project over and over, counting each finished save in TOLVEK_SAVE_COUNT.
TEST_F(FrameTest, SaveFaultsChildSavesUntilKilled)
{
    const char* project = std::getenv("TOLVEK_SAVE_PROJECT");
    const char* picture = std::getenv("TOLVEK_SAVE_PICTURE");
    const char* count = std::getenv("TOLVEK_SAVE_COUNT");
    if (!project || !picture || !count)
        GTEST_SKIP() << "runs only as the child of the kill test";
    MakeProject(frame, picture);
    FrameTestAccess::projectPath(*frame) = project;
    for (long saves = 1; saves < 100000; ++saves) {
        SendMenu(frame, FileMenuId(frame, "Save Project"));
        const std::string next = std::string(count) + ".new";
        scratch::WriteBytes(next, std::to_string(saves));
        rename(next.c_str(), count);
    }
}

class SaveFaults : public testing::Test
{
protected:
    // Starts this test program again, running only the child above, with its temporary folder
    // in temp (so that its staging folders never sit beside the project).
    pid_t StartChild(const std::string& project, const std::string& picture, const std::string& count,
                     const std::string& tmpdir)
    {
        unlink(count.c_str());
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("TOLVEK_SAVE_PROJECT", project.c_str(), 1);
            setenv("TOLVEK_SAVE_PICTURE", picture.c_str(), 1);
            setenv("TOLVEK_SAVE_COUNT", count.c_str(), 1);
            setenv("TMPDIR", tmpdir.c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl("/proc/self/exe", "tolvek-gui-tests", "--gtest_filter=FrameTest.SaveFaultsChildSavesUntilKilled",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    // Waits until the child has finished at least saves saves; false when it died or took too long.
    static bool WaitForSaves(pid_t child, const std::string& count, long saves)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadCount(count) >= saves)
                return true;
            int status;
            if (waitpid(child, &status, WNOHANG) == child)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    static void Kill(pid_t child)
    {
        kill(child, SIGKILL);
        int status;
        waitpid(child, &status, 0);
    }
};

// The program killed (kill -9) at moments spread over a whole save, again and again: the
// project file always holds a whole project, and nothing is left beside it.
TEST_F(SaveFaults, TheProjectFileSurvivesAKillAtAnyMoment)
{
    constexpr int side = 1200;
    TempDir projects, temp, helper;
    const std::string project = projects.File("killed.tdp").ToStdString();
    const std::string picture = helper.File("noise.png").ToStdString();
    const std::string count = helper.File("saves").ToStdString();
    ASSERT_TRUE(Noise(side, 7).SaveFile(picture, wxBITMAP_TYPE_PNG));

    // How long one save takes here.
    pid_t child = StartChild(project, picture, count, temp.Path().ToStdString());
    ASSERT_TRUE(WaitForSaves(child, count, 1)) << "the child never saved";
    const auto first = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForSaves(child, count, 3));
    const auto perSave = (std::chrono::steady_clock::now() - first) / 2;
    Kill(child);
    ASSERT_TRUE(IsWholeProject(project, side));

    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        child = StartChild(project, picture, count, temp.Path().ToStdString());
        ASSERT_TRUE(WaitForSaves(child, count, 1)) << "round " << round;
        if (round % 3 == 2) {
            // The worst moment: as soon as anything new shows beside the project file (a
            // half-written copy), or else when the next save has ended.
            while (ReadCount(count) < 2 && scratch::Tree(projects.Path().ToStdString()) == Names{"killed.tdp"})
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        } else {
            // From just after a save has ended to just after the next one ends.
            std::this_thread::sleep_for(perSave * (round + 1) / rounds);
        }
        Kill(child);
        EXPECT_TRUE(IsWholeProject(project, side)) << "killed " << round + 1 << "/" << rounds << " into a save";
        EXPECT_EQ(scratch::Tree(projects.Path().ToStdString()), Names{"killed.tdp"})
            << "killed " << round + 1 << "/" << rounds << " into a save";
    }
}

// A small tmpfs as the project's folder (root only): the new archive does not fit beside the old
// one. The user is told, the old file keeps its bytes, and no part of the new one stays.
TEST_F(FrameTest, SaveOntoAFullDiskKeepsTheOldProjectFile)
{
    TempDir work;
    const std::string folder = work.File("full").ToStdString();
    mkdir(folder.c_str(), 0700);
    if (geteuid() != 0 || mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        GTEST_SKIP() << "only root can mount the small project folder";
    const std::string project = folder + "/project.tdp";
    const std::string old = "the old project's bytes";
    scratch::WriteBytes(project, old);

    GUIPanelTestAccess::image(*canvas) = Noise(400, 3); // about 480 kB as PNG
    Doc().AddPackage("lost");
    FrameTestAccess::projectPath(*frame) = project;
    {
        LogCapture log;
        wxTEST_DIALOG(SendMenu(frame, FileMenuId(frame, "Save Project")),
                      wxExpectModal<wxMessageDialog>(wxOK).Describe("Unable to save project."));
    }
    EXPECT_EQ(scratch::ReadBytes(project), old);
    EXPECT_EQ(scratch::Tree(folder), Names{"project.tdp"});

    // With room again the same save succeeds.
    canvas->ResetView();
    Doc().Reset();
    Doc().AddPackage("kept");
    SendMenu(frame, FileMenuId(frame, "Save Project"));
    EXPECT_NE(scratch::ReadBytes(project), old);
    EXPECT_EQ(scratch::Tree(folder), Names{"project.tdp"});
    umount2(folder.c_str(), MNT_DETACH);
}

} // namespace
