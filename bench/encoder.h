// The yardstick of every update: the cheapest bytes that the bench can find
// to turn one terminal screen into another. It chooses, cell by cell, between
// writing the changed cells, moving the cursor over the unchanged ones (the
// shortest of an absolute position, a relative move, a carriage return or
// line feeds) and rewriting a short stretch of unchanged cells instead, sets
// the rendition with the shortest SGR (changing only what differs, or from a
// reset), and erases runs of blanks with ECH or EL
// where that is shorter (the erased cells take the whole pen, as libvterm
// fills them), or clears the whole screen first. It never repeats a cell with
// REP: many terminals that a type claiming it stands for do not (tmux and
// screen under TERM=xterm-256color, Terminal.app) ignore it. Blanks that differ only in what does
// not show of them count as the same (see looks_same).
#pragma once

#include <string>

#include "bench/screen_diff.h"

namespace bench {

// The shortest SGR that turns pen `from` into pen `to`; empty when equal.
std::string sgr_sequence(const Pen& from, const Pen& to);

// The shortest bytes that move the cursor from row and column `from_row`,
// `from_column` (from 0) to `to_row`, `to_column` on a screen of `rows` rows.
// `pending` says the cursor stands at the last column with a wrap pending
// (after a character was written there): only moves that do not depend on
// that state are then used.
std::string cursor_move(int from_row, int from_column, bool pending, int to_row, int to_column);

// The cheapest update from `before` (the terminal's pen `pen`) to `after`:
// every cell, the cursor's place and its visibility.
std::string cheapest_update(const Snapshot& before, const Snapshot& after, const Pen& pen);

// The length of the cheapest update, once it has been replayed on a terminal
// emulator showing `before` and found to give exactly `after`; throws
// std::logic_error when it does not, as the yardstick would then be wrong.
std::size_t ideal_bytes(const Snapshot& before, const Snapshot& after, const Pen& pen);

}  // namespace bench
