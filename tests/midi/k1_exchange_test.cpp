// The K1 layer's conversation in the test's own process, against the
// stand-in: its timing made short (the waits of standin::ShortWaits, the
// wire as fast as the stand-in's line, no pacing gaps) so that silence is
// told at once.
#include "midi/k1_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/midi/standin.h"
#include "tests/support/dumps.h"

namespace {

using dumps::Bytes;

class K1ExchangeTest : public ::testing::Test {
protected:
    std::vector<std::string> told;
    K1Exchange x;
    MidiPort* port = nullptr;

    void open(const standin::StandIn& k1) {
        std::string error;
        port = midi_port_open(k1.port(), error);
        ASSERT_NE(port, nullptr) << error;
        x.port = port;
        x.pace = {16, 0, 0};
        wait(standin::answers_come);
        x.timing.wire_bytes_per_second = 1000000;  // the stand-in sends at once
        x.tell = [this](const std::string& text) { told.push_back(text); };
    }
    void wait(const standin::Waits& waits) {
        x.timing.answer_grace_ms = waits.answer_ms;
        x.timing.probe_ms = waits.probe_ms;
    }
    void TearDown() override { midi_port_close(port); }
};

TEST_F(K1ExchangeTest, AReplyFetchedAndAFailedOneAskedForAgain) {
    standin::StandIn k1({"--channel", "1", "--corrupt", "1", "--drop", "2"});
    open(k1);
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    x.progress = [&](std::size_t done, std::size_t total) { progress.push_back({done, total}); };
    MidiBytes reply;
    // The first request's reply corrupted, the second's dropped, the third right.
    ASSERT_EQ(k1_fetch(x, {false, 0, 0, 70}, reply), ExchangeResult::ok) << x.why;
    EXPECT_EQ(told,
              (std::vector<std::string>{"internal multi A-7: checksum wrong: A-7; asking again",
                                        "internal multi A-7: no answer; asking again"}));
    MultiRecord empty{};
    std::copy_n("EMPTY 6   ", 10, empty.begin());
    dumps::seal(empty);
    EXPECT_EQ(reply, dumps::one_multi(empty, 70));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::pair<std::size_t, std::size_t>{85, 85}));
}

TEST_F(K1ExchangeTest, SilenceNoCardAndTheChannel) {
    {
        standin::StandIn k1({"--silent"});
        open(k1);
        wait(standin::nothing_answers);
        MidiBytes reply;
        EXPECT_EQ(k1_fetch(x, {true, 0, 0, 0x00}, reply), ExchangeResult::no_answer);
        std::uint8_t channel = 99;
        EXPECT_EQ(k1_find_channel(x, channel), ExchangeResult::no_answer);
        EXPECT_EQ(channel, 99);
        midi_port_close(port);
        port = nullptr;
    }
    {
        standin::StandIn k1({"--channel", "3", "--no-card"});
        open(k1);
        // Long enough for an answer on a busy machine.
        wait(standin::answers_come);
        std::uint8_t channel = 0;
        ASSERT_EQ(k1_find_channel(x, channel), ExchangeResult::ok);
        EXPECT_EQ(channel, 2);
        // Only silence from here: short waits for it.
        wait(standin::nothing_answers);
        MidiBytes reply;
        EXPECT_EQ(k1_fetch(x, {true, 2, 1, 0x40}, reply), ExchangeResult::no_card);
        // Once the instrument has answered, its silence is asked about
        // again: three more times, then given up.
        x.answered = true;
        x.card_answered = true;
        EXPECT_EQ(k1_fetch(x, {true, 2, 1, 0x40}, reply), ExchangeResult::failed);
        EXPECT_EQ(x.why, "card multis A-1 to D-8: no answer (asked 4 times)");
        EXPECT_EQ(told.size(), 3u);
    }
}

TEST_F(K1ExchangeTest, DumpsAndTheirAnswers) {
    struct Case {
        std::vector<std::string> standin;
        std::uint8_t memory;
        WriteAnswer answer;
    };
    const Case cases[] = {
        {{}, 0, WriteAnswer::complete},
        {{"--protect"}, 0, WriteAnswer::protect_on},
        {{"--no-card"}, 1, WriteAnswer::no_card},
        {{"--echo"}, 0, WriteAnswer::complete},  // the dump echoed back is not the answer
    };
    const Bytes dump = dumps::one_single(dumps::single_named("SENT"), 5);
    for (const Case& c : cases) {
        standin::StandIn k1(c.standin);
        open(k1);
        WriteAnswer answer = WriteAnswer::not_for_us;
        MidiBytes bytes;
        ASSERT_EQ(k1_put(x, k1_dump_for(dump, 0, c.memory), answer, bytes), ExchangeResult::ok);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(bytes.size(), 7u);
        midi_port_close(port);
        port = nullptr;
    }
    standin::StandIn silent({"--silent"});
    open(silent);
    wait(standin::nothing_answers);
    WriteAnswer answer = WriteAnswer::not_for_us;
    MidiBytes bytes;
    EXPECT_EQ(k1_put(x, dump, answer, bytes), ExchangeResult::no_answer);
}

// The programs' timing and pace are the K1's unless a test shortens them;
// a setting can only shorten a wait, never lengthen it.
TEST(MidiRunTiming, TheK1sUnlessATestShortensThem) {
    const char* const names[] = {"VELLUMTONE_TEST_MIDI_ANSWER_MS", "VELLUMTONE_TEST_MIDI_PROBE_MS",
                                 "VELLUMTONE_TEST_MIDI_BYTE_US", "VELLUMTONE_TEST_MIDI_PACE_MS"};
    auto set = [&](const std::vector<const char*>& values) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (values[i] == nullptr)
                ::unsetenv(names[i]);
            else
                ::setenv(names[i], values[i], 1);
        }
    };
    struct Case {
        std::vector<const char*> settings;
        int wire, grace, probe, piece_gap, message_gap;
    };
    const Case cases[] = {
        {{nullptr, nullptr, nullptr, nullptr}, 3125, 1000, 300, 70, 50},
        {{"20", "10", "1", "1"}, 1000000, 20, 10, 1, 1},
        {{"500", "200", "64", "60"}, 15625, 500, 200, 60, 50},
        // Longer than the program's own, or no number: the program's own.
        {{"5000", "301", "321", "71"}, 3125, 1000, 300, 70, 50},
        {{"fast", "", "-1", "0"}, 3125, 1000, 300, 70, 50},
    };
    for (const Case& c : cases) {
        set(c.settings);
        const MidiTiming timing = midi_run_timing();
        const Pace pace = midi_run_pace();
        const std::string what = "case " + std::to_string(&c - cases + 1);
        EXPECT_EQ(timing.wire_bytes_per_second, c.wire) << what;
        EXPECT_EQ(timing.answer_grace_ms, c.grace) << what;
        EXPECT_EQ(timing.probe_ms, c.probe) << what;
        EXPECT_EQ(timing.retries, 3) << what;
        EXPECT_EQ(pace.piece_bytes, 16) << what;
        EXPECT_EQ(pace.piece_gap_ms, c.piece_gap) << what;
        EXPECT_EQ(pace.message_gap_ms, c.message_gap) << what;
    }
    set({nullptr, nullptr, nullptr, nullptr});
}

}  // namespace
