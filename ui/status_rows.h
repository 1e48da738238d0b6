// The desktop's frame rows as status lines: the top one names the dump file
// and the record shown ("bank_singles.syx  record 2 of 3"), the bottom one
// the keys of the current screen ("Space mark  F10/* all  Enter print  Esc
// quit", with "F1 help" at its right end). Their texts overwrite frame
// cells only, in the frame's attribute; no cell of the text area changes,
// and a window opened over them puts them back when it closes, as it puts
// back every cell it covered. Without a desktop window nothing is written.
#pragma once

#include <string>
#include <string_view>

// The keys of the current screen on the bottom row; empty for the plain frame.
void show_key_hints(std::string_view hints);
// The hints shown now, for a window of its own to put back when it closes.
std::string current_key_hints();

// The dump file (its name as given, UTF-8) and the record being shown, 1 the
// first, of `records` (0 when the count is not known); an empty name for the
// plain frame.
void show_record_title(std::string_view file, int record, int records);
// One more short text after the record on the top row, such as what was
// found wrong with it; empty for none. Kept until the next record.
void show_record_status(std::string_view status);
