// The painter: one pass over the cells in reading order, sending each cell
// that looks different, and choosing at each step the shortest of what the
// terminal's strings offer.
#include "console/paint.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// A piece that is one SGR sequence, ESC [ parameters m: its parameters
// (empty for ESC [ m, which is 0); false for any other piece.
bool sgr_parameters(const std::string& piece, std::string& parameters) {
    if (piece.size() < 3 || piece[0] != '\033' || piece[1] != '[' || piece.back() != 'm')
        return false;
    for (std::size_t i = 2; i + 1 < piece.size(); ++i)
        if ((piece[i] < '0' || piece[i] > '9') && piece[i] != ';') return false;
    parameters = piece.substr(2, piece.size() - 3);
    return true;
}

// The pieces in a row, each run of SGR sequences joined into one.
std::string joined(const std::vector<std::string>& pieces) {
    std::string out;
    std::string run;  // parameters of the SGR sequences not yet written
    bool in_run = false;
    auto end_run = [&] {
        if (in_run) out.append("\033[").append(run).append("m");
        run.clear();
        in_run = false;
    };
    for (const std::string& piece : pieces) {
        std::string parameters;
        if (!sgr_parameters(piece, parameters)) {
            end_run();
            out += piece;
            continue;
        }
        if (parameters.empty()) parameters.push_back('0');
        if (in_run) run += ';';
        run += parameters;
        in_run = true;
    }
    end_run();
    return out;
}

class Painter {
public:
    Painter(const PaintStrings& strings, PaintState& state, const std::vector<PaintCell>& wanted)
        : s_(strings), state_(state), wanted_(wanted) {
        // The reset without the line-drawing exit that some types fold into
        // it: the painter sets the character set itself.
        reset_ = s_.reset;
        const std::string& leave = s_.leave_line_drawing;
        if (!leave.empty() && reset_.size() > leave.size()) {
            if (reset_.compare(0, leave.size(), leave) == 0)
                reset_.erase(0, leave.size());
            else if (reset_.compare(reset_.size() - leave.size(), leave.size(), leave) == 0)
                reset_.erase(reset_.size() - leave.size());
        }
        reset_touches_charset_ =
            reset_.find('\017') != std::string::npos || reset_.find('\016') != std::string::npos ||
            reset_.find("\033(") != std::string::npos || reset_.find("\033)") != std::string::npos;
    }

    std::string run(int cursor_row, int cursor_column, bool cursor_shown);

private:
    int column_count() const { return state_.column_count; }
    PaintCell& shown(int i) { return state_.cells[static_cast<std::size_t>(i)]; }
    const PaintCell& wanted(int i) const { return wanted_[static_cast<std::size_t>(i)]; }
    bool cursor_known() const { return state_.cursor_row >= 0; }
    // Writing the bottom-right cell scrolls the terminal's screen.
    bool last_cell_scrolls() const {
        return s_.last_cell_scrolls && state_.right_edge && state_.bottom_edge;
    }

    std::string rendition_change(const Rendition& to, bool* resets = nullptr) const;
    void set_rendition(const Rendition& to);
    std::string move(int row, int column, bool writing) const;
    void move_to(int row, int column, bool writing);
    std::size_t print_cost(int from, int to);
    void put(int i);
    void advance(int i);
    bool erases_in(const Rendition& pen) const;
    bool erasable(int i, const Rendition& pen) const;
    void try_clear_in_colour();
    bool try_clear_line(int i);
    bool try_erase(int i);

    const PaintStrings& s_;
    PaintState& state_;
    const std::vector<PaintCell>& wanted_;
    std::string reset_;
    bool reset_touches_charset_ = false;
    std::string out_;
};

std::string Painter::rendition_change(const Rendition& to, bool* resets) const {
    if (resets != nullptr) *resets = false;
    if (state_.rendition_known && state_.rendition == to) return {};
    Rendition from = state_.rendition;
    std::vector<std::string> pieces;
    // What cannot be turned off alone is turned off with everything.
    const bool reset = !state_.rendition_known || (from.bold && !to.bold) ||
                       (from.blink && !to.blink) || (from.reverse && !to.reverse) ||
                       (from.standout && !to.standout) || (from.underline && !to.underline) ||
                       (from.foreground >= 0 && to.foreground < 0) ||
                       (from.background >= 0 && to.background < 0);
    if (reset) {
        pieces.push_back(reset_);
        from = Rendition{};
        if (resets != nullptr) *resets = true;
    }
    if (to.bold && !from.bold) pieces.push_back(s_.bold);
    if (to.blink && !from.blink) pieces.push_back(s_.blink);
    if (to.reverse && !from.reverse) pieces.push_back(s_.reverse);
    if (to.standout && !from.standout) pieces.push_back(s_.standout);
    if (to.underline && !from.underline) pieces.push_back(s_.underline);
    if (to.foreground >= 0 && to.foreground != from.foreground && s_.foreground)
        pieces.push_back(s_.foreground(to.foreground));
    if (to.background >= 0 && to.background != from.background && s_.background)
        pieces.push_back(s_.background(to.background));
    return joined(pieces);
}

void Painter::set_rendition(const Rendition& to) {
    bool resets = false;
    out_ += rendition_change(to, &resets);
    // A reset that may also choose a character set leaves it unknown.
    if (resets && reset_touches_charset_) state_.line_drawing_known = false;
    state_.rendition = to;
    state_.rendition_known = true;
}

// The shortest bytes from where the cursor stands to `row`, `column`.
// `writing`: a character is written there next, so a pending wrap that lands
// there needs no move.
std::string Painter::move(int row, int column, bool writing) const {
    const int from_row = state_.cursor_row;
    const int from_column = state_.cursor_column;
    const bool pending = state_.wrap_pending;
    if (cursor_known() && !pending && from_row == row && from_column == column) return {};
    if (writing && cursor_known() && pending && row == from_row + 1 && column == 0) return {};
    std::string best = s_.move_to(row, column);
    if (!cursor_known()) return best;

    // To the column, then to the row. With a wrap pending only a carriage
    // return or an absolute column come first.
    std::vector<std::string> horizontal;
    if (!pending && from_column == column) horizontal.emplace_back();
    if (!s_.line_start.empty()) {
        if (column == 0)
            horizontal.push_back(s_.line_start);
        else if (s_.right)
            horizontal.push_back(s_.line_start + s_.right(column));
    }
    if (s_.column) horizontal.push_back(s_.column(column));
    if (!pending && column > from_column && s_.right)
        horizontal.push_back(s_.right(column - from_column));
    if (!pending && column < from_column) {
        if (s_.left) horizontal.push_back(s_.left(from_column - column));
        if (!s_.back.empty() && from_column - column <= 4) {
            std::string backs;
            for (int i = column; i < from_column; ++i) backs += s_.back;
            horizontal.push_back(backs);
        }
    }
    std::vector<std::string> vertical;
    if (from_row == row) vertical.emplace_back();
    if (row > from_row) {
        if (!s_.line_down.empty() && row - from_row <= 4) {
            std::string downs;
            for (int i = from_row; i < row; ++i) downs += s_.line_down;
            vertical.push_back(downs);
        }
        if (s_.down) vertical.push_back(s_.down(row - from_row));
    }
    if (row < from_row && s_.up) vertical.push_back(s_.up(from_row - row));
    if (s_.row) vertical.push_back(s_.row(row));
    for (const std::string& h : horizontal)
        for (const std::string& v : vertical)
            if (h.size() + v.size() < best.size()) best = h + v;
    return best;
}

void Painter::move_to(int row, int column, bool writing) {
    const bool lands = writing && cursor_known() && state_.wrap_pending &&
                       row == state_.cursor_row + 1 && column == 0;
    if (lands) return;  // the next character wraps to it
    out_ += move(row, column, writing);
    state_.cursor_row = row;
    state_.cursor_column = column;
    state_.wrap_pending = false;
}

// Bytes of writing cells `from` to `to` (exclusive) of the cursor's row as
// they are wanted, from where the cursor stands.
std::size_t Painter::print_cost(int from, int to) {
    const std::size_t before = out_.size();
    // The state as it is, but for its cells, of which only these change.
    std::vector<PaintCell> all = std::move(state_.cells);
    const PaintState saved = state_;
    state_.cells = std::move(all);
    const std::vector<PaintCell> gap(state_.cells.begin() + from, state_.cells.begin() + to);
    for (int i = from; i < to; ++i) put(i);
    const std::size_t cost = out_.size() - before;
    out_.resize(before);
    all = std::move(state_.cells);
    state_ = saved;
    state_.cells = std::move(all);
    std::copy(gap.begin(), gap.end(), state_.cells.begin() + from);
    return cost;
}

// Writes cell `i` where the cursor stands (or lands, after a pending wrap).
void Painter::put(int i) {
    const PaintCell& cell = wanted(i);
    set_rendition(cell.rendition);
    // A blank is the same in either character set.
    if (!cell.blank() && (!state_.line_drawing_known || state_.line_drawing != cell.line_drawing)) {
        out_ += cell.line_drawing ? s_.enter_line_drawing : s_.leave_line_drawing;
        state_.line_drawing = cell.line_drawing;
        state_.line_drawing_known = true;
    }
    out_.append(cell.glyph.data(), cell.length);
    shown(i) = cell;
    advance(i);
}

// The cursor after writing cell `i`.
void Painter::advance(int i) {
    const int row = i / column_count();
    const int column = i % column_count();
    state_.wrap_pending = false;
    if (column + 1 < column_count() || !state_.right_edge) {
        // On a wider terminal the cursor goes on past the painted columns.
        state_.cursor_row = row;
        state_.cursor_column = column + 1;
    } else if (s_.wrap_pending) {
        state_.cursor_row = row;
        state_.cursor_column = column;
        state_.wrap_pending = true;
    } else {
        state_.cursor_row = state_.cursor_column = -1;
    }
}

// Whether the terminal erases cells in rendition `pen`: its own rendition
// always; a colour where it erases in the background colour (bce), and then
// only colours, since an erased cell keeps no bold, blink, reverse or
// underline. The foreground of an erased blank does not show; whether it is
// kept differs (libvterm keeps it, tmux does not).
bool Painter::erases_in(const Rendition& pen) const {
    if (pen == Rendition{}) return true;
    return s_.erase_in_colour && !pen.bold && !pen.blink && !pen.reverse && !pen.standout &&
           !pen.underline;
}

// Whether erasing in `pen` leaves cell `i` exactly as wanted: a blank in
// that rendition.
bool Painter::erasable(int i, const Rendition& pen) const {
    const PaintCell& cell = wanted(i);
    return cell.blank() && !cell.line_drawing && cell.rendition == pen;
}

// Where most of the screen is to be blanks in one colour that the terminal
// erases in, and far fewer cells would differ from a screen cleared in that
// colour than differ now, the screen is cleared in it first (a first frame,
// a screen drawn again whole). Only where the painted screen is the whole
// terminal: a clear reaches every cell of it.
void Painter::try_clear_in_colour() {
    if (!s_.erase_in_colour || s_.clear_all.empty() || !state_.right_edge || !state_.bottom_edge)
        return;
    const int cells = state_.rows * column_count();
    std::vector<std::pair<Rendition, int>> blanks;  // each colour's blanks
    int differing = 0;
    for (int i = 0; i < cells; ++i) {
        if (!(shown(i) == wanted(i))) ++differing;
        const PaintCell& cell = wanted(i);
        if (!cell.blank() || cell.line_drawing) continue;
        auto it = std::find_if(blanks.begin(), blanks.end(),
                               [&](const auto& b) { return b.first == cell.rendition; });
        if (it != blanks.end())
            ++it->second;
        else if (blanks.size() < 16)
            blanks.emplace_back(cell.rendition, 1);
    }
    auto most = std::max_element(blanks.begin(), blanks.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == blanks.end() || most->first == Rendition{} || !erases_in(most->first)) return;
    const int differing_after = cells - most->second;
    if (2 * differing_after >= differing) return;
    set_rendition(most->first);
    out_ += s_.clear_all;
    PaintCell blank;
    blank.rendition = most->first;
    for (int i = 0; i < cells; ++i) shown(i) = blank;
    state_.cursor_row = state_.cursor_column = 0;
    state_.wrap_pending = false;
}

// Erases from cell `i`, the first of its row that looks different, to the
// end of the row, where every cell from there is to be a blank in one
// rendition that the terminal erases in and that is shorter than writing
// the cells that differ. In a colour only where the row ends at the
// terminal's edge, as the erase does.
bool Painter::try_clear_line(int i) {
    if (s_.clear_line.empty()) return false;
    const Rendition pen = wanted(i).rendition;
    if (!erases_in(pen) || (!(pen == Rendition{}) && !state_.right_edge)) return false;
    const int row_end = (i / column_count() + 1) * column_count();
    int differing = 0;
    for (int j = i; j < row_end; ++j) {
        if (!erasable(j, pen)) return false;
        if (!(shown(j) == wanted(j))) ++differing;
    }
    if (s_.clear_line.size() >= static_cast<std::size_t>(differing)) return false;
    move_to(i / column_count(), i % column_count(), false);
    set_rendition(pen);
    out_ += s_.clear_line;
    for (int j = i; j < row_end; ++j) shown(j) = wanted(j);
    return true;
}

// Erases a run of such blanks from cell `i` with ECH, where that and the
// move past them are shorter than writing them. Returns whether it did.
bool Painter::try_erase(int i) {
    if (!s_.erase || !s_.right) return false;
    const Rendition pen = wanted(i).rendition;
    if (!erases_in(pen)) return false;
    const int row_end = (i / column_count() + 1) * column_count();
    int end = i;
    while (end < row_end && erasable(end, pen)) ++end;
    // Trailing cells that are already right are left alone.
    while (end > i && shown(end - 1) == wanted(end - 1)) --end;
    const int count = end - i;
    if (count < 4 || end >= row_end) return false;
    const std::size_t erasing = s_.erase(count).size() + s_.right(count).size();
    if (erasing >= static_cast<std::size_t>(count)) return false;
    move_to(i / column_count(), i % column_count(), false);
    set_rendition(pen);
    out_ += s_.erase(count);
    for (int j = i; j < end; ++j) shown(j) = wanted(j);
    // The cursor stays; the next cell to write moves it on.
    return true;
}

std::string Painter::run(int cursor_row, int cursor_column, bool cursor_shown) {
    if (!state_.cells_known) {
        out_ += s_.reset + s_.leave_line_drawing + s_.clear_all;
        state_.cleared();
    }
    try_clear_in_colour();
    const int cells = state_.rows * column_count();
    for (int i = 0; i < cells; ++i) {
        if (shown(i) == wanted(i)) continue;
        const int row = i / column_count();
        const int column = i % column_count();
        if (try_clear_line(i)) {
            i = (row + 1) * column_count() - 1;
            continue;
        }
        if (try_erase(i)) {
            // Past the erased run: the loop finds the next cell to write.
            while (i + 1 < (row + 1) * column_count() && shown(i + 1) == wanted(i + 1)) ++i;
            continue;
        }
        if (i == cells - 1 && last_cell_scrolls()) {
            // Writing there would scroll the screen: it is left as it is.
            shown(i) = wanted(i);
            continue;
        }
        // Write a short gap of unchanged cells again where that is shorter
        // than a move over it.
        const bool same_row = cursor_known() && !state_.wrap_pending && state_.cursor_row == row &&
                              state_.cursor_column < column;
        if (same_row && column - state_.cursor_column <= 8 &&
            print_cost(state_.cursor_column + row * column_count(), i) <
                move(row, column, true).size()) {
            for (int j = state_.cursor_column + row * column_count(); j < i; ++j) put(j);
        } else {
            move_to(row, column, true);
        }
        put(i);
    }
    move_to(cursor_row, cursor_column, false);
    const int shown_now = cursor_shown ? 1 : 0;
    if (state_.cursor_shown != shown_now) {
        out_ += cursor_shown ? s_.show_cursor : s_.hide_cursor;
        state_.cursor_shown = shown_now;
    }
    return out_;
}

}  // namespace

std::string paint_update(const PaintStrings& strings, PaintState& state,
                         const std::vector<PaintCell>& wanted, int cursor_row, int cursor_column,
                         bool cursor_shown) {
    Painter painter(strings, state, wanted);
    return painter.run(cursor_row, cursor_column, cursor_shown);
}
