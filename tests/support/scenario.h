// Whole-program scenarios: the program's logic run in a child process with a
// scripted keyboard and the in-memory screen. The screen is recorded at every
// wait for a key and once more when the process ends; running out of keys is
// a failure of the scenario, never a hang.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/device.h"
#include "console/pc_keys.h"
#include "console/screen.h"

namespace scenario {

// Named keystrokes (character code, scan code) as the PC keyboard gives them.
constexpr KeyStroke enter = enter_stroke;
constexpr KeyStroke esc = esc_stroke;
constexpr KeyStroke space = space_stroke;
constexpr KeyStroke backspace = backspace_stroke;
constexpr KeyStroke tab = tab_stroke;
constexpr KeyStroke f1 = f1_stroke;
constexpr KeyStroke f10 = f10_stroke;
constexpr KeyStroke up = up_stroke;
constexpr KeyStroke down = down_stroke;
constexpr KeyStroke left = left_stroke;
constexpr KeyStroke right = right_stroke;
constexpr KeyStroke home = home_stroke;

// A script of keystrokes: Keys{} << "name.syx" << enter << space.
struct Keys {
    std::vector<KeyStroke> strokes;
    Keys& operator<<(KeyStroke key);
    Keys& operator<<(std::string_view typed);  // printable characters
};

// The screen as the program left it at one moment.
struct Snapshot {
    ScreenCells cells{};
    TextState state{};
};

struct Result {
    std::vector<Snapshot> waits;  // at each wait for a key, in order
    Snapshot final;               // after end_program, when the process ended
    bool ended = false;           // the process ended through process_end
    bool out_of_keys = false;     // the program wanted a key after the script
    int keys_used = 0;
    int crash_signal = 0;  // the child died of this signal
    bool timed_out = false;
    std::vector<int> bells;  // wait index at which each bell sounded
};

using Entry = void (*)();

// Runs `entry` (the whole program by default) in a child process whose
// working directory is `directory`, with `keys` as the keyboard.
Result run(const Keys& keys, const std::string& directory, Entry entry = nullptr,
           int timeout_seconds = 5);

// Reading a snapshot. Columns and rows are screen coordinates from 1.
std::string row_text(const Snapshot& s, int row);  // the 80 characters
std::string text_at(const Snapshot& s, int column, int row, int length);
std::uint8_t char_at(const Snapshot& s, int column, int row);
std::uint8_t attribute_at(const Snapshot& s, int column, int row);
// The same read from a cell store, such as the console's own screen_cells.
std::string text_at(const ScreenCells& cells, int column, int row, int length);
std::uint8_t char_at(const ScreenCells& cells, int column, int row);
std::uint8_t attribute_at(const ScreenCells& cells, int column, int row);
// Where the cursor stands on the screen (window origin + cursor - 1).
int cursor_screen_column(const Snapshot& s);
int cursor_screen_row(const Snapshot& s);
// All 25 rows, control and high bytes shown as '.', for failure messages.
std::string dump(const Snapshot& s);

// The name of a parameterised test's case from its description: its letters
// and digits, each run of anything else one underscore between them ("one
// per page, three sheets" gives one_per_page_three_sheets).
std::string case_name(std::string_view what);

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_file(const std::string& path);
bool file_exists(const std::string& path);

}  // namespace scenario
