// The output destination dialog, driven with scripted keys: its window and
// fields, the keys of each field, Esc, the devices and the print file.
#include "output/dialog.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "output/run.h"
#include "output/sheets.h"
#include "platform/devices.h"
#include "platform/print_system.h"
#include "tests/output/run_fixture.h"
#include "tests/support/demo_patches.h"
#include "tests/support/dumps.h"
#include "tests/support/pty_peer.h"

namespace output_test {
namespace {

using demo_patches::printed;
using pty_peer::read_master;
using pty_peer::same_termios;
using scenario::down;
using scenario::enter;
using scenario::esc;
using scenario::space;
using scenario::text_at;

class Dialog : public OutputRun {
protected:
    void SetUp() override {
        OutputRun::SetUp();
        patch_store.multis[0] = multi_demo();
        patch_store.multis[1] = multi_demo();
        selection_flags[0] = 1;
    }
    void TearDown() override { devices_reset(); }
};

std::string file_text_at(const std::string& path) {
    const auto bytes = scenario::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// The value of a field: the text at column 12 of its row of the text area.
std::string field(const Snapshot& s, int row, int length) {
    return text_at(s, 19, 10 + row, length);
}

// A screen sheet is showing, and the dialog has gone: the pause after it.
bool shows_sheet(const Snapshot& s) {
    return desktop_row(s, 2).substr(0, 10) == "Multi Demo" &&
           scenario::attribute_at(s, 7, 10) == 0x1E;
}

Keys print_to_device(int spaces) {
    Keys keys = Keys{} << space << enter;
    for (int i = 0; i < spaces; ++i) keys << space;
    return keys << enter << enter;
}

TEST_F(Dialog, WindowShowsItsFourLinesInsideARedFrame) {
    Result r = run(RecordKind::OneMulti, Keys{} << esc);
    ASSERT_EQ(r.waits.size(), 1u);
    const Snapshot& s = r.waits[0];
    const char* rows[] = {"Output:    Screen", "Device:    <none>", "Per page : 1",
                          "File name: <none>"};
    for (int i = 0; i < 4; ++i) {
        std::string expected = rows[i];
        expected.resize(62, ' ');
        EXPECT_EQ(text_at(s, 8, 11 + i, 62), expected) << "row " << 11 + i;
        for (int column = 8; column <= 69; ++column)
            ASSERT_EQ(scenario::attribute_at(s, column, 11 + i), 0x40) << column << "," << 11 + i;
        EXPECT_EQ(scenario::char_at(s, 7, 11 + i), 0xB3);
        EXPECT_EQ(scenario::char_at(s, 70, 11 + i), 0xB3);
    }
    EXPECT_EQ(scenario::char_at(s, 7, 10), 0xDA);
    EXPECT_EQ(scenario::char_at(s, 8, 10), 0xC4);
    EXPECT_EQ(scenario::char_at(s, 70, 10), 0xBF);
    EXPECT_EQ(scenario::char_at(s, 7, 15), 0xC0);
    EXPECT_EQ(scenario::char_at(s, 69, 15), 0xC4);
    EXPECT_EQ(scenario::char_at(s, 70, 15), 0xD9);
    for (int column = 7; column <= 70; ++column) {
        EXPECT_EQ(scenario::attribute_at(s, column, 10), 0x04);
        EXPECT_EQ(scenario::attribute_at(s, column, 15), 0x04);
    }
    // Just outside, the desktop is untouched.
    EXPECT_EQ(scenario::attribute_at(s, 6, 12), 0x1E);
    EXPECT_EQ(scenario::attribute_at(s, 71, 12), 0x1E);
    EXPECT_EQ(scenario::attribute_at(s, 30, 16), 0x1E);
}

TEST_F(Dialog, EachFieldAnswersItsKeys) {
    patch_store.multis[1] = dumps::multi_named("Second");
    selection_flags[1] = 1;
    Keys keys;
    // Output: Space toggles; other keys are ignored; Down leaves.
    keys << space << "x" << scenario::up << space << space << down;
    const char* outputs[] = {"Screen", "Print ", "Print ", "Print ", "Screen", "Print "};
    // Device: eleven Spaces go round once and on to File.
    for (int i = 0; i < 11; ++i) keys << space;
    keys << enter;
    const char* devices[] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "File",
                             "LPT1", "LPT2", "LPT3", "COM1", "COM2", "File"};
    // Per page: "2" then Space shows 1; "1" shows 1; "2" twice shows 2.
    keys << "2" << space << "1"
         << "2"
         << "2" << scenario::left << "x" << enter;
    const char* pages[] = {"1", "2", "1", "1", "2", "2", "2", "2"};
    keys << "two.txt" << enter;

    Result r = run(RecordKind::MultiBank, keys);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    std::size_t at = 0;
    for (const char* value : outputs) EXPECT_EQ(field(r.waits[at++], 1, 6), value) << at - 1;
    // The label's blanks wipe "<none>".
    EXPECT_EQ(text_at(r.waits[at], 8, 12, 18), "Device:    LPT1   ");
    for (const char* value : devices) EXPECT_EQ(field(r.waits[at++], 2, 4), value) << at - 1;
    for (const char* value : pages) EXPECT_EQ(field(r.waits[at++], 3, 1), value) << at - 1;
    EXPECT_EQ(text_at(r.waits[at], 8, 14, 18), "File name:        ");
    EXPECT_EQ(scenario::cursor_screen_column(r.waits[at]), 19);
    EXPECT_EQ(scenario::cursor_screen_row(r.waits[at]), 14);

    // Two sheets on one page: per page is the 2 last shown.
    std::string text = file_text("two.txt");
    EXPECT_NE(text.find("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nSecond"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1);
    EXPECT_TRUE(r.ended);
}

// Up goes back a field, each keeping what it was set to: from the file name
// to Per page, to Device, to Output; Up on Output does nothing.
TEST_F(Dialog, UpGoesBackAFieldKeepingItsValue) {
    Keys keys;
    keys << scenario::up << space << enter;  // Output: Print
    keys << space << space << scenario::up;  // Device: LPT3, back to Output
    const std::size_t output_again = keys.strokes.size();
    keys << enter;  // Device again
    const std::size_t device_again = keys.strokes.size();
    keys << space << space << space << enter;  // File
    keys << "2" << scenario::up;               // Per page 2, back to Device
    const std::size_t device_third = keys.strokes.size();
    keys << enter;  // Per page again
    const std::size_t per_page_again = keys.strokes.size();
    keys << enter << "back.txt" << scenario::up;  // the name, back to Per page
    const std::size_t per_page_third = keys.strokes.size();
    keys << enter;
    const std::size_t name_again = keys.strokes.size();
    keys << enter;

    Result r = run(RecordKind::OneMulti, keys);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_EQ(field(r.waits[1], 1, 6), "Screen") << "Up on Output does nothing";
    EXPECT_EQ(scenario::cursor_screen_row(r.waits[output_again]), 11);
    EXPECT_EQ(field(r.waits[output_again], 1, 6), "Print ");
    EXPECT_EQ(field(r.waits[device_again], 2, 4), "LPT3");
    EXPECT_EQ(scenario::cursor_screen_row(r.waits[device_third]), 12);
    EXPECT_EQ(field(r.waits[device_third], 2, 4), "File");
    EXPECT_EQ(field(r.waits[per_page_again], 3, 1), "2");
    EXPECT_EQ(scenario::cursor_screen_row(r.waits[per_page_third]), 13);
    EXPECT_EQ(field(r.waits[per_page_third], 3, 1), "2");
    EXPECT_EQ(field(r.waits[name_again], 4, 9), "back.txt ");
    EXPECT_EQ(scenario::cursor_screen_column(r.waits[name_again]), 19 + 8);

    // One sheet, two to a page: the sheet, five line feeds, the closing form feed.
    EXPECT_EQ(file_text("back.txt"),
              printed(demo_patches::multi_demo_sheet()) + "\r\n\r\n\r\n\r\n\r\n\f");
}

// Every dialog starts its Per page field at 1, whatever the one before chose:
// the second record of a file, printed after a first printed two to a page.
TEST_F(Dialog, PerPageStartsAtOneInEveryDialog) {
    const SingleRecord first = dumps::single_named("FIRST SNGL");
    const SingleRecord second = dumps::single_named("SECONDSNGL");
    scenario::write_file(dir + "/two.syx",
                         dumps::join({dumps::one_single(first), dumps::one_single(second)}));
    Keys keys = Keys{} << "x"
                       << "two.syx" << enter;
    const std::size_t first_dialog = keys.strokes.size();
    for (KeyStroke key : print_to_file("first.txt", 2).strokes) keys << key;
    const std::size_t second_dialog = keys.strokes.size();
    for (KeyStroke key : print_to_file("second.txt", 1).strokes) keys << key;
    Result r = scenario::run(keys, dir);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());

    // The Per page field waits for its first key after Space, Enter, five
    // Spaces and Enter; the first dialog's next key is "2".
    EXPECT_EQ(field(r.waits[first_dialog + 9], 3, 1), "2");
    EXPECT_EQ(field(r.waits[second_dialog + 8], 3, 1), "1");
    EXPECT_EQ(file_text("second.txt"), printed(single_sheet_lines(second)) + "\f");
}

struct EscCase {
    const char* what;
    Keys keys;
    friend void PrintTo(const EscCase& c, std::ostream* out) { *out << c.what; }
};

class EscOnAChoiceField : public Dialog, public ::testing::WithParamInterface<EscCase> {};

TEST_P(EscOnAChoiceField, CancelsTheRun) {
    const EscCase& c = GetParam();
    Result r = run(RecordKind::OneMulti, c.keys);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);  // no sheet shown, no message
    EXPECT_EQ(r.waits.size(), c.keys.strokes.size());
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(desktop_row(r.final, 2).substr(0, 4), grid_text);  // nothing written
    EXPECT_EQ(text_at(r.final, 7, 10, 64), std::string(64, ' '));
}

const Keys to_file = Keys{} << space << enter << space << space << space << space << space << enter;

INSTANTIATE_TEST_SUITE_P(
    Dialog, EscOnAChoiceField,
    ::testing::Values(EscCase{"on Output", Keys{} << esc},
                      EscCase{"on Output after Print", Keys{} << space << esc},
                      EscCase{"on Device", Keys{} << space << enter << space << space << esc},
                      EscCase{"on Per page", Keys{} << space << enter << enter << "2" << esc},
                      EscCase{"on Per page with File", Keys(to_file) << esc}),
    [](const auto& info) { return scenario::case_name(info.param.what); });

struct ScreenCase {
    const char* what;
    Keys keys;
    friend void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.what; }
};

class ScreenChosen : public Dialog, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenChosen, ShowsTheSheets) {
    const Keys& keys = GetParam().keys;
    Result r = run(RecordKind::OneMulti, keys);
    EXPECT_TRUE(r.ended);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_TRUE(shows_sheet(r.waits.back())) << scenario::dump(r.waits.back());
    EXPECT_TRUE(files().empty());
}

INSTANTIATE_TEST_SUITE_P(Dialog, ScreenChosen,
                         ::testing::Values(ScreenCase{"Enter on Output", Keys{} << enter << space},
                                           ScreenCase{"Down on Output", Keys{} << down << space},
                                           ScreenCase{"Screen again after Print",
                                                      Keys{} << space << space << enter << space}),
                         [](const auto& info) { return scenario::case_name(info.param.what); });

TEST_F(Dialog, MissingDeviceFallsBackToTheScreenAndCreatesNothing) {
    static std::array<std::string, 5> missing;
    for (int i = 0; i < 5; ++i) {
        missing[i] = dir + "/missing" + std::to_string(i);
        devices_point_at(device_names[i], missing[i].c_str());
    }
    for (int spaces : {0, 2, 3, 4}) {  // LPT1, LPT3, COM1, COM2
        SCOPED_TRACE(spaces);
        Result r = run(RecordKind::OneMulti, print_to_device(spaces) << "x" << space);
        EXPECT_TRUE(r.ended);
        ASSERT_EQ(r.waits.size(), 2u + spaces + 1 + 1 + 1 + 1);
        const Snapshot& message = r.waits[r.waits.size() - 2];
        // The port, its path and why, after the words it always had; the
        // bar shows the start of what does not fit.
        const std::string whole = std::string("Could not access the printer ") +
                                  device_names[static_cast<std::size_t>(spaces)].data() + " (" +
                                  missing[static_cast<std::size_t>(spaces)] +
                                  "): No such file or directory";
        EXPECT_EQ(message_text(message), whole.size() <= 77 ? whole : whole.substr(0, 74) + "...");
        EXPECT_EQ(field(message, 1, 6), "Print ");  // the dialog is still open
        EXPECT_EQ(text_at(message, 8, 14, 17), "File name: <none>");
        EXPECT_TRUE(shows_sheet(r.waits.back()));
        EXPECT_TRUE(files().empty());
    }
}

// Without /dev/lp0, LPT1 is the print system's default destination. Where no
// scheduler answers, or libcups is not installed, the message says so and the
// sheet goes to the screen; no file is made in the device's place or here.
TEST_F(Dialog, MissingSystemPrinterIsNotCreated) {
    const std::string lp0 = dir + "/lp0";
    devices_set_system_path("LPT1", lp0.c_str());
    ::setenv("CUPS_SERVER", (dir + "/no-scheduler.sock").c_str(), 1);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    struct Case {
        const char* library;
        const char* message;
    };
    const Case cases[] = {
        {"libcups.so.2", "Could not access the printer: the print system does not answer"},
        {"libcups-not-installed.so.2", "Could not access the printer: libcups is not installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        print_system_use_library(c.library);
        Result r = run(RecordKind::OneMulti, print_to_device(0) << "x" << space);
        EXPECT_TRUE(r.ended);
        ASSERT_EQ(r.waits.size(), 2u + 1 + 1 + 1 + 1);
        EXPECT_EQ(message_text(r.waits[r.waits.size() - 2]), c.message);
        EXPECT_TRUE(shows_sheet(r.waits.back()));
        EXPECT_FALSE(scenario::file_exists(lp0));
        EXPECT_TRUE(files().empty());  // no file "LPT1" in the working folder
    }
    print_system_use_library("libcups.so.2");
    ::unsetenv("CUPS_SERVER");
}

// A run to a queue (LPT1 without /dev/lp0: the default destination, here of
// a stand-in for libcups) is one job of exactly the print file's bytes,
// titled with the dump file and the patch; the message names the queue and
// the job. A job the print system refuses is told with its reason, and the
// sheet goes to the screen instead.
TEST_F(Dialog, ARunToAQueueIsOneJobOrGoesToTheScreen) {
    const std::string lp0 = dir + "/lp0";
    devices_set_system_path("LPT1", lp0.c_str());
    print_system_use_library(VELLUMTONE_FAKE_CUPS);
    const scenario::TempDir spool_dir;
    const std::string spool = spool_dir.path() + "/job";
    ::setenv("FAKE_CUPS_SPOOL", spool.c_str(), 1);
    dump_file_name = "k1/multi_demo.syx";
    struct Case {
        const char* mode;
        const char* message;
    };
    const Case cases[] = {
        {"accept", "Sent to Fake as job 42"},
        {"refuse", "Could not print to Fake: Forbidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ::setenv("FAKE_CUPS", c.mode, 1);
        std::remove(spool.c_str());
        const bool refused = c.mode == std::string("refuse");
        Keys keys = print_to_device(0) << "x";
        if (refused) keys << space;  // the pause after the sheet on the screen
        Result r = run(RecordKind::OneMulti, keys);
        EXPECT_TRUE(r.ended);
        EXPECT_FALSE(r.out_of_keys);
        ASSERT_EQ(r.waits.size(), keys.strokes.size());
        EXPECT_EQ(message_text(r.waits[4]), c.message);
        EXPECT_EQ(scenario::file_exists(spool), !refused);
        if (refused) {
            EXPECT_TRUE(shows_sheet(r.waits.back()));
        } else {
            EXPECT_EQ(file_text_at(spool),
                      demo_patches::printed(demo_patches::multi_demo_sheet()) + "\f");
            EXPECT_EQ(file_text_at(spool + ".title"), "multi_demo.syx: Multi Demo");
        }
        EXPECT_TRUE(files().empty());
    }
    ::unsetenv("FAKE_CUPS");
    ::unsetenv("FAKE_CUPS_SPOOL");
    print_system_use_library("libcups.so.2");
}

TEST_F(Dialog, SerialPortGetsTheSheetWithCarriageReturnsOnce) {
    int master = -1;
    int slave = -1;
    static char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    devices_point_at("COM1", name);

    Result r = run(RecordKind::OneMulti, print_to_device(3));
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);

    const std::string expected = demo_patches::printed(demo_patches::multi_demo_sheet()) + "\f";
    EXPECT_EQ(read_master(master, expected.size()), expected);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_TRUE(same_termios(before, after));
    ::close(slave);
    ::close(master);
}

// The dialog's File name field, from its value column: what it holds now.
std::string file_name_field(const Snapshot& s, std::size_t length) {
    return text_at(s, 7 + 12, 10 + 4, static_cast<int>(length));
}

// A print file that cannot be opened is told, then its name is asked for
// again, holding what was typed to be mended; emptied, the sheets go to the
// screen.
TEST_F(Dialog, PrintFileThatCannotBeOpenedAsksForTheNameAgain) {
    const std::string typed = "no/such/folder.txt";
    Keys keys = print_to_file(typed, 1);
    const std::size_t message = keys.strokes.size() - 1;
    keys << "x" << esc << enter << space;
    Result r = run(RecordKind::OneMulti, keys);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_EQ(message_text(r.waits[message + 1]),
              "Could not open print file no/such/folder.txt: No such file or directory");
    EXPECT_EQ(file_name_field(r.waits[message + 2], typed.size()), typed)
        << scenario::dump(r.waits[message + 2]);
    EXPECT_TRUE(shows_sheet(r.waits.back()));
    EXPECT_TRUE(files().empty());
}

TEST_F(Dialog, EmptyFileNameShowsTheSheetsWithoutAMessage) {
    Keys keys = print_to_file("", 1) << space;
    Result r = run(RecordKind::OneMulti, keys);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());  // no wait for a message
    EXPECT_TRUE(shows_sheet(r.waits.back()));
    EXPECT_TRUE(files().empty());
}

TEST_F(Dialog, LongFileNameIsTakenWhole) {
    std::string name(75, 'n');
    name += ".txt";  // 79 characters: the echo wraps and scrolls the text area
    Result r = run(RecordKind::OneMulti, print_to_file(name, 1));
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    EXPECT_EQ(files(), std::vector<std::string>{name});
}

TEST_F(Dialog, PrintFileThatIsTheInputFileIsRefused) {
    std::string input = dir + "/bank.syx";
    dumps::Bytes dump = dumps::one_multi(multi_demo());
    scenario::write_file(input, dump);
    ASSERT_EQ(::symlink("bank.syx", (dir + "/link.syx").c_str()), 0);
    for (std::string typed :
         {std::string("bank.syx"), std::string("./bank.syx"), input, std::string("link.syx")}) {
        SCOPED_TRACE(typed);
        Keys keys = print_to_file(typed, 1);
        const std::size_t message = keys.strokes.size() - 1;
        keys << "x" << esc << enter << space;
        Result r = run(RecordKind::OneMulti, keys, input);
        EXPECT_TRUE(r.ended);
        ASSERT_EQ(r.waits.size(), keys.strokes.size());
        EXPECT_EQ(message_text(r.waits[message + 1]), "Print file is the input file");
        EXPECT_EQ(file_name_field(r.waits[message + 2], typed.size()), typed);
        EXPECT_TRUE(shows_sheet(r.waits.back()));
        EXPECT_EQ(scenario::read_file(input), dump);
        EXPECT_EQ(files(), (std::vector<std::string>{"bank.syx", "link.syx"}));
    }
}

}  // namespace
}  // namespace output_test
