// Asking the terminal at the start whether it shows UTF-8 and for its
// cursor's shape (the question and its answers: console/start_answers). The
// question goes out before the screen is taken and the answer is heard after
// the program has got ready, so the answer does not hold the first frame
// back.
#pragma once

#include <termios.h>

#include <string>

// A question put to the terminal, and its modes to put back once it has
// answered.
struct Question {
    bool asked = false;
    bool ask_shape = false;
    termios modes{};
};

// What the terminal answered.
struct Answers {
    int utf8 = -1;          // 1: it shows UTF-8, 0: it does not, -1: it did not say
    int cursor_shape = -1;  // the number of its cursor's shape, -1: it did not say
};

// Puts the question (start_question) to the terminal, its echo and line
// editing off meanwhile; nothing is asked where `report` is empty.
Question ask_terminal(bool ask_shape, const std::string& enter, const std::string& leave,
                      const std::string& home, const std::string& report);

// Waits for the answer, for the cursor's place at most half a second, and
// puts the modes back; what the user typed meanwhile is kept in `typed`.
Answers hear_terminal(const Question& asked, std::string& typed);
