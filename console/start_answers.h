// The question the program puts to the terminal at the start, and the
// answers read from what the terminal sends back. Pure: the terminal
// backend writes the question and reads the answer (console/start_question).
#pragma once

#include <string>

// The question: on the alternate screen where the type has one (`enter` and
// `leave`), else in the top-left corner, which is cleared anyway, a
// two-byte character written from the cursor's home and the cursor's place
// reported after it (`report`); with `ask_shape`, first the question for the
// cursor's shape. An empty `report` asks nothing.
std::string start_question(bool ask_shape, const std::string& enter, const std::string& leave,
                           const std::string& home, const std::string& report);

// Finds `ESC [ row ; column R`, the terminal's report of the cursor's place,
// in `bytes`, numbers of one to four digits: its column, and the report
// taken out; -1 when no whole report is there.
int take_position_report(std::string& bytes);

// Finds the answer to the question for the cursor's shape, `ESC P 1 $ r N
// SP q ESC \`, or that it was not understood (`ESC P 0 $ r ESC \`): the
// shape's number N or -1, a whole answer taken out either way.
int take_cursor_shape_report(std::string& bytes);

// Whether the terminal shows UTF-8, from the column the cursor stood in
// after the two-byte character (0 where it did not report): 1 when the two
// bytes made one character, 0 when they made two, -1 when it did not say.
int shows_utf8(int column);
