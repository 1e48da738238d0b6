// The command line of vellumtone-sheets read in the test: tables of command
// lines and what each one asks for, or what its usage error names. The runs of
// the built program (sheets_test.cpp) check the exit status and the usage text
// around these.
#include "batch/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The outcome of one command line, with all three values made anew for each call, so no setting
// carries over from one case to the next.
struct Parsed {
    ParseResult result;
    BatchOptions options;
    std::string error;
};

// Builds an argument vector as main() receives it: the program name first, a null pointer last,
// and a count that leaves the null out. The pointers are taken after the insert, because growing
// the vector of strings would invalidate them. The words end with this function, so what is
// returned must not point into them.
Parsed parse(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    words.insert(words.begin(), "vellumtone-sheets");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    Parsed parsed;
    parsed.result =
        parse_options(static_cast<int>(words.size()), argv.data(), parsed.options, parsed.error);
    return parsed;
}

// The brackets make an empty argument visible in a failure message: --select with an empty value
// shows as [--select] [].
std::string shown(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += "[" + a + "] ";
    return text;
}

// The slots a selection holds, by index: A1 is 0, A8 is 7, B1 is 8, D8 is 31.
std::vector<int> chosen(const SelectionFlags& flags) {
    // Slots are collected in rising order, whatever order the command line used, and one named
    // twice appears once.
    std::vector<int> slots;
    for (int slot = 0; slot < slot_count; ++slot)
        if (flags[slot] != 0) slots.push_back(slot);
    return slots;
}

// Uses the number 32 and not slot_count, so a change of that constant shows up as a failed
// comparison.
std::vector<int> every_slot() {
    std::vector<int> slots;
    for (int slot = 0; slot < 32; ++slot) slots.push_back(slot);
    return slots;
}

// A slot is its column times 8 plus its row less 1: B3 is 8 + 2 = 10 and C2 is 16 + 1 = 17.
TEST(BatchOptions, SlotNamesAreColumnsAToDAndRows1To8) {
    struct Case {
        const char* name;
        int slot;
    };
    // -1 marks a name that is no slot. The refused ones include rows just outside 1 to 8, a second
    // digit, a trailing blank, the letter and digit swapped, and "@", the character just before
    // "A".
    const Case cases[] = {
        {"A1", 0},  {"A8", 7},  {"B1", 8},  {"B3", 10},  {"C2", 17},
        {"D8", 31}, {"a1", 0},  {"d8", 31}, {"b3", 10},  // lower case is accepted
        {"E1", -1}, {"A0", -1}, {"A9", -1}, {"A10", -1}, {"A", -1},
        {"", -1},   {"1A", -1}, {"@1", -1}, {"A1 ", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_slot_name(c.name), c.slot) << "'" << c.name << "'";
    // Turning a slot into its name and back must give the same slot; the names are written in
    // upper case, though lower case is read as well.
    for (int slot : {0, 7, 8, 10, 17, 31}) EXPECT_EQ(parse_slot_name(slot_name(slot)), slot);
    EXPECT_EQ(slot_name(0), "A1");
    EXPECT_EQ(slot_name(10), "B3");
    EXPECT_EQ(slot_name(31), "D8");
}

TEST(BatchOptions, CommandLinesThatRun) {
    // The defaults are what the bare command line "f.syx" asks for, so a case states just what its
    // options change, and the fields it leaves alone are checked too.
    struct Expected {
        std::vector<int> slots = every_slot();
        bool list = false;
        SheetFormat format = SheetFormat::text;
        bool printer = false;
        int per_page = 1;
        bool has_output = false;
        std::string output;
        std::vector<std::string> files{"f.syx"};
    };
    auto with_slots = [](std::vector<int> slots) {
        Expected e;
        e.slots = std::move(slots);
        return e;
    };
    auto with_output = [](std::string output) {
        Expected e;
        // The flag is kept apart from the name, so a run without -o is known by has_output and not
        // by an empty output.
        e.has_output = true;
        e.output = std::move(output);
        return e;
    };
    Expected listed;
    listed.list = true;
    Expected json;
    json.format = SheetFormat::json;
    Expected printer;
    printer.printer = true;
    Expected printer_two = printer;
    printer_two.per_page = 2;
    Expected standard_input;
    standard_input.files = {"-"};
    Expected in_order;
    in_order.files = {"b.syx", "a.syx", "-"};
    Expected after_files;
    // Options are accepted after a file name, and the files keep their order around them.
    after_files.list = true;
    after_files.files = {"a.syx", "b.syx"};
    Expected after_dashes;
    // After "--" the words are file names even when they look like options.
    after_dashes.files = {"--list", "-o", "f.syx"};

    struct Case {
        std::vector<std::string> args;
        Expected expected;
    };
    // A range follows the slot order across columns: A7-B2 is 6, 7, 8, 9. Lists may overlap, as in
    // "a2,b1-B2,A2", where A2 counts once. A second --select replaces the first and does not add
    // to it, so A1 followed by B2 leaves slot 9 alone.
    const Case cases[] = {
        {{"f.syx"}, Expected{}},
        {{"--select", "A1", "f.syx"}, with_slots({0})},
        {{"--select", "D8", "f.syx"}, with_slots({31})},
        {{"--select=B3-B8", "f.syx"}, with_slots({10, 11, 12, 13, 14, 15})},
        {{"--select", "A7-B2", "f.syx"}, with_slots({6, 7, 8, 9})},  // in slot order
        {{"--select", "C2,A1", "f.syx"}, with_slots({0, 17})},
        {{"--select", "a1,C2-C4", "f.syx"}, with_slots({0, 17, 18, 19})},
        {{"--select", "a2,b1-B2,A2", "f.syx"}, with_slots({1, 8, 9})},
        {{"--select", "B4-B4", "f.syx"}, with_slots({11})},
        {{"--select", "all", "f.syx"}, Expected{}},
        {{"--select=ALL", "f.syx"}, Expected{}},
        {{"--select", "A1", "--select", "B2", "f.syx"}, with_slots({9})},  // the last one holds
        {{"--list", "f.syx"}, listed},
        {{"--format", "json", "f.syx"}, json},
        {{"--format=json", "f.syx"}, json},
        {{"--format", "text", "f.syx"}, Expected{}},
        {{"--printer", "f.syx"}, printer},
        {{"--printer", "--per-page", "2", "f.syx"}, printer_two},
        {{"--per-page=2", "--printer", "f.syx"}, printer_two},
        {{"--printer", "--per-page", "1", "f.syx"}, printer},
        {{"-o", "out.txt", "f.syx"}, with_output("out.txt")},
        {{"-oout.txt", "f.syx"}, with_output("out.txt")},
        {{"--output", "out.txt", "f.syx"}, with_output("out.txt")},
        {{"--output=out.txt", "f.syx"}, with_output("out.txt")},
        {{"-"}, standard_input},
        {{"b.syx", "a.syx", "-"}, in_order},
        {{"a.syx", "--list", "b.syx"}, after_files},
        {{"--", "--list", "-o", "f.syx"}, after_dashes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.args));
        const Parsed p = parse(c.args);
        // A parse that fails ends the test here, with the parser's own message as the reason,
        // since its options would mean nothing.
        ASSERT_EQ(p.result, ParseResult::run) << p.error;
        const Expected& e = c.expected;
        EXPECT_EQ(chosen(p.options.slots), e.slots);
        EXPECT_EQ(p.options.list, e.list);
        EXPECT_EQ(p.options.format, e.format);
        EXPECT_EQ(p.options.printer, e.printer);
        EXPECT_EQ(p.options.per_page, e.per_page);
        EXPECT_EQ(p.options.has_output, e.has_output);
        EXPECT_EQ(p.options.output, e.output);
        EXPECT_EQ(p.options.files, e.files);
    }
}

// A request for help or the version wins over the "no input file" error, and a file name before or
// after it changes nothing.
TEST(BatchOptions, HelpAndVersionNeedNoFile) {
    const struct {
        std::vector<std::string> args;
        ParseResult result;
    } cases[] = {
        {{"--help"}, ParseResult::help},
        {{"-h"}, ParseResult::help},
        {{"f.syx", "--help"}, ParseResult::help},
        {{"--version"}, ParseResult::version},
        {{"--version", "f.syx"}, ParseResult::version},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.args).result, c.result) << shown(c.args);
}

// Each usage error says what is wrong, naming the option or the value at fault.
TEST(BatchOptions, UsageErrorsNameWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        // Pieces and not full sentences, so the wording of a message can change as long as it
        // still names the option and the value.
        std::vector<std::string> named;  // each of these is in the message
    };
    // In a range the end at fault is quoted, 'X3' and not the whole "X3-B2", and a backwards range
    // is answered with the right way round. Format names are case-sensitive, though --select takes
    // "ALL" in either case. --per-page without --printer is refused even with its default value,
    // 1, so the parser must note that the option was given and not just compare the number.
    const Case cases[] = {
        {{"--select", "E1", "f.syx"}, {"--select", "'E1'", "A1 to D8"}},
        {{"--select", "A9", "f.syx"}, {"--select", "'A9'"}},
        {{"--select", "A0", "f.syx"}, {"--select", "'A0'"}},
        {{"--select", "A10", "f.syx"}, {"--select", "'A10'"}},
        {{"--select", "A1,X3-B2", "f.syx"}, {"--select", "'X3'"}},
        {{"--select", "A1-Q1", "f.syx"}, {"--select", "'Q1'"}},
        {{"--select", "B8-B3", "f.syx"}, {"--select", "B8-B3", "backwards", "B3-B8"}},
        {{"--select", "B4-B3", "f.syx"}, {"--select", "B4-B3", "backwards", "B3-B4"}},
        {{"--select", "A1,", "f.syx"}, {"--select", "empty", "'A1,'"}},
        {{"--select", "", "f.syx"}, {"--select", "empty"}},
        {{"--select", "A1-", "f.syx"}, {"--select", "A1 to D8"}},
        {{"--select"}, {"--select", "needs a value"}},
        {{"f.syx", "--format"}, {"--format", "needs a value"}},
        {{"f.syx", "-o"}, {"-o", "needs a value"}},
        {{"f.syx", "--output"}, {"--output", "needs a value"}},
        {{"--printer", "f.syx", "--per-page"}, {"--per-page", "needs a value"}},
        {{"-o", "", "f.syx"}, {"-o", "empty"}},
        {{"--output=", "f.syx"}, {"--output", "empty"}},
        {{"--bogus", "f.syx"}, {"'--bogus'"}},
        {{"-x", "f.syx"}, {"'-x'"}},
        {{"--list=yes", "f.syx"}, {"'--list=yes'"}},
        {{}, {"no input file"}},
        {{"--list"}, {"no input file"}},
        {{"--format", "xml", "f.syx"}, {"--format", "'xml'"}},
        {{"--format", "JSON", "f.syx"}, {"--format", "'JSON'"}},
        {{"--per-page", "3", "--printer", "f.syx"}, {"--per-page", "'3'"}},
        {{"--per-page", "0", "--printer", "f.syx"}, {"--per-page", "'0'"}},
        {{"--per-page", "2", "f.syx"}, {"--per-page", "--printer"}},
        {{"--per-page", "1", "f.syx"}, {"--per-page", "--printer"}},
        {{"--list", "--printer", "f.syx"}, {"--list", "--printer"}},
        {{"--list", "--format", "json", "f.syx"}, {"--list", "--format json"}},
        {{"--printer", "--format", "json", "f.syx"}, {"--printer", "--format json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.args));
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.result, ParseResult::error);
        // The message is printed with the missing piece, so a failure shows what was said instead.
        for (const std::string& word : c.named)
            EXPECT_NE(p.error.find(word), std::string::npos) << "'" << word << "' in: " << p.error;
    }
}

}  // namespace
