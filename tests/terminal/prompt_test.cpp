// The file prompt and the print file's name on a real terminal: the keys of
// a shell's line as a terminal sends them, UTF-8 names, a long path typed
// and mended, and print files written across the records of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tests/terminal/pty_harness.h"

namespace {

const std::string prompt = "Enter name of input file: ";

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string example(const std::string& name) {
    return read_bytes(std::string(VELLUMTONE_SOURCE_DIR) + "/examples/" + name);
}

// Starts the program and gets past the banner to the file prompt.
::testing::AssertionResult start_at_prompt(pty::Session& s) {
    if (!s.start()) return ::testing::AssertionFailure() << "cannot start";
    if (!s.wait_for_text(9, "Vellumtone") || !s.settle())
        return ::testing::AssertionFailure() << "no banner:\n" << s.dump();
    s.type("x");
    if (!s.wait_for_text(11, prompt) || !s.settle())
        return ::testing::AssertionFailure() << "no prompt:\n" << s.dump();
    return ::testing::AssertionSuccess();
}

// The prompt's row from its text to the frame: 59 columns.
std::string prompt_row(const pty::Session& s) {
    return s.text_at(11, 11, 59);
}

// Esc clears the line; the program takes it alone before the next key, as
// Esc and a character would be Alt and that key.
void clear_line(pty::Session& s) {
    s.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.settle());
}

std::string padded(const std::string& text, std::size_t width) {
    std::string row = text;
    row.resize(width, ' ');
    return row;
}

TEST(PromptEditing, EditsLikeAShellLine) {
    // Each key goes in a write of its own: an Esc is never the start of more.
    pty::Options options;
    options.environment.push_back(pty::short_escape_delay);
    pty::Session s(options);
    ASSERT_TRUE(start_at_prompt(s));
    struct Step {
        const char* what;
        std::function<void()> keys;
        std::string shown;  // the field, from its first column
        int cursor;         // the cursor's screen column
    };
    const Step steps[] = {
        {"typed", [&] { s.type("dumps/old/bank.syx"); }, "dumps/old/bank.syx", 55},
        {"Ctrl-W", [&] { s.type("w", VTERM_MOD_CTRL); }, "dumps/old/", 47},
        {"Ctrl-W again", [&] { s.type("w", VTERM_MOD_CTRL); }, "dumps/", 43},
        {"typed", [&] { s.type("new/k1.syx"); }, "dumps/new/k1.syx", 53},
        {"Ctrl-A and Delete",
         [&] {
             s.type("a", VTERM_MOD_CTRL);
             for (int i = 0; i < 6; ++i) s.key(VTERM_KEY_DEL);
         },
         "new/k1.syx", 37},
        {"End, Left and Ctrl-K",
         [&] {
             s.key(VTERM_KEY_END);
             for (int i = 0; i < 4; ++i) s.key(VTERM_KEY_LEFT);
             s.type("k", VTERM_MOD_CTRL);
         },
         "new/k1", 43},
        {"Home, Right and Ctrl-U",
         [&] {
             s.key(VTERM_KEY_HOME);
             for (int i = 0; i < 4; ++i) s.key(VTERM_KEY_RIGHT);
             s.type("u", VTERM_MOD_CTRL);
         },
         "k1", 37},
        {"Ctrl-E and typed",
         [&] {
             s.type("e", VTERM_MOD_CTRL);
             s.type(".syx");
         },
         "k1.syx", 43},
        {"Esc clears the line", [&] { s.key(VTERM_KEY_ESCAPE); }, "", 37},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.keys();
        ASSERT_TRUE(s.settle());
        EXPECT_EQ(prompt_row(s), prompt + padded(step.shown, 33)) << s.dump();
        EXPECT_EQ(s.cursor_column(), step.cursor);
        EXPECT_EQ(s.cursor_row(), 11);
    }
    // The line is empty: Enter still ends the program.
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.wait_for_text(24, "No input file selected")) << s.dump();
    ASSERT_TRUE(s.settle());
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_EQ(s.exit_status(), 0);
}

// Linux names are UTF-8: the name is opened as typed, and shown with the
// PC's glyph where it has one (a-umlaut) and '?' where not (the Euro sign).
TEST(PromptEditing, AUtf8NameOpensItsFile) {
    pty::Session s;
    const std::string name = "Bl\u00E4ser \u20AC.syx";
    write_bytes(s.directory() + "/" + name, example("demo_brass.syx"));
    ASSERT_TRUE(start_at_prompt(s));
    s.type(name);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.text_at(11, 11, 39), prompt + "Bl\u00E4ser ?.syx ") << s.dump();
    EXPECT_EQ(s.cursor_column(), 37 + 12);
    s.key(VTERM_KEY_ENTER);
    // The dialog of the one-patch record, then its sheet on the screen.
    ASSERT_TRUE(s.wait_for_text(11, "Output:    Screen")) << s.dump();
    ASSERT_TRUE(s.settle());
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.wait_for_text(2, "Demo Brass")) << s.dump();
}

// A path of 70 characters with a slip in it: the prompt row shows its end
// as it is typed, and after "Could not open input file." the name comes
// back to be mended in the middle, the view following the cursor.
TEST(PromptEditing, ALongPathTypedAndMended) {
    pty::Session s;
    const std::string folder = "k1_dumps_from_the_studio/2024_autumn_sessions";
    const std::string path = folder + "/bank_singles_copy_01.syx";
    ASSERT_EQ(path.size(), 70u);
    std::filesystem::create_directories(s.directory() + "/" + folder);
    write_bytes(s.directory() + "/" + path, example("bank_singles.syx"));
    std::string slip = path;
    std::swap(slip[34], slip[35]);  // "autunm"
    ASSERT_EQ(slip.substr(30, 7), "autunm_");

    ASSERT_TRUE(start_at_prompt(s));
    s.type(slip);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(prompt_row(s), prompt + slip.substr(38) + " ") << s.dump();
    EXPECT_EQ(s.cursor_column(), 69);
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.wait_for_text(24, "Could not open input file.")) << s.dump();
    ASSERT_TRUE(s.settle());
    s.type("x");
    ASSERT_TRUE(s.wait_for_text(11, prompt + slip.substr(38))) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.cursor_column(), 69);

    // To the start, then 36 steps right: just after the slip.
    s.key(VTERM_KEY_HOME);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(prompt_row(s), prompt + slip.substr(0, 33));
    EXPECT_EQ(s.cursor_column(), 37);
    for (int i = 0; i < 36; ++i) s.key(VTERM_KEY_RIGHT);
    s.key(VTERM_KEY_BACKSPACE);
    s.key(VTERM_KEY_BACKSPACE);
    s.type("mn");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(prompt_row(s), prompt + path.substr(4, 33)) << s.dump();
    EXPECT_EQ(s.cursor_column(), 69);
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.wait_for_text(2, "             A")) << s.dump();
    ASSERT_TRUE(s.wait_for_text(3, "  1  ")) << s.dump();
    EXPECT_EQ(s.text_at(11, 3, 10), "Brass Sect");
}

// The three banks of one file, each printed whole to the same print file,
// which was there before the run: the question comes once, at the first
// bank, and the file ends up holding all 96 sheets, none of what it held.
TEST(PrintFileRules, ThreeBanksToOneFileAskedOnce) {
    pty::Session s;
    const std::string singles = example("bank_singles.syx");
    write_bytes(s.directory() + "/three.syx", singles + singles + example("bank_multis.syx"));
    write_bytes(s.directory() + "/sheets.txt", "OLD SHEETS\n");
    ASSERT_TRUE(start_at_prompt(s));
    s.type("three.syx\r");
    for (int bank = 0; bank < 3; ++bank) {
        SCOPED_TRACE(bank);
        ASSERT_TRUE(s.wait_for_text(2, "             A")) << s.dump();
        ASSERT_TRUE(s.settle());
        // Every name; Print, the device field on to File, one sheet to a page.
        s.function_key(10);
        s.type("\r \r     \r\r");
        ASSERT_TRUE(s.wait_for_text(14, "File name:        ")) << s.dump();
        ASSERT_TRUE(s.settle());
        s.type("sheets.txt\r");
        if (bank == 0) {
            ASSERT_TRUE(s.wait_for_text(24, "File exists. Overwrite? (Y/N)")) << s.dump();
            EXPECT_EQ(s.text_at(26, 24, 29), "File exists. Overwrite? (Y/N)");
            ASSERT_TRUE(s.settle());
            s.type("y");
        }
        ASSERT_TRUE(s.settle());
        EXPECT_EQ(s.text_at(2, 24, 40).find("Overwrite"), std::string::npos) << s.dump();
    }
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);

    const std::string sheets = read_bytes(s.directory() + "/sheets.txt");
    EXPECT_EQ(std::count(sheets.begin(), sheets.end(), '\f'), 96);
    EXPECT_EQ(sheets.find("OLD"), std::string::npos);
    EXPECT_EQ(sheets.substr(0, 16), "\r\n\r\n\r\nBrass Sect");
    // The second bank's first sheet follows the first bank's last.
    const std::size_t second = sheets.find("\f\r\n\r\n\r\nBrass Sect");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(std::count(sheets.begin(), sheets.begin() + static_cast<long>(second), '\f'), 31);
    EXPECT_NE(sheets.find("\f\r\n\r\n\r\nSplit Bass"), std::string::npos);
}

}  // namespace

namespace {

// Tab in a folder the test makes: one match, what several share, a folder's
// slash, the home folder, hidden entries only after a dot; a second Tab
// lists several in a window, and Enter takes one.
TEST(TabCompletion, CompletesAsAShellDoes) {
    // Each key goes in a write of its own: an Esc is never the start of more.
    pty::Options options;
    options.environment.push_back(pty::short_escape_delay);
    pty::Session s(options);
    const std::string bank = example("bank_singles.syx");
    write_bytes(s.directory() + "/bank_singles.syx", bank);
    write_bytes(s.directory() + "/bank_multis.syx", example("bank_multis.syx"));
    write_bytes(s.directory() + "/.hidden.syx", bank);
    std::filesystem::create_directories(s.directory() + "/dumps/k1");
    write_bytes(s.directory() + "/dumps/k1/studio.syx", bank);
    ASSERT_TRUE(start_at_prompt(s));

    struct Step {
        const char* what;
        std::string typed;  // then Tab
        std::string shown;
    };
    // The home folder is the session's folder.
    const Step steps[] = {
        {"a folder, then the one file in it", "du", "dumps/"},
        {"inside", "k", "dumps/k1/"},
        {"the one file", "", "dumps/k1/studio.syx"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        s.type(step.typed + "\t");
        ASSERT_TRUE(s.settle());
        EXPECT_EQ(prompt_row(s), prompt + padded(step.shown, 33)) << s.dump();
        EXPECT_EQ(s.cursor_column(), 37 + static_cast<int>(step.shown.size()));
    }
    clear_line(s);
    s.type("~/.h\t");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(prompt_row(s), prompt + padded("~/.hidden.syx", 33)) << "a hidden file";
    clear_line(s);
    s.type("~\t");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(prompt_row(s), prompt + padded("~/", 33)) << "the home folder";

    // Several: the first Tab adds what they share, the second lists them.
    s.type("b\t");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(prompt_row(s), prompt + padded("~/bank_", 33));
    const std::string row_13_before = s.row_text(13);
    s.type("\t");
    ASSERT_TRUE(s.wait_for_text(14, "bank_multis.syx")) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_NE(s.row_text(14).find("bank_singles.syx"), std::string::npos) << "in columns";
    EXPECT_EQ(s.row_text(14).find(".hidden"), std::string::npos);
    EXPECT_NE(s.row_text(25).find("Enter take"), std::string::npos);
    s.key(VTERM_KEY_RIGHT);
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.row_text(13), row_13_before) << "the screen put back";
    EXPECT_EQ(prompt_row(s), prompt + padded("~/bank_singles.syx", 33));

    // Esc closes a list and takes nothing.
    clear_line(s);
    s.type("bank\t\t");
    ASSERT_TRUE(s.wait_for_text(14, "bank_multis.syx")) << s.dump();
    s.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.row_text(14), row_13_before);
    EXPECT_EQ(prompt_row(s), prompt + padded("bank_", 33));

    s.type("s\t\r");
    ASSERT_TRUE(s.wait_for_text(3, "Brass Sect")) << s.dump();
}

// Files named on the command line open in turn without the banner; one
// that does not open gives the prompt's message, then the prompt holding
// its name to mend.
TEST(CommandLine, FilesNamedAreOpenedInTurn) {
    pty::Options options;
    options.arguments = {"brass.syx", "nosuch.syx"};
    pty::Session s(options);
    write_bytes(s.directory() + "/brass.syx", example("demo_brass.syx"));
    write_bytes(s.directory() + "/multi.syx", example("multi_demo.syx"));
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(11, "Output:    Screen")) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_NE(s.row_text(1).find(" brass.syx  record 1 of 1 "), std::string::npos) << s.dump();
    s.type("\r");
    ASSERT_TRUE(s.wait_for_text(2, "Demo Brass")) << s.dump();
    ASSERT_TRUE(s.settle());
    s.type("x");
    ASSERT_TRUE(s.wait_for_text(24, "Could not open input file.")) << s.dump();
    ASSERT_TRUE(s.settle());
    s.type("x");
    ASSERT_TRUE(s.wait_for_text(11, prompt + "nosuch.syx")) << s.dump();
    ASSERT_TRUE(s.settle());
    clear_line(s);
    s.type("multi.syx\r");
    ASSERT_TRUE(s.wait_for_text(11, "Output:    Screen")) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_NE(s.row_text(1).find(" multi.syx  record 1 of 1 "), std::string::npos) << s.dump();
    s.type("\r");
    ASSERT_TRUE(s.wait_for_text(2, "Multi Demo")) << s.dump();
    ASSERT_TRUE(s.settle());
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_FALSE(s.alternate_screen());
}

// --help and --version answer on standard output and leave the screen
// alone; an unknown option is a usage error on standard error.
TEST(CommandLine, HelpVersionAndUsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string on_screen;  // what the terminal shows: standard output
        std::string error;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: vellumtone [FILE]...", ""},
        {{"--version"}, 0, "vellumtone 1.0", ""},
        {{"--frobnicate", "bank.syx"},
         2,
         "",
         "vellumtone: unknown option '--frobnicate'\n"
         "Usage: vellumtone [--help] [--version] [FILE]...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        pty::Options options;
        options.arguments = c.arguments;
        pty::Session s(options);
        ASSERT_TRUE(s.start());
        ASSERT_TRUE(s.wait_exit(5000));
        EXPECT_EQ(s.exit_status(), c.status);
        EXPECT_FALSE(s.alternate_screen());
        EXPECT_TRUE(s.cursor_visible());
        EXPECT_EQ(s.row_text(1).substr(0, c.on_screen.size()), c.on_screen) << s.dump();
        if (c.on_screen.empty()) {
            EXPECT_EQ(s.row_text(1), std::string(80, ' '));
        }
        EXPECT_EQ(s.error_output(), c.error);
        EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
    }
}

}  // namespace
