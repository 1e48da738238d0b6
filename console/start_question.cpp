#include "console/start_question.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/start_answers.h"
#include "console/terminal_io.h"

Question ask_terminal(bool ask_shape, const std::string& enter, const std::string& leave,
                      const std::string& home, const std::string& report) {
    Question asked;
    asked.ask_shape = ask_shape;
    if (report.empty()) return asked;
    terminal_write(start_question(ask_shape, enter, leave, home, report));
    asked.asked = true;
    return asked;
}

Answers hear_terminal(const Question& asked, std::string& typed) {
    Answers answers;
    if (!asked.asked) return answers;
    std::string heard;
    int column = -1;
    for (int waited = 0; column < 0 && waited < 500; waited += 10) {
        pollfd terminal{terminal_input_fd, POLLIN, 0};
        if (::poll(&terminal, 1, 10) < 0 && errno != EINTR) break;
        if (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
        // The program's modes wait for a byte: read only what has come.
        if (!(terminal.revents & POLLIN)) continue;
        char bytes[256];
        const ssize_t n = ::read(terminal_input_fd, bytes, sizeof(bytes));
        if (n <= 0) break;
        heard.append(bytes, static_cast<std::size_t>(n));
        column = take_position_report(heard);
    }
    answers.utf8 = shows_utf8(column);
    if (asked.ask_shape) answers.cursor_shape = take_cursor_shape_report(heard);
    typed = heard;
    return answers;
}
