// The single and multi patch sheets: each formatted once into its lines (an
// empty string is an empty line), and written by a screen writer (line ends
// "\r\n", then the pause) and a print writer (three empty lines first, line
// ends "\n", then the paging step).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dumpfile/patch_store.h"

using SheetLines = std::vector<std::string>;

SheetLines single_sheet_lines(const SingleRecord& record);  // 21 lines
SheetLines multi_sheet_lines(const MultiRecord& record);    // 16 lines
// The same into `lines`, whose strings are used again: a caller that formats
// many sheets keeps one vector and allocates nothing after the first sheet.
void single_sheet_lines(const SingleRecord& record, SheetLines& lines);
void multi_sheet_lines(const MultiRecord& record, SheetLines& lines);

struct OutputState;

// The screen writers write into the console's current window, cleared first;
// the print writers write to out.stream alone.
void show_single_sheet(const SingleRecord& record);
void print_single_sheet(OutputState& out, const SingleRecord& record);
void show_multi_sheet(const MultiRecord& record);
void print_multi_sheet(OutputState& out, const MultiRecord& record);
