// The K1's messages as bytes in and bytes out: requests, the check of
// replies, the answers to dumps, the gathering of messages from a port's
// bytes, and the options that choose what to ask for and how fast.
#include "midi/k1_messages.h"

#include <gtest/gtest.h>

#include "batch/midi_options.h"
#include "midi/k1_exchange.h"
#include "tests/support/dumps.h"

namespace {

using dumps::Bytes;

// Tables of cases run through the K1 functions and the option parsers, with whole results
// compared: bytes, sizes, verdicts and the exact words of the messages. The pieces fit together by
// an eight-byte header: the channel, memory and slot that a request names must stand at fixed
// places in its reply, and a dump to send carries them at the same places. Patches are numbered 0
// to 95, with 64 singles first and 32 multis after them, and these numbers serve slots, names and
// the choice of patches alike. The tests open no port and work on bytes and text alone.
TEST(K1Messages, RequestsAsTheInstrumentReadsThem) {
    struct Case {
        // The fields in order: a whole block or one patch, the channel counted from 0, the memory
        // (0 internal, 1 card), and the slot. The channel goes out as it is, so 15 becomes 0x0F.
        K1Request request;
        std::array<std::uint8_t, 9> bytes;
        // Eight header bytes, the patches and the closing F7: 8 + 32 * 88 + 1 = 2825 for a block
        // of singles, 8 + 32 * 76 + 1 = 2441 for a block of multis, and 97 or 85 for one patch.
        std::size_t reply;
        std::string name;
    };
    const Case cases[] = {
        {{true, 0, 0, 0x00},
         {0xF0, 0x40, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0xF7},
         2825,
         "internal singles IA-1 to ID-8"},
        {{true, 15, 1, 0x20},
         {0xF0, 0x40, 0x0F, 0x01, 0x00, 0x03, 0x01, 0x20, 0xF7},
         2825,
         "card singles iA-1 to iD-8"},
        {{true, 4, 0, 0x40},
         {0xF0, 0x40, 0x04, 0x01, 0x00, 0x03, 0x00, 0x40, 0xF7},
         2441,
         "internal multis A-1 to D-8"},
        {{false, 0, 0, 13},
         {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x0D, 0xF7},
         97,
         "internal single IB-6"},
        {{false, 1, 1, 63},
         {0xF0, 0x40, 0x01, 0x00, 0x00, 0x03, 0x01, 0x3F, 0xF7},
         97,
         "card single iD-8"},
        {{false, 0, 0, 64},
         {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x40, 0xF7},
         85,
         "internal multi A-1"},
        {{false, 0, 0, 95},
         {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x5F, 0xF7},
         85,
         "internal multi D-8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(k1_request_bytes(c.request), c.bytes) << c.name;
        EXPECT_EQ(k1_reply_size(c.request), c.reply) << c.name;
        EXPECT_EQ(k1_request_name(c.request), c.name);
    }
}

// A reply as the instrument on channel 1 sends it from the internal memory.
Bytes bank_reply() {
    // Slot 0x20 starts the second block of singles, so a reason about this reply names its patches
    // iA-1 to iD-8.
    return dumps::single_bank(dumps::distinct_singles(10), 0x20);
}

// The order of the checks shows in the reasons: a one-patch reply has 97 bytes instead of 2825,
// yet it is refused for its place, so the header is judged before the length. A wrong channel,
// function or maker gives not_for_us, a wrong slot or memory gives bad.
TEST(K1Messages, RepliesAreCheckedWhole) {
    const K1Request bank{true, 0, 0, 0x20};
    const Bytes good = bank_reply();
    Bytes bad_sum = good;
    // Past the header, patch 3 starts at 8 + 264 = 272, so this is byte 292. Flipping the lowest
    // bit keeps it a seven-bit data byte.
    bad_sum[8 + 88 * 3 + 20] ^= 1;  // a byte of iA-4
    Bytes two_bad = bad_sum;
    // 8 + 2728 + 87 = 2823, the last byte before F7. It is changed on top of the first fault, so
    // the reason has to list both patches.
    two_bad[8 + 88 * 31 + 87] ^= 1;  // iD-8's checksum itself
    // Takes off the last checksum and F7, then puts F7 back: the message ends properly but is one
    // byte short, unlike the cut one below, which has no F7.
    Bytes short_one(good.begin(), good.end() - 2);
    short_one.push_back(0xF7);
    Bytes cut(good.begin(), good.begin() + 100);
    Bytes other_block = good;
    other_block[7] = 0x00;
    Bytes card = good;
    card[6] = 0x01;
    Bytes other_channel = good;
    other_channel[2] = 0x01;
    Bytes one_patch = dumps::one_single(dumps::single_named("X"), 0x20);
    const auto echo = k1_request_bytes(bank);
    const Bytes yamaha = {0xF0, 0x43, 0x00, 0x09, 0x20, 0x00, 0xF7};
    struct Case {
        std::string what;
        Bytes message;
        ReplyVerdict verdict;
        std::string reason;
    };
    const Case cases[] = {
        {"the reply", good, ReplyVerdict::good, ""},
        {"a checksum wrong", bad_sum, ReplyVerdict::bad, "checksum wrong: iA-4"},
        {"two checksums wrong", two_bad, ReplyVerdict::bad, "checksum wrong: iA-4 iD-8"},
        {"a byte short", short_one, ReplyVerdict::bad, "2824 bytes instead of 2825"},
        {"cut short", cut, ReplyVerdict::bad, "cut short after 100 of 2825 bytes"},
        {"another block", other_block, ReplyVerdict::bad,
         "the reply is of another place (F0 40 00 21 00 03 00 00)"},
        {"the card's", card, ReplyVerdict::bad,
         "the reply is of another place (F0 40 00 21 00 03 01 20)"},
        {"one patch", one_patch, ReplyVerdict::bad,
         "the reply is of another place (F0 40 00 20 00 03 00 20)"},
        {"another channel", other_channel, ReplyVerdict::not_for_us, ""},
        {"the request echoed", Bytes(echo.begin(), echo.end()), ReplyVerdict::not_for_us, ""},
        {"another maker", yamaha, ReplyVerdict::not_for_us, ""},
    };
    for (const Case& c : cases) {
        const ReplyCheck check = k1_check_reply(bank, c.message);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.reason, c.reason) << c.what;
    }
    // A one-patch reply of a multi.
    const Bytes multi = dumps::one_multi(dumps::multi_named("M"), 0x45);
    EXPECT_EQ(k1_check_reply({false, 0, 0, 0x45}, multi).verdict, ReplyVerdict::good);
    Bytes multi_last = multi;
    // The length stays 85 and only the end is wrong, so the reason speaks of the last byte and not
    // of a message cut short.
    multi_last[multi_last.size() - 1] = 0x00;
    EXPECT_EQ(k1_check_reply({false, 0, 0, 0x45}, multi_last).reason,
              "it ends with 0x00 instead of F7");
}

// The fourth byte carries the answer. An unknown code such as 0x44, or a known one in a message a
// byte too long, is other; a dump's 0x20, another channel or another maker is not_for_us.
TEST(K1Messages, AnswersToDumps) {
    struct Case {
        Bytes message;
        WriteAnswer answer;
    };
    const Case cases[] = {
        {{0xF0, 0x40, 0x02, 0x40, 0x00, 0x03, 0xF7}, WriteAnswer::complete},
        {{0xF0, 0x40, 0x02, 0x41, 0x00, 0x03, 0xF7}, WriteAnswer::error},
        {{0xF0, 0x40, 0x02, 0x42, 0x00, 0x03, 0xF7}, WriteAnswer::protect_on},
        {{0xF0, 0x40, 0x02, 0x43, 0x00, 0x03, 0xF7}, WriteAnswer::no_card},
        {{0xF0, 0x40, 0x02, 0x44, 0x00, 0x03, 0xF7}, WriteAnswer::other},
        {{0xF0, 0x40, 0x02, 0x40, 0x00, 0x03, 0x00, 0xF7}, WriteAnswer::other},
        {{0xF0, 0x40, 0x03, 0x40, 0x00, 0x03, 0xF7}, WriteAnswer::not_for_us},  // another channel
        {{0xF0, 0x40, 0x02, 0x20, 0x00, 0x03, 0x00, 0x00, 0xF7}, WriteAnswer::not_for_us},
        {{0xF0, 0x41, 0x02, 0x40, 0x00, 0x03, 0xF7}, WriteAnswer::not_for_us},
    };
    for (const Case& c : cases)
        EXPECT_EQ(k1_write_answer(c.message, 2), c.answer) << hex_bytes(c.message);
}

TEST(K1Messages, DumpsToSendTakeTheChannelAndMemory) {
    const Bytes record = dumps::one_single(dumps::single_named("A"), 0x05);
    // Only the channel and memory bytes may differ from the record; the slot and the patch data
    // must pass through unchanged.
    const MidiBytes dump = k1_dump_for(record, 9, 1);
    Bytes expected = record;
    expected[2] = 9;
    expected[6] = 1;
    EXPECT_EQ(dump, expected);
    const SingleRecord patch = dumps::single_named("B");
    Bytes one = dumps::one_single(patch, 40);
    one[2] = 3;
    one[6] = 1;
    EXPECT_EQ(k1_patch_dump(3, 1, 40, patch), one);
    // A block's first slot plus the place in the block gives the patch number: 0x20 + 5 = 37, and
    // 0x40 + 31 = 95, the last multi.
    EXPECT_EQ(k1_patch_of_slot(0x00, 5), 5);
    EXPECT_EQ(k1_patch_of_slot(0x20, 5), 37);
    EXPECT_EQ(k1_patch_of_slot(0x40, 31), 95);
}

TEST(K1Messages, MessagesGatheredFromThePortsBytes) {
    struct Case {
        std::string what;
        Bytes in;
        // A message cut by a status byte comes out too, without an F7, so that a reader can tell
        // it from a whole one.
        std::vector<Bytes> out;
        // Whether a message is still open when the input ends. After a second F0 it is, with 0x03
        // waiting in it; after 0x90 it is not, and the data bytes that follow are dropped.
        bool inside;
    };
    const Case cases[] = {
        {"one message", {0xF0, 0x40, 0x01, 0xF7}, {{0xF0, 0x40, 0x01, 0xF7}}, false},
        {"real time inside and outside",
         {0xFE, 0xF0, 0x40, 0xF8, 0x01, 0xFE, 0xF7, 0xFE},
         {{0xF0, 0x40, 0x01, 0xF7}},
         false},
        {"bytes outside messages",
         {0x90, 0x3C, 0x40, 0xF0, 0x01, 0xF7, 0x80},
         {{0xF0, 0x01, 0xF7}},
         false},
        {"a new F0 cuts the message", {0xF0, 0x01, 0x02, 0xF0, 0x03}, {{0xF0, 0x01, 0x02}}, true},
        {"a status byte cuts it", {0xF0, 0x01, 0x90, 0x3C, 0x40}, {{0xF0, 0x01}}, false},
        {"in progress", {0xF0, 0x40}, {}, true},
    };
    for (const Case& c : cases) {
        // One gatherer serves all the calls of the loop, since it has to carry an unfinished
        // message from one read to the next.
        SysexGatherer g;
        std::vector<MidiBytes> done;
        // Byte by byte and all at once give the same.
        for (std::uint8_t b : c.in) sysex_gather(g, std::span<const std::uint8_t>(&b, 1), done);
        EXPECT_EQ(done, c.out) << c.what;
        EXPECT_EQ(g.inside, c.inside) << c.what;
        SysexGatherer whole;
        std::vector<MidiBytes> at_once;
        sysex_gather(whole, c.in, at_once);
        EXPECT_EQ(at_once, c.out) << c.what;
    }
}

TEST(K1Messages, PatchNamesAsTheInstrumentShowsThem) {
    const std::pair<int, std::string> cases[] = {{0, "IA-1"},  {13, "IB-6"}, {31, "ID-8"},
                                                 {32, "iA-1"}, {63, "iD-8"}, {64, "A-1"},
                                                 {95, "D-8"}};
    for (const auto& [number, name] : cases) EXPECT_EQ(k1_patch_name(number), name);
}

TEST(K1Messages, PaceAsWritten) {
    struct Case {
        std::string text;
        bool right;
        // The last number may be left out and is then 50. Off sets all three to 0, though a
        // written 0 for the bytes is refused.
        Pace pace;
    };
    const Case cases[] = {
        {"16:70:50", true, {16, 70, 50}},
        {"8:100", true, {8, 100, 50}},
        {"off", true, {0, 0, 0}},
        {"0:70", false, {}},
        {"16", false, {}},
        {"16:x", false, {}},
        {"16:70:", false, {}},
        {"-1:70", false, {}},
    };
    for (const Case& c : cases) {
        Pace pace;
        std::string error;
        EXPECT_EQ(parse_pace(c.text, pace, error), c.right) << c.text;
        if (c.right) {
            EXPECT_EQ(pace.piece_bytes, c.pace.piece_bytes) << c.text;
            EXPECT_EQ(pace.piece_gap_ms, c.pace.piece_gap_ms) << c.text;
            EXPECT_EQ(pace.message_gap_ms, c.pace.message_gap_ms) << c.text;
        } else {
            EXPECT_EQ(error, "'" + c.text +
                                 "' is no pace: write BYTES:MS[:MS] (16:70:50, the pace of real "
                                 "K1s) or off");
        }
    }
}

TEST(K1Messages, TimeOnTheWire) {
    const MidiTiming timing;
    // 3,125 bytes a second: a single in 31 ms, a bank of singles in 904.
    EXPECT_EQ(wire_ms(97, timing), 32);
    EXPECT_EQ(wire_ms(2825, timing), 904);
    // Paced: 177 pieces of a bank, 176 gaps of 70 ms and the last piece.
    EXPECT_EQ(paced_ms(2825, Pace{}, timing), 176 * 70 + 6);
    // With no pieces and no gaps the paced time must equal the plain wire time.
    EXPECT_EQ(paced_ms(2825, Pace{0, 0, 0}, timing), 904);
}

// Multis need an M here, unlike the names shown by the instrument. A range may cross from ID8 to
// iA1, 31 to 32, but not from singles to multis, nor run backwards.
TEST(K1Messages, OnlyNamesPatches) {
    struct Case {
        std::string text;
        bool right;
        std::vector<int> patches;
        // True for the words singles and multis, which can be asked for as blocks; patches named
        // one by one leave it false.
        bool blocks;
    };
    std::vector<int> singles, multis;
    for (int n = 0; n < 64; ++n) singles.push_back(n);
    for (int n = 64; n < 96; ++n) multis.push_back(n);
    const Case cases[] = {
        {"singles", true, singles, true},
        {"multis", true, multis, true},
        {"IA-1", true, {0}, false},
        {"ia1", true, {32}, false},  // the bank's letter in either case: iA-1
        {"iD8,MA-2", true, {63, 65}, false},
        {"IA7-IB2", true, {6, 7, 8, 9}, false},
        {"IA-7-IB-2", true, {6, 7, 8, 9}, false},
        {"IB2-IA7", false, {}, false},
        {"ID8-iA1", true, {31, 32}, false},
        {"ID8-MA1", false, {}, false},
        {"IE1", false, {}, false},
        {"IA9", false, {}, false},
        {"", false, {}, false},
    };
    for (const Case& c : cases) {
        OnlyChoice only;
        std::string error;
        const bool right = parse_only(c.text, only, error);
        EXPECT_EQ(right, c.right) << c.text << ": " << error;
        if (!right) continue;
        std::vector<int> chosen;
        // Reads the flags in rising order, so the order in which patches were written does not
        // show in the result.
        for (int n = 0; n < 96; ++n)
            if (only.patches[n]) chosen.push_back(n);
        EXPECT_EQ(chosen, c.patches) << c.text;
        EXPECT_EQ(only.whole_blocks, c.blocks) << c.text;
    }
}

}  // namespace
