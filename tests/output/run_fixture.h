// Running the output run in a child process as the program does after a
// record: the desktop window open with the grid's text on it, the patches in
// the store, the flags set, then output_selected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumpfile/patch_store.h"
#include "tests/support/demo_patches.h"
#include "tests/support/scenario.h"

namespace output_test {

using scenario::Keys;
using scenario::Result;
using scenario::Snapshot;

// Text the entry writes on the desktop before the run, standing for the grid.
constexpr const char* grid_text = "GRID";

// The multi patch of the worked example: Multi Demo, two sections on. Its
// sheet is demo_patches::multi_demo_sheet.
using demo_patches::multi_demo;

// The record the run writes, set up by each test before the run: the store
// it was read into and its selection. The run is titled with dump_file_name.
extern PatchStore patch_store;
extern SelectionFlags selection_flags;
extern std::string dump_file_name;

// Keys of the dialog that print to the file `name` with `per_page` sheets to a
// page.
Keys print_to_file(const std::string& name, int per_page);

class OutputRun : public ::testing::Test {
protected:
    void SetUp() override;
    // Runs output_selected(kind) in a child process in `dir`. With a dump
    // path, the child first opens it as the dump file being read.
    Result run(RecordKind kind, const Keys& keys, const std::string& dump_path = "");
    // The files of `dir`, by name.
    std::vector<std::string> files() const;
    std::string file_text(const std::string& name) const;

    scenario::TempDir temp_dir;
    std::string dir = temp_dir.path();
};

// The text of screen row `row` in the desktop's text area (columns 2 to 79).
std::string desktop_row(const Snapshot& s, int row);
// The message bar's text row, trimmed of the blanks around the text.
std::string message_text(const Snapshot& s);

}  // namespace output_test
