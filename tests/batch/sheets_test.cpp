// vellumtone-sheets run as a program: its output, messages and exit status
// for dump files built in the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/batch/run_sheets.h"
#include "tests/support/demo_patches.h"
#include "tests/support/dumps.h"
#include "tests/support/scenario.h"
#include "tests/support/wild_files.h"

namespace {

using demo_patches::demo_brass;
using demo_patches::demo_brass_sheet;
using demo_patches::multi_demo_sheet;
using demo_patches::printed;
using run_sheets::Folder;
using run_sheets::ProgramRun;
using run_sheets::read_file;
using run_sheets::run_program;
using run_sheets::RunSetup;
using run_sheets::sheets;
using run_sheets::sheets_binary;

// The multi patch of the worked example of the multi sheet: sections 0 and 1
// on, 2 to 7 off with values that must not show, 99 in every byte but the
// poly byte that keeps them off.
MultiRecord multi_demo() {
    return demo_patches::multi_demo({99, 99, 99, 0x01, 99, 99, 99, 99});
}

std::string joined(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// The patch names at the head of each sheet of plain text output.
std::vector<std::string> sheet_names(const std::string& text) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while ((at = text.find("   Volume", at)) != std::string::npos) {
        std::size_t start = text.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        std::string name = text.substr(start, at - start);
        std::size_t first = name.find_first_not_of(' ');
        std::size_t last = name.find_last_not_of(' ');
        names.push_back(first == std::string::npos ? "" : name.substr(first, last - first + 1));
        ++at;
    }
    return names;
}

std::vector<std::string> numbered(const char* stem, std::initializer_list<int> numbers) {
    std::vector<std::string> names;
    for (int n : numbers) {
        char name[16];
        std::snprintf(name, sizeof(name), "%s %02d", stem, n);
        names.push_back(name);
    }
    return names;
}

TEST(BatchSheets, WorkedExamplesAsPlainTextAndAsPrinted) {
    Folder folder;
    std::string brass = folder.file("demo_brass.syx", dumps::one_single(demo_brass()));
    std::string multi = folder.file("multi_demo.syx", dumps::one_multi(multi_demo()));

    // Two files in one call: one empty line between the sheets, LF line ends.
    // Plain text leaves out the multi sheet's closing empty line.
    const std::vector<std::string> multi_plain(multi_demo_sheet().begin(),
                                               multi_demo_sheet().end() - 1);
    ProgramRun plain = sheets({brass, multi});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out, joined(demo_brass_sheet(), "\n") + "\n" + joined(multi_plain, "\n"));

    // As printed: three empty lines, the sheet, then the form feed of a full
    // page; CR LF line ends. The multi sheet keeps its closing empty line.
    ProgramRun as_printed = sheets({"--printer", brass, multi});
    EXPECT_EQ(as_printed.status, 0);
    EXPECT_EQ(as_printed.out,
              printed(demo_brass_sheet()) + "\f" + printed(multi_demo_sheet()) + "\f");

    // Two per page, one sheet in each record: five line feeds, then the form
    // feed that closes the part-filled page.
    ProgramRun paged = sheets({"--printer", "--per-page", "2", brass});
    EXPECT_EQ(paged.out, printed(demo_brass_sheet()) + "\r\n\r\n\r\n\r\n\r\n\f");
}

// The interactive program, printing to a file, and --printer give the same
// bytes for the same bank and selection.
TEST(BatchSheets, PrinterOutputEqualsTheInteractivePrintFile) {
    struct Case {
        bool multis;
        int per_page;
        bool to_file;  // -o rather than standard output
    };
    for (const Case& c : {Case{false, 1, false}, Case{true, 2, true}, Case{false, 2, false}}) {
        SCOPED_TRACE(testing::Message() << "multis " << c.multis << ", per page " << c.per_page);
        Folder folder;
        std::vector<SingleRecord> singles = dumps::numbered_singles();
        singles[2] = demo_brass();
        std::vector<MultiRecord> multis = dumps::numbered_multis();
        multis[9] = multi_demo();
        folder.file("bank.syx", c.multis ? dumps::multi_bank(multis) : dumps::single_bank(singles));

        // In the grid: A1, A3 and B2 marked. In the dialog: Print, File, the
        // sheets per page, the print file's name.
        scenario::Keys keys;
        keys << scenario::enter << "bank.syx" << scenario::enter;
        keys << scenario::space << scenario::down << scenario::down << scenario::space;
        keys << scenario::right << scenario::up << scenario::space << scenario::enter;
        keys << scenario::space << scenario::enter;
        for (int i = 0; i < 5; ++i) keys << scenario::space;
        keys << scenario::enter;
        if (c.per_page == 2) keys << "2";
        keys << scenario::enter << "print.txt" << scenario::enter;
        scenario::Result interactive = scenario::run(keys, folder.path);
        ASSERT_TRUE(interactive.ended);
        ASSERT_FALSE(interactive.out_of_keys);
        std::string print_file = read_file(folder.path + "/print.txt");
        ASSERT_FALSE(print_file.empty());

        std::vector<std::string> args = {"--printer", "--per-page", std::to_string(c.per_page),
                                         "--select",  "A1,A3,B2",   "bank.syx"};
        if (c.to_file) args.insert(args.begin(), {"-o", "batch.txt"});
        ProgramRun batch = sheets(args, {folder.path, "", ""});
        EXPECT_EQ(batch.status, 0);
        EXPECT_EQ(batch.err, "");
        std::string written = c.to_file ? read_file(folder.path + "/batch.txt") : batch.out;
        EXPECT_EQ(written, print_file);
        if (c.to_file) {
            EXPECT_EQ(batch.out, "");
        }
    }
}

TEST(BatchSheets, SelectNamesSlotsOfTheGrid) {
    Folder folder;
    std::string bank = folder.file("bank.syx", dumps::single_bank(dumps::numbered_singles()));
    struct Case {
        const char* select;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"A1", numbered("SINGLE", {1})},
        {"D8", numbered("SINGLE", {32})},
        {"B3-B8", numbered("SINGLE", {11, 12, 13, 14, 15, 16})},
        {"A1,C2", numbered("SINGLE", {1, 18})},
        {"A7-B2", numbered("SINGLE", {7, 8, 9, 10})},
        {"C2,A1", numbered("SINGLE", {1, 18})},           // always in slot order
        {"a2,b1-B2,A2", numbered("SINGLE", {2, 9, 10})},  // lower case, overlaps
        {"C8-D1", numbered("SINGLE", {24, 25})},
        {"B4-B4", numbered("SINGLE", {12})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        ProgramRun run = sheets({"--select", c.select, bank});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(sheet_names(run.out), c.names);
    }
    for (const char* all : {"all", "ALL"}) {
        ProgramRun run = sheets({std::string("--select=") + all, bank});
        EXPECT_EQ(sheet_names(run.out).size(), 32u) << all;
    }
    EXPECT_EQ(sheet_names(sheets({bank}).out).size(), 32u);

    // A one-patch record is written whatever the selection.
    std::string one = folder.file("one.syx", dumps::one_single(dumps::single_named("LONE")));
    ProgramRun lone = sheets({"--select", "C4", one, bank});
    EXPECT_EQ(sheet_names(lone.out), (std::vector<std::string>{"LONE", "SINGLE 20"}));
}

TEST(BatchSheets, BadSlotsAndOptionsAreUsageErrors) {
    Folder folder;
    std::string bank = folder.file("bank.syx", dumps::single_bank(dumps::numbered_singles()));
    const std::vector<std::vector<std::string>> cases = {
        {"--select", "E1", bank},
        {"--select", "A9", bank},
        {"--select", "A0", bank},
        {"--select", "A10", bank},
        {"--select", "B8-B3", bank},
        {"--select", "A1,", bank},
        {"--select", "", bank},
        {"--select", "A1-", bank},
        {"--select"},
        {"--bogus", bank},
        {"-x", bank},
        {},
        {"--format", "xml", bank},
        {"--per-page", "3", "--printer", bank},
        {"--per-page", "2", bank},
        {"--list", "--printer", bank},
        {"--printer", "--format", "json", bank},
        {bank, "-o"},
        {"--lp=", bank},
        {"--lp", "-o", "x.txt", bank},
        {"--lp", "--list", bank},
        {"--lp=PDF", "--format", "json", bank},
        {"--lpx", bank},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        ProgramRun run = sheets(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("vellumtone-sheets: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("Usage: vellumtone-sheets [options] FILE..."), std::string::npos);
    }
    EXPECT_NE(sheets({"--select", "E1", bank}).err.find("'E1'"), std::string::npos);
}

// --lp where no scheduler answers: status 1, the message names the queue (or
// the default) and the reason, nothing goes to standard output and no file is
// made. The print system's own tests run against a real scheduler.
TEST(BatchSheets, LpWithoutAPrintSystemIsAnErrorAndMakesNothing) {
    Folder folder;
    std::string bank = folder.file("bank.syx", dumps::single_bank(dumps::numbered_singles()));
    ::setenv("CUPS_SERVER", (folder.path + "/no-scheduler.sock").c_str(), 1);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    struct Case {
        const char* option;
        const char* message;
    };
    const Case cases[] = {
        {"--lp",
         "vellumtone-sheets: Could not access the printer: the print system does not "
         "answer\n"},
        {"--lp=Office",
         "vellumtone-sheets: Could not print to Office: the print system does not "
         "answer\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run = sheets({c.option, "--per-page", "2", bank}, {folder.path, "", ""});
        EXPECT_EQ(run.status, 1) << c.option;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
    ::unsetenv("CUPS_SERVER");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"bank.syx"});
}

// --lp alone takes no queue: a name after it that is no file is said to be
// one for --lp=QUEUE, before anything is read or sent (no print system is
// there to take a job); a file after it is a file.
TEST(BatchSheets, LpFollowedByAQueuesNameSaysHowToNameTheQueue) {
    Folder folder;
    folder.file("bank.syx", dumps::single_bank(dumps::numbered_singles()));
    ::setenv("CUPS_SERVER", (folder.path + "/no-scheduler.sock").c_str(), 1);
    ProgramRun run = sheets({"--lp", "PDF", "bank.syx"}, {folder.path, "", ""});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "vellumtone-sheets: --lp: 'PDF' is no file here; a queue is named as --lp=QUEUE "
              "(--lp=PDF)\nUsage: vellumtone-sheets [options] FILE...\nTry 'vellumtone-sheets "
              "--help' for more information.\n");
    EXPECT_EQ(run.out, "");
    // A file after --lp is read: the print system is then asked for.
    run = sheets({"--lp", "bank.syx"}, {folder.path, "", ""});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the print system does not answer"), std::string::npos) << run.err;
    ::unsetenv("CUPS_SERVER");
}

// -o - is standard output, as an input "-" is standard input: no file named
// "-" is made, for the sheets, the tools and the mended copy of
// --fix-checksums (whose report then goes to standard error).
TEST(BatchSheets, OutputDashIsStandardOutput) {
    Folder folder;
    std::vector<SingleRecord> singles = dumps::numbered_singles();
    const dumps::Bytes good = dumps::single_bank(singles);
    singles[2][87] = static_cast<std::uint8_t>(singles[2][87] + 1);  // A3's checksum wrong
    const dumps::Bytes bad = dumps::single_bank(singles);
    folder.file("bank.syx", bad);
    const ProgramRun plain = sheets({"--list", "bank.syx"}, {folder.path, "", ""});
    const ProgramRun dash = sheets({"--list", "-o", "-", "bank.syx"}, {folder.path, "", ""});
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, plain.out);
    EXPECT_NE(dash.out.find("SINGLE 01"), std::string::npos);
    const ProgramRun csv =
        sheets({"--format", "csv", "-o", "-", "bank.syx"}, {folder.path, "", ""});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(run_sheets::lines_of(csv.out).size(), 33u);

    const ProgramRun fixed =
        sheets({"--fix-checksums", "-o", "-", "bank.syx"}, {folder.path, "", ""});
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(fixed.out, std::string(good.begin(), good.end()));
    EXPECT_NE(fixed.err.find("1 checksum set right in standard output"), std::string::npos)
        << fixed.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"bank.syx"});
}

TEST(BatchSheets, FileErrorsNameTheFileAndTheOthersStillGoThrough) {
    Folder folder;
    std::string good = folder.file("good.syx", dumps::one_single(dumps::single_named("GOOD")));
    std::string text = folder.file("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n', 0, 0, 0, 0});
    std::string empty = folder.file("empty.syx", {});
    std::string missing = folder.path + "/missing.syx";

    ProgramRun run = sheets({text, good, missing, empty, folder.path, good});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(sheet_names(run.out), (std::vector<std::string>{"GOOD", "GOOD"}));
    EXPECT_EQ(run.err, text + ": byte 0: skipped 10 bytes outside any system-exclusive message\n" +
                           text + ": File doesn't match MIDIEX format.\n" + missing +
                           ": Could not open input file: No such file or directory\n" + empty +
                           ": File doesn't match MIDIEX format.\n" + folder.path +
                           ": Could not open input file: Is a directory\n");

    EXPECT_EQ(sheets({good}).status, 0);
    EXPECT_EQ(sheets({missing}).status, 1);
}

// Output is collected and written in pieces: a run far longer than one piece
// comes out whole and in order, and each file's sheets are out before the
// next file's message, where both go to one place.
TEST(BatchSheets, LongRunsComeOutWholeAndInOrder) {
    Folder folder;
    const dumps::Bytes bank = dumps::single_bank(dumps::numbered_singles());
    std::string one = folder.file("one.syx", bank);
    std::string six = folder.file("six.syx", dumps::join({bank, bank, bank, bank, bank, bank}));
    std::string missing = folder.path + "/missing.syx";

    const std::string sheets_of_one = sheets({one}).out;
    ASSERT_EQ(sheet_names(sheets_of_one).size(), 32u);
    std::string sheets_of_six = sheets_of_one;
    for (int i = 1; i < 6; ++i) sheets_of_six += "\n" + sheets_of_one;
    ASSERT_GT(sheets_of_six.size(), 200'000u);
    EXPECT_EQ(sheets({six}).out, sheets_of_six);

    ProgramRun both =
        run_program("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", sheets_binary, six, missing, one});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out, sheets_of_six + missing +
                            ": Could not open input file: No such file or directory\n\n" +
                            sheets_of_one);

    // JSON: one line per patch, record after record, and the last file's
    // lines as that file gives them alone.
    const std::string json_of_one = sheets({"--format", "json", one}).out;
    const std::string json = sheets({"--format", "json", six, one}).out;
    std::size_t line_start = 0;
    for (int i = 0; i < 6 * 32; ++i) {
        const std::size_t line_end = json.find('\n', line_start);
        ASSERT_NE(line_end, std::string::npos) << "line " << i;
        const std::string place = "\"record\":" + std::to_string(i / 32 + 1) +
                                  ",\"kind\":\"SingleBank\",\"slot\":" + std::to_string(i % 32) +
                                  ",";
        EXPECT_NE(json.substr(line_start, line_end - line_start).find(place), std::string::npos)
            << "line " << i;
        line_start = line_end + 1;
    }
    EXPECT_EQ(json.substr(line_start), json_of_one);
}

// Records are walked as the interactive program walks them: the byte after
// a record's data is its closing byte whatever it holds, told when it is not
// F7; what cannot be read is told, one line for each part, and the rest is
// read on, with exit status 3.
TEST(BatchSheets, RecordsAreReadAsTheInteractiveProgramReadsThem) {
    Folder folder;
    dumps::Bytes first = dumps::one_single(dumps::single_named("FIRST"));
    first.back() = 0x00;  // not F7: still taken as the closing byte
    dumps::Bytes second = dumps::one_multi(dumps::multi_named("SECOND"));
    dumps::Bytes third = dumps::one_single(dumps::single_named("THIRD"));
    dumps::Bytes cut = dumps::single_bank(dumps::numbered_singles());
    cut.resize(cut.size() - 100);

    std::string walked = folder.file("walked.syx", dumps::join({first, second, third}));
    ProgramRun clean = sheets({walked});
    EXPECT_EQ(sheet_names(clean.out), (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
    EXPECT_EQ(clean.status, 0) << "a closing byte that is not F7 is told, not skipped";
    EXPECT_EQ(clean.err, walked +
                             ": byte 96: record 1 ends with 0x00, not 0xF7; taken as its "
                             "closing byte\n");

    // A K1 message of function 55 between two records, at byte 97.
    dumps::Bytes other = {0xF0, 0x40, 0x00, 0x55, 0x00, 0x03, 0x00, 0x00};
    std::string mixed = folder.file("mixed.syx", dumps::join({first, other, third}));
    ProgramRun run = sheets({mixed});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, mixed +
                           ": byte 96: record 1 ends with 0x00, not 0xF7; taken as its "
                           "closing byte\n" +
                           mixed +
                           ": byte 97: skipped 8 bytes: a K1 message that is not a dump "
                           "(function 55)\n");
    EXPECT_EQ(sheet_names(run.out), (std::vector<std::string>{"FIRST", "THIRD"}));

    // A bank cut 100 bytes before its end, after a multi of 85 bytes: its
    // closing byte and 99 data bytes are missing, 2717 of its 2816 data bytes
    // are there, 2725 bytes with its head.
    std::string truncated = folder.file("truncated.syx", dumps::join({second, cut}));
    ProgramRun cut_run = sheets({truncated});
    EXPECT_EQ(sheet_names(cut_run.out), (std::vector<std::string>{"SECOND"}));
    EXPECT_EQ(cut_run.status, 3);
    EXPECT_EQ(cut_run.err, truncated +
                               ": byte 85: record 2 is cut short: a bank of 32 singles "
                               "with 2717 of its 2816 data bytes; skipped 2725 bytes\n");

    // Standard input as "-".
    ProgramRun piped = sheets({"-"}, {"", walked, ""});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(sheet_names(piped.out), (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
}

// The files of the wild, listed: each record's head line, each skipped part
// and each wrong checksum on standard error, and the exit status, as the
// table says.
TEST(BatchSheets, FilesOfTheWildAreReadAsTheTableSays) {
    Folder folder;
    for (const wild_files::Fixture& f : wild_files::fixtures()) {
        SCOPED_TRACE(f.what);
        const std::string path = folder.file(f.file, f.bytes);
        ProgramRun run = sheets({"--list", path});
        EXPECT_EQ(run.status, f.status);
        std::string err;
        for (const std::string& line : f.lines) err += path + ": " + line + "\n";
        EXPECT_EQ(run.err, err);
        std::vector<std::string> heads, expected_heads;
        std::size_t at = 0;
        while ((at = run.out.find(path + ", record ", at)) != std::string::npos) {
            const std::size_t end = run.out.find('\n', at);
            heads.push_back(run.out.substr(at + path.size() + 2, end - at - path.size() - 2));
            at = end;
        }
        const char* kinds[] = {"", "one single", "one multi", "bank of 32 singles",
                               "bank of 32 multis"};
        for (const wild_files::Record& r : f.records) {
            std::string head = "record " + std::to_string(r.number) + ": " + kinds[int(r.kind)];
            if (!r.place.empty()) head += ", " + r.place;
            for (const std::string& line : f.lines)
                if (line.find("checksum wrong") != std::string::npos)
                    head += line.find("patch C5") != std::string::npos
                                ? "; checksum wrong: C5"
                                : "; checksum wrong (stored 0x71, computed 0x70)";
            expected_heads.push_back(head);
        }
        EXPECT_EQ(heads, expected_heads);
    }
}

TEST(BatchSheets, ListShowsTheBankGridAndOnePatchNames) {
    Folder folder;
    std::vector<SingleRecord> singles = dumps::numbered_singles();
    singles[31][4] = 0;  // "SING": a zero byte ends the name, and the checksum is wrong
    std::string single_bank = folder.file("singles.syx", dumps::single_bank(singles));
    std::string multi_bank = folder.file("multis.syx", dumps::multi_bank(dumps::numbered_multis()));
    std::string one = folder.file("one.syx", dumps::one_multi(multi_demo()));

    ProgramRun run = sheets({"--list", single_bank, multi_bank, one});
    EXPECT_EQ(run.status, 0);
    // The bank of singles is group I of the internal memory, which the
    // multis' sections play: each multi of the bank plays IA-1 (single_assign
    // 0) in all eight sections; Multi Demo plays IA-1 and iB-6, whose group
    // is not among the files.
    std::string multis_sections;
    for (int slot = 0; slot < 32; ++slot) {
        char line[40];
        std::snprintf(line, sizeof line, "%c%d \"MULTI %02d\" Sections:", 'A' + slot / 8,
                      slot % 8 + 1, slot + 1);
        multis_sections += line;
        for (int section = 1; section <= 8; ++section)
            multis_sections +=
                (section > 1 ? ", " : " ") + std::to_string(section) + " IA-1 SINGLE 01";
        multis_sections += "\n";
    }
    const std::string heading = "             A             B             C             D\n";
    const std::string expected =
        single_bank + ", record 1: bank of 32 singles; checksum wrong: D8\n" + heading +
        "  1      SINGLE 01     SINGLE 09     SINGLE 17     SINGLE 25 \n"
        "  2      SINGLE 02     SINGLE 10     SINGLE 18     SINGLE 26 \n"
        "  3      SINGLE 03     SINGLE 11     SINGLE 19     SINGLE 27 \n"
        "  4      SINGLE 04     SINGLE 12     SINGLE 20     SINGLE 28 \n"
        "  5      SINGLE 05     SINGLE 13     SINGLE 21     SINGLE 29 \n"
        "  6      SINGLE 06     SINGLE 14     SINGLE 22     SINGLE 30 \n"
        "  7      SINGLE 07     SINGLE 15     SINGLE 23     SINGLE 31 \n"
        "  8      SINGLE 08     SINGLE 16     SINGLE 24           SING\n"
        "\n" +
        multi_bank + ", record 1: bank of 32 multis\n" + heading +
        "  1      MULTI 01      MULTI 09      MULTI 17      MULTI 25  \n"
        "  2      MULTI 02      MULTI 10      MULTI 18      MULTI 26  \n"
        "  3      MULTI 03      MULTI 11      MULTI 19      MULTI 27  \n"
        "  4      MULTI 04      MULTI 12      MULTI 20      MULTI 28  \n"
        "  5      MULTI 05      MULTI 13      MULTI 21      MULTI 29  \n"
        "  6      MULTI 06      MULTI 14      MULTI 22      MULTI 30  \n"
        "  7      MULTI 07      MULTI 15      MULTI 23      MULTI 31  \n"
        "  8      MULTI 08      MULTI 16      MULTI 24      MULTI 32  \n" +
        multis_sections + "\n" + one + ", record 1: one multi, A1 of the multis\n" +
        "Multi Demo\n" + "\"Multi Demo\" Sections: 1 IA-1 SINGLE 01, 2 iB-6\n";
    EXPECT_EQ(run.out, expected);
}

// In the grid a name is right-aligned by its bytes, as the screen shows it,
// and only then are its control and high bytes written as glyphs: a field
// of such a name is wider than 14 characters in bytes but not on the screen.
TEST(BatchSheets, ListGridAlignsNamesByTheirBytesBeforeTheirGlyphs) {
    Folder folder;
    std::vector<SingleRecord> singles = dumps::numbered_singles();
    // Four bytes, then a zero byte that ends the name.
    const std::uint8_t odd[] = {0x1B, 'a', 'b', 0xB0, 0};
    std::copy(std::begin(odd), std::end(odd), singles[0].begin());
    singles[8][3] = 0;  // "SIN"
    for (SingleRecord& r : singles) dumps::seal(r);
    const std::string bank = folder.file("bank.syx", dumps::single_bank(singles));
    ProgramRun run = sheets({"--list", bank});
    EXPECT_EQ(run.status, 0);
    // Ten blanks before the four bytes (ESC as U+2190, 0xB0 as U+2591, eight
    // bytes of UTF-8), eleven before the three of "SIN".
    EXPECT_NE(run.out.find("\n  1            \xE2\x86\x90"
                           "ab\xE2\x96\x91           SIN    SINGLE 17     SINGLE 25 \n"),
              std::string::npos)
        << run.out;
}

// Names are arbitrary bytes: in text written for people a control byte never
// goes out raw but as the glyph that the screen shows; printed output keeps
// the bytes of a print file.
TEST(BatchSheets, ControlBytesOfNamesShowAsGlyphs) {
    Folder folder;
    SingleRecord r = dumps::single_named("\x1b[2J\x07\xB0\x80ok");
    std::string file = folder.file("odd.syx", dumps::one_single(r));

    ProgramRun plain = sheets({file});
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(plain.out.find('\x07'), std::string::npos);
    // ESC is the arrow U+2190, BEL the bullet U+2022, 0xB0 U+2591, 0x80 U+00C7.
    EXPECT_EQ(plain.out.rfind("\xE2\x86\x90[2J\xE2\x80\xA2\xE2\x96\x91\xC3\x87ok    Volume", 0), 0u)
        << plain.out.substr(0, 40);

    ProgramRun listed = sheets({"--list", file});
    EXPECT_NE(listed.out.find("\n\xE2\x86\x90[2J\xE2\x80\xA2\xE2\x96\x91\xC3\x87ok \n"),
              std::string::npos);

    ProgramRun printed = sheets({"--printer", file});
    EXPECT_EQ(printed.out.substr(6, 40), "\x1b[2J\x07\xB0\x80ok    Volume    1   Sources  VV--");
}

// Printed output shown on a terminal: the bytes of names as glyphs there too,
// the line ends and form feeds of the print format as they are.
TEST(BatchSheets, PrintedOutputOnATerminalShowsNameBytesAsGlyphs) {
    Folder folder;
    std::string file =
        folder.file("odd.syx", dumps::one_single(dumps::single_named("\x1b]0;x\x07\x9b"
                                                                     "2J")));
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::string slave_name = ::ptsname(master);
    pid_t child = ::fork();
    if (child == 0) {
        int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0) _exit(121);
        ::dup2(slave, 1);
        ::execl(sheets_binary.c_str(), sheets_binary.c_str(), "--printer", file.c_str(), nullptr);
        _exit(122);
    }
    std::string shown;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) break;
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof(buffer));
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(shown.find_first_of("\x1b\x07\x9b"), std::string::npos);
    // ESC is U+2190, BEL U+2022, 0x9B the cent sign U+00A2.
    EXPECT_NE(shown.find("\xE2\x86\x90]0;x\xE2\x80\xA2\xC2\xA2"
                         "2J    Volume"),
              std::string::npos)
        << shown.substr(0, 60);
    EXPECT_EQ(shown.back(), '\f');
}

// Runs python3's json module over each line of `json` and prints the value
// of each expression (of `rows`, the parsed lines) as JSON, one per line.
std::string python_values(const std::string& json, const std::vector<std::string>& expressions) {
    Folder folder;
    std::string data = folder.path + "/out.json";
    std::ofstream(data, std::ios::binary) << json;
    std::vector<std::string> args = {"-c",
                                     "import json, sys\n"
                                     "rows = [json.loads(line) for line in open(sys.argv[1], "
                                     "encoding='utf-8', errors='strict')]\n"
                                     "for e in sys.argv[2:]:\n"
                                     "    print(json.dumps(eval(e)))\n",
                                     data};
    args.insert(args.end(), expressions.begin(), expressions.end());
    ProgramRun run = run_program(run_sheets::python3(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

TEST(BatchSheets, JsonHoldsEveryDecodedFieldWithItsByte) {
    Folder folder;
    std::vector<SingleRecord> singles = dumps::numbered_singles();
    singles[9] = dumps::single_named("\"q\\\x01\x1b\x7f\xE1\xF7");
    std::string brass = folder.file("demo_brass.syx", dumps::one_single(demo_brass()));
    std::string multi = folder.file("multi_demo.syx", dumps::one_multi(multi_demo()));
    std::string bank = folder.file("bank\xff.syx", dumps::single_bank(singles));

    ProgramRun run = sheets({"--format", "json", "--select", "B2", brass, multi, bank});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string values = python_values(
        run.out, {
                     "len(rows)",
                     "[rows[0]['kind'], rows[0]['slot'], rows[0]['grid'], rows[0]['record']]",
                     "rows[0]['name']['value']",
                     "rows[0]['name']['bytes']",
                     "rows[0]['summary']",
                     "rows[0]['volume']",
                     "rows[0]['poly_mode']",
                     "rows[0]['four_sources']['value']",
                     "rows[0]['am_s1s2']['value']",
                     "rows[0]['vibrato_depth']['value']",
                     "rows[0]['autobend_depth']['value']",
                     "rows[0]['ks_curve']['value']",
                     "rows[0]['wheel_assign']['value']",
                     "rows[0]['sources'][1]['coarse']",
                     "rows[0]['sources'][1]['vel_curve']['value']",
                     "rows[0]['sources'][0]['key_track']['value']",
                     "rows[0]['sources'][2]['in_use']",
                     "rows[0]['sources'][2]['source_mute']['value']",
                     "[rows[0]['sources'][3]['wave'], rows[0]['sources'][3]['wave_kind']]",
                     "rows[0]['sources'][1]['ks_env_level']['value']",
                     "[rows[1]['kind'], rows[1]['summary'], rows[1]['volume']['value']]",
                     "rows[1]['sections'][1]['single_assign']",
                     "rows[1]['sections'][0]['zone_high']['value']",
                     "[s['poly']['value'] for s in rows[1]['sections'][:3]]",
                     "[s['on'] for s in rows[1]['sections'][:3]]",
                     "rows[1]['sections'][1]['tune']",
                     "rows[1]['sections'][1]['receive_channel']['value']",
                     "rows[1]['sections'][0]['output']['value']",
                     "[rows[2]['file'], rows[2]['kind'], rows[2]['grid'], rows[2]['slot']]",
                     "rows[2]['name']['value']",
                 });
    const std::string expected =
        "3\n"
        "[\"OneSingle\", 0, \"A1\", 1]\n"
        "\"Demo Brass\"\n"
        "[68, 101, 109, 111, 32, 66, 114, 97, 115, 115]\n"
        "\"VV-P\"\n"
        "{\"value\": 80, \"offset\": 10, \"byte\": 79}\n"
        "{\"value\": \"PL1\", \"offset\": 11, \"byte\": 12}\n"
        "true\n"
        "\"1->2\"\n"
        "10\n"
        "-10\n"
        "3\n"
        "\"DEP\"\n"
        "{\"value\": 12, \"offset\": 28, \"byte\": 96}\n"
        "4\n"
        "\"ON\"\n"
        "false\n"
        "true\n"
        "[231, \"P\"]\n"
        "0\n"
        "[\"OneMulti\", \"12------\", 80]\n"
        "{\"value\": \"iB-6\", \"offset\": 12, \"byte\": 45}\n"
        "\"B  2\"\n"
        "[\"VR\", 2, null]\n"
        "[true, true, false]\n"
        "{\"value\": -10, \"offset\": 60, \"byte\": 40}\n"
        "2\n"
        "\"L+R\"\n"
        "[\"" +
        folder.path +
        "/bank\\ufffd.syx\", \"SingleBank\", \"B2\", 9]\n"
        // Control bytes as themselves, 0xE1 and 0xF7 as the glyphs U+00DF
        // and U+2248; the blank padding of the name stays.
        "\"\\\"q\\\\\\u0001\\u001b\\u007f\\u00df\\u2248  \"\n";
    EXPECT_EQ(values, expected);
}

// The members of the objects keep their names and order, and every field its
// byte: the order is that of the single record and of the multi sheet's rows.
TEST(BatchSheets, JsonMembersKeepTheirNamesAndOrder) {
    Folder folder;
    std::string brass = folder.file("demo_brass.syx", dumps::one_single(demo_brass()));
    std::string multi = folder.file("multi_demo.syx", dumps::one_multi(multi_demo()));
    ProgramRun run = sheets({"--format", "json", brass, multi});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string values =
        python_values(run.out, {
                                   "' '.join(rows[0])",
                                   "' '.join(rows[0]['sources'][0])",
                                   "' '.join(rows[1])",
                                   "' '.join(rows[1]['sections'][0])",
                                   "' '.join(rows[0]['name'])",
                                   "' '.join(rows[0]['volume'])",
                                   "[s['source_mute']['offset'] for s in rows[0]['sources']]",
                                   "[s['ks_freq']['offset'] for s in rows[0]['sources']]",
                                   "[s['output']['offset'] for s in rows[1]['sections']]",
                                   "[s['velocity_switch']['offset'] for s in rows[1]['sections']]",
                               });
    const std::string expected =
        "\"file record kind slot grid group name summary volume poly_mode four_sources am_s1s2 "
        "am_s3s4 "
        "prs_freq vibrato_depth vibrato_prs_depth pitch_bend vibrato_speed vibrato_shape ks_curve "
        "wheel_assign autobend_depth autobend_time autobend_vel_depth autobend_ks_time sources "
        "checksum\"\n"
        "\"source in_use wave wave_kind source_mute fine coarse wave_low wave_high key_track "
        "vib_autobend prs_freq_on vel_curve env_level env_delay env_attack env_decay env_sustain "
        "env_release vel_env_level prs_env_level ks_env_level vel_env_time ks_env_time ks_freq\"\n"
        "\"file record kind slot grid group name summary volume sections checksum\"\n"
        "\"section on single_assign zone_low zone_high velocity_switch poly receive_channel "
        "transpose tune level output play_mode\"\n"
        "\"value offset bytes\"\n"
        "\"value offset byte\"\n"
        "[22, 22, 22, 22]\n"
        "[83, 84, 85, 86]\n"
        "[35, 36, 37, 38, 39, 40, 41, 42]\n"
        "[43, 44, 45, 46, 47, 48, 49, 50]\n";
    EXPECT_EQ(values, expected);
}

// A file name is bytes: what of it is not UTF-8 becomes U+FFFD, one for each
// byte of a sequence that cannot be (as Python's decoder replaces them), so
// that the JSON is UTF-8 and Python's json module reads it; the UTF-8 around
// it and the edges that are still UTF-8 stay as they are.
TEST(BatchSheets, JsonOfAFileNameThatIsNotUtf8IsStillUtf8) {
    Folder folder;
    const dumps::Bytes brass = dumps::one_single(demo_brass());
    struct Case {
        const char* what;
        const char* bytes;  // between "a" and "b.syx"
        const char* file;   // as Python's json.dumps gives the name read back
    };
    const Case cases[] = {
        {"lone high surrogate U+D800", "\xED\xA0\x80", "\\ufffd\\ufffd\\ufffd"},
        {"lone low surrogate U+DFFF", "\xED\xBF\xBF", "\\ufffd\\ufffd\\ufffd"},
        {"overlong NUL in two bytes", "\xC0\x80", "\\ufffd\\ufffd"},
        {"overlong DEL in two bytes", "\xC1\xBF", "\\ufffd\\ufffd"},
        {"overlong ESC in three bytes", "\xE0\x80\x9B", "\\ufffd\\ufffd\\ufffd"},
        {"overlong U+0085 in three bytes", "\xE0\x82\x85", "\\ufffd\\ufffd\\ufffd"},
        {"overlong U+009B in four bytes", "\xF0\x80\x82\x9B", "\\ufffd\\ufffd\\ufffd\\ufffd"},
        {"U+110000", "\xF4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},
        {"a lead byte past U+10FFFF", "\xF5\x80\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},
        {"U+D7FF, below the surrogates", "\xED\x9F\xBF", "\\ud7ff"},
        {"U+E000, above the surrogates", "\xEE\x80\x80", "\\ue000"},
        {"U+10FFFF, the last", "\xF4\x8F\xBF\xBF", "\\udbff\\udfff"},
        {"U+0800, the first of three bytes", "\xE0\xA0\x80", "\\u0800"},
        {"U+10000, the first of four bytes", "\xF0\x90\x80\x80", "\\ud800\\udc00"},
    };
    std::vector<std::string> args = {"--format", "json"};
    std::string expected;
    for (const Case& c : cases) {
        std::string name = "a";  // joined by append: GCC 12 warns of an overlap in a + chain
        name.append(c.bytes).append("b.syx");
        args.push_back(name);
        folder.file(args.back(), brass);
        expected += std::string(c.what) + ": \"a" + c.file + "b.syx\"\n";
    }
    ProgramRun run = sheets(args, {folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each line on its own: decoded as UTF-8 with no error allowed, then read
    // as JSON; its file name, or what went wrong.
    const std::string json = folder.path + "/out.json";
    std::ofstream(json, std::ios::binary) << run.out;
    std::string script =
        "import json, sys\n"
        "whats = sys.argv[2:]\n"
        "for what, line in zip(whats, open(sys.argv[1], 'rb')):\n"
        "    try:\n"
        "        print(what + ': ' + json.dumps(json.loads(line.decode('utf-8'))['file']))\n"
        "    except ValueError as e:\n"
        "        print(what + ': ' + type(e).__name__ + ' ' + str(e))\n";
    std::vector<std::string> python = {"-c", script, json};
    for (const Case& c : cases) python.push_back(c.what);
    ProgramRun read = run_program(run_sheets::python3(), python);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, expected);
}

TEST(BatchSheets, OutputIsNeverAnInputFile) {
    Folder folder;
    dumps::Bytes bytes = dumps::one_single(demo_brass());
    std::string input = folder.file("in.syx", bytes);
    ASSERT_EQ(::symlink("in.syx", (folder.path + "/link.syx").c_str()), 0);
    ASSERT_EQ(::link(input.c_str(), (folder.path + "/hard.syx").c_str()), 0);
    std::string other = folder.file("other.syx", dumps::one_multi(multi_demo()));

    for (const char* target : {"in.syx", "./in.syx", "link.syx", "hard.syx"}) {
        SCOPED_TRACE(target);
        ProgramRun run = sheets({"-o", target, "other.syx", "in.syx"}, {folder.path, "", ""});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("is the input file in.syx; nothing written"), std::string::npos)
            << run.err;
        EXPECT_EQ(scenario::read_file(input), bytes);
    }

    // Standard output appended to an input file is refused as well.
    ProgramRun appended = sheets({input}, {"", "", input});
    EXPECT_EQ(appended.status, 1);
    EXPECT_EQ(scenario::read_file(input), bytes);

    // Another file is written, and cut first.
    std::string target = folder.path + "/sheets.txt";
    scenario::write_file(target, dumps::Bytes(5000, 'x'));
    ProgramRun run = sheets({"-o", target, input});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(target), joined(demo_brass_sheet(), "\n"));
}

TEST(BatchSheets, OutputThatCannotBeWrittenIsAnError) {
    Folder folder;
    std::string input = folder.file("in.syx", dumps::single_bank(dumps::numbered_singles()));
    ProgramRun full = sheets({"-o", "/dev/full", input});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "vellumtone-sheets: /dev/full: Output could not be written completely\n");

    ProgramRun nowhere = sheets({"-o", folder.path + "/no/such/folder/out.txt", input});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("Could not open output file"), std::string::npos);
}

// Waits up to `timeout_ms` for the child to end; its wait status, or -1
// after killing it.
int wait_with_deadline(pid_t child, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return -1;
        }
        ::poll(nullptr, 0, 20);
    }
}

// A reader that stops early, as "| head" does, while the input never ends:
// the program stops at once. By default SIGPIPE ends it quietly, as it ends
// any other filter; started with the signal ignored, it finds the write
// failed, says so and ends with the status of a filter whose pipe closed.
TEST(BatchSheets, ReaderThatGoesAwayEndsTheProgramAtOnce) {
    Folder folder;
    const dumps::Bytes bank = dumps::single_bank(dumps::numbered_singles());
    std::string err_path = folder.path + "/err";
    struct Case {
        const char* what;
        void (*disposition)(int);
        int signal;  // that ended the program, or 0
        int status;  // when it exited
        const char* err;
    } cases[] = {
        {"default", SIG_DFL, SIGPIPE, 0, ""},
        {"ignored", SIG_IGN, 0, 128 + SIGPIPE,
         "vellumtone-sheets: standard output: Output could not be written completely\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int input[2];
        int output[2];
        ASSERT_EQ(::pipe(input), 0);
        ASSERT_EQ(::pipe(output), 0);
        // The endless writer: bank after bank, until its reader has gone.
        pid_t writer = ::fork();
        if (writer == 0) {
            ::close(input[0]);
            ::close(output[0]);
            ::close(output[1]);
            for (;;)
                if (::write(input[1], bank.data(), bank.size()) < 0) _exit(0);
        }
        pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGPIPE, c.disposition);
            int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::dup2(err, 2);
            ::close(input[1]);
            ::close(output[0]);
            ::execl(sheets_binary.c_str(), sheets_binary.c_str(), "-", nullptr);
            _exit(122);
        }
        ::close(input[0]);
        ::close(input[1]);
        ::close(output[1]);
        char first[10];
        EXPECT_EQ(::read(output[0], first, sizeof(first)), 10);
        ::close(output[0]);
        const int status = wait_with_deadline(child, 5000);
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        ASSERT_NE(status, -1) << "the program went on after its reader had gone";
        if (c.signal != 0)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
        EXPECT_EQ(read_file(err_path), c.err);
    }
}

// Output past the file size limit (ulimit -f) is a failed write like any
// other, to an -o file or to standard output: reported, status 1, and not a
// death by SIGXFSZ.
TEST(BatchSheets, OutputPastTheFileSizeLimitIsAFailedWrite) {
    Folder folder;
    std::string input = folder.file("in.syx", dumps::single_bank(dumps::numbered_singles()));
    const std::string out = folder.path + "/out.txt";
    RunSetup limited;
    limited.file_size_limit = 2048;
    ProgramRun run = sheets({"-o", out, input}, limited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vellumtone-sheets: " + out + ": Output could not be written completely\n");
    EXPECT_EQ(read_file(out).size(), 2048u);

    const std::string redirected = folder.path + "/redirected.txt";
    scenario::write_file(redirected, {});
    limited.stdout_path = redirected;
    run = sheets({input}, limited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "vellumtone-sheets: standard output: Output could not be written completely\n");
    EXPECT_EQ(read_file(redirected).size(), 2048u);
}

// What the program writes to a terminal in standard output and error, read
// from the terminal's other side; and its exit status.
struct TerminalRun {
    int status = -1;
    std::string shown;
};

TerminalRun run_on_terminal(const std::vector<std::string>& args, bool input_too = false) {
    TerminalRun run;
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
    std::string slave_name = ::ptsname(master);
    pid_t child = ::fork();
    if (child == 0) {
        int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0) _exit(121);
        if (input_too) ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        std::vector<char*> argv = {const_cast<char*>(sheets_binary.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(sheets_binary.c_str(), argv.data());
        _exit(122);
    }
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) break;
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof(buffer));
        if (n <= 0) break;
        run.shown.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    const int status = wait_with_deadline(child, 5000);
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// File names are bytes anybody may choose: on a terminal, the head lines of
// --list and the messages show their control bytes as glyphs (valid UTF-8
// as it stands), so that a name cannot set the title or the terminal's
// modes. Written elsewhere the name is kept as it is.
TEST(BatchSheets, FileNamesOnATerminalShowControlBytesAsGlyphs) {
    Folder folder;
    std::string good = folder.file("M\xC3\xBCller\x1b]2;OWNED\x07.syx",
                                   dumps::one_single(dumps::single_named("GOOD")));
    std::string missing = folder.path + "/gone\x1b[?1000h\xC2\x9B\xFF.syx";
    TerminalRun run = run_on_terminal({"--list", good, missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.shown.find_first_of("\x1b\x07"), std::string::npos) << run.shown;
    // ESC is U+2190, BEL U+2022; the C1 control U+009B (C2 9B) and the stray
    // byte FF are the glyphs of their bytes, U+252C U+00A2 and U+00A0.
    EXPECT_NE(run.shown.find("/M\xC3\xBCller\xE2\x86\x90]2;OWNED\xE2\x80\xA2.syx, record 1: one "
                             "single, A1 of group I\r\n"),
              std::string::npos)
        << run.shown;
    EXPECT_NE(run.shown.find("/gone\xE2\x86\x90[?1000h\xE2\x94\xAC\xC2\xA2\xC2\xA0.syx: Could "
                             "not open input file: No such file or directory\r\n"),
              std::string::npos)
        << run.shown;

    ProgramRun plain = sheets({"--list", good, missing});
    EXPECT_EQ(plain.out.rfind(good + ", record 1: one single, A1 of group I\n", 0), 0u);
    EXPECT_EQ(plain.err, missing + ": Could not open input file: No such file or directory\n");
}

// Devices are not one file however they are named, and a terminal is no
// dump file.
TEST(BatchSheets, DevicesAreNeverTheInputFileAndATerminalIsNoInput) {
    RunSetup to_null;
    to_null.stdout_path = "/dev/null";
    ProgramRun null_run = sheets({"/dev/null"}, to_null);
    EXPECT_EQ(null_run.status, 1);
    EXPECT_EQ(null_run.err, "/dev/null: File doesn't match MIDIEX format.\n");

    TerminalRun terminal = run_on_terminal({"-"}, true);
    EXPECT_EQ(terminal.status, 1);
    EXPECT_EQ(terminal.shown, "standard input: Could not open input file: it is a terminal\r\n");
}

TEST(BatchSheets, HelpAndVersion) {
    ProgramRun help = sheets({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: vellumtone-sheets [options] FILE...\n", 0), 0u);
    EXPECT_NE(help.out.find("Lower case is"), std::string::npos);
    // The comparison with the instrument has a line of its own, headed by
    // its options.
    EXPECT_NE(help.out.find("\n  --diff FILE --port P  FILE against what the K1 holds"),
              std::string::npos)
        << help.out;
    EXPECT_EQ(sheets({"-h"}).out, help.out);

    ProgramRun version = sheets({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vellumtone-sheets 1.0\n");
}

}  // namespace
