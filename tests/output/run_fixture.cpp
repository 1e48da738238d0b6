#include "tests/output/run_fixture.h"

#include <dirent.h>

#include <algorithm>

#include "console/console.h"
#include "console/window.h"
#include "dumpfile/reader.h"
#include "flow/driver.h"
#include "output/run.h"
#include "platform/stream.h"

namespace output_test {

namespace {

// Set in the test before the fork; the child inherits them.
RecordKind entry_kind = RecordKind::NoRecord;
std::string entry_dump_path;

// What the driver has done by the time it calls the run: the user's screen
// saved, the desktop open, the bank grid on it, the dump file open.
void entry() {
    con_get_state(&screen_state.state);
    con_save_cells(1, 1, screen_columns, screen_rows, screen_state.screen.data());
    con_set_mode(text_mode_colour80);
    desktop_window = open_window(1, 1, 80, 25, 1, 0x1E, 1, 0x10);
    con_write(grid_text);
    if (!entry_dump_path.empty()) dump_stream = stream_open_read(entry_dump_path.c_str());
    output_selected(entry_kind);
}

}  // namespace

MultiRecord multi_demo() {
    MultiRecord r{};
    const char name[] = "Multi Demo";
    for (int i = 0; i < 10; ++i) r[i] = static_cast<std::uint8_t>(name[i]);
    r[10] = 79;                                 // volume
    for (int s = 2; s < 8; ++s) r[35 + s] = 1;  // poly 1: section off
    // Section 0: single IA-1, keys 0 to 59, poly VR, output L+R, channel 1,
    // velocity ALL, transpose 0, tune 0, level 100.
    r[11] = 0;
    r[19] = 0;
    r[27] = 59;
    r[35] = 0x10;
    r[43] = 0x00;
    r[51] = 24;
    r[59] = 50;
    r[67] = 100;
    // Section 1: single iB-6, keys 60 to 127, poly 3, output R, channel 2,
    // velocity LOUD, transpose 12, tune -10, level 80.
    r[12] = 45;
    r[20] = 60;
    r[28] = 127;
    r[36] = 0x03;
    r[44] = 0x21;
    r[52] = 36;
    r[60] = 40;
    r[68] = 80;
    return r;
}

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
    patch_store = PatchStore{};
    selection_flags.fill(0);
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
    if (d == nullptr) return names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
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
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace output_test
