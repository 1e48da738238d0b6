#include "tests/midi/standin.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/batch/run_sheets.h"

namespace standin {

namespace {

using Clock = std::chrono::steady_clock;

// The result points into the caller's strings, so `program` and `args` must outlive it and stay
// unchanged until the exec. The closing null ends the list for execv.
std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Waits for the child's end up to the deadline; -1 if it has not ended.
int wait_child(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // Death by a signal is told as 128 plus its number, so SIGKILL (9) gives 137. No ended
        // child gives a negative value, which leaves -1 free.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // The child is looked at before the clock, so even a deadline already past gets one check.
        // A failing waitpid also gives -1.
        if (done < 0 || Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

StandIn::StandIn(const std::vector<std::string>& options) {
    int out[2];
    if (::pipe(out) != 0) return;
    const std::string program = K1_STANDIN;
    std::vector<char*> argv = argv_of(program, options);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(out[1]);
    // The first line it writes is its port.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    std::string line;
    // The line may come in pieces. The 100 ms poll limit brings the loop back to its deadline when
    // nothing arrives.
    while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd watched{out[0], POLLIN, 0};
        if (::poll(&watched, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof(buffer));
        // End of file comes once the child's side is closed, as after a failed exec; this relies
        // on the parent having closed its own write end.
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (line.find('\n') != std::string::npos) port_ = line.substr(0, line.find('\n'));
}

StandIn::~StandIn() {
    stop();
}

void StandIn::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (wait_child(pid_, Clock::now() + std::chrono::seconds(10)) < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // Makes a second call do nothing, so the destructor may follow an explicit stop().
    pid_ = -1;
}

Background::Background(const std::vector<std::string>& args, const std::string& directory) {
    err_path_ = capture_.path() + "/err";
    const std::string program = run_sheets::sheets_binary;
    std::vector<char*> argv = argv_of(program, args);
    pid_ = ::fork();
    if (pid_ == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(in, 1);
        ::dup2(err, 2);
        // Only the child changes folder. Status 126 tells this failure from a failed exec, 127.
        if (::chdir(directory.c_str()) != 0) _exit(126);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
}

// The child is reaped here, before the members, and with them the capture folder, are destroyed.
Background::~Background() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void Background::signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
}

int Background::wait(int seconds) {
    if (pid_ <= 0) return -1;
    const int status = wait_child(pid_, Clock::now() + std::chrono::seconds(seconds));
    // After a timeout the pid is kept, so the program can still be signalled, waited for again or
    // killed by the destructor.
    if (status >= 0) pid_ = -1;
    return status;
}

std::string Background::err() const {
    return run_sheets::read_file(err_path_);
}

std::vector<std::string> folder_names(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    // A folder that cannot be opened gives an empty list, just like an empty one.
    while (const dirent* entry = dir != nullptr ? ::readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    if (dir != nullptr) ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ShortWaits::environment(Waits waits) {
    std::vector<std::string> settings = {
        "VELLUMTONE_TEST_MIDI_PROBE_MS=" + std::to_string(waits.probe_ms),
        "VELLUMTONE_TEST_MIDI_BYTE_US=1", "VELLUMTONE_TEST_MIDI_PACE_MS=1"};
    // Empty: the program's own grace.
    settings.push_back("VELLUMTONE_TEST_MIDI_ANSWER_MS=" +
                       (waits.answer_ms > 0 ? std::to_string(waits.answer_ms) : ""));
    return settings;
}

ShortWaits::ShortWaits(Waits waits) {
    for (const std::string& setting : environment(waits)) {
        const std::string name = setting.substr(0, setting.find('='));
        const std::string value = setting.substr(setting.find('=') + 1);
        // The old value is copied before setenv replaces it; names that were unset are kept apart,
        // so they are unset again rather than left empty.
        if (const char* old = std::getenv(name.c_str()))
            before_.emplace_back(name, old);
        else
            unset_before_.push_back(name);
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
}

ShortWaits::~ShortWaits() {
    for (const auto& [name, value] : before_) ::setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : unset_before_) ::unsetenv(name.c_str());
}

bool wait_for_text(const std::string& path, const std::string& text, int seconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    // With `seconds` at 0 the file is not read at all and the result is false.
    while (Clock::now() < deadline) {
        if (run_sheets::read_file(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace standin
