// The question the program puts to the terminal at the start, and the
// answers read from what the terminal sends back. Pure: the terminal
// backend writes the question with the bytes that take the screen, and the
// key reader hears the answer among the keys, whenever it comes.
#pragma once

#include <string>
#include <string_view>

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

// What the terminal answered.
struct Answers {
    int utf8 = -1;          // 1: it shows UTF-8, 0: it does not, -1: it did not say
    int cursor_shape = -1;  // the number of its cursor's shape, -1: it did not say
};

// The answer still to come, while the key reader reads the keys: whether it
// is awaited, whether the cursor's shape was asked, and the shape heard so
// far (its report comes before the cursor's place; -1 where the terminal
// did not understand the question).
struct AnswerWait {
    bool awaited = false;
    bool ask_shape = false;
    bool shape_heard = false;
    int cursor_shape = -1;
};

// Takes the answers that have come whole out of `bytes`, the terminal's
// input: true once the cursor's place has come, `answers` then filled and
// nothing awaited any more. The place reported must be on the top row,
// where the question wrote its character, in the second or third column: a
// key's string of the same form (xterm's Shift-F3, ESC [ 1 ; 2 R, is one)
// cannot stand in for it once the answer has come.
bool take_answers(AnswerWait& wait, std::string& bytes, Answers& answers);

// Whether `bytes` end in what may be the start of an answer still arriving
// (ESC, ESC [ 1 ;, a device string not yet ended): the key reader waits for
// the rest of it for at most the escape delay before it reads keys there.
bool answer_under_way(std::string_view bytes);
