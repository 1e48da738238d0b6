// --format html: one self-contained HTML page (no scripts, nothing beside
// it) for all the patches of a call. The page has a main landmark, a linked
// table of contents, a heading for each patch and, under it, one table for
// each group of rows as the sheet groups them: a caption, the sources or
// sections as column headers, the sheet's labels as row headers, no merged
// cells. Switches and wrong checksums are said in words, names are text
// with their control bytes named (<ESC>), and in print each patch has a page
// of its own.
#pragma once

#include <string>

#include "batch/readable.h"

void append_html(std::string& out, const ReadableSheets& sheets);
// The differences as one table per pair of patches.
void append_html_diff(std::string& out, const ReadableDiff& diff);
