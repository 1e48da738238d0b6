// The painter: one pass over the cells in reading order, sending each cell
// that looks different, and choosing at each step the shortest of what the
// terminal's strings offer.
#include "console/paint.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <utility>

namespace {

// The number of characters of `value` in decimal.
std::size_t decimal_size(int value) {
    std::size_t size = value < 0 ? 2 : 1;
    for (unsigned rest = value < 0 ? 0U - static_cast<unsigned>(value)
                                   : static_cast<unsigned>(value);
         rest >= 10; rest /= 10)
        ++size;
    return size;
}

void append_decimal(std::string& out, int value) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr);
}

}  // namespace

NumberString NumberString::decimal(std::string prefix, std::string middle, std::string suffix,
                                   int numbers, int offset) {
    NumberString s;
    s.numbers_ = numbers == 2 ? 2 : 1;
    s.prefix_ = std::move(prefix);
    s.middle_ = std::move(middle);
    if (s.numbers_ == 2) s.suffix_ = std::move(suffix);
    s.offset_ = offset;
    s.literal_size_ = s.prefix_.size() + s.middle_.size() + s.suffix_.size();
    return s;
}

std::string NumberString::text(int first, int second) const {
    std::string out;
    append_to(out, first, second);
    return out;
}

std::size_t NumberString::size(int first, int second) const {
    if (numbers_ == 0) return make_ ? make_(first, second).size() : 0;
    std::size_t size = literal_size_ + decimal_size(first + offset_);
    if (numbers_ == 2) size += decimal_size(second + offset_);
    return size;
}

void NumberString::append_to(std::string& out, int first, int second) const {
    if (numbers_ == 0) {
        if (make_) out += make_(first, second);
        return;
    }
    out += prefix_;
    append_decimal(out, first + offset_);
    out += middle_;
    if (numbers_ == 2) {
        append_decimal(out, second + offset_);
        out += suffix_;
    }
}

namespace {

// A piece that is one SGR sequence, ESC [ parameters m: its parameters
// (empty for ESC [ m, which is 0); false for any other piece.
bool sgr_parameters(std::string_view piece, std::string_view& parameters) {
    if (piece.size() < 3 || piece[0] != '\033' || piece[1] != '[' || piece.back() != 'm')
        return false;
    for (std::size_t i = 2; i + 1 < piece.size(); ++i)
        if ((piece[i] < '0' || piece[i] > '9') && piece[i] != ';') return false;
    parameters = piece.substr(2, piece.size() - 3);
    return true;
}

// The pieces of a rendition change, added to the output in a row with each
// run of SGR sequences joined into one.
class SgrJoin {
public:
    explicit SgrJoin(std::string& out) : out_(out) {}
    ~SgrJoin() { end_run(); }
    SgrJoin(const SgrJoin&) = delete;
    SgrJoin& operator=(const SgrJoin&) = delete;

    void add(std::string_view piece) {
        std::string_view parameters;
        if (!sgr_parameters(piece, parameters)) {
            end_run();
            out_.append(piece);
            return;
        }
        out_ += in_run_ ? ";" : "\033[";
        if (parameters.empty())
            out_ += '0';
        else
            out_.append(parameters);
        in_run_ = true;
    }

private:
    void end_run() {
        if (in_run_) out_ += 'm';
        in_run_ = false;
    }

    std::string& out_;
    bool in_run_ = false;
};

// The parts of a relative cursor move: first to the column, then to the row.
enum class Across : std::uint8_t { none, line_start, line_start_right, column, right, left, backs };
enum class Along : std::uint8_t { none, line_downs, down, up, row };

// The longest gap of unchanged cells that the painter writes again rather
// than move over.
constexpr int longest_rewritten_gap = 8;

// A cursor move the painter may send, and its length in bytes.
struct Move {
    bool absolute = false;  // cup; else the two parts
    Across across = Across::none;
    Along along = Along::none;
    std::size_t size = 0;
};

class Painter {
public:
    // `movable`: `wanted` itself, which the state may keep as its cells.
    Painter(const PaintStrings& strings, PaintState& state, const std::vector<PaintCell>& wanted,
            std::vector<PaintCell>* movable)
        : s_(strings), state_(state), wanted_(wanted), movable_(movable) {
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
    // What cell `i` of the terminal shows.
    const PaintCell& shown(int i) const {
        if (uniform_) return i < shown_as_wanted_ ? wanted(i) : base_;
        return state_.cells[static_cast<std::size_t>(i)];
    }
    // Cell `i` now shows as wanted. Over a uniform screen this marks every
    // cell up to `i` so, which is right: the pass writes only from the cell
    // it has reached or before it, and every cell before that one shows as
    // wanted already.
    void show_wanted(int i) {
        if (uniform_)
            shown_as_wanted_ = std::max(shown_as_wanted_, i + 1);
        else
            state_.cells[static_cast<std::size_t>(i)] = wanted(i);
    }
    const PaintCell& wanted(int i) const { return wanted_[static_cast<std::size_t>(i)]; }
    bool cursor_known() const { return state_.cursor_row >= 0; }
    // Writing the bottom-right cell scrolls the terminal's screen.
    bool last_cell_scrolls() const {
        return s_.last_cell_scrolls && state_.right_edge && state_.bottom_edge;
    }

    bool add_rendition_change(const Rendition& to);
    void set_rendition(const Rendition& to);
    Move move(int row, int column, bool writing) const;
    void add_move(const Move& move, int row, int column);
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
    std::vector<PaintCell>* movable_;
    // A screen cleared to one cell value, whose cells the state does not
    // hold: every cell shows as wanted below `shown_as_wanted_` and as
    // `base_` from there. The first frame, and every screen drawn whole,
    // touches no screen's worth of cells of the state's before it is sent.
    bool uniform_ = false;
    PaintCell base_;
    int shown_as_wanted_ = 0;
    std::string reset_;
    bool reset_touches_charset_ = false;
    std::string out_;
};

// Adds the bytes that change the rendition to `to`; whether they start with
// a reset.
bool Painter::add_rendition_change(const Rendition& to) {
    if (state_.rendition_known && state_.rendition == to) return false;
    Rendition from = state_.rendition;
    SgrJoin pieces(out_);
    // What cannot be turned off alone is turned off with everything.
    const bool reset = !state_.rendition_known || (from.bold && !to.bold) ||
                       (from.blink && !to.blink) || (from.reverse && !to.reverse) ||
                       (from.standout && !to.standout) || (from.underline && !to.underline) ||
                       (from.foreground >= 0 && to.foreground < 0) ||
                       (from.background >= 0 && to.background < 0);
    if (reset) {
        pieces.add(reset_);
        from = Rendition{};
    }
    if (to.bold && !from.bold) pieces.add(s_.bold);
    if (to.blink && !from.blink) pieces.add(s_.blink);
    if (to.reverse && !from.reverse) pieces.add(s_.reverse);
    if (to.standout && !from.standout) pieces.add(s_.standout);
    if (to.underline && !from.underline) pieces.add(s_.underline);
    if (to.foreground >= 0 && to.foreground != from.foreground && s_.foreground)
        pieces.add(s_.foreground.text(to.foreground));
    if (to.background >= 0 && to.background != from.background && s_.background)
        pieces.add(s_.background.text(to.background));
    return reset;
}

void Painter::set_rendition(const Rendition& to) {
    if (state_.rendition_known && state_.rendition == to) return;
    const bool resets = add_rendition_change(to);
    // A reset that may also choose a character set leaves it unknown.
    if (resets && reset_touches_charset_) state_.line_drawing_known = false;
    state_.rendition = to;
    state_.rendition_known = true;
}

// The shortest move from where the cursor stands to `row`, `column`, of
// those the terminal's strings offer, chosen by their lengths alone; of
// moves as short, an absolute place first, then the first in the order
// below. `writing`: a character is written there next, so a pending wrap
// that lands there needs no move.
Move Painter::move(int row, int column, bool writing) const {
    const int from_row = state_.cursor_row;
    const int from_column = state_.cursor_column;
    const bool pending = state_.wrap_pending;
    if (cursor_known() && !pending && from_row == row && from_column == column) return {};
    if (writing && cursor_known() && pending && row == from_row + 1 && column == 0) return {};
    Move best{true, Across::none, Along::none, s_.move_to.size(row, column)};
    if (!cursor_known()) return best;

    // To the column, then to the row. With a wrap pending only a carriage
    // return or an absolute column come first.
    struct Part {
        std::uint8_t kind;
        std::size_t size;
    };
    Part across[7];
    int across_count = 0;
    auto add_across = [&](Across kind, std::size_t size) {
        across[across_count++] = {static_cast<std::uint8_t>(kind), size};
    };
    if (!pending && from_column == column) add_across(Across::none, 0);
    if (!s_.line_start.empty()) {
        if (column == 0)
            add_across(Across::line_start, s_.line_start.size());
        else if (s_.right)
            add_across(Across::line_start_right, s_.line_start.size() + s_.right.size(column));
    }
    if (s_.column) add_across(Across::column, s_.column.size(column));
    if (!pending && column > from_column && s_.right)
        add_across(Across::right, s_.right.size(column - from_column));
    if (!pending && column < from_column) {
        if (s_.left) add_across(Across::left, s_.left.size(from_column - column));
        if (!s_.back.empty() && from_column - column <= 4)
            add_across(Across::backs,
                       s_.back.size() * static_cast<std::size_t>(from_column - column));
    }
    Part along[5];
    int along_count = 0;
    auto add_along = [&](Along kind, std::size_t size) {
        along[along_count++] = {static_cast<std::uint8_t>(kind), size};
    };
    if (from_row == row) add_along(Along::none, 0);
    if (row > from_row) {
        if (!s_.line_down.empty() && row - from_row <= 4)
            add_along(Along::line_downs,
                      s_.line_down.size() * static_cast<std::size_t>(row - from_row));
        if (s_.down) add_along(Along::down, s_.down.size(row - from_row));
    }
    if (row < from_row && s_.up) add_along(Along::up, s_.up.size(from_row - row));
    if (s_.row) add_along(Along::row, s_.row.size(row));
    for (int h = 0; h < across_count; ++h)
        for (int v = 0; v < along_count; ++v)
            if (across[h].size + along[v].size < best.size)
                best = {false, static_cast<Across>(across[h].kind),
                        static_cast<Along>(along[v].kind), across[h].size + along[v].size};
    return best;
}

// Adds the bytes of `move` to `row`, `column` from where the cursor stands.
void Painter::add_move(const Move& move, int row, int column) {
    if (move.absolute) {
        s_.move_to.append_to(out_, row, column);
        return;
    }
    const int from_row = state_.cursor_row;
    const int from_column = state_.cursor_column;
    switch (move.across) {
        case Across::none:
            break;
        case Across::line_start:
            out_ += s_.line_start;
            break;
        case Across::line_start_right:
            out_ += s_.line_start;
            s_.right.append_to(out_, column);
            break;
        case Across::column:
            s_.column.append_to(out_, column);
            break;
        case Across::right:
            s_.right.append_to(out_, column - from_column);
            break;
        case Across::left:
            s_.left.append_to(out_, from_column - column);
            break;
        case Across::backs:
            for (int i = column; i < from_column; ++i) out_ += s_.back;
            break;
    }
    switch (move.along) {
        case Along::none:
            break;
        case Along::line_downs:
            for (int i = from_row; i < row; ++i) out_ += s_.line_down;
            break;
        case Along::down:
            s_.down.append_to(out_, row - from_row);
            break;
        case Along::up:
            s_.up.append_to(out_, from_row - row);
            break;
        case Along::row:
            s_.row.append_to(out_, row);
            break;
    }
}

void Painter::move_to(int row, int column, bool writing) {
    const bool lands = writing && cursor_known() && state_.wrap_pending &&
                       row == state_.cursor_row + 1 && column == 0;
    if (lands) return;  // the next character wraps to it
    add_move(move(row, column, writing), row, column);
    state_.cursor_row = row;
    state_.cursor_column = column;
    state_.wrap_pending = false;
}

// Bytes of writing cells `from` to `to` (exclusive) of the cursor's row as
// they are wanted, from where the cursor stands. They lie before the cell
// the pass has reached, so they show as wanted already and writing them
// changes none: only the cursor and the rendition are put back.
std::size_t Painter::print_cost(int from, int to) {
    const std::size_t before = out_.size();
    std::vector<PaintCell> all = std::move(state_.cells);
    const PaintState saved = state_;
    const int shown_as_wanted = shown_as_wanted_;
    state_.cells = std::move(all);
    for (int i = from; i < to; ++i) put(i);
    const std::size_t cost = out_.size() - before;
    out_.resize(before);
    all = std::move(state_.cells);
    state_ = saved;
    state_.cells = std::move(all);
    shown_as_wanted_ = shown_as_wanted;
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
    show_wanted(i);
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
    // Every cell that blank: the stored cells are left as they are, to be
    // replaced by the wanted ones once the pass is over.
    uniform_ = true;
    base_ = PaintCell{};
    base_.rendition = most->first;
    shown_as_wanted_ = 0;
    state_.cursor_row = state_.cursor_column = 0;
    state_.wrap_pending = false;
}

// Erases from cell `i`, the first of its row that looks different, to the
// end of the row, where every cell from there is to be a blank in one
// rendition that the terminal erases in and that is shorter than writing
// the cells that differ. In a colour only where the row ends at the
// terminal's edge, as the erase does.
bool Painter::try_clear_line(int i) {
    // Most cells to write are no blank: nothing to erase from there.
    if (s_.clear_line.empty() || !erasable(i, wanted(i).rendition)) return false;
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
    for (int j = i; j < row_end; ++j) show_wanted(j);
    return true;
}

// Erases a run of such blanks from cell `i` with ECH, where that and the
// move past them are shorter than writing them. Returns whether it did.
bool Painter::try_erase(int i) {
    if (!s_.erase || !s_.right || !erasable(i, wanted(i).rendition)) return false;
    const Rendition pen = wanted(i).rendition;
    if (!erases_in(pen)) return false;
    const int row_end = (i / column_count() + 1) * column_count();
    int end = i;
    while (end < row_end && erasable(end, pen)) ++end;
    // Trailing cells that are already right are left alone.
    while (end > i && shown(end - 1) == wanted(end - 1)) --end;
    const int count = end - i;
    if (count < 4 || end >= row_end) return false;
    const std::size_t erasing = s_.erase.size(count) + s_.right.size(count);
    if (erasing >= static_cast<std::size_t>(count)) return false;
    move_to(i / column_count(), i % column_count(), false);
    set_rendition(pen);
    s_.erase.append_to(out_, count);
    for (int j = i; j < end; ++j) show_wanted(j);
    // The cursor stays; the next cell to write moves it on.
    return true;
}

std::string Painter::run(int cursor_row, int cursor_column, bool cursor_shown) {
    // Room at once for an update of a whole screen's cells, the commonest
    // large one (a first frame, a sheet): the bytes are not made again and
    // again as they grow.
    out_.reserve(static_cast<std::size_t>(state_.rows * column_count()));
    if (!state_.cells_known) {
        out_ += s_.reset;
        out_ += s_.leave_line_drawing;
        out_ += s_.clear_all;
        state_.cleared_unstored();
    }
    if (state_.cells.empty()) {
        // Cleared in the terminal's own rendition; the cells are stored at
        // the end.
        uniform_ = true;
        base_ = PaintCell{};
        shown_as_wanted_ = 0;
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
            show_wanted(i);
            continue;
        }
        // Write a short gap of unchanged cells again where that is shorter
        // than a move over it.
        const bool same_row = cursor_known() && !state_.wrap_pending && state_.cursor_row == row &&
                              state_.cursor_column < column;
        if (same_row && column - state_.cursor_column <= longest_rewritten_gap &&
            print_cost(state_.cursor_column + row * column_count(), i) <
                move(row, column, true).size) {
            for (int j = state_.cursor_column + row * column_count(); j < i; ++j) put(j);
        } else if (!cursor_known() || state_.wrap_pending || state_.cursor_row != row ||
                   state_.cursor_column != column) {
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
    // Every cell now shows as wanted: over a uniform screen, the wanted
    // cells become the state's.
    if (uniform_) {
        if (movable_ != nullptr) {
            state_.cells.swap(*movable_);
            movable_->clear();
        } else {
            state_.cells = wanted_;
        }
    }
    return std::move(out_);
}

}  // namespace

std::string paint_update(const PaintStrings& strings, PaintState& state,
                         const std::vector<PaintCell>& wanted, int cursor_row, int cursor_column,
                         bool cursor_shown) {
    Painter painter(strings, state, wanted, nullptr);
    return painter.run(cursor_row, cursor_column, cursor_shown);
}

std::string paint_update(const PaintStrings& strings, PaintState& state,
                         std::vector<PaintCell>&& wanted, int cursor_row, int cursor_column,
                         bool cursor_shown) {
    Painter painter(strings, state, wanted, &wanted);
    return painter.run(cursor_row, cursor_column, cursor_shown);
}
