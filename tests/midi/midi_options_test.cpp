// The MIDI options of vellumtone-sheets read in the test: what each command
// line asks for, or the usage error it gives.
#include "batch/midi_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/options.h"

namespace {

// Command lines go through the real option parser, and the tests look at what it returns: a
// result, the filled options and an error text. The helper builds an argument list as main would
// get it and hands all three back together. One table holds lines that must run and the MIDI
// choices they leave, the other holds lines that must be refused, each with its full message.
// Nothing is sent or received, so ports and files named here need not exist.
struct Parsed {
    ParseResult result;
    BatchOptions options;
    std::string error;
};

// Takes the words by value because it adds to them and because the parser wants char pointers that
// are not const, which data() gives on its own copies.
Parsed parse(std::vector<std::string> words) {
    // The program's name fills argv[0]. It has to go in before the pointers are taken, since an
    // insertion can move the strings and leave earlier pointers dangling.
    words.insert(words.begin(), "vellumtone-sheets");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    // argv ends with a null pointer, as main's does. The count passed on comes from words and so
    // leaves it out.
    argv.push_back(nullptr);
    Parsed parsed;
    parsed.result =
        parse_options(static_cast<int>(words.size()), argv.data(), parsed.options, parsed.error);
    return parsed;
}

TEST(MidiOptions, CommandLinesThatRun) {
    struct Case {
        std::vector<std::string> args;
        MidiCommand command;
        // Kept as text just as written, so channel 16 stays "16". The channel is "auto" when not
        // given, the others are empty.
        std::string port, channel, memory, only, pace;
        bool no_backup;
    };
    // Values come both as a separate word and after an equals sign, and both forms must give the
    // same. With a port, --diff takes one file and still has the command none.
    const Case cases[] = {
        {{"--ports"}, MidiCommand::ports, "", "auto", "", "", "", false},
        {{"--receive", "-o", "k1.syx"}, MidiCommand::receive, "", "auto", "", "", "", false},
        {{"--receive", "-o", "k1.syx", "--port=UM-ONE", "--channel", "16", "--memory", "both",
          "--only", "IA-1,MD-8", "--pace", "8:100"},
         MidiCommand::receive,
         "UM-ONE",
         "16",
         "both",
         "IA-1,MD-8",
         "8:100",
         false},
        {{"--send", "bank.syx", "--select", "A1", "--no-backup", "--memory=card", "--pace=off"},
         MidiCommand::send,
         "",
         "auto",
         "card",
         "",
         "off",
         true},
        {{"--diff", "bank.syx", "--port", "/dev/snd/midiC1D0", "--channel", "1"},
         MidiCommand::none,
         "/dev/snd/midiC1D0",
         "1",
         "",
         "",
         "",
         false},
        {{"--diff", "bank.syx", "--port", "UM-ONE", "--format", "html"},
         MidiCommand::none,
         "UM-ONE",
         "auto",
         "",
         "",
         "",
         false},
        {{"--diff", "bank.syx", "--format=linear", "--port", "UM-ONE"},
         MidiCommand::none,
         "UM-ONE",
         "auto",
         "",
         "",
         "",
         false},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        // An assertion, not an expectation: the options of a refused line mean nothing, so the
        // test stops here and prints the parser's error.
        ASSERT_EQ(p.result, ParseResult::run) << c.args.front() << ": " << p.error;
        // The command alone does not decide this: --diff FILE --port P has the command none and
        // still talks to the instrument.
        EXPECT_TRUE(is_midi_command(p.options)) << c.args.front();
        const MidiChoices& m = p.options.midi;
        EXPECT_EQ(m.command, c.command) << c.args.front();
        EXPECT_EQ(m.port, c.port);
        EXPECT_EQ(m.channel, c.channel);
        EXPECT_EQ(m.memory, c.memory);
        EXPECT_EQ(m.only, c.only);
        EXPECT_EQ(m.pace, c.pace);
        EXPECT_EQ(m.no_backup, c.no_backup);
    }
    // Without a MIDI option the sheets are as they were.
    EXPECT_FALSE(is_midi_command(parse({"bank.syx"}).options));
    // The counterpart of the --diff lines above: two files and no port leave the instrument out of
    // it.
    EXPECT_FALSE(is_midi_command(parse({"--diff", "a.syx", "b.syx"}).options));
}

// Values are checked while parsing, not when a port is opened: a bad pace or patch name fails
// here, with the option's name put before the message. What is allowed depends on the command:
// --memory both is right for --receive but refused for --send.
TEST(MidiOptions, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Where a line has several faults, the expected text fixes which is told. --receive --send
    // a.syx also lacks -o, but the clash of commands is reported. An empty --port= counts as a
    // missing value, the same as --port at the end of the line.
    const Case cases[] = {
        {{"--receive"}, "--receive writes what the instrument holds: name the file with -o"},
        {{"--receive", "-o", "k1.syx", "bank.syx"}, "--receive takes no input file"},
        {{"--ports", "bank.syx"}, "--ports takes no input file"},
        {{"--send"}, "--send sends one file"},
        {{"--send", "a.syx", "b.syx"}, "--send sends one file"},
        {{"--send", "a.syx", "--only", "singles"}, "--send cannot be used with --only"},
        {{"--send", "a.syx", "-o", "x.syx"}, "--send cannot be used with -o"},
        {{"--receive", "-o", "k1.syx", "--no-backup"}, "--receive cannot be used with --no-backup"},
        {{"--receive", "-o", "k1.syx", "--select", "A1"}, "--receive cannot be used with --select"},
        {{"--receive", "-o", "k1.syx", "--list"}, "--receive cannot be used with --list"},
        {{"--receive", "-o", "k1.syx", "--format", "json"},
         "--receive cannot be used with --format"},
        {{"--receive", "-o", "k1.syx", "--format", "linear"},
         "--receive cannot be used with --format"},
        {{"--send", "a.syx", "--format", "html"}, "--send cannot be used with --format"},
        {{"--ports", "--format", "html"}, "--ports cannot be used with --format"},
        {{"--diff", "a.syx", "--port", "p", "--format", "csv"},
         "--diff cannot be used with --format csv"},
        {{"--receive", "--send", "a.syx"}, "--receive and --send cannot be used together"},
        {{"--receive", "-o", "k1.syx", "--check"}, "--receive and --check cannot be used together"},
        {{"--port", "/dev/x", "bank.syx"},
         "--port, --channel, --memory, --only, --pace and --no-backup talk to the instrument: "
         "use them with --receive, --send or --diff FILE --port P"},
        {{"--receive", "-o", "k1.syx", "--channel", "17"},
         "--channel: '17' is neither 1 to 16 nor auto"},
        {{"--receive", "-o", "k1.syx", "--channel", "0"},
         "--channel: '0' is neither 1 to 16 nor auto"},
        {{"--send", "a.syx", "--memory", "both"}, "--memory: 'both' is not internal or card"},
        {{"--receive", "-o", "k1.syx", "--memory", "rom"},
         "--memory: 'rom' is not internal or card or both"},
        {{"--receive", "-o", "k1.syx", "--pace", "fast"},
         "--pace: 'fast' is no pace: write BYTES:MS[:MS] (16:70:50, the pace of real K1s) or off"},
        {{"--receive", "-o", "k1.syx", "--only", "IZ9"},
         "--only: 'IZ9' is no patch: write singles, multis, or names such as IA-1, iB-3, MA-1"},
        {{"--diff", "a.syx", "--port", "p", "--format", "csv"},
         "--diff cannot be used with --format csv"},
        {{"--diff", "a.syx", "b.syx", "--port", "p"},
         "--diff FILE --port P compares one file with the instrument"},
        {{"--diff", "a.syx"},
         "--diff compares two files: give A and B (a file, or FILE:SLOT for one patch)"},
        {{"--receive", "-o", "k1.syx", "--port"}, "option '--port' needs a value"},
        {{"--receive", "-o", "k1.syx", "--port="}, "option '--port' needs a value"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.result, ParseResult::error) << c.error;
        // The whole text is compared, so a change of wording in the parser, or in the pace message
        // it passes on, has to be made here too.
        EXPECT_EQ(p.error, c.error);
    }
}

}  // namespace
