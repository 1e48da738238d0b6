// The whole program given dump files that are broken, cut short, random or
// full of control bytes: whatever the file holds, the run ends by the normal
// way out, the user's screen comes back, what could not be read is told, and
// no name byte can write outside the desktop's text area or get lost on its
// way to a print file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dumpfile/layout.h"
#include "output/sheets.h"
#include "tests/scenario/helpers.h"

namespace {

using namespace scenes;
using dumps::Bytes;
using scenario::attribute_at;
using scenario::char_at;
using scenario::run;
using scenario::text_at;

const std::string not_midiex = "File doesn't match MIDIEX format.";

// The ended run took every key of its script, one wait per key, and left the
// user's screen, attribute and cursor as they were before it started.
::testing::AssertionResult ended_normally(const Result& r, const Keys& keys) {
    if (r.crash_signal != 0)
        return ::testing::AssertionFailure() << "died of signal " << r.crash_signal;
    if (r.timed_out) return ::testing::AssertionFailure() << "timed out";
    if (r.out_of_keys)
        return ::testing::AssertionFailure()
               << "wanted a key after the script's " << keys.strokes.size();
    if (r.waits.size() != keys.strokes.size())
        return ::testing::AssertionFailure()
               << "ended after " << r.waits.size() << " of " << keys.strokes.size() << " keys";
    return user_screen_restored(r);
}

// How many of the run's waits show `text` in the message bar.
int messages(const Result& r, const std::string& text) {
    const std::string row = padded((78 - static_cast<int>(text.size())) / 2, text, 78);
    int count = 0;
    for (const Snapshot& s : r.waits) count += message_row(s) == row ? 1 : 0;
    return count;
}

const std::string grid_hints = "Space mark  F10/* all  Enter print  Esc quit";

// The desktop's frame around the text area, as it is drawn at start with
// the file's record on the top row and the screen's keys on the bottom one.
::testing::AssertionResult desktop_frame_intact(const Snapshot& s, const std::string& title,
                                                const std::string& hints = grid_hints) {
    Canvas frame;
    frame.desktop().title(title).hints(hints);
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            if (row != 1 && row != screen_rows && column != 1 && column != screen_columns) continue;
            const std::size_t at = cell_offset(column, row);
            if (s.cells[at] != frame.cells[at] || s.cells[at + 1] != frame.cells[at + 1])
                return ::testing::AssertionFailure()
                       << "frame cell at column " << column << " row " << row << " is "
                       << int(s.cells[at]) << "/" << int(s.cells[at + 1]);
        }
    return ::testing::AssertionSuccess();
}

// `count` bytes of a fixed pseudo-random sequence (mt19937 is the same on
// every platform).
Bytes random_bytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes out(count);
    for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(generator() & 0xFF);
    return out;
}

// A bank cut after `length` of its bytes.
Bytes cut(const Bytes& bank, std::size_t length) {
    return Bytes(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(length));
}

struct Hostile {
    std::string what;
    Bytes file;
};

// Heads of a one-patch single and of both banks, cut at every patch boundary
// and in the middle of every patch; none of them holds a whole record.
std::vector<Hostile> cut_banks() {
    std::vector<Hostile> out;
    const Bytes singles = dumps::single_bank(dumps::numbered_singles());
    const Bytes multis = dumps::multi_bank(dumps::numbered_multis());
    for (int k = 0; k < slot_count; ++k) {
        const std::string n = std::to_string(k);
        out.push_back({"singles cut after " + n + " patches", cut(singles, 8 + 88 * k)});
        out.push_back({"singles cut inside patch " + n, cut(singles, 8 + 88 * k + 44)});
        out.push_back({"multis cut after " + n + " patches", cut(multis, 8 + 76 * k)});
        out.push_back({"multis cut inside patch " + n, cut(multis, 8 + 76 * k + 38)});
    }
    out.push_back({"singles short of their last byte", cut(singles, 8 + 88 * 32 - 1)});
    out.push_back({"multis short of their last byte", cut(multis, 8 + 76 * 32 - 1)});
    return out;
}

TEST(HostileFiles, AFileWithoutAWholeRecordIsReportedAndThePromptComesBack) {
    struct Case {
        std::string what;
        Bytes file;
        bool cut;  // holds a K1 record cut short, told first
    };
    std::vector<Case> cases = {
        {"an empty file", {}, false},
        {"five bytes", cut(dumps::head(0x20, 0x00), 5), false},
        {"seven bytes", cut(dumps::head(0x20, 0x00), 7), true},
        {"a one-patch head only", dumps::head(0x20, 0x00), true},
        {"a block head only", dumps::head(0x21, 0x40), true},
        {"a single cut short", cut(dumps::one_single(dumps::single_named("CUT")), 8 + 87), true},
        {"a multi cut short", cut(dumps::one_multi(dumps::multi_named("CUT")), 8 + 75), true},
    };
    // Other dump functions, each head followed by a whole patch's bytes.
    for (std::uint8_t function : {0x00, 0x1F, 0x22, 0x40, 0x7F, 0xA0, 0xF7, 0xFF}) {
        Bytes file = dumps::one_single(dumps::single_named("UNKNOWN"));
        file[3] = function;
        cases.push_back({"dump function " + std::to_string(function), file, false});
    }
    Bytes noise = random_bytes(1 << 20, 1987);
    cases.push_back({"a megabyte of random bytes", noise, false});
    for (Hostile& c : cut_banks()) cases.push_back({c.what, std::move(c.file), true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder{{"dump.syx", c.file}};
        Keys keys = through_prompt("dump.syx");
        if (c.cut) keys << any_key;                      // the cut record
        keys << any_key;                                 // the file's message
        const std::size_t prompt = keys.strokes.size();  // and the prompt again
        keys << scenario::enter << any_key;              // no name: the end
        Result r = run(keys, folder.path, run_from_user_screen);
        EXPECT_TRUE(ended_normally(r, keys));
        EXPECT_EQ(messages(r, not_midiex), 1);
        EXPECT_EQ(messages(r, "Record 1 is cut short"), c.cut ? 1 : 0);
        ASSERT_GT(r.waits.size(), prompt);
        EXPECT_EQ(message_row(r.waits[prompt - 1]), padded(22, not_midiex, 78));
        EXPECT_EQ(scenario::text_at(r.waits[prompt], 11, 11, 26), "Enter name of input file: ");
    }
}

TEST(HostileFiles, WhateverFollowsAGoodRecordIsToldAndTheRunEnds) {
    const Bytes good = dumps::one_single(dumps::single_named("GOOD ONE"));
    std::vector<Hostile> cases;
    for (const Hostile& c : cut_banks()) cases.push_back({c.what, dumps::join({good, c.file})});
    Bytes noise = random_bytes(1 << 20, 1987);
    cases.push_back({"a megabyte of random bytes", dumps::join({good, noise})});

    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder{{"dump.syx", c.file}};
        Keys keys = through_prompt("dump.syx");
        keys << scenario::enter << any_key;  // the sheet on the screen, its pause
        keys << any_key;                     // what could not be read
        Result r = run(keys, folder.path, run_from_user_screen);
        EXPECT_TRUE(ended_normally(r, keys));
        EXPECT_EQ(messages(r, not_midiex), 0);
        ASSERT_GE(r.waits.size(), 2u);
        EXPECT_EQ(text_at(r.waits[r.waits.size() - 2], 2, 2, 10), "GOOD ONE  ");
        // 1 << 20 random bytes hold no K1 head: every one of them is skipped.
        const std::string told = c.file.size() > good.size() + (1 << 19)
                                     ? "Skipped 1,048,576 bytes that are not K1 dumps"
                                     : "Record 2 is cut short";
        EXPECT_EQ(messages(r, told), 1);
    }
}

// Ten name bytes, as they stand.
SingleRecord single_with_name(const std::string& name) {
    SingleRecord r = dumps::single_named("");
    for (std::size_t i = 0; i < 10 && i < name.size(); ++i)
        r[i] = static_cast<std::uint8_t>(name[i]);
    r.back() = computed_checksum(r);  // right, so that the top row names no patch
    return r;
}

// Names of every control byte that the console shows as a glyph (all but
// 7, 8, 10 and 13, which act, and 0, which ends a name), of 127, 0x9B and
// 0xF7 (F0 and the real-time bytes F8 to FF never reach a name from a file),
// and of the terminal sequences that clear the screen, hide the cursor
// and set the window title.
std::vector<SingleRecord> glyph_names() {
    std::vector<int> bytes;
    for (int b = 1; b < 32; ++b)
        if (b != 7 && b != 8 && b != 10 && b != 13) bytes.push_back(b);
    bytes.insert(bytes.end(), {127, 0x9B, 0xF7});
    std::vector<SingleRecord> out;
    for (int b : bytes) {
        const char c = static_cast<char>(b);
        out.push_back(single_with_name(std::string("ab") + c + "cd" + c + "efg" + c));
    }
    out.push_back(single_with_name("\x1b[2J\x1b[?25l"));
    out.push_back(single_with_name("\x1b]2;t\x1b\\xyz"));
    return out;
}

TEST(HostileFiles, ControlBytesInNamesShowAsGlyphsInTheGridAndOnTheSheet) {
    const std::vector<SingleRecord> names = glyph_names();
    ASSERT_EQ(names.size(), 32u);
    Folder folder{{"names.syx", dumps::single_bank(names)}};
    Keys keys = through_prompt("names.syx");
    const std::size_t grid = keys.strokes.size();
    keys << scenario::f10 << scenario::enter << scenario::enter;  // all, accept, Screen
    for (int i = 0; i < slot_count; ++i) keys << any_key;         // each sheet's pause
    Result r = run(keys, folder.path, run_from_user_screen);
    ASSERT_TRUE(ended_normally(r, keys));
    EXPECT_TRUE(r.bells.empty());

    const Snapshot& s = r.waits[grid];
    EXPECT_TRUE(desktop_frame_intact(s, "names.syx  record 1 of 1"));
    for (int slot = 0; slot < slot_count; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const int column = (slot / 8) * 14 + 11;
        const int row = slot % 8 + 3;
        const std::string name(names[slot].begin(), names[slot].begin() + 10);
        EXPECT_EQ(text_at(s, column - 4, row, 14), "    " + name);
        for (int c = column; c < column + 10; ++c) EXPECT_EQ(attribute_at(s, c, row), 0x1E);
        // The head line of the slot's sheet, shown at its pause.
        const Snapshot& sheet = r.waits[grid + 3 + slot];
        EXPECT_EQ(text_at(sheet, 2, 2, 10), name);
        const std::string hints = "Sheet " + std::to_string(slot + 1) + " of 32  any key " +
                                  (slot < 31 ? "next" : "go on") + "  Esc quit";
        EXPECT_TRUE(desktop_frame_intact(sheet, "names.syx  record 1 of 1", hints));
    }
}

// The bytes that reach a print file for the sheets of `records`, one to a
// page: each sheet after three empty lines, then a form feed, every line feed
// (those of the names too) as a carriage return and a line feed.
std::string printed_one_per_page(const std::vector<SingleRecord>& records) {
    std::string text;
    for (const SingleRecord& r : records) {
        text += "\n\n\n";
        for (const std::string& line : single_sheet_lines(r)) text += line + "\n";
        text += "\f";
    }
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Keys that print the marked sheets to the file `name`, one to a page.
Keys& print_to(Keys& keys, const std::string& name) {
    keys << scenario::space << scenario::enter;  // Print
    for (int i = 0; i < 5; ++i) keys << scenario::space;
    keys << scenario::enter << scenario::enter;  // File, one per page
    keys << name << scenario::enter;
    return keys;
}

TEST(HostileFiles, NamesThatMoveTheCursorOrRingStayInsideTheDesktopAndReachPrintWhole) {
    std::vector<SingleRecord> names = {
        single_with_name("\x1b]2;pwn\x07zz"),
        single_with_name("ab\rcd\nef\bg"),
        single_with_name(std::string(10, '\n')),
        single_with_name(std::string(10, '\r')),
        single_with_name(std::string(10, '\b')),
        single_with_name(std::string(10, '\a')),
        single_with_name(std::string("x\0yyyyyyyy", 10)),
        single_with_name(std::string("\0zzzzzzzzz", 10)),
        single_with_name("\r\n\r\n\r\n\r\n\r\n"),
        single_with_name("\x1b[2J\x1b[H\a\a\r\n"),
    };
    int bells = 0;
    for (const SingleRecord& r : names)
        for (int i = 0; i < 10 && r[i] != 0; ++i) bells += r[i] == 7 ? 1 : 0;
    const std::vector<SingleRecord> numbered = dumps::numbered_singles();
    names.insert(names.end(), numbered.begin(), numbered.begin() + (slot_count - names.size()));

    Folder folder{{"names.syx", dumps::single_bank(names)}};
    Keys keys = through_prompt("names.syx");
    const std::size_t grid = keys.strokes.size();
    keys << scenario::f10 << scenario::enter;
    print_to(keys, "sheets.txt");
    Result r = run(keys, folder.path, run_from_user_screen);
    ASSERT_TRUE(ended_normally(r, keys)) << "no message after the print run either";

    EXPECT_TRUE(desktop_frame_intact(r.waits[grid], "names.syx  record 1 of 1"));
    EXPECT_EQ(r.bells, std::vector<int>(static_cast<std::size_t>(bells), static_cast<int>(grid)))
        << "each bell byte of a name rings once, when the grid is drawn";
    const Bytes file = scenario::read_file(folder.path + "/sheets.txt");
    EXPECT_EQ(std::string(file.begin(), file.end()), printed_one_per_page(names));
}

TEST(HostileFiles, ABankOfRandomBytesShowsItsGridInsideTheDesktop) {
    Bytes bank = dumps::head(0x21, 0x00);
    // Every byte value but those a record cannot hold: F0 would cut it, the
    // real-time bytes F8 to FF are dropped from it.
    Bytes noise = random_bytes(single_size * slot_count, 4711);
    for (std::uint8_t& b : noise)
        if (b == 0xF0 || b >= 0xF8) b &= 0x7F;
    // Each patch's checksum right, so that the top row names no patch.
    for (int slot = 0; slot < slot_count; ++slot) {
        SingleRecord patch;
        std::copy_n(noise.begin() + slot * single_size, single_size, patch.begin());
        noise[slot * single_size + single_size - 1] = computed_checksum(patch);
    }
    bank.insert(bank.end(), noise.begin(), noise.end());
    bank.push_back(0xF7);
    int bells = 0;
    for (int slot = 0; slot < slot_count; ++slot)
        for (int i = 0; i < 10 && noise[slot * single_size + i] != 0; ++i)
            bells += noise[slot * single_size + i] == 7 ? 1 : 0;

    Folder folder{{"noise.syx", bank}};
    Keys keys = through_prompt("noise.syx");
    const std::size_t grid = keys.strokes.size();
    keys << scenario::enter << any_key;  // nothing marked: the message
    Result r = run(keys, folder.path, run_from_user_screen);
    EXPECT_TRUE(ended_normally(r, keys));
    ASSERT_GT(r.waits.size(), grid);
    EXPECT_TRUE(desktop_frame_intact(r.waits[grid], "noise.syx  record 1 of 1"));
    EXPECT_EQ(static_cast<int>(r.bells.size()), bells);
    EXPECT_EQ(messages(r, "No patches selected for display"), 1);
    EXPECT_EQ(messages(r, not_midiex), 0);
}

}  // namespace
