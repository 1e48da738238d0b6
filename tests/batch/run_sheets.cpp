/*
 * Runs a program in a child process under conditions a test chooses, and hands back its exit
 * status and what it wrote. The child sets up its folder, streams and limit before it becomes the
 * program; the parent waits for it to end and only then reads the captured text. Capturing in
 * files rather than pipes means that long output cannot block the child while the parent waits.
 * The remaining helpers split and compare texts and make or list files.
 */
#include "tests/batch/run_sheets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace run_sheets {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final line feed adds no empty line, but an empty line inside stays: "a\n\nb\n" gives "a",
    // "" and "b".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string python3() {
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const RunSetup& setup) {
    const scenario::TempDir capture;
    const std::string out_path = capture.path() + "/out";
    const std::string err_path = capture.path() + "/err";
    const pid_t child = ::fork();
    if (child == 0) {
        // Comes before the opens, so that relative stdin and stdout paths are resolved in the
        // chosen folder. Statuses 120, 121 and 122 mark a failed chdir, open and exec.
        if (!setup.directory.empty() && ::chdir(setup.directory.c_str()) != 0) _exit(120);
        const int in =
            ::open(setup.stdin_path.empty() ? "/dev/null" : setup.stdin_path.c_str(), O_RDONLY);
        // A stdout_path file must already exist, as O_CREAT is not given; run.out then stays
        // empty.
        const int out = setup.stdout_path.empty()
                            ? ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                            : ::open(setup.stdout_path.c_str(), O_WRONLY | O_APPEND);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(121);
        if (setup.file_size_limit >= 0) {
            const auto limit = static_cast<rlim_t>(setup.file_size_limit);
            // Sets the soft and hard limits alike; they stay in force across exec.
            rlimit file_size{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &file_size);
        }
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        _exit(122);
    }
    ProgramRun run;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

ProgramRun sheets(const std::vector<std::string>& args, const RunSetup& setup) {
    return run_program(sheets_binary, args, setup);
}

std::string Folder::file(const std::string& name, const dumps::Bytes& bytes) const {
    scenario::write_file(path + "/" + name, bytes);
    return path + "/" + name;
}

std::vector<std::string> folder_entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::size_t> differing(const std::string& a, const std::string& b) {
    std::vector<std::size_t> at;
    // Stops at the shorter text, so a longer tail is not reported: "abcd" and "axc" give just 1.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

}  // namespace run_sheets
