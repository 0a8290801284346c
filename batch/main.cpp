// tolvek-batch: Tolvek Digitizer's work from a shell, without a display. See batch/tolvek-batch.1.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "batch/batchrun.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "persist/project.h"
#include "persist/staging.h"
#include "persist/textformats.h"

namespace {

const char kUsage[] = "Usage:\n"
                      "  tolvek-batch export PROJECT.tdp [--format tab|csv|wide] [--decimals N]\n"
                      "                      [--x-package N | --x-range FROM:TO:STEP] [-o FILE]\n"
                      "  tolvek-batch apply TEMPLATE.tdp PICTURE... -o DIR [-j N] [--scale] [--overwrite]\n"
                      "  tolvek-batch --help\n"
                      "\n"
                      "export   writes the project's data as Export Data does: the tab form (at the project's\n"
                      "         Decimal setting, or --decimals N), CSV (package,x,y) or the wide CSV (one X\n"
                      "         column, one column per package). The wide form takes its X values from package\n"
                      "         N (counted from 1; the first by default) or from FROM to TO in steps of STEP.\n"
                      "         Without -o the data goes to standard output.\n"
                      "apply    gives every PICTURE the calibration, settings and (empty) packages of the\n"
                      "         template and writes DIR/NAME.tdp and DIR/NAME.csv for each. A picture of another\n"
                      "         size than the template's is refused unless --scale is given, which scales the\n"
                      "         calibration to it. -j N pictures at a time (default: the number of cores).\n"
                      "         A picture whose NAME.tdp or NAME.csv exists is passed over and its files kept,\n"
                      "         unless --overwrite is given. No output ever replaces the template or a picture.\n"
                      "\n"
                      "Exit status: 0 when everything went through, 1 when a project or a picture failed (each\n"
                      "failure is listed on standard error), 2 for a wrong command line, 3 when nothing failed\n"
                      "but pictures were passed over because their files exist (each is listed).\n";

// text (UTF-8, or any bytes) as a terminal may show it: every control character but the tab
// (C0, DEL, and C1 as UTF-8 has it) written as "\u" and four hex digits, as the exports write
// them in names, so that a path, a name or an argument holding ESC cannot move the cursor,
// recolour or retitle the terminal the messages go to.
std::string Shown(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned code = static_cast<unsigned char>(text[i]);
        const bool c1 = code == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        if (c1)
            code = static_cast<unsigned char>(text[++i]);
        if (c1 || (code < 0x20 && code != '\t') || code == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", code);
            shown += escape;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

std::string Shown(const wxString& text)
{
    return Shown(text.utf8_string());
}

// File names are any bytes to the system. Those that are not UTF-8 become private characters
// and turn back into the same bytes when the file is opened: wxConvFileName is set to this
// converter at start, so that every file the library opens gets the name's own bytes.
wxMBConvUTF8 g_fileNameBytes(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);

wxString FileArgument(const std::string& argument)
{
    return wxString(argument.c_str(), g_fileNameBytes);
}

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "tolvek-batch: %s\n\n%s", Shown(problem).c_str(), kUsage);
    return 2;
}

// The project being read on the main thread, which its staging files are told of.
wxString g_project;

// The library's messages come as "tolvek-batch: message" lines on standard error.
class StderrLog : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level > wxLOG_Warning)
            return;
        const wxString told =
            g_project.empty() ? message : NameStagingPaths(message, wxFileName::GetTempDir(), g_project);
        std::fprintf(stderr, "tolvek-batch: %s\n", Shown(told).c_str());
    }
};

// Both limits are allowed values. On failure value keeps what the caller put there.
bool ReadInt(const std::string& text, int low, int high, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12x" leaves end at the x and is
    // refused. Empty text would pass that test as 0, hence its own check. A number too big for
    // long comes back as LONG_MAX or LONG_MIN, which the limits used here exclude.
    if (text.empty() || *end != '\0' || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

// "0:10:0.5" gives from 0, to 10 and step 0.5; "0:10" has two fields and is refused. columns is
// changed only once all three numbers have been read.
bool ReadRange(const std::string& text, WideColumns& columns)
{
    const wxString value = wxString::FromUTF8(text);
    // The '\0' turns off wxSplit's escape character, which is a backslash by default.
    const wxArrayString fields = wxSplit(value, ':', '\0');
    if (fields.size() != 3)
        return false;
    double numbers[3];
    // ToCDouble expects a decimal point whatever the user's locale, and fails on an empty field.
    for (int i = 0; i < 3; ++i)
        if (!fields[i].ToCDouble(&numbers[i]))
            return false;
    // -1 stands for "no package": the X values come from the three numbers instead.
    columns.xPackage = -1;
    columns.from = numbers[0];
    columns.to = numbers[1];
    columns.step = numbers[2];
    return true;
}

int Export(const std::vector<std::string>& args)
{
    wxString project, output;
    ExportChoice choice;
    int decimals = -1;
    WideColumns& columns = choice.columns;
    int xPackage = 1;
    bool range = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--format" && hasValue) {
            const std::string f = args[++i];
            if (f == "tab")
                choice.format = ExportFormat::Tab;
            else if (f == "csv")
                choice.format = ExportFormat::Csv;
            else if (f == "wide")
                choice.format = ExportFormat::Wide;
            else
                return Usage("unknown format \"" + f + "\" (tab, csv or wide)");
        } else if (a == "--decimals" && hasValue) {
            if (!ReadInt(args[++i], 0, 10, decimals))
                return Usage("--decimals takes a number from 0 to 10");
        } else if (a == "--x-package" && hasValue) {
            if (!ReadInt(args[++i], 1, 1 << 30, xPackage))
                return Usage("--x-package takes a package number counted from 1");
        } else if (a == "--x-range" && hasValue) {
            if (!ReadRange(args[++i], columns))
                return Usage("--x-range takes FROM:TO:STEP");
            range = true;
        } else if (a == "-o" && hasValue) {
            output = FileArgument(args[++i]);
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown or incomplete option \"" + a + "\"");
        } else if (project.empty()) {
            project = FileArgument(a);
        } else {
            return Usage("export takes one project");
        }
    }
    if (project.empty())
        return Usage("export needs a project");
    if (!range)
        columns.xPackage = xPackage - 1;

    std::vector<DataPackage> packages;
    CalibrationSettings settings;
    wxString error;
    g_project = project;
    const bool read = ReadProjectForExport(project, packages, settings, &error);
    g_project.clear();
    if (!read) {
        std::fprintf(stderr, "tolvek-batch: %s: %s\n", Shown(project).c_str(), Shown(error).c_str());
        return 1;
    }
    if (decimals >= 0)
        settings.decimals = decimals;
    if (!output.empty()) {
        // The file dialog's way: the file is replaced whole, or left as it was.
        return WriteExport(output, packages, settings, choice) ? 0 : 1;
    }
    const bool written = StreamExport(
        packages, settings, choice,
        [](const char* data, size_t size) { return std::fwrite(data, 1, size, stdout) == size; }, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "tolvek-batch: %s\n", Shown(error).c_str());
        return 1;
    }
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

int Apply(const std::vector<std::string>& args)
{
    wxString templatePath;
    std::vector<wxString> pictures;
    ApplyOptions options;
    options.jobs = static_cast<int>(parallel::Cores());
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "-o" && hasValue) {
            options.outDir = FileArgument(args[++i]);
        } else if (a == "-j" && hasValue) {
            if (!ReadInt(args[++i], 1, 4096, options.jobs))
                return Usage("-j takes a number of pictures at a time, from 1 to 4096");
        } else if (a == "--scale") {
            options.scale = true;
        } else if (a == "--overwrite") {
            options.overwrite = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown or incomplete option \"" + a + "\"");
        } else if (templatePath.empty()) {
            templatePath = FileArgument(a);
        } else {
            pictures.push_back(FileArgument(a));
        }
    }
    if (templatePath.empty() || pictures.empty())
        return Usage("apply needs a template project and at least one picture");
    if (options.outDir.empty())
        return Usage("apply needs an output folder (-o DIR)");
    if (!wxDirExists(options.outDir) && !wxFileName::Mkdir(options.outDir, 0777, wxPATH_MKDIR_FULL)) {
        std::fprintf(stderr, "tolvek-batch: cannot make the folder %s\n", Shown(options.outDir).c_str());
        return 1;
    }
    options.tempDir = wxFileName::GetTempDir();
    options.templatePath = templatePath;

    ProjectFiles templateFiles;
    g_project = templatePath;
    const ProjectRead read = ReadProjectArchive(templatePath, options.tempDir, templateFiles);
    g_project.clear();
    if (read != ProjectRead::Read) {
        std::fprintf(stderr, "tolvek-batch: %s: cannot read the template project\n", Shown(templatePath).c_str());
        return 1;
    }
    // A template read in part would give every picture a calibration it does not have.
    if (!templateFiles.refused.empty()) {
        std::fprintf(stderr, "tolvek-batch: %s: cannot use the template project: %s\n", Shown(templatePath).c_str(),
                     Shown(RefusedEntriesText(templateFiles.refused)).c_str());
        return 1;
    }
    const BatchTemplate tmpl = MakeBatchTemplate(templateFiles);
    templateFiles = ProjectFiles();

    // A progress line only for a person watching: not in a log file or a pipe.
    const bool terminal = isatty(STDERR_FILENO);
    const std::vector<PictureOutcome> outcomes =
        ApplyTemplate(tmpl, pictures, options, [terminal](size_t done, size_t total) {
            if (terminal)
                std::fprintf(stderr, "\rtolvek-batch: %zu of %zu pictures", done, total);
        });
    if (terminal)
        std::fputc('\n', stderr);

    size_t failed = 0, kept = 0;
    for (const PictureOutcome& outcome : outcomes) {
        if (outcome.result == PictureOutcome::Failed) {
            ++failed;
            std::fprintf(stderr, "tolvek-batch: %s: %s\n", Shown(outcome.picture).c_str(),
                         Shown(outcome.message).c_str());
        } else if (outcome.result == PictureOutcome::Kept) {
            ++kept;
            wxString files;
            for (const wxString& file : outcome.kept) files += (files.empty() ? "" : " and ") + file;
            std::fprintf(stderr, "tolvek-batch: %s: passed over: %s %s kept\n", Shown(outcome.picture).c_str(),
                         Shown(files).c_str(), outcome.kept.size() == 1 ? "exists and was" : "exist and were");
        }
    }
    if (kept > 0)
        std::fprintf(stderr,
                     "tolvek-batch: %zu of %zu pictures passed over: their files exist (--overwrite replaces them)\n",
                     kept, outcomes.size());
    if (failed > 0)
        std::fprintf(stderr, "tolvek-batch: %zu of %zu pictures failed\n", failed, outcomes.size());
    return failed > 0 ? 1 : kept > 0 ? 3 : 0;
}

// A run ended from outside (Ctrl+C, kill, a closed terminal) removes its staging folders, which
// hold a whole picture each, before it ends as the signal ends it. The signals are blocked in
// every thread and taken by one thread of their own with sigwait, so the removal runs as
// ordinary code, not in a signal handler. A signal the run was started with ignored (a
// background job of a shell) stays ignored. Called first, before any other thread exists.
void RemoveStagingOnEndingSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction current;
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&signals, sig);
    }
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int sig = 0;
        while (sigwait(&signals, &sig) != 0) { }
        RemoveOwnStagingFolders();
        // The signal's own ending, so that the shell sees what ended the run.
        std::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(sig);
        _exit(128 + sig);
    }).detach();
    // An exception nothing catches ends the run through std::terminate: the folders go first.
    std::set_terminate([] {
        RemoveOwnStagingFolders();
        std::abort();
    });
}

} // namespace

int main(int argc, char** argv)
{
    RemoveStagingOnEndingSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage("no command given");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // The library without a display: strings, files, the image handlers.
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        std::fputs("tolvek-batch: the wxWidgets library could not start\n", stderr);
        return 1;
    }
    wxConvFileName = &g_fileNameBytes;
    wxInitAllImageHandlers();
    delete wxLog::SetActiveTarget(new StderrLog);
    // What killed runs left, by the window's rule (ten minutes old, nothing but a project's files).
    RemoveStagingLeftovers(wxFileName::GetTempDir());

    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "export")
        return Export(args);
    if (command == "apply")
        return Apply(args);
    return Usage("unknown command \"" + command + "\"");
}
