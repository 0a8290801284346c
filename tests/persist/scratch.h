// Small helpers of the archive tests: a scratch folder, raw file bytes, the folder tree as a
// list, and archives made by python3's zipfile module (a standard zip tool, not our code).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scratch {

// A fresh folder, removed with everything in it when the test ends.
class Folder
{
public:
    Folder()
    {
        char pattern[] = "/tmp/tolvek-archive-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~Folder() { std::system(("chmod -R u+rwx '" + m_path + "' 2>/dev/null; rm -rf '" + m_path + "'").c_str()); }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

inline int Mode(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Every entry below root, relative to it, folders with a closing "/", links not followed.
inline void CollectTree(const std::string& root, const std::string& prefix, std::set<std::string>& into)
{
    DIR* dir = opendir((root + "/" + prefix).c_str());
    if (!dir)
        return;
    while (dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string relative = prefix + name;
        struct stat info;
        lstat((root + "/" + relative).c_str(), &info);
        if (S_ISDIR(info.st_mode)) {
            into.insert(relative + "/");
            CollectTree(root, relative + "/", into);
        } else {
            into.insert(relative);
        }
    }
    closedir(dir);
}

inline std::set<std::string> Tree(const std::string& root)
{
    std::set<std::string> tree;
    CollectTree(root, "", tree);
    return tree;
}

// Runs a shell command and returns its standard output; status receives the exit status.
inline std::string Run(const std::string& command, int* status = nullptr)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        const int rc = pclose(pipe);
        if (status)
            *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    } else if (status) {
        *status = -1;
    }
    return output;
}

inline bool HavePython()
{
    int status = 0;
    Run("python3 -c 'import zipfile' 2>/dev/null", &status);
    return status == 0;
}

// Writes the archive zipPath with python3's zipfile module. body is Python run with `z` (the
// open ZipFile), `zipfile` and `outside` (a folder that nothing may reach) in scope.
inline bool MakeZip(const std::string& zipPath, const std::string& body, const std::string& outside = "/nonexistent")
{
    const std::string script = zipPath + ".py";
    WriteBytes(script, "import sys, zipfile\n"
                       "outside = sys.argv[2]\n"
                       "z = zipfile.ZipFile(sys.argv[1], 'w')\n" +
                           body + "\nz.close()\n");
    int status = 0;
    Run("python3 '" + script + "' '" + zipPath + "' '" + outside + "'", &status);
    unlink(script.c_str());
    return status == 0;
}

} // namespace scratch
