// Running the stand-in K1 (tests/support/k1_standin.cpp) for a test, and
// vellumtone-sheets beside it while the test watches.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace standin {

// The stand-in instrument, started with the given options; stopped (and
// its memory saved where its options say) when the object goes.
class StandIn {
public:
    explicit StandIn(const std::vector<std::string>& options);
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // The far end of its pseudo-terminal: the port to open. Empty when it
    // did not start.
    const std::string& port() const { return port_; }
    // Ends it (SIGTERM) and waits: its memory is saved from then on.
    void stop();

private:
    pid_t pid_ = -1;
    std::string port_;
};

// vellumtone-sheets running in the background, its output in files.
class Background {
public:
    Background(const std::vector<std::string>& args, const std::string& directory);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    void signal(int number);
    // Waits for the end, giving up after `seconds`: the exit status, or -1.
    int wait(int seconds);
    std::string err() const;

private:
    pid_t pid_ = -1;
    scenario::TempDir capture_;
    std::string err_path_;
};

// Short waits for silence while the object lives: the grace after a reply's
// time and a channel's wait in the search for the channel, for the programs
// the test runs. Only for tests where nothing answers, or an answer could
// come too late on a busy machine.
class ShortSilence {
public:
    ShortSilence();
    ~ShortSilence();
    ShortSilence(const ShortSilence&) = delete;
    ShortSilence& operator=(const ShortSilence&) = delete;
    // The same settings, for a program started with its own environment.
    static std::vector<std::string> environment();
};

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> folder_names(const std::string& path);

// Waits until `path` holds `text`, giving up after `seconds`.
bool wait_for_text(const std::string& path, const std::string& text, int seconds);

}  // namespace standin
