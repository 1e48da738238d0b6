// Running the built vellumtone-sheets, or another program, in a test: its
// standard output, error and exit status, with the working folder, standard
// input and output and file size limit of the test's choice.
#pragma once

#include <string>
#include <vector>

#include "tests/support/dumps.h"
#include "tests/support/scenario.h"

namespace run_sheets {

inline const std::string sheets_binary = VELLUMTONE_BINARY_DIR "/vellumtone-sheets";

// The python3 that reads the programs' output back: Debian's, which make
// test installs, where it is there; else the first on PATH. A version
// manager's shim that may come first on PATH takes several times as long to
// start as the interpreter itself.
std::string python3();

struct ProgramRun {
    int status = -1;  // exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

struct RunSetup {
    std::string directory = {};    // working directory, if not empty
    std::string stdin_path = {};   // standard input from this file, if not empty (else /dev/null)
    std::string stdout_path = {};  // standard output appended to this file, if not empty
    long file_size_limit = -1;     // bytes a file may grow to (ulimit -f); -1: none
};

// Runs `program` (found on PATH when it has no slash) with `args`, its
// standard output and error collected in files.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const RunSetup& setup = {});

// Runs vellumtone-sheets with `args`.
ProgramRun sheets(const std::vector<std::string>& args, const RunSetup& setup = {});

std::string read_file(const std::string& path);
// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);
// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> folder_entries(const std::string& path);
// The offsets at which two texts of the same length differ.
std::vector<std::size_t> differing(const std::string& a, const std::string& b);

// A temporary folder with dump files in it.
struct Folder {
    scenario::TempDir dir;
    std::string path = dir.path();

    // Writes the file and gives its path.
    std::string file(const std::string& name, const dumps::Bytes& bytes) const;
};

}  // namespace run_sheets
