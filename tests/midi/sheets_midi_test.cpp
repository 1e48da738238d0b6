// vellumtone-sheets --receive, --send and --diff against the stand-in K1 on
// a pseudo-terminal, its wire rate unlimited and the program's waits and
// pace made short, so that each case runs in moments; where nothing answers
// the waits are shorter still.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/batch/run_sheets.h"
#include "tests/midi/standin.h"
#include "tests/support/dumps.h"

namespace {

using dumps::Bytes;
using run_sheets::ProgramRun;

// The file is read as text and converted char by char, so a dump's bytes compare one for one with
// the expected ones, lengths included.
Bytes read_bytes(const std::string& path) {
    const std::string text = run_sheets::read_file(path);
    return Bytes(text.begin(), text.end());
}

// A record as the stand-in on `channel` (1 to 16) sends it from `memory`.
Bytes placed(Bytes record, int channel, int memory) {
    // The channel is counted from 0 in the record and from 1 in the options, so channel 5 is
    // stored as 4. Bytes 2 and 6 lie in the 8 bytes ahead of the patch data, so the patches and
    // their checksums stay as they were. The record must already have at least 7 bytes.
    record[2] = static_cast<std::uint8_t>(channel - 1);
    // 0 stands for the internal memory and 1 for the card, as internal_dump and card_dump pass it.
    record[6] = static_cast<std::uint8_t>(memory);
    return record;
}

// The search is for an exact, case-sensitive part, so a difference between "IA-1" and "iA-1" in an
// expected message counts.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The members depend on their order: folder comes before the files made in it, and the banks
// before the files that join them. Moving internal_file or card_file above what it uses would read
// members not yet constructed.
class SheetsMidi : public ::testing::Test {
protected:
    const standin::ShortWaits waits;
    run_sheets::Folder folder;

    // The stand-in's internal memory: two banks of singles told apart by
    // their volumes, and the example bank of multis; its card: the example
    // bank of singles, other singles and numbered multis.
    const Bytes internal_upper = dumps::single_bank(dumps::distinct_singles(10), 0x00);
    // 0x20 is 32, the number of the first patch in the second bank of singles: iA-1 is patch 32
    // where IA-1 is patch 0. The bases 10 and 50 keep the two banks' volumes apart, so a reply
    // filed under the wrong bank shows up in the comparison.
    const Bytes internal_lower = dumps::single_bank(dumps::distinct_singles(50), 0x20);
    const Bytes internal_multis = read_bytes(VELLUMTONE_SOURCE_DIR "/examples/bank_multis.syx");
    const Bytes card_upper = read_bytes(VELLUMTONE_SOURCE_DIR "/examples/bank_singles.syx");
    const Bytes card_lower = dumps::single_bank(dumps::distinct_singles(80), 0x20);
    const Bytes card_multis = dumps::multi_bank(dumps::numbered_multis());

    const std::string internal_file = folder.file(
        "internal-memory", dumps::join({internal_upper, internal_lower, internal_multis}));
    const std::string card_file =
        folder.file("card-memory", dumps::join({card_upper, card_lower, card_multis}));

    // The whole internal memory as the stand-in on `channel` sends it.
    Bytes internal_dump(int channel) const {
        // The order is that in which the program asks and writes: upper singles, lower singles,
        // multis. The sizes add up to 2,825 + 2,825 + 2,441 = 8,091 bytes.
        return dumps::join({placed(internal_upper, channel, 0), placed(internal_lower, channel, 0),
                            placed(internal_multis, channel, 0)});
    }
    Bytes card_dump(int channel) const {
        return dumps::join({placed(card_upper, channel, 1), placed(card_lower, channel, 1),
                            placed(card_multis, channel, 1)});
    }

    // The memory options come first and the test's own after them. Both memories are given here
    // even where a test uses one, so a request that goes to the wrong memory gets other patches
    // and not silence.
    std::vector<std::string> standin_memory(std::vector<std::string> more) const {
        std::vector<std::string> options = {"--internal", internal_file, "--card", card_file};
        options.insert(options.end(), more.begin(), more.end());
        return options;
    }

    // Runs one receive to its end, with the fixture's folder as the current folder. Tests that
    // list that folder afterwards therefore also see whatever the program might leave there.
    ProgramRun receive(const std::string& port, const std::string& out,
                       std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"--receive", "-o", out, "--port", port};
        args.insert(args.end(), more.begin(), more.end());
        return run_sheets::sheets(args, {folder.path});
    }
};

TEST_F(SheetsMidi, BackupOfEachMemoryEqualsItByteForByte) {
    // Active sensing between and inside the replies is left out of the file;
    // the stand-in sends it often, so that it comes between the replies too.
    standin::StandIn k1(
        standin_memory({"--channel", "1", "--sensing", "5", "--sensing-in-replies"}));
    // Without a port nothing below can run, so the test ends here and does not report a row of
    // failures that all have this one cause.
    ASSERT_FALSE(k1.port().empty());
    const std::string internal = folder.path + "/internal.syx";
    // No --memory is given, so this receive also holds the default to the internal memory; the two
    // after it name theirs.
    const ProgramRun a = receive(k1.port(), internal, {"--channel", "1"});
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(read_bytes(internal), internal_dump(1));
    // Off a terminal, one line per block.
    EXPECT_EQ(run_sheets::lines_of(a.err),
              (std::vector<std::string>{"internal singles IA-1 to ID-8: 2,825 bytes",
                                        "internal singles iA-1 to iD-8: 2,825 bytes",
                                        "internal multis A-1 to D-8: 2,441 bytes",
                                        "vellumtone-sheets: wrote " + internal + ": 8,091 bytes"}));

    const std::string card = folder.path + "/card.syx";
    const ProgramRun b = receive(k1.port(), card, {"--channel", "1", "--memory", "card"});
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(read_bytes(card), card_dump(1));

    const std::string both = folder.path + "/both.syx";
    const ProgramRun c = receive(k1.port(), both, {"--channel", "1", "--memory", "both"});
    EXPECT_EQ(c.status, 0) << c.err;
    // With both memories in one file the internal blocks come first, then the card's: six blocks
    // in all.
    EXPECT_EQ(read_bytes(both), dumps::join({internal_dump(1), card_dump(1)}));
}

TEST_F(SheetsMidi, OnlyTakesWhatItNames) {
    // A channel other than 1 makes the header's channel byte nonzero, so the expected records
    // differ from ones left with a channel of 0.
    standin::StandIn k1(standin_memory({"--channel", "2"}));
    const std::vector<SingleRecord> upper = dumps::distinct_singles(10);
    const std::vector<SingleRecord> lower = dumps::distinct_singles(50);
    MultiRecord multi_a1{};
    // The patch data of a block starts after its 8-byte header, so the first multi_size bytes from
    // there are multi A-1, the one that MA-1 asks for.
    std::copy_n(internal_multis.begin() + 8, multi_size, multi_a1.begin());
    struct Case {
        std::string only;
        Bytes expected;
    };
    const Case cases[] = {
        {"singles", dumps::join({placed(internal_upper, 2, 0), placed(internal_lower, 2, 0)})},
        {"multis", placed(internal_multis, 2, 0)},
        // One-patch requests, in the K1's order: IA-2 is patch 1, iB-3 is
        // 32 + 8 + 2 = 42, MA-1 the first multi, 64.
        {"MA-1,iB3,IA-2", dumps::join({placed(dumps::one_single(upper[1], 1), 2, 0),
                                       placed(dumps::one_single(lower[10], 42), 2, 0),
                                       placed(dumps::one_multi(multi_a1, 64), 2, 0)})},
        {"IA7-IB2", dumps::join({placed(dumps::one_single(upper[6], 6), 2, 0),
                                 placed(dumps::one_single(upper[7], 7), 2, 0),
                                 placed(dumps::one_single(upper[8], 8), 2, 0),
                                 placed(dumps::one_single(upper[9], 9), 2, 0)})},
    };
    for (const Case& c : cases) {
        // The cases share one path on purpose of size: two banks, one bank, then a few single
        // patches. Each receive has to replace the whole file, since bytes left over from the
        // longer one before would fail the comparison.
        const std::string out = folder.path + "/only.syx";
        const ProgramRun run = receive(k1.port(), out, {"--channel", "2", "--only", c.only});
        EXPECT_EQ(run.status, 0) << c.only << ": " << run.err;
        EXPECT_EQ(read_bytes(out), c.expected) << c.only;
    }
}

TEST_F(SheetsMidi, ChannelAutoFindsTheStandInsChannel) {
    // Channel 5 lies inside the range, so the search has to go past channels that stay silent
    // before or after it and settle on the one that answers.
    standin::StandIn k1(standin_memory({"--channel", "5"}));
    const std::string out = folder.path + "/auto.syx";
    const ProgramRun run = receive(k1.port(), out, {"--channel", "auto"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(has(run.err, "vellumtone-sheets: the K1 answers on channel 5\n")) << run.err;
    // The dump must carry channel 5 in its headers (byte 2 is 4): what is written is what came,
    // not a copy moved to channel 1.
    EXPECT_EQ(read_bytes(out), internal_dump(5));
}

TEST_F(SheetsMidi, CorruptedOrDroppedReplyIsToldAndAskedForAgain) {
    {
        standin::StandIn k1(standin_memory({"--channel", "1", "--corrupt", "2"}));
        const std::string out = folder.path + "/corrupted.syx";
        const ProgramRun run = receive(k1.port(), out, {"--channel", "1"});
        EXPECT_EQ(run.status, 0) << run.err;
        // A file equal to the memory shows that the spoiled reply was put aside and its
        // replacement took its place, once and in the right order.
        EXPECT_EQ(read_bytes(out), internal_dump(1));
        // The stand-in flips a bit of the first patch's byte 11.
        EXPECT_TRUE(
            has(run.err, "internal singles iA-1 to iD-8: checksum wrong: iA-1; asking again\n"))
            << run.err;
    }
    {
        // Reply 3 is the block of multis. It never comes, so here the retry starts when the wait
        // runs out and not when a checksum fails, and the message differs accordingly.
        standin::StandIn k1(standin_memory({"--channel", "1", "--drop", "3"}));
        const std::string out = folder.path + "/dropped.syx";
        const ProgramRun run = receive(k1.port(), out, {"--channel", "1"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read_bytes(out), internal_dump(1));
        EXPECT_TRUE(has(run.err, "internal multis A-1 to D-8: no answer; asking again\n"))
            << run.err;
    }
}

TEST_F(SheetsMidi, ReplyThatKeepsFailingStopsWithFileAsItWas) {
    // The retries count as replies too. Spoiling replies 1 to 4 therefore spoils all four askings
    // for the first block; with one number fewer the fourth asking would succeed and the receive
    // would go on.
    standin::StandIn k1(standin_memory({"--channel", "1", "--corrupt", "1", "--corrupt", "2",
                                        "--corrupt", "3", "--corrupt", "4"}));
    // The file exists beforehand with bytes that no dump could match, so the test can tell a file
    // left alone from one emptied or half written.
    const std::string out = folder.file("kept.syx", {1, 2, 3});
    const ProgramRun run = receive(k1.port(), out, {"--channel", "1"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(read_bytes(out), (Bytes{1, 2, 3}));
    // Three lines say that the block is asked for again and the last one gives up, which makes the
    // four askings. The whole list is compared, so a line about a later block would fail it: the
    // receive goes no further.
    EXPECT_EQ(run_sheets::lines_of(run.err),
              (std::vector<std::string>{
                  "internal singles IA-1 to ID-8: checksum wrong: IA-1; asking again",
                  "internal singles IA-1 to ID-8: checksum wrong: IA-1; asking again",
                  "internal singles IA-1 to ID-8: checksum wrong: IA-1; asking again",
                  "vellumtone-sheets: internal singles IA-1 to ID-8: checksum wrong: IA-1 (asked 4 "
                  "times); " +
                      out + " left as it was"}));
}

struct SilenceCase {
    // Serves both as the printed description and, through case_name, as the test's name, so it has
    // to differ from case to case.
    std::string what;
    std::vector<std::string> standin;
    std::vector<std::string> options;
    // A part of the message, ended before anything that changes from run to run, such as the
    // port's name.
    std::string told;
};

// The third case gives the program no --channel and expects a message about all channels: without
// the option it searches for the K1, as it does for "auto".
const SilenceCase silence_cases[] = {
    {"nothing answers", {"--silent"}, {"--channel", "1"}, "no answer from the K1 on "},
    {"the K1 is on another channel",
     {"--channel", "3"},
     {"--channel", "1"},
     "no answer from the K1 on "},
    {"nothing answers on any channel", {"--silent"}, {}, "no answer on any channel from "},
    {"no card",
     {"--no-card"},
     {"--channel", "1", "--memory", "card"},
     "no card answered: is a card in the K1's card slot?; "},
};

// GoogleTest finds this function by the type of its argument, so it has to stay in the namespace
// of SilenceCase. Without it a failing case would be printed as the struct's raw bytes.
void PrintTo(const SilenceCase& c, std::ostream* os) {
    *os << c.what;
}

// Adds the parameter to the SheetsMidi fixture, so the cases use the same memories and the same
// receive() as the plain tests.
class SheetsMidiSilence : public SheetsMidi, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SheetsMidiSilence, IsToldWithWhatToCheck) {
    const SilenceCase& c = GetParam();
    // Declared before the program is started, so that the run already has these waits. A case in
    // which nothing comes has to sit through them in full, more than once where a question is
    // repeated.
    const standin::ShortWaits short_waits(standin::nothing_answers);
    standin::StandIn k1(standin_memory(c.standin));
    const std::string out = folder.file("silent.syx", {7});
    const ProgramRun run = receive(k1.port(), out, c.options);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has(run.err, c.told)) << run.err;
    // With no card the K1 itself is there, so advice about its receive setting is not asked for.
    // The test goes by the case's text: a new description for that case in the table has to be
    // changed here as well.
    if (c.what != "no card") {
        EXPECT_TRUE(has(run.err, "RCV EXCL is ON")) << run.err;
    }
    EXPECT_EQ(read_bytes(out), Bytes{7});
    // The full list of names is compared, so a temporary file left beside the output after the
    // failure would be noticed.
    EXPECT_EQ(standin::folder_names(folder.path),
              (std::vector<std::string>{"card-memory", "internal-memory", "silent.syx"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetsMidiSilence, ::testing::ValuesIn(silence_cases),
                         [](const ::testing::TestParamInfo<SilenceCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in a test's
                             // name, while the descriptions contain spaces, so they are passed
                             // through case_name first.
                             return scenario::case_name(info.param.what);
                         });

// The log has a folder of its own, and a device is refused with status 1 whether it is the port in
// use or an unrelated one.
TEST_F(SheetsMidi, AReceiveIntoADeviceIsRefusedBeforeAnythingIsAsked) {
    run_sheets::Folder logs;
    const std::string log = logs.path + "/log";
    standin::StandIn k1(standin_memory({"--channel", "1", "--log", log}));
    // The port itself as the file: the dump would go back to the instrument.
    for (const std::string& device : {k1.port(), std::string("/dev/null")}) {
        // Both names go through the same options, so the device as output is the one thing that
        // can make the run fail.
        const ProgramRun run = receive(k1.port(), device, {"--channel", "1"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "vellumtone-sheets: " + device + ": is a device; name a file to receive into\n");
    }
    k1.stop();
    // An empty log is the proof that the check came before the first request; the message alone
    // would not show it.
    EXPECT_EQ(run_sheets::read_file(log), "");
}

TEST_F(SheetsMidi, EchoedRequestsAreIgnored) {
    standin::StandIn k1(standin_memory({"--channel", "1", "--echo"}));
    const std::string out = folder.path + "/echo.syx";
    const ProgramRun run = receive(k1.port(), out, {"--channel", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_bytes(out), internal_dump(1));
}

TEST_F(SheetsMidi, CtrlCDuringReceiveLeavesTheFileAsItWas) {
    // The log is kept out of the fixture's folder, because the test compares that folder's list of
    // names before and after and the log would be a new one.
    run_sheets::Folder logs;
    const std::string log = logs.path + "/log";
    // The second block's reply stops halfway: the receive is under way, the
    // first block in.
    const standin::ShortWaits waiting(standin::until_interrupted);
    standin::StandIn k1(standin_memory({"--channel", "1", "--stall", "2", "--log", log}));
    const std::string out = folder.file("backup.syx", {1, 2, 3});
    // Listed after backup.syx is made and before the program starts, so that any further name in
    // the second list comes from the receive.
    const std::vector<std::string> before = standin::folder_names(folder.path);
    standin::Background run({"--receive", "-o", out, "--port", k1.port(), "--channel", "1"},
                            folder.path);
    ASSERT_TRUE(standin::wait_for_text(log, "stalled reply 2", 10));
    run.signal(SIGINT);
    // 128 + SIGINT is 130, the status a shell reports for a command ended by Ctrl-C.
    EXPECT_EQ(run.wait(10), 128 + SIGINT) << run.err();
    EXPECT_TRUE(has(run.err(), "vellumtone-sheets: interrupted; " + out + " left as it was\n"))
        << run.err();
    EXPECT_EQ(read_bytes(out), (Bytes{1, 2, 3}));
    // The same names as before: neither the half-received dump nor a temporary file stays behind.
    EXPECT_EQ(standin::folder_names(folder.path), before);
}

class SheetsMidiDiff : public SheetsMidi {
protected:
    // The internal memory with A3's volume (byte 10) and its source 2's
    // envelope attack (byte 47 + 1) changed, and iB-1's name.
    std::string changed_internal() const {
        // Built afresh from the bases that the fixture's own banks use, 10 and 50, so that apart
        // from the edits below the patches are equal to theirs.
        std::vector<SingleRecord> upper = dumps::distinct_singles(10);
        upper[2][10] = 40;
        upper[2][48] = 45;
        dumps::seal(upper[2]);
        std::vector<SingleRecord> lower = dumps::distinct_singles(50);
        // The name fills the first 10 bytes of a single. The text is padded with blanks to just
        // that length, so the copy leaves out the terminating zero and touches nothing after the
        // name. Index 8 is the first of the second group of eight, B-1.
        std::copy_n("CHANGED   ", 10, lower[8].begin());
        dumps::seal(lower[8]);
        // The multis are passed on unchanged, so the third block must add nothing to the reported
        // differences.
        return folder.file("changed-memory",
                           dumps::join({dumps::single_bank(upper, 0x00),
                                        dumps::single_bank(lower, 0x20), internal_multis}));
    }
};

TEST_F(SheetsMidiDiff, SameAfterABackupAndEachChangeNamedAfterOne) {
    const std::string backup = folder.path + "/backup.syx";
    {
        standin::StandIn k1(standin_memory({"--channel", "1"}));
        // Everything after this compares with the backup, so a failed receive ends the test here.
        ASSERT_EQ(receive(k1.port(), backup, {"--channel", "1"}).status, 0);
        const ProgramRun same =
            run_sheets::sheets({"--diff", backup, "--port", k1.port(), "--channel", "1"});
        // Status 0 with nothing on standard output means no differences; 1 means that there are
        // some, and 2 is left for trouble.
        EXPECT_EQ(same.status, 0) << same.err;
        EXPECT_EQ(same.out, "");
    }
    // The stand-in's memory changed.
    standin::StandIn k1({"--channel", "1", "--internal", changed_internal()});
    // No --channel here, so the program has to find the K1 before it can compare, and the result
    // must be the same.
    const ProgramRun diff = run_sheets::sheets({"--diff", backup, "--port", k1.port()});
    EXPECT_EQ(diff.status, 1) << diff.err;
    // Volume shows the byte + 1: 12 + 1 -> 40 + 1. B1 is slot 8: "SINGLE 09".
    EXPECT_EQ(diff.out,
              "record 1 A3 \"SINGLE 03\" Volume: 13 -> 41\n"
              "record 1 A3 \"SINGLE 03\" S2 Env Attack: 0 -> 45\n"
              "record 2 B1 \"SINGLE 09\" Name: \"SINGLE 09\" -> \"CHANGED\"\n");
    // The formats made for reading aloud and for browsers, as for two files.
    const ProgramRun linear =
        run_sheets::sheets({"--diff", "--format", "linear", backup, "--port", k1.port()});
    EXPECT_EQ(linear.status, 1) << linear.err;
    const std::vector<std::string> lines = run_sheets::lines_of(linear.out);
    // The lines are taken by index below, so their number is settled first: one head and three
    // differences.
    ASSERT_EQ(lines.size(), 4u) << linear.out;
    // The first line names both sides and counts the differences, the file by its path and the
    // instrument by its port.
    EXPECT_EQ(lines[0], "Comparing " + backup + " with the K1 on " + k1.port() + ": 3 differences");
    EXPECT_EQ(lines[1], "record 1, A3 SINGLE 03: Volume: from 13 to 41");
    EXPECT_EQ(lines[2], "record 1, A3 SINGLE 03: Env Attack, source 2: from 0 to 45");
    EXPECT_EQ(lines[3], "record 2, B1 SINGLE 09: Name: from SINGLE 09 to CHANGED");
    const ProgramRun html =
        run_sheets::sheets({"--diff", "--format", "html", backup, "--port", k1.port()});
    EXPECT_EQ(html.status, 1) << html.err;
    EXPECT_NE(html.out.find("<caption>Differences in record 2, B1 SINGLE 09</caption>"),
              std::string::npos)
        << html.out;
}

// Every format of --diff FILE --port is what --diff of FILE and a file
// received from the same memory gives, but for the second side's name: the
// instrument is "the K1 on PORT" wherever the received file is named by its
// path (html: the page's title and head and each table's column; linear:
// the first line); the text and json name neither side.
TEST_F(SheetsMidiDiff, EachFormatAsTheDiffOfTwoFilesGivesIt) {
    standin::StandIn k1({"--channel", "1", "--internal", changed_internal()});
    const std::string received = folder.path + "/received.syx";
    ASSERT_EQ(receive(k1.port(), received, {"--channel", "1"}).status, 0);
    const std::string instrument = "the K1 on " + k1.port();
    // Counts occurrences that do not overlap, going on after the end of each find. The part must
    // not be empty, or the search would stay at the same place for ever.
    auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + part.size()))
            ++n;
        return n;
    };
    struct Case {
        std::string format;
        // In json the names keep their padding to 10 characters; the other formats show them
        // trimmed.
        std::string change;  // how the format tells iB-1's new name
        bool named;          // whether it names the sides
    };
    const Case cases[] = {
        {"text", "record 2 B1 \"SINGLE 09\" Name: \"SINGLE 09\" -> \"CHANGED\"\n", false},
        {"json",
         "\"field\":\"name\",\"label\":\"Name\",\"from\":\"SINGLE 09 \",\"to\":\"CHANGED   \"",
         false},
        {"html", "<td>SINGLE 09</td><td>CHANGED</td>", true},
        {"linear", "record 2, B1 SINGLE 09: Name: from SINGLE 09 to CHANGED\n", true},
    };
    for (const Case& c : cases) {
        const ProgramRun files =
            run_sheets::sheets({"--diff", internal_file, received, "--format", c.format});
        const ProgramRun port = run_sheets::sheets(
            {"--diff", internal_file, "--port", k1.port(), "--channel", "1", "--format", c.format});
        EXPECT_EQ(files.status, 1) << c.format << ": " << files.err;
        EXPECT_EQ(port.status, 1) << c.format << ": " << port.err;
        EXPECT_TRUE(has(port.out, c.change)) << c.format << ":\n" << port.out;
        // For html and linear there must be at least one mention of the instrument, for text and
        // json none. Without this check a format that dropped the names on both sides would still
        // pass the equality below.
        const int names = count(port.out, instrument);
        EXPECT_EQ(names > 0, c.named) << c.format << ":\n" << port.out;
        // The two sides must also be named equally often, so the exchange of names that follows
        // has as many places to work on as the other output has paths.
        EXPECT_EQ(names, count(files.out, received)) << c.format;
        // Puts the file's path wherever the instrument is named. The search goes on after the
        // inserted path, not after the old length, because the two texts differ in length and the
        // rest of the output has moved.
        std::string named = port.out;
        for (std::size_t at = named.find(instrument); at != std::string::npos;
             at = named.find(instrument, at + received.size()))
            named.replace(at, instrument.size(), received);
        EXPECT_EQ(named, files.out) << c.format;
    }
}

// Status 1 already means that differences were found, so a K1 that does not answer needs a status
// of its own for scripts to tell the two apart. Nothing may be printed as a result either.
TEST_F(SheetsMidiDiff, TroubleIsStatusTwo) {
    const standin::ShortWaits short_waits(standin::nothing_answers);
    standin::StandIn k1({"--silent"});
    const ProgramRun run =
        run_sheets::sheets({"--diff", internal_file, "--port", k1.port(), "--channel", "1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(has(run.err, "no answer from the K1")) << run.err;
    EXPECT_EQ(run.out, "");
}

class SheetsMidiSend : public SheetsMidi {
protected:
    // A folder apart from the fixture's, so that the saved memories do not appear in the lists of
    // names that tests compare.
    run_sheets::Folder saved;
    const std::string saved_internal = saved.path + "/internal";
    const std::string saved_card = saved.path + "/card";

    // Same memories as for receiving, plus the two files to save them to. The test's own options
    // come last.
    std::vector<std::string> saving(std::vector<std::string> more) const {
        std::vector<std::string> options =
            standin_memory({"--save-internal", saved_internal, "--save-card", saved_card});
        options.insert(options.end(), more.begin(), more.end());
        return options;
    }

    // vellumtone-sheets --send FILE to the stand-in on channel 1, run in
    // `directory`: in the K1's pieces with no gaps between them, unless
    // `more` names a pace (the tests of the pace do).
    static ProgramRun send(const std::string& port, const std::string& file,
                           const std::string& directory, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--send", file, "--port", port, "--channel", "1"};
        // The default pace is added when the caller has not named one, so the option is not given
        // twice. It is recognised as a word of its own: a test has to write "--pace" and its value
        // as two arguments.
        if (std::find(more.begin(), more.end(), "--pace") == more.end())
            args.insert(args.end(), {"--pace", "16:0:0"});
        args.insert(args.end(), more.begin(), more.end());
        return run_sheets::sheets(args, {directory});
    }
};

TEST_F(SheetsMidiSend, MemoryEqualsTheFileAndTheBackupCameFirst) {
    run_sheets::Folder snapshot;
    // The file to send: the card's patches, to the internal memory.
    const Bytes sent = dumps::join(
        {placed(card_upper, 1, 0), placed(card_lower, 1, 0), placed(card_multis, 1, 0)});
    run_sheets::Folder outgoing;
    // The file is alone in its folder, and the backup is made beside it. The snapshot must
    // therefore hold exactly two names.
    const std::string file = outgoing.file("new.syx", sent);
    standin::StandIn k1(saving({"--channel", "1", "--snapshot", outgoing.path, snapshot.path}));
    const ProgramRun run = send(k1.port(), file, folder.path);
    EXPECT_EQ(run.status, 0) << run.err;
    k1.stop();
    EXPECT_EQ(read_bytes(saved_internal), sent);
    // The card still holds its own patches, although the same ones were just sent to the internal
    // memory.
    EXPECT_EQ(read_bytes(saved_card), card_dump(1));

    // When the first byte of the first dump came, the backup was there,
    // whole: what the internal memory held before.
    const std::vector<std::string> names = standin::folder_names(snapshot.path);
    ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
    // Takes whichever name is not the file that was sent, so the test does not rest on the order
    // of the list.
    const std::string backup = names[1] == "new.syx" ? names[0] : names[1];
    EXPECT_TRUE(backup.starts_with("new.syx.before-send-") && backup.ends_with(".syx")) << backup;
    // The time in the name changes from run to run, so its length is compared with that of a
    // sample and not its value.
    EXPECT_EQ(backup.size(), std::string("new.syx.before-send-2027-01-03-101500.syx").size());
    EXPECT_EQ(read_bytes(snapshot.path + "/" + backup), internal_dump(1));
    // The backup is also checked after the send, so that nothing done later in the run may alter
    // it.
    EXPECT_EQ(read_bytes(outgoing.path + "/" + backup), internal_dump(1));
    EXPECT_TRUE(has(run.err, "what the send overwrites is kept in " + outgoing.path + "/" + backup))
        << run.err;
    for (const char* line :
         {"internal singles IA-1 to ID-8: complete\n", "internal singles iA-1 to iD-8: complete\n",
          "internal multis A-1 to D-8: complete\n"})
        EXPECT_TRUE(has(run.err, line)) << run.err;
}

TEST_F(SheetsMidiSend, SelectSendsTheChosenPatchesAsOnePatchDumps) {
    run_sheets::Folder logs;
    const std::string log = logs.path + "/log";
    std::vector<SingleRecord> lower = dumps::distinct_singles(90);
    const std::string file = folder.file("lower.syx", dumps::single_bank(lower, 0x20));
    standin::StandIn k1(saving({"--channel", "1", "--log", log}));
    // A2 and D8 name slots within the file's bank. Since that bank starts at 0x20, they go to the
    // same slots of the lower bank on the instrument.
    const ProgramRun run = send(k1.port(), file, folder.path, {"--select", "A2,D8", "--no-backup"});
    EXPECT_EQ(run.status, 0) << run.err;
    k1.stop();
    std::vector<SingleRecord> expected = dumps::distinct_singles(50);
    // The other 30 singles must stay those of base 50: sending the whole bank would write all 32
    // from the file.
    expected[1] = lower[1];
    expected[31] = lower[31];
    EXPECT_EQ(
        read_bytes(saved_internal),
        dumps::join({placed(internal_upper, 1, 0), placed(dumps::single_bank(expected, 0x20), 1, 0),
                     placed(internal_multis, 1, 0)}));
    // iA-2 is patch 33, iD-8 patch 63.
    const std::string logged = run_sheets::read_file(log);
    // The whole log is compared. It shows the two dumps as 32 + 1 = 33 and 32 + 31 = 63, and that
    // the second goes out after the first has been answered.
    EXPECT_EQ(logged, "patch dump 0 33\nanswer 0 40\npatch dump 0 63\nanswer 0 40\n");
    // Without a backup nothing was asked for.
    EXPECT_EQ(standin::folder_names(folder.path),
              (std::vector<std::string>{"card-memory", "internal-memory", "lower.syx"}));
}

TEST_F(SheetsMidiSend, StopsAtTheFirstAnswerThatIsNotComplete) {
    struct Case {
        std::string what;
        std::vector<std::string> standin;
        std::vector<std::string> options;
        std::string told;
        // The default suits the cases in which the K1 answers, if only with a refusal. The one
        // case that waits for a reply that never comes names the shorter waits itself.
        standin::Waits waits = standin::answers_come;
    };
    // With a backup the missing card is found when it is read, before any dump; with --no-backup
    // it is the answer to the first dump that tells. The two cases therefore expect different
    // messages.
    const Case cases[] = {
        {"write protected",
         {"--protect"},
         {},
         "internal singles IA-1 to ID-8: write protected: turn INT PROTECT off on the K1\n"},
        {"card write protected",
         {"--protect"},
         {"--memory", "card"},
         "card singles IA-1 to ID-8: write protected: turn CARD PROTECT off on the K1\n"},
        {"no card",
         {"--no-card"},
         {"--memory", "card", "--no-backup"},
         "card singles IA-1 to ID-8: no card: put a card in the K1's card slot\n"},
        {"no card to back up",
         {"--no-card"},
         {"--memory", "card"},
         "no card answered: is a card in the K1's card slot?; nothing was sent\n",
         standin::nothing_answers},
        // Unpaced, a bank overruns the small buffer: a write error, never
        // a success.
        {"unpaced to a small buffer",
         {"--buffer", "64"},
         {"--pace", "off", "--no-backup"},
         "internal singles IA-1 to ID-8: write error: the K1 could not store it"},
    };
    // Two blocks are needed: the first is refused, and the multis are there to show whether the
    // send goes on after that.
    const std::string file =
        folder.file("two.syx", dumps::join({dumps::single_bank(dumps::distinct_singles(70), 0x00),
                                            dumps::multi_bank(dumps::numbered_multis())}));
    for (const Case& c : cases) {
        // A new folder for each case, so that the log read below holds this case's dumps alone.
        run_sheets::Folder here;
        const std::string log = here.path + "/log";
        std::vector<std::string> options = c.standin;
        options.insert(options.end(), {"--log", log});
        const standin::ShortWaits case_waits(c.waits);
        standin::StandIn k1(saving(options));
        const ProgramRun run = send(k1.port(), file, here.path, c.options);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_TRUE(has(run.err, c.told)) << c.what << ": " << run.err;
        EXPECT_FALSE(has(run.err, "complete")) << c.what << ": " << run.err;
        // The first answer stops it: the multis are not sent.
        EXPECT_FALSE(has(run.err, "multis A-1 to D-8: write")) << c.what << ": " << run.err;
        // 64 is the first multi's number, so this line in the log would mean that the second block
        // went out. The 0 is the internal memory; the next check has 1 for the card.
        EXPECT_FALSE(has(run_sheets::read_file(log), "block dump 0 64")) << c.what;
        EXPECT_FALSE(has(run_sheets::read_file(log), "block dump 1 64")) << c.what;
        k1.stop();
        // Not even the block that was refused or cut short may have changed the internal memory.
        EXPECT_EQ(read_bytes(saved_internal), internal_dump(1)) << c.what;
    }
}

TEST_F(SheetsMidiSend, PacedToTheSmallBufferIsStored) {
    const std::vector<SingleRecord> patches = dumps::distinct_singles(100);
    const std::string file = folder.file("one.syx", dumps::one_single(patches[4], 4));
    standin::StandIn k1(saving({"--channel", "1", "--buffer", "64"}));
    // The buffer is the one that a bank overruns when sent without a pace. Here the pieces are
    // those of the default pace, but with gaps of 20 where the other sends have 0, and the dump
    // must be stored whole.
    const ProgramRun run =
        send(k1.port(), file, folder.path, {"--pace", "16:20:20", "--no-backup"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(has(run.err, "internal single IA-5: complete\n")) << run.err;
    k1.stop();
    std::vector<SingleRecord> expected = dumps::distinct_singles(10);
    expected[4] = patches[4];
    EXPECT_EQ(read_bytes(saved_internal),
              dumps::join({placed(dumps::single_bank(expected, 0x00), 1, 0),
                           placed(internal_lower, 1, 0), placed(internal_multis, 1, 0)}));
}

TEST_F(SheetsMidiSend, BackupThatCannotBeWrittenSendsNothing) {
    // A name so long that the backup's name, beside it or in the current
    // folder, is longer than a file's name may be (255 bytes).
    run_sheets::Folder logs;
    const std::string log = logs.path + "/log";
    standin::StandIn k1(saving({"--channel", "1", "--log", log}));
    // The name is 234 characters long, so the file itself can be made. The backup adds 34
    // (".before-send-", 17 for the time and ".syx"), and 234 + 34 = 268 is over the limit of 255.
    const std::string name = std::string(230, 'k') + ".syx";
    const std::string file = folder.file(name, dumps::one_single(dumps::distinct_singles(1)[0], 0));
    const ProgramRun run = send(k1.port(), file, folder.path);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has(run.err, "File name too long")) << run.err;
    EXPECT_TRUE(has(run.err, "; nothing was sent\n")) << run.err;
    k1.stop();
    const std::string logged = run_sheets::read_file(log);
    // The old patch was asked for, so the run failed at writing the backup and not before it. That
    // no dump is logged shows that nothing is sent until the backup is on disk.
    EXPECT_TRUE(has(logged, "patch request 0 0")) << logged;
    EXPECT_FALSE(has(logged, "dump")) << logged;
    EXPECT_EQ(read_bytes(saved_internal), internal_dump(1));
}

}  // namespace

namespace {

// vellumtone-sheets with its standard error on a terminal: what the terminal
// was sent, until the command ended.
std::string error_on_terminal(const std::vector<std::string>& args, int& status) {
    // The program writes to the slave side and the test reads the master side. If no terminal can
    // be opened the result is empty and status keeps the caller's value.
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(slave, 2);
        // Standard input and output go to /dev/null, so that what is read from the terminal is the
        // error output alone.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        // execv takes pointers to non-const char but does not change the strings, hence the casts.
        // The strings belong to args and sheets_binary and have to live until the call.
        std::vector<char*> argv = {const_cast<char*>(run_sheets::sheets_binary.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached when execv fails. _exit leaves at once, without running the test program's exit
        // handlers or flushing its buffers a second time in the child.
        _exit(127);
    }
    ::close(slave);
    std::string seen;
    // The parent has closed its own slave end by now. While it held one, the read would not fail
    // after the command's end, and the loop would last until poll gave up.
    for (;;) {
        pollfd watched{master, POLLIN, 0};
        // Ends the reading after 10 seconds in which nothing comes.
        if (::poll(&watched, 1, 10000) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof(buffer));
        if (n <= 0) break;  // the command has ended: the far end is closed
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    // Waited for after the terminal has been read to its end. The other way round, a command with
    // more output than the terminal buffers would block in its write and never exit.
    int raw = 0;
    ::waitpid(child, &raw, 0);
    // A command ended by a signal has no exit status and is given as -1, which no expected status
    // equals.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ::close(master);
    return seen;
}

// MIDI carries 31,250 bits a second and 10 bits for a byte, so 3,125 bytes a second; 40 times that
// is the 125,000 given as the rate. The 2,441 bytes then take 2,441 / 125,000 s, about 19.5 ms.
TEST_F(SheetsMidi, ProgressOnATerminalIsOneLineRewrittenPerBlock) {
    // At 40 times the wire rate the multis take about 20 ms: their bytes
    // still come in several pieces.
    standin::StandIn k1(standin_memory({"--channel", "1", "--rate", "125000"}));
    const std::string out = folder.path + "/progress.syx";
    int status = -1;
    const std::string seen = error_on_terminal(
        {"--receive", "-o", out, "--port", k1.port(), "--channel", "1", "--only", "multis"},
        status);
    EXPECT_EQ(status, 0) << seen;
    // The leading carriage return brings the cursor back to the start, so each count is written
    // over the one before.
    EXPECT_TRUE(has(seen, "\rinternal multis A-1 to D-8: 0 of 2,441 bytes")) << seen;
    // The longest form of the line. The closing one drops "2,441 of ", 9 characters, and so ends
    // in 9 blanks to wipe out the old tail. Its "\r\n" is the program's newline as the terminal
    // passes it on.
    EXPECT_TRUE(has(seen, "\rinternal multis A-1 to D-8: 2,441 of 2,441 bytes")) << seen;
    // The line ends with what came, once.
    EXPECT_TRUE(has(seen, "\rinternal multis A-1 to D-8: 2,441 bytes         \r\n")) << seen;
    EXPECT_EQ(read_bytes(out), placed(internal_multis, 1, 0));
}

// A file sent from standard input has no name to put the backup beside: it
// is kept in the current folder under a name that no shell takes for an
// option.
TEST_F(SheetsMidiSend, TheBackupOfASendFromStandardInputIsNamedForIt) {
    const Bytes one = placed(dumps::one_single(dumps::distinct_singles(100)[3], 3), 1, 0);
    const std::string file = folder.file("one.syx", one);
    // An empty folder as the current one, so that the backup has to be the one name in it.
    run_sheets::Folder here;
    standin::StandIn k1(saving({"--channel", "1"}));
    const ProgramRun run = run_sheets::sheets(
        {"--send", "-", "--port", k1.port(), "--channel", "1", "--pace", "16:0:0"},
        {.directory = here.path, .stdin_path = file});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> names = standin::folder_names(here.path);
    ASSERT_EQ(names.size(), 1u) << run.err;
    EXPECT_TRUE(names[0].starts_with("standard-input.before-send-")) << names[0];
    EXPECT_TRUE(has(run.err, "what the send overwrites is kept in " + names[0] + "\n")) << run.err;
    // The backup holds one patch, not the whole memory: what is kept is what this send replaces.
    EXPECT_EQ(read_bytes(here.path + "/" + names[0]),
              placed(dumps::one_single(dumps::distinct_singles(10)[3], 3), 1, 0));
}

TEST_F(SheetsMidiSend, BackupGoesToTheCurrentFolderWhereFilesFolderCannotTakeIt) {
    // The file to send named by its descriptor under /proc/self/fd: a
    // folder where no file can be made, for root too.
    const Bytes one = placed(dumps::one_single(dumps::distinct_singles(100)[3], 3), 1, 0);
    const std::string file = folder.file("one.syx", one);
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A fixed number makes both the path and the expected backup name known beforehand. dup2 also
    // leaves the copy open across exec, which the program needs: /proc/self there means the
    // program's own process.
    ASSERT_EQ(::dup2(fd, 50), 50);
    ::close(fd);
    run_sheets::Folder here;
    standin::StandIn k1(saving({"--channel", "1"}));
    // Descriptor 50 has to stay open until the send has returned, so it is closed after this line
    // and not before.
    const ProgramRun run = send(k1.port(), "/proc/self/fd/50", here.path);
    ::close(50);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> names = standin::folder_names(here.path);
    ASSERT_EQ(names.size(), 1u) << run.err;
    // The backup's name begins with the last part of the path that was given, "50", and not with
    // the name of the file behind the descriptor, one.syx.
    EXPECT_TRUE(names[0].starts_with("50.before-send-")) << names[0];
    EXPECT_TRUE(has(run.err, "what the send overwrites is kept in " + names[0] + "\n")) << run.err;
    // What IA-4 held before.
    EXPECT_EQ(read_bytes(here.path + "/" + names[0]),
              placed(dumps::one_single(dumps::distinct_singles(10)[3], 3), 1, 0));
    k1.stop();
    // Index 3 alone changes, from base 10 to base 100. The rest of the bank, the lower singles and
    // the multis must be as they were.
    std::vector<SingleRecord> after = dumps::distinct_singles(10);
    after[3] = dumps::distinct_singles(100)[3];
    EXPECT_EQ(read_bytes(saved_internal),
              dumps::join({placed(dumps::single_bank(after, 0x00), 1, 0),
                           placed(internal_lower, 1, 0), placed(internal_multis, 1, 0)}));
}

}  // namespace
