// --format linear: the sheets as plain text that reads well aloud. Each
// record read is summed up on a line (file, kind, how many patches), each
// patch's heading stands on a line of its own, and every value follows as a
// fact of its own line, named by the sheet's group and label and the source
// or section it belongs to ("Env Attack, source 2: 20"). Nothing is lined up
// with blanks and no frame or code page 437 glyph is drawn. Unused sources
// and switched-off sections get a single mention instead of their values.
#pragma once

#include <string>

#include "batch/readable.h"

// The text a piece at a time, as the call reads: each record's line before
// its patches, each skipped part where the walk passes it.
void append_linear_record(std::string& out, const ReadableRecord& record);
void append_linear_patch(std::string& out, const ReadablePatch& entry);
void append_linear_skip(std::string& out, const ReadableSkip& skip);
// The differences one per line, in the same words ("A3 Peace: Env Attack,
// source 2: from 30 to 45"): the line with the count of the differences,
// then the lines of each entry in order.
void append_linear_diff_start(std::string& out, const ReadableDiff& diff, int count);
void append_linear_diff_entry(std::string& out, const ReadableDiff& diff,
                              const ReadableDiff::Entry& entry);
