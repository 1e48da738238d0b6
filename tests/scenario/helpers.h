// Helpers of the whole-program scenarios: scripts that get the program to a
// given point, an expected screen built from rectangles and texts, and the
// check that the user's screen came back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/dumps.h"
#include "tests/support/scenario.h"

namespace scenes {

using scenario::Keys;
using scenario::Result;
using scenario::Snapshot;

constexpr std::uint8_t desktop_text = 0x1E;
constexpr std::uint8_t desktop_frame = 0x10;
constexpr std::uint8_t popup_text = 0x40;
constexpr std::uint8_t popup_frame = 0x04;
constexpr std::uint8_t message_text = 0x4F;
constexpr std::uint8_t message_frame = 0x40;
constexpr std::uint8_t highlight = 0x78;

// A key to dismiss the banner or a message with.
constexpr KeyStroke any_key{'x', 0x2D};

// Dismisses the banner and types `name` and Enter at the file prompt. The
// scripted keyboard gives one wait per keystroke, so waits[k] is the screen
// just before key k of the script is taken.
inline Keys through_prompt(std::string_view name) {
    Keys keys;
    keys << any_key << name << scenario::enter;
    return keys;
}

// The screen before key `index` of the script was taken.
inline const Snapshot& before_key(const Result& r, std::size_t index) {
    static const Snapshot none{};
    return index < r.waits.size() ? r.waits[index] : none;
}

// The text of the message bar's row (screen row 24, columns 2 to 79).
inline std::string message_row(const Snapshot& s) {
    return scenario::text_at(s, 2, 24, 78);
}

// A row of `width` cells: `before` blanks, the text, then blanks.
inline std::string padded(int before, std::string_view text, int width) {
    std::string row(static_cast<std::size_t>(before), ' ');
    row += text;
    row.resize(static_cast<std::size_t>(width), ' ');
    return row;
}

// An expected screen, drawn from rectangles, frames and texts.
struct Canvas {
    ScreenCells cells{};
    Canvas& fill(int left, int top, int right, int bottom, std::uint8_t ch, std::uint8_t attr);
    // A frame of the given style, in the program's own characters (the
    // console tests check those characters).
    Canvas& frame(int left, int top, int right, int bottom, int style, std::uint8_t attr);
    Canvas& text(int column, int row, std::string_view text, std::uint8_t attr);
    // The framed desktop with its blank text area.
    Canvas& desktop();
    // The desktop's top frame row naming the file and record, " text " from
    // column 3; and its bottom row with the keys, " hints " from column 3
    // and " F1 help " ending at column 78. Both in the frame's colours.
    Canvas& title(std::string_view text);
    Canvas& hints(std::string_view text);
    // A framed pop-up window: frame and cleared text area.
    Canvas& popup(int left, int top, int right, int bottom, std::uint8_t text_attr, int style,
                  std::uint8_t frame_attr);
};

// Compares every cell, naming the first few that differ.
::testing::AssertionResult same_screen(const Canvas& expected, const Snapshot& actual);

// A screen such as the user might have had before the program started.
ScreenCells user_screen();
constexpr std::uint8_t user_attribute = 0x2A;
constexpr int user_cursor_column = 17;
constexpr int user_cursor_row = 9;
// Entry of the child: puts up the user's screen, then runs the program.
void run_from_user_screen();
// The program ended and left the user's screen, attribute and cursor as they
// were before it started.
::testing::AssertionResult user_screen_restored(const Result& r);

// A fresh folder with the given files in it, removed again with the object.
struct Folder {
    explicit Folder(std::initializer_list<std::pair<std::string, dumps::Bytes>> files = {});
    scenario::TempDir dir;
    std::string path = dir.path();
};

}  // namespace scenes
