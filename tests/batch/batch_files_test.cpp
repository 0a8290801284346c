// What tolvek-batch leaves on the disk: the files it must not replace, and its staging folders
// after a run ended by a signal or left by a killed one. The built program is started as a
// process of its own (TOLVEK_BATCH) with a temporary folder of the test's.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/image.h>
#include <wx/log.h>

#include "persist/project.h"
#include "persist/scratch.h"

extern char** environ;

namespace {

// tolvek-batch started with args in the folder cwd, TMPDIR set to tmp, no display, its output
// going to files in the folder out; the signals the test sends have their default action.
pid_t StartBatch(const std::vector<std::string>& args, const std::string& cwd, const std::string& tmp,
                 const std::string& out)
{
    std::vector<std::string> words = {TOLVEK_BATCH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"TMPDIR=" + tmp};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0 &&
            std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (out + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (out + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigemptyset(&none);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

struct Ended {
    int status = -1; // the exit status, -1 when a signal ended it
    int signal = 0;  // the signal that ended it
    std::string err;
};

Ended Wait(pid_t pid, const std::string& out)
{
    Ended ended;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status))
            ended.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            ended.signal = WTERMSIG(status);
    }
    ended.err = scratch::ReadBytes(out + "/stderr");
    return ended;
}

// The staging folders in tmp: "Temp" or "test" and digits.
std::set<std::string> StagingFolders(const std::string& tmp)
{
    std::set<std::string> found;
    if (DIR* dir = opendir(tmp.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if ((name.compare(0, 4, "Temp") == 0 || name.compare(0, 4, "test") == 0) && name.size() > 4 &&
                name.find_first_not_of("0123456789", 4) == std::string::npos)
                found.insert(name);
        }
        closedir(dir);
    }
    return found;
}

// A picture that takes a while to encode: width x height pixels of noise.
wxImage NoisePicture(int width, int height)
{
    wxImage image(width, height);
    unsigned char* p = image.GetData();
    unsigned state = 12345;
    for (size_t i = 0; i < size_t(width) * height * 3; ++i) {
        state = state * 1103515245u + 12345u;
        p[i] = static_cast<unsigned char>(state >> 24);
    }
    return image;
}

class BatchFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        mkdir(Tmp().c_str(), 0700);
        mkdir(Out().c_str(), 0700);
    }

    std::string Tmp() const { return m_dir / "tmp"; }
    std::string Out() const { return m_dir / "log"; }

    Ended Run(const std::vector<std::string>& args, const std::string& cwd)
    {
        return Wait(StartBatch(args, cwd, Tmp(), Out()), Out());
    }

    // A template with a small calibrated picture, and pictures of its size.
    void WriteTemplate(const std::string& path)
    {
        CalibrationSettings settings;
        settings.calibScreen = {wxRealPoint(5, 35), wxRealPoint(55, 5)};
        settings.calibReal = {{0, 0}, {10, 10}};
        std::vector<DataPackage> packages(1);
        packages[0].name = "curve";
        ASSERT_TRUE(WriteProjectArchive(path, Tmp(), packages, settings, Picture()));
    }
    static wxImage Picture() { return NoisePicture(60, 40); }

    scratch::Folder m_dir;
};

} // namespace

// The template in the output folder, reached as written, through "./", through a link to the
// folder or as a hard link, and a picture whose CSV would be itself: refused, with or without
// --overwrite, and nothing in the output folder changes.
TEST_F(BatchFilesTest, ApplyNeverReplacesTheTemplateOrAPicture)
{
    const std::string root = m_dir / "work";
    mkdir(root.c_str(), 0700);
    mkdir((root + "/o").c_str(), 0700);
    WriteTemplate(root + "/o/line-chart.tdp");
    ASSERT_TRUE(SavePicturePng(Picture(), root + "/line-chart.png"));
    ASSERT_TRUE(SavePicturePng(Picture(), root + "/o/scan.csv")); // a PNG, named as an output
    ASSERT_EQ(symlink("o", (root + "/link").c_str()), 0);
    mkdir((root + "/hard").c_str(), 0700);
    ASSERT_EQ(link((root + "/o/line-chart.tdp").c_str(), (root + "/hard/line-chart.tdp").c_str()), 0);

    struct Case {
        std::vector<std::string> args;
        const char* refused; // what the message names
    };
    const Case cases[] = {
        {{"apply", "o/line-chart.tdp", "line-chart.png", "-o", "o"}, "the template o/line-chart.tdp"},
        {{"apply", "o/line-chart.tdp", "line-chart.png", "-o", "./o/"}, "the template o/line-chart.tdp"},
        {{"apply", "link/line-chart.tdp", "line-chart.png", "-o", "o"}, "the template link/line-chart.tdp"},
        {{"apply", "o/line-chart.tdp", "line-chart.png", "-o", "link"}, "the template o/line-chart.tdp"},
        {{"apply", "o/line-chart.tdp", "line-chart.png", "-o", "hard"}, "the template o/line-chart.tdp"},
        {{"apply", "o/line-chart.tdp", "o/scan.csv", "-o", "o"}, "the picture o/scan.csv"},
    };
    const std::string tmplBytes = scratch::ReadBytes(root + "/o/line-chart.tdp");
    const std::string scanBytes = scratch::ReadBytes(root + "/o/scan.csv");
    const std::set<std::string> before = scratch::Tree(root);
    for (bool overwrite : {false, true}) {
        for (const Case& c : cases) {
            std::vector<std::string> args = c.args;
            if (overwrite)
                args.push_back("--overwrite");
            std::string shown;
            for (const std::string& a : args) shown += a + " ";
            SCOPED_TRACE(shown);
            const Ended run = Run(args, root);
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(run.err.find(std::string("would replace ") + c.refused), std::string::npos) << run.err;
            EXPECT_TRUE(scratch::ReadBytes(root + "/o/line-chart.tdp") == tmplBytes) << "the template was replaced";
            EXPECT_TRUE(scratch::ReadBytes(root + "/o/scan.csv") == scanBytes) << "the picture was replaced";
            EXPECT_EQ(scratch::Tree(root), before);
        }
    }
}

// Files of a picture's name in the output folder are kept, and the picture passed over, unless
// --overwrite is given; the exit status tells a run that passed pictures over from one that
// wrote everything and from one where a picture failed.
TEST_F(BatchFilesTest, ApplyKeepsExistingFilesUnlessTold)
{
    const std::string root = m_dir / "work";
    mkdir(root.c_str(), 0700);
    mkdir((root + "/out").c_str(), 0700);
    WriteTemplate(root + "/t.tdp");
    for (const char* name : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(SavePicturePng(Picture(), root + "/" + name));

    struct Case {
        bool overwrite;
        bool missingPicture;
        int status;
        std::vector<std::string> keptMessages;
    };
    const Case cases[] = {
        {false,
         false,
         3,
         {"a.png: passed over: out/a.tdp exists and was kept",
          "b.png: passed over: out/b.tdp and out/b.csv exist and were kept",
          "2 of 3 pictures passed over: their files exist (--overwrite replaces them)"}},
        {false, true, 1, {"a.png: passed over", "2 of 4 pictures passed over", "1 of 4 pictures failed"}},
        {true, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.overwrite ? "--overwrite" : "kept") +
                     (c.missingPicture ? ", a picture missing" : ""));
        for (const char* name : {"a.tdp", "b.tdp", "b.csv", "c.tdp", "c.csv", "a.csv"})
            unlink((root + "/out/" + name).c_str());
        scratch::WriteBytes(root + "/out/a.tdp", "mine");
        scratch::WriteBytes(root + "/out/b.tdp", "mine too");
        scratch::WriteBytes(root + "/out/b.csv", "and mine");
        std::vector<std::string> args = {"apply", "t.tdp", "a.png", "b.png", "c.png", "-o", "out"};
        if (c.missingPicture)
            args.push_back("d.png");
        if (c.overwrite)
            args.push_back("--overwrite");
        const Ended run = Run(args, root);
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const std::string& message : c.keptMessages)
            EXPECT_NE(run.err.find(message), std::string::npos) << message << "\n" << run.err;
        EXPECT_EQ(scratch::ReadBytes(root + "/out/a.tdp") == "mine", !c.overwrite);
        EXPECT_EQ(scratch::ReadBytes(root + "/out/b.csv") == "and mine", !c.overwrite);
        EXPECT_EQ(scratch::Exists(root + "/out/a.csv"), c.overwrite) << "a passed-over picture writes nothing";
        ProjectFiles project;
        wxLogNull quiet; // "mine" is no archive
        EXPECT_EQ(ReadProjectArchive(root + "/out/c.tdp", Tmp(), project), ProjectRead::Read);
        EXPECT_EQ(ReadProjectArchive(root + "/out/a.tdp", Tmp(), project) == ProjectRead::Read, c.overwrite);
        EXPECT_TRUE(scratch::Exists(root + "/out/c.csv"));
    }
}

// What goes wrong inside a project is told of the project the user named, never of the staging
// folder it was unpacked into.
TEST_F(BatchFilesTest, MessagesNameTheProjectNotItsStagingFolder)
{
    if (!scratch::HavePython())
        GTEST_SKIP() << "python3's zipfile makes the archives";
    const std::string root = m_dir / "work";
    mkdir(root.c_str(), 0700);
    ASSERT_TRUE(SavePicturePng(Picture(), root + "/p.png"));
    struct Case {
        const char* project;
        const char* body;
        const char* told;
    } cases[] = {
        {"junk.tdp", "z.writestr('calib.txt', '2\\n')\nz.writestr('image.png', 'no picture')",
         "\"image.png\" in \"junk.tdp\""},
        {"evil.tdp", "z.writestr('calib.txt', '2\\n')\nz.writestr('../x.txt', 'x')", "'../x.txt' from 'evil.tdp'"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(scratch::MakeZip(root + "/" + c.project, c.body));
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"export", c.project},
              std::vector<std::string>{"apply", c.project, "p.png", "-o", "out"}}) {
            SCOPED_TRACE(args[0] + " " + c.project);
            const Ended run = Run(args, root);
            EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find(Tmp()), std::string::npos) << run.err;
        }
    }
}

TEST_F(BatchFilesTest, ANumberOutOfRangeIsNamedWithItsRange)
{
    const Ended run = Run({"apply", "t.tdp", "a.png", "-o", "out", "-j", "1000000"}, m_dir.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("-j takes a number of pictures at a time, from 1 to 4096"), std::string::npos) << run.err;
}

// A run ended by a signal while it writes large projects leaves no staging folder, and ends as
// that signal ends a program.
TEST_F(BatchFilesTest, ARunEndedByASignalRemovesItsStagingFolders)
{
    const std::string root = m_dir / "work";
    mkdir(root.c_str(), 0700);
    {
        // A template without a picture takes pictures of any size.
        CalibrationSettings settings;
        settings.calibScreen = {wxRealPoint(5, 35), wxRealPoint(55, 5)};
        settings.calibReal = {{0, 0}, {10, 10}};
        ASSERT_TRUE(WriteProjectArchive(root + "/t.tdp", Tmp(), {}, settings, wxImage()));
    }
    ASSERT_TRUE(SavePicturePng(NoisePicture(3000, 2000), root + "/p0.png"));
    std::vector<std::string> args = {"apply", "t.tdp", "-o", "out", "-j", "2"};
    for (int i = 0; i < 8; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        if (i > 0) {
            ASSERT_EQ(link((root + "/p0.png").c_str(), (root + "/" + name).c_str()), 0);
        }
        args.push_back(name);
    }
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        ASSERT_TRUE(StagingFolders(Tmp()).empty());
        const pid_t pid = StartBatch(args, root, Tmp(), Out());
        ASSERT_GT(pid, 0);
        // The signal comes once the run has a write staging folder: it is writing a project.
        bool writing = false;
        int status = 0;
        while (!writing && waitpid(pid, &status, WNOHANG) == 0) {
            for (const std::string& folder : StagingFolders(Tmp()))
                writing = writing || folder.compare(0, 4, "test") == 0;
            if (!writing)
                usleep(200);
        }
        ASSERT_TRUE(writing) << "the run ended before it wrote a project";
        kill(pid, sig);
        const Ended run = Wait(pid, Out());
        EXPECT_EQ(run.signal, sig) << run.err;
        EXPECT_TRUE(StagingFolders(Tmp()).empty()) << *StagingFolders(Tmp()).begin();
        system(("rm -rf '" + root + "/out'").c_str());
    }
}

// A staging folder a killed run left more than ten minutes ago is removed when a run starts;
// a newer one, which a running program may be using, stays.
TEST_F(BatchFilesTest, ARunStartsByRemovingOldLeftovers)
{
    struct Case {
        const char* folder;
        int ageSeconds;
        bool removed;
    };
    const Case cases[] = {{"Temp4711", 11 * 60, true}, {"test815000", 11 * 60, true}, {"Temp42", 60, false}};
    for (const Case& c : cases) {
        const std::string folder = Tmp() + "/" + c.folder;
        mkdir(folder.c_str(), 0700);
        scratch::WriteBytes(folder + "/calib.txt", "1\n");
        const timeval then[2] = {{time(nullptr) - c.ageSeconds, 0}, {time(nullptr) - c.ageSeconds, 0}};
        ASSERT_EQ(utimes(folder.c_str(), then), 0);
    }
    const Ended run = Run({"export", "none.tdp"}, m_dir.Path());
    EXPECT_EQ(run.status, 1) << run.err;
    for (const Case& c : cases) {
        EXPECT_EQ(scratch::Exists(Tmp() + "/" + c.folder), !c.removed) << c.folder;
    }
}
