// The check every file the user gives the program passes before anything reads it.
#include <gtest/gtest.h>

#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "persist/inputfile.h"
#include "persist/project.h"
#include "persist/scratch.h"
#include "testfiles.h"

namespace {

// Runs check as a user who may not read what only its owner may (root reads everything).
template <typename Check> InputFileKind AsAnotherUser(Check check)
{
    if (geteuid() != 0)
        return check();
    EXPECT_EQ(seteuid(65534), 0);
    const InputFileKind kind = check();
    EXPECT_EQ(seteuid(0), 0);
    return kind;
}

TEST(InputFile, SaysWhatIsAtAPathThatIsNoReadableRegularFile)
{
    scratch::Folder dir;
    scratch::WriteBytes(dir / "chart.png", "not looked at");
    scratch::WriteBytes(dir / "secret.png", "x");
    chmod((dir / "secret.png").c_str(), 0);
    mkdir((dir / "folder.png").c_str(), 0700);
    symlink((dir / "folder.png").c_str(), (dir / "link.png").c_str());
    FifoWatch pipe(dir / "pipe.png");
    ASSERT_TRUE(pipe.Made());
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "socket.png";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        InputFileKind kind;
        const char* problem;
    };
    for (const Case& c : {Case{dir / "chart.png", InputFileKind::Regular, ""},
                          Case{dir / "missing.png", InputFileKind::Missing, "does not exist"},
                          Case{dir / "chart.png/below", InputFileKind::Missing, "does not exist"},
                          Case{"", InputFileKind::Missing, "does not exist"},
                          Case{dir / "folder.png", InputFileKind::Folder, "is a folder"},
                          Case{dir / "link.png", InputFileKind::Folder, "is a folder"},
                          Case{dir / "pipe.png", InputFileKind::Fifo, "is a named pipe (FIFO)"},
                          Case{"/dev/zero", InputFileKind::Device, "is a device"},
                          Case{"/dev/null", InputFileKind::Device, "is a device"},
                          Case{socketPath, InputFileKind::Socket, "is a socket"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(InspectInputFile(c.path), c.kind);
        EXPECT_EQ(InputFileProblem(wxString(c.path)), c.problem);
    }
    EXPECT_EQ(AsAnotherUser([&] { return InspectInputFile(dir / "secret.png"); }), InputFileKind::Unreadable);
    EXPECT_EQ(InputFileProblem(InputFileKind::Unreadable), "cannot be read");
    close(sock);

    EXPECT_EQ(CheckInputFile(dir / "chart.png"), "");
    EXPECT_EQ(CheckInputFile(dir / "missing.png"), "The file '" + dir / "missing.png" + "' does not exist.");
    EXPECT_EQ(CheckInputFile("/dev/zero"), "'/dev/zero' is a device: only a regular file can be opened.");
    EXPECT_EQ(pipe.Readers(), 0);
}

// The picture loader and the project reader, which the window and tolvek-batch share, refuse a
// pipe or a device unopened: a pipe would keep them waiting for a writer, a device never ends.
TEST(InputFile, PicturesAndProjectsAreNeverReadFromAPipeOrADevice)
{
    scratch::Folder dir;
    FifoWatch pipe(dir / "pipe.tdp");
    ASSERT_TRUE(pipe.Made());
    mkdir((dir / "folder.tdp").c_str(), 0700);
    for (const std::string& path : {dir / "pipe.tdp", std::string("/dev/zero"), dir / "folder.tdp"}) {
        SCOPED_TRACE(path);
        const wxString problem = InputFileProblem(wxString(path));
        {
            LogCapture log;
            wxImage picture;
            EXPECT_FALSE(LoadPictureFile(path, picture));
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0],
                      "'" + path + "' " + problem.ToStdString() + ": only a regular file can be opened.");
        }
        {
            LogCapture log;
            ProjectFiles files;
            EXPECT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Damaged);
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_NE(log.errors[0].find(problem.ToStdString()), std::string::npos) << log.errors[0];
        }
    }
    EXPECT_EQ(pipe.Readers(), 0);
}

// (That a name which is not UTF-8 opens as its bytes is the window's test: the library knows its
// file name encoding once its display has started.)
TEST(InputFile, AFileNameThatCannotBeReadIsShownEscaped)
{
    wxString name;
    EXPECT_FALSE(FileNameFromBytes("/tmp/caf\xE9.png", name, wxConvUTF8));
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(FileNameFromBytes("", name, wxConvUTF8));
    EXPECT_EQ(EscapedBytes("caf\xE9\\ \x01.png"), "caf\\xE9\\x5C \\x01.png");
}

} // namespace
