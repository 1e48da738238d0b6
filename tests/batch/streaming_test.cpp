// vellumtone-sheets on large inputs: what it finds is written as it reads,
// not held until the end, so a command's memory does not grow with its input
// or its output, and a reader down a pipe sees the first lines while the
// input is still coming.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/batch/run_sheets.h"
#include "tests/support/dumps.h"

using namespace run_sheets;
using dumps::Bytes;

namespace {

// 600 banks: 19,200 patches, 1.7 MB. Holding their decoded patches, or the
// output made of them, grows a run by well over 2 MiB, where reading them as
// they come leaves it near the program's own size of about 4 MiB.
constexpr int large_banks = 600;

// A bank whose 32 singles differ from those of every other bank `number`
// makes, so that no two patches are the same sound.
Bytes numbered_bank(int number) {
    std::vector<SingleRecord> singles = dumps::numbered_singles();
    for (int slot = 0; slot < slot_count; ++slot) {
        SingleRecord& r = singles[static_cast<std::size_t>(slot)];
        r[12] = static_cast<std::uint8_t>(number % 128);
        r[13] = static_cast<std::uint8_t>(number / 128 % 128);
        r[14] = static_cast<std::uint8_t>(slot);
        dumps::seal(r);
    }
    return dumps::single_bank(singles);
}

// A bank of singles whose every byte after the name is 0x7F, checksums
// right: dozens of values outside the K1's ranges in each patch.
Bytes out_of_range_bank() {
    std::vector<SingleRecord> singles = dumps::numbered_singles();
    for (SingleRecord& r : singles) {
        for (std::size_t i = patch_name_length; i + 1 < r.size(); ++i) r[i] = 0x7F;
        dumps::seal(r);
    }
    return dumps::single_bank(singles);
}

void write_banks(const std::string& path, int count, Bytes (*bank)(int)) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i) {
        const Bytes b = bank(i);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
}

// The peak resident memory of a run of vellumtone-sheets, in KiB, and its
// exit status, as the small probe program measures them (into its own
// result file, so that several runs may go at once).
struct Peak {
    long kib = -1;
    int status = -1;
};

// Starts the probe on vellumtone-sheets with `args` in the folder, its
// result into `result`; its pid, or -1. posix_spawn takes no lock in the
// child, so runs may be started one after another and waited for together.
pid_t start_peak_probe(const Folder& folder, const std::string& result,
                       const std::vector<std::string>& args) {
    std::vector<std::string> words = {PEAK_MEMORY_PROBE, result, sheets_binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.path.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the probe and reads what it found.
Peak finish_peak_probe(pid_t pid, const std::string& result) {
    int probe_status = 0;
    if (pid < 0 || ::waitpid(pid, &probe_status, 0) != pid || !WIFEXITED(probe_status) ||
        WEXITSTATUS(probe_status) != 0)
        return {};
    Peak peak;
    int wait_status = 0;
    if (std::sscanf(read_file(result).c_str(), "%ld %d", &peak.kib, &wait_status) != 2) return {};
    peak.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return peak;
}

}  // namespace

// Every command over 600 banks (19,200 patches, 1.7 MB) and, for --diff,
// two files of them: a table, the problems, the differences, the
// duplicates, the names found, the page and the linear text go to /dev/null
// as they are made, so each run stays within 2 MiB beyond the program
// itself (about 4 MiB), where holding the patches or the output takes
// from 3 MiB to hundreds.
TEST(BatchStreaming, LargeInputsKeepEveryCommandsMemorySmall) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
    Folder folder;
    write_banks(folder.path + "/many.syx", large_banks, numbered_bank);
    write_banks(folder.path + "/wrong.syx", large_banks, [](int) { return out_of_range_bank(); });
    constexpr long most_kib = 6 * 1024;
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--format", "csv", "many.syx"}, 0},
        {{"--format", "csv-multis", "many.syx"}, 0},
        {{"--check", "wrong.syx"}, 3},
        {{"--diff", "many.syx", "wrong.syx"}, 1},
        {{"--diff", "--format", "json", "many.syx", "wrong.syx"}, 1},
        {{"--duplicates", "many.syx", "wrong.syx"}, 0},
        {{"--find", "single", "many.syx"}, 0},
        {{"many.syx"}, 0},
        {{"--format", "json", "many.syx"}, 0},
        {{"--format", "html", "many.syx"}, 0},
        {{"--format", "linear", "many.syx"}, 0},
        {{"--diff", "--format", "html", "many.syx", "wrong.syx"}, 1},
        {{"--diff", "--format", "linear", "many.syx", "wrong.syx"}, 1},
        {{"--printer", "many.syx"}, 0},
        {{"--list", "many.syx"}, 0},
    };
    // The runs go at once: each one's peak is its own process's.
    std::vector<pid_t> runs;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::vector<std::string> args = {"-o", "/dev/null"};
        args.insert(args.end(), cases[i].args.begin(), cases[i].args.end());
        runs.push_back(start_peak_probe(folder, folder.path + "/peak" + std::to_string(i), args));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Peak peak = finish_peak_probe(runs[i], folder.path + "/peak" + std::to_string(i));
        std::string what;
        for (const std::string& a : cases[i].args) what += " " + a;
        EXPECT_EQ(peak.status, cases[i].status) << what;
        EXPECT_GT(peak.kib, 0) << what;
        EXPECT_LT(peak.kib, most_kib) << what;
    }
}

// --check over a pipe: the first record's line is out while the rest of the
// input has not been written yet.
TEST(BatchStreaming, LinesOfAPipedInputComeBeforeItsEnd) {
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    };
    const Case cases[] = {
        {{"--check", "-"},
         "standard input: record 1 (32 singles), A1 \"SINGLE 01\": Volume 128, the K1 uses 1 to "
         "100"},
    };
    for (const Case& c : cases) {
        int input[2];
        int output[2];
        ASSERT_EQ(pipe(input), 0);
        ASSERT_EQ(pipe(output), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(input[0], 0);
            dup2(output[1], 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            for (int fd : {input[0], input[1], output[0], output[1], null}) close(fd);
            std::vector<char*> argv = {const_cast<char*>(sheets_binary.c_str())};
            for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        // Three banks: more lines than the output collects before it writes
        // them.
        const Bytes bank =
            dumps::join({out_of_range_bank(), out_of_range_bank(), out_of_range_bank()});
        ASSERT_EQ(write(input[1], bank.data(), bank.size()), static_cast<ssize_t>(bank.size()));
        // The input stays open: the line must come from what was read so
        // far. A deadline only ends the wait on a program that holds it.
        std::string got;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < give_up) {
            pollfd p{output[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(output[0], buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        close(input[1]);
        char rest[4096];
        while (read(output[0], rest, sizeof rest) > 0) {
        }
        close(output[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(got.substr(0, got.find('\n')), c.first_line) << c.args[0];
    }
}
