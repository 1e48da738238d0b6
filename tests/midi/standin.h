// Running the stand-in K1 (tests/support/k1_standin.cpp) for a test, and
// vellumtone-sheets beside it while the test watches.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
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

// The programs' own waits in a conversation, made short for a test (see
// midi/k1_exchange.h): the grace after a reply's time, a channel's wait in
// the search for the channel; a byte's time on the wire is always made
// short (the stand-in sends as fast as the line takes it) and so are the
// gaps of the pace where none is asked for.
struct Waits {
    int answer_ms;  // 0: the program's own (a second)
    int probe_ms;
};
// Long enough for an answer to come on a busy machine (several times what one
// takes here under load); the grace is only waited out where a reply is
// dropped, a channel's wait where the stand-in is on a later channel.
inline constexpr Waits answers_come{100, 30};
// Where nothing answers: every wait is waited out, so each is as short as
// can be.
inline constexpr Waits nothing_answers{1, 1};
// Where a test interrupts a transfer that the stand-in has stalled: the
// program must still be waiting when the test's signal or key comes, so the
// grace is the program's own; nothing waits it out.
inline constexpr Waits until_interrupted{0, 30};

// Sets the waits in this process's environment, which the programs the
// test starts inherit, while the object lives; puts back what was there
// before when it goes, so that a part of a test can have waits of its own.
class ShortWaits {
public:
    explicit ShortWaits(Waits waits = answers_come);
    ~ShortWaits();
    ShortWaits(const ShortWaits&) = delete;
    ShortWaits& operator=(const ShortWaits&) = delete;
    // The same settings, for a program started with its own environment.
    static std::vector<std::string> environment(Waits waits = answers_come);

private:
    std::vector<std::pair<std::string, std::string>> before_;  // name, value
    std::vector<std::string> unset_before_;
};

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> folder_names(const std::string& path);

// Waits until `path` holds `text`, giving up after `seconds`.
bool wait_for_text(const std::string& path, const std::string& text, int seconds);

}  // namespace standin
