/*
 * Runs output_selected in a forked child and gives tests the means to check what it left: files in
 * a temporary directory and text in screen snapshots. The child's entry function takes no
 * arguments, so the record, its kind and the dump path travel in globals. A test fills the store
 * and flags after SetUp has cleared them and before it calls run.
 */
#include "tests/output/run_fixture.h"

#include <dirent.h>

#include <algorithm>

#include "console/console.h"
#include "console/window.h"
#include "output/run.h"
#include "platform/stream.h"
#include "ui/desktop.h"

namespace output_test {

PatchStore patch_store{};
SelectionFlags selection_flags{};
std::string dump_file_name;

namespace {

// Set in the test before the fork; the child inherits them.
RecordKind entry_kind = RecordKind::NoRecord;
std::string entry_dump_path;

// What the driver has done by the time it calls the run: the user's screen
// saved, the desktop open, the bank grid on it, the dump file open.
void entry() {
    desktop_open();
    con_write(grid_text);
    Stream* dump_stream = nullptr;
    if (!entry_dump_path.empty()) dump_stream = stream_open_read(entry_dump_path.c_str());
    output_selected(entry_kind, patch_store, selection_flags,
                    DumpSource{dump_stream, dump_file_name});
}

}  // namespace

// Only 2 types a digit; any other per_page keeps the dialog's preset.
Keys print_to_file(const std::string& name, int per_page) {
    Keys keys;
    keys << scenario::space << scenario::enter;  // Output: Print
    for (int i = 0; i < 5; ++i) keys << scenario::space;
    keys << scenario::enter;  // Device: File
    if (per_page == 2) keys << "2";
    keys << scenario::enter << name << scenario::enter;
    return keys;
}

void OutputRun::SetUp() {
    // Globals outlive a test, so one test's selection would otherwise print in the next.
    patch_store = PatchStore{};
    selection_flags.fill(0);
    dump_file_name.clear();
}

Result OutputRun::run(RecordKind kind, const Keys& keys, const std::string& dump_path) {
    entry_kind = kind;
    entry_dump_path = dump_path;
    Result result = scenario::run(keys, dir, entry);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.crash_signal, 0);
    return result;
}

std::vector<std::string> OutputRun::files() const {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    // A directory that cannot be opened gives the same empty list as one without files.
    if (d == nullptr) return names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    // readdir promises no order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string OutputRun::file_text(const std::string& name) const {
    auto bytes = scenario::read_file(dir + "/" + name);
    return std::string(bytes.begin(), bytes.end());
}

std::string desktop_row(const Snapshot& s, int row) {
    return scenario::text_at(s, 2, row, 78);
}

std::string message_text(const Snapshot& s) {
    std::string text = scenario::text_at(s, 2, 24, 78);
    std::size_t first = text.find_first_not_of(' ');
    // A blank row must return here, since substr throws when given npos as its start.
    if (first == std::string::npos) return "";
    // Text in positions 3 to 5 gives a length of 5 - 3 + 1 = 3.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace output_test
