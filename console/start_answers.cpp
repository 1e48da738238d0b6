/*
 * Builds the start question and picks the answers out of the bytes the terminal sent, without any
 * input or output of its own. The two take_..._report functions search a buffer for one report
 * each; take_answers is called again as input grows and keeps in its AnswerWait what it has heard
 * so far. What they recognise is cut out of the buffer, so that the rest can be read as keys.
 * answer_under_way looks only at the buffer and tells whether an answer may be cut short at its
 * end.
 */
#include "console/start_answers.h"

std::string start_question(bool ask_shape, const std::string& enter, const std::string& leave,
                           const std::string& home, const std::string& report) {
    if (report.empty()) return {};
    std::string question = enter;
    if (ask_shape) question += "\033P$q q\033\\";
    // From column 1 the two bytes leave the cursor in column 2 as one character or column 3 as
    // two, so the report has to follow them directly.
    question += home + "\xC3\xA9" + report + home + leave;
    return question;
}

int take_position_report(std::string& bytes) {
    for (std::size_t at = bytes.find("\033["); at != std::string::npos;
         at = bytes.find("\033[", at + 1)) {
        std::size_t i = at + 2;
        int numbers[2] = {0, 0};
        bool ok = true;
        for (int n = 0; n < 2 && ok; ++n) {
            const std::size_t first = i;
            // A fifth digit is left unread and then fails the separator test, which also bounds
            // the number to 9999.
            while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - first < 4) {
                numbers[n] = numbers[n] * 10 + (bytes[i] - '0');
                ++i;
            }
            ok = i > first && i < bytes.size() && bytes[i] == (n == 0 ? ';' : 'R');
            // Steps over the separator, so that after the R the index is one past the report, as
            // the erase needs.
            ++i;
        }
        if (!ok) continue;
        bytes.erase(at, i - at);
        return numbers[1];
    }
    return -1;
}

int take_cursor_shape_report(std::string& bytes) {
    const std::size_t at = bytes.find("\033P");
    if (at == std::string::npos) return -1;
    const std::size_t end = bytes.find("\033\\", at);
    if (end == std::string::npos) return -1;
    const std::string body = bytes.substr(at + 2, end - at - 2);
    bytes.erase(at, end + 2 - at);
    // Six bytes are the least that hold the prefix, one digit and the ending: "1$r2 q" gives 2.
    if (body.size() < 6 || body.compare(0, 3, "1$r") != 0 ||
        body.compare(body.size() - 2, 2, " q") != 0) {
        return -1;
    }
    int shape = 0;
    for (std::size_t i = 3; i + 2 < body.size(); ++i) {
        if (body[i] < '0' || body[i] > '9') return -1;
        shape = shape * 10 + (body[i] - '0');
    }
    return shape;
}

int shows_utf8(int column) {
    if (column <= 0) return -1;
    return column == 2 ? 1 : 0;
}

bool take_answers(AnswerWait& wait, std::string& bytes, Answers& answers) {
    if (!wait.awaited) return false;
    if (wait.ask_shape && !wait.shape_heard && bytes.find("\033P") != std::string::npos) {
        const std::size_t before = bytes.size();
        const int shape = take_cursor_shape_report(bytes);
        // The shape cannot tell, as -1 also stands for a refusal; only a shorter buffer shows that
        // a whole answer was taken. A partial one stays for the next call.
        wait.shape_heard = bytes.size() != before;
        if (wait.shape_heard) wait.cursor_shape = shape;
    }
    // The first report of the top row, second or third column.
    for (std::size_t at = bytes.find("\033[1;"); at != std::string::npos;
         at = bytes.find("\033[1;", at + 1)) {
        if (at + 5 >= bytes.size() || bytes[at + 5] != 'R') continue;
        const char column = bytes[at + 4];
        if (column != '2' && column != '3') continue;
        bytes.erase(at, 6);
        answers.utf8 = shows_utf8(column - '0');
        answers.cursor_shape = wait.cursor_shape;
        wait.awaited = false;
        return true;
    }
    return false;
}

bool answer_under_way(std::string_view bytes) {
    const std::size_t device = bytes.rfind("\033P");
    if (device != std::string_view::npos && bytes.find("\033\\", device) == std::string_view::npos)
        return true;
    const std::size_t escape = bytes.rfind('\033');
    if (escape == std::string_view::npos) return false;
    const std::string_view tail = bytes.substr(escape);
    // A prefix of ESC [ 1 ; C R.
    static constexpr std::string_view report = "\033[1;";
    // A lone ESC counts as a possible start, while ESC [ A does not.
    if (tail.size() <= report.size()) return report.substr(0, tail.size()) == tail;
    return tail.size() == report.size() + 1 && tail.substr(0, report.size()) == report &&
           (tail.back() == '2' || tail.back() == '3');
}
