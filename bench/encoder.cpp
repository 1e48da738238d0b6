// The cheapest update between two screens, found by a search over the cells
// in reading order. A state of the search is where the cursor stands (and
// whether a wrap is pending there) and the pen, with every changed cell
// before the cursor done; from each state the search may write the cell under
// the cursor (changed or not: rewriting a short gap is often cheaper than
// moving over it), move to the next changed cell, or erase a run of blanks
// from the cursor with ECH or EL. Writing on past the last column wraps to the
// next row's first, which costs nothing.
#include "bench/encoder.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

#include "bench/session.h"
#include "console/utf8.h"

namespace bench {

namespace {

std::string number(int value) {
    return std::to_string(value);
}

// ESC [ n final, the count left out where it is 1, the default.
std::string csi_count(int count, char final) {
    return "\x1b[" + (count == 1 ? std::string() : number(count)) + final;
}

// ESC [ p final for an absolute place from 0, left out where it is the first.
std::string csi_place(int place, char final) {
    return "\x1b[" + (place == 0 ? std::string() : number(place + 1)) + final;
}

std::string cursor_position(int row, int column) {
    if (column == 0) return csi_place(row, 'H');
    return "\x1b[" + (row == 0 ? std::string() : number(row + 1)) + ";" + number(column + 1) + "H";
}

void add_colour(std::vector<std::string>& parameters, int colour, bool foreground) {
    if (colour == colour_default) {
        parameters.push_back(foreground ? "39" : "49");
    } else if (colour >= rgb_flag) {
        const int rgb = colour - rgb_flag;
        parameters.push_back(std::string(foreground ? "38" : "48") + ";2;" +
                             number((rgb >> 16) & 0xFF) + ";" + number((rgb >> 8) & 0xFF) + ";" +
                             number(rgb & 0xFF));
    } else if (colour < 8) {
        parameters.push_back(number((foreground ? 30 : 40) + colour));
    } else if (colour < 16) {
        parameters.push_back(number((foreground ? 90 : 100) + colour - 8));
    } else {
        parameters.push_back(std::string(foreground ? "38" : "48") + ";5;" + number(colour));
    }
}

std::string joined(const std::vector<std::string>& parameters) {
    std::string text;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) text += ';';
        text += parameters[i];
    }
    return text;
}

// The pens worth writing `cell` in, coming from `pen`: the cell's own, and
// for a blank the pen at hand with only what shows changed (its background,
// and its foreground where that shows).
std::vector<Pen> pens_that_show(const Pen& pen, const Cell& cell) {
    std::vector<Pen> pens = {cell.pen};
    if (cell.character != U' ') return pens;
    Pen near = pen;
    near.reverse = cell.pen.reverse;
    near.underline = cell.pen.underline;
    near.background = cell.pen.background;
    if (near.reverse || near.underline) near.foreground = cell.pen.foreground;
    if (!(near == cell.pen) && looks_same(Cell{U' ', near}, cell)) pens.push_back(near);
    return pens;
}

std::string visibility(const Snapshot& before, const Snapshot& after) {
    if (before.cursor_visible == after.cursor_visible) return {};
    return after.cursor_visible ? "\x1b[?25h" : "\x1b[?25l";
}

}  // namespace

std::string sgr_sequence(const Pen& from, const Pen& to) {
    if (from == to) return {};
    std::vector<std::string> changes;
    auto flag = [&](bool was, bool now, const char* on, const char* off) {
        if (was != now) changes.push_back(now ? on : off);
    };
    flag(from.bold, to.bold, "1", "22");
    flag(from.italic, to.italic, "3", "23");
    flag(from.underline, to.underline, "4", "24");
    flag(from.blink, to.blink, "5", "25");
    flag(from.reverse, to.reverse, "7", "27");
    if (from.foreground != to.foreground) add_colour(changes, to.foreground, true);
    if (from.background != to.background) add_colour(changes, to.background, false);
    std::string incremental = "\x1b[" + joined(changes) + "m";

    // Or from a reset: ESC [ m alone, or the reset as an empty first
    // parameter before what is set.
    std::vector<std::string> set;
    if (to.bold) set.push_back("1");
    if (to.italic) set.push_back("3");
    if (to.underline) set.push_back("4");
    if (to.blink) set.push_back("5");
    if (to.reverse) set.push_back("7");
    if (to.foreground != colour_default) add_colour(set, to.foreground, true);
    if (to.background != colour_default) add_colour(set, to.background, false);
    std::string reset = set.empty() ? "\x1b[m" : "\x1b[;" + joined(set) + "m";
    return reset.size() < incremental.size() ? reset : incremental;
}

std::string cursor_move(int from_row, int from_column, bool pending, int to_row, int to_column) {
    if (!pending && from_row == to_row && from_column == to_column) return {};
    std::string best = cursor_position(to_row, to_column);

    // To the column within the row, then to the row within the column. With
    // a wrap pending only a carriage return or an absolute column come first.
    std::vector<std::string> horizontal;
    if (!pending && from_column == to_column) horizontal.push_back("");
    horizontal.push_back(to_column == 0 ? "\r"
                                        : std::string("\r").append(csi_count(to_column, 'C')));
    horizontal.push_back(csi_place(to_column, 'G'));
    if (!pending && to_column > from_column)
        horizontal.push_back(csi_count(to_column - from_column, 'C'));
    if (!pending && to_column < from_column) {
        horizontal.push_back(csi_count(from_column - to_column, 'D'));
        horizontal.push_back(std::string(static_cast<std::size_t>(from_column - to_column), '\b'));
    }
    std::vector<std::string> vertical;
    if (from_row == to_row) vertical.push_back("");
    if (to_row > from_row) {
        vertical.push_back(std::string(static_cast<std::size_t>(to_row - from_row), '\n'));
        vertical.push_back(csi_count(to_row - from_row, 'B'));
    }
    if (to_row < from_row) vertical.push_back(csi_count(from_row - to_row, 'A'));
    vertical.push_back(csi_place(to_row, 'd'));

    for (const std::string& h : horizontal)
        for (const std::string& v : vertical)
            if (h.size() + v.size() < best.size()) best = h + v;
    return best;
}

namespace {

// The cheapest update found by the search from `before`, pen `pen`.
std::string search_update(const Snapshot& before, const Snapshot& after, const Pen& pen) {
    const int columns = after.columns;
    const int cells = after.rows * columns;
    const int start = before.cursor_row * columns + before.cursor_column;
    std::vector<bool> changed(static_cast<std::size_t>(cells));
    for (int i = 0; i < cells; ++i) changed[i] = !looks_same(before.cells[i], after.cells[i]);
    std::vector<int> next_changed(static_cast<std::size_t>(cells) + 1, cells);
    for (int i = cells - 1; i >= 0; --i) next_changed[i] = changed[i] ? i : next_changed[i + 1];

    // The cursor's row and column at a state's place.
    auto row_of = [&](int place, bool pending) { return (pending ? place - 1 : place) / columns; };
    auto column_of = [&](int place, bool pending) {
        return pending ? columns - 1 : place % columns;
    };
    auto final_bytes = [&](int place, bool pending) {
        return cursor_move(row_of(place, pending), column_of(place, pending), pending,
                           after.cursor_row, after.cursor_column) +
               visibility(before, after);
    };
    if (next_changed[0] == cells)
        return cursor_move(before.cursor_row, before.cursor_column, false, after.cursor_row,
                           after.cursor_column) +
               visibility(before, after);

    std::vector<Pen> pens = {pen};
    auto pen_id = [&](const Pen& p) {
        for (std::size_t i = 0; i < pens.size(); ++i)
            if (pens[i] == p) return static_cast<int>(i);
        pens.push_back(p);
        return static_cast<int>(pens.size() - 1);
    };

    struct State {
        int pen;
        bool pending;
        std::size_t cost;
        int from_place;  // -1: the start
        int from_index;
        std::string bytes;  // sent on the way from the state before
    };
    std::vector<std::vector<State>> states(static_cast<std::size_t>(cells) + 1);
    auto reach = [&](int place, int pen_index, bool pending, std::size_t cost, int from_place,
                     int from_index, std::string bytes) {
        for (State& s : states[place]) {
            if (s.pen != pen_index || s.pending != pending) continue;
            if (cost < s.cost) s = State{pen_index, pending, cost, from_place, from_index, bytes};
            return;
        }
        states[place].push_back(
            State{pen_index, pending, cost, from_place, from_index, std::move(bytes)});
    };
    State best{0, false, std::numeric_limits<std::size_t>::max(), -1, -1, {}};

    const int first = next_changed[0];
    if (start <= first) {
        reach(start, 0, false, 0, -1, -1, "");
    } else {
        std::string move = cursor_move(before.cursor_row, before.cursor_column, false,
                                       first / columns, first % columns);
        const std::size_t cost = move.size();
        reach(first, 0, false, cost, -1, -1, std::move(move));
    }

    for (int place = std::min(start, first); place <= cells; ++place) {
        for (std::size_t index = 0; index < states[place].size(); ++index) {
            const State s = states[place][index];
            const int here = static_cast<int>(index);
            const int next = next_changed[place];
            if (next == cells) {
                std::string bytes = final_bytes(place, s.pending);
                if (s.cost + bytes.size() < best.cost)
                    best = State{0, false, s.cost + bytes.size(), place, here, bytes};
                continue;
            }
            const Cell& cell = after.cells[place];
            const int row_end = (place / columns + 1) * columns;
            // Write the cell under the cursor: in its own pen, or, for a blank,
            // in the pen at hand with only what shows of it changed.
            for (const Pen& written : pens_that_show(pens[s.pen], cell)) {
                std::string bytes = sgr_sequence(pens[s.pen], written);
                utf8_append(bytes, cell.character);
                const int written_id = pen_id(written);
                const std::size_t cost = s.cost + bytes.size();
                reach(place + 1, written_id, (place + 1) % columns == 0, cost, place, here,
                      std::move(bytes));
            }
            // Move over unchanged cells to the next changed one.
            if (!changed[place]) {
                std::string bytes =
                    cursor_move(row_of(place, s.pending), column_of(place, s.pending), s.pending,
                                next / columns, next % columns);
                const std::size_t cost = s.cost + bytes.size();
                reach(next, s.pen, false, cost, place, here, std::move(bytes));
                continue;
            }
            // Erase a run of blanks from here. The terminal fills erased cells
            // with a blank in its pen, rendition and all.
            if (s.pending || cell.character != U' ') continue;
            for (const Pen& erase_pen : pens_that_show(pens[s.pen], cell)) {
                const Cell erased{U' ', erase_pen};
                int end = place;
                while (end < row_end && looks_same(after.cells[end], erased)) ++end;
                std::vector<std::pair<std::string, int>> erases;  // bytes, where the rest starts
                for (int to = place + 1; to <= end; ++to)
                    if (changed[to - 1] && (to == end || !changed[to]))
                        erases.emplace_back(csi_count(to - place, 'X'), to);
                if (end == row_end) erases.emplace_back("\x1b[K", row_end);
                const std::string colours = sgr_sequence(pens[s.pen], erase_pen);
                const int erase_id = pen_id(erase_pen);
                for (const auto& [erase, rest] : erases) {
                    const int after_erase = next_changed[rest];
                    std::string bytes = colours + erase;
                    if (after_erase == cells) {
                        bytes += final_bytes(place, false);
                        if (s.cost + bytes.size() < best.cost)
                            best = State{0, false, s.cost + bytes.size(), place, here, bytes};
                        continue;
                    }
                    bytes += cursor_move(place / columns, place % columns, false,
                                         after_erase / columns, after_erase % columns);
                    const std::size_t cost = s.cost + bytes.size();
                    reach(after_erase, erase_id, false, cost, place, here, std::move(bytes));
                }
            }
        }
    }

    // The bytes along the way back from the best end.
    std::vector<const std::string*> pieces = {&best.bytes};
    for (int place = best.from_place, index = best.from_index; place >= 0;) {
        const State& s = states[place][index];
        pieces.push_back(&s.bytes);
        place = s.from_place;
        index = s.from_index;
    }
    std::string update;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) update += **piece;
    return update;
}

}  // namespace

std::string cheapest_update(const Snapshot& before, const Snapshot& after, const Pen& pen) {
    std::string best = search_update(before, after, pen);
    // Or first clear the whole screen (ESC [ 2 J, which leaves the cursor
    // where it is) in the pen of one of the kinds of blank the new screen
    // holds most of, and update from that.
    std::vector<std::pair<int, Pen>> blanks;  // count, pen
    for (const Cell& cell : after.cells) {
        if (cell.character != U' ') continue;
        auto same = std::find_if(blanks.begin(), blanks.end(), [&](const auto& b) {
            return looks_same(Cell{U' ', b.second}, cell);
        });
        if (same == blanks.end())
            blanks.emplace_back(1, cell.pen);
        else
            ++same->first;
    }
    std::sort(blanks.begin(), blanks.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    if (blanks.size() > 3) blanks.resize(3);
    for (const auto& [count, clear_pen] : blanks) {
        if (count < 80) continue;
        Snapshot cleared = before;
        for (Cell& cell : cleared.cells) cell = Cell{U' ', clear_pen};
        std::string update = sgr_sequence(pen, clear_pen) + "\x1b[2J";
        update += search_update(cleared, after, clear_pen);
        if (update.size() < best.size()) best = std::move(update);
    }
    return best;
}

std::size_t ideal_bytes(const Snapshot& before, const Snapshot& after, const Pen& pen) {
    const std::string update = cheapest_update(before, after, pen);
    std::string why;
    if (!replays_to(before, pen, update, after, why))
        throw std::logic_error("the cheapest update does not give the screen it was made for: " +
                               why);
    return update.size();
}

}  // namespace bench
