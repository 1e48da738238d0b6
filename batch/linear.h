// --format linear: the sheets as plain text that reads well aloud. Each
// record read is summed up on a line (file, kind, how many patches), each
// patch's heading stands on a line of its own, and every value follows as a
// fact of its own line, named by the sheet's group and label and the source
// or section it belongs to ("Env Attack, source 2: 20"). Nothing is lined up
// with blanks and no frame or code page 437 glyph is drawn; a source that is
// not in use or a section that is off has no lines but is named once.
#pragma once

#include <string>

#include "batch/readable.h"

void append_linear(std::string& out, const ReadableSheets& sheets);
// One difference per line, in the same words: "A3 Peace: Env Attack, source
// 2: from 30 to 45".
void append_linear_diff(std::string& out, const ReadableDiff& diff);
