/*
 * Asks the terminal and collects its reply in two steps that share a Question. ask_terminal saves
 * the modes in it, quiets the terminal and writes; hear_terminal gathers input until the cursor's
 * place is reported or time runs out, then puts the saved modes back.
 */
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
    if (::tcgetattr(terminal_input_fd, &asked.modes) != 0) return asked;
    termios quiet_modes = asked.modes;
    quiet_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // With both at 0 a read returns at once even when nothing has come, so the read after an idle
    // poll cannot block.
    quiet_modes.c_cc[VMIN] = 0;
    quiet_modes.c_cc[VTIME] = 0;
    if (::tcsetattr(terminal_input_fd, TCSANOW, &quiet_modes) != 0) return asked;
    terminal_write(start_question(ask_shape, enter, leave, home, report));
    asked.asked = true;
    return asked;
}

Answers hear_terminal(const Question& asked, std::string& typed) {
    Answers answers;
    if (!asked.asked) return answers;
    std::string heard;
    int column = -1;
    // At most 50 rounds of up to 10 ms each; input that comes early uses up a round sooner.
    for (int waited = 0; column < 0 && waited < 500; waited += 10) {
        pollfd terminal{terminal_input_fd, POLLIN, 0};
        if (::poll(&terminal, 1, 10) < 0 && errno != EINTR) break;
        if (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
        char bytes[256];
        const ssize_t n = ::read(terminal_input_fd, bytes, sizeof(bytes));
        if (n > 0) heard.append(bytes, static_cast<std::size_t>(n));
        column = take_position_report(heard);
    }
    ::tcsetattr(terminal_input_fd, TCSANOW, &asked.modes);
    answers.utf8 = shows_utf8(column);
    if (asked.ask_shape) answers.cursor_shape = take_cursor_shape_report(heard);
    // With the reports taken out, what remains is handed on as typed.
    typed = heard;
    return answers;
}
