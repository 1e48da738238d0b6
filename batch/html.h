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
#include <vector>

#include "batch/readable.h"

void append_html(std::string& out, const ReadableSheets& sheets);

// The page in the order it is written, for a call that writes it as it
// reads: the head and title naming the files (each file that gave a record
// or a skipped part, as ReadableSheets::files has them); the list of the
// records (or the words for none); the parts not read, when there are any;
// the contents, when there are patches; each patch's section, numbered from
// 0 in the order of the contents; the end.
void append_html_start(std::string& out, const std::vector<std::string>& files);
void append_html_list_start(std::string& out);
void append_html_record(std::string& out, const ReadableRecord& record);
void append_html_no_record(std::string& out);
void append_html_list_end(std::string& out);  // also ends the parts not read
void append_html_skips_start(std::string& out);
void append_html_skip(std::string& out, const ReadableSkip& skip);
void append_html_contents_start(std::string& out);
void append_html_contents_item(std::string& out, const LoadedPatch& p, std::size_t number);
void append_html_contents_end(std::string& out);
void append_html_patch(std::string& out, const std::string& file, const ReadablePatch& entry,
                       std::size_t number);
void append_html_end(std::string& out);

// The page of differences, one table per pair of patches: its head with the count of the
// differences, each pair of patches that differ (numbered from 0), then,
// when some record is of another kind, their list (its items between
// append_html_diff_kinds_start and append_html_list_end), and the end.
void append_html_diff_start(std::string& out, const ReadableDiff& diff, int count);
void append_html_diff_patch(std::string& out, const ReadableDiff& diff,
                            const ReadableDiff::Entry& entry, std::size_t number);
void append_html_diff_kinds_start(std::string& out);
void append_html_diff_kind(std::string& out, const ReadableDiff::Entry& entry);
